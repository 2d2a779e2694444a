/*
 * Gives eyepiece tests a working rig that draws into a texture they can read back, with slice
 * pictures served by a local server. SetUp starts the server, scripts the picture for "42",
 * installs the texture renderer, builds the rig and runs one frame. A test then calls
 * ShowSpecimen, preceded by ServeSlice when it wants a picture of another size. The helpers read
 * the slice position and the blur from the rig itself, not from the controller's answers.
 */
#pragma once

#include <memory>
#include <string>

#include "app/foundation/JSONExtensions.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/SpecimenInfo.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/scenes/EyepieceBuild.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/core/Application.h"
#include "engine/media/ImageCodec.h"
#include "engine/render/TextureCameraRenderer.h"
#include "engine/scene3d/Camera.h"

namespace ktplox::testing {

// The eyepiece rig from the scene builder, its camera drawn after LateUpdate,
// the specimen service over the API stand-in, slice pictures served as PNG.
class EyepieceFixture : public AppTestFixture {
protected:
    // The travel of 2.62 that the stage test expects depends on this side.
    static constexpr int SLICE_SIDE = 1024;

    // The server must run before ServeSlice scripts a reply on it, and the last step lets the
    // rig's components start before a test uses them.
    void SetUp() override {
        AppTestFixture::SetUp();
        StartServer();
        SpecimenManager::Manager().Initialize();
        ServeSlice("42", SLICE_SIDE);
        engine::Application::SetTextureRenderer(&textureCameras);
        rig = scenes::BuildEyepieceRig(sliceTexture);
        eyepiece = rig.eyepiece;
        loop.Step();
    }

    void TearDown() override {
        // The renderer is a member of this fixture, so the application must drop its pointer
        // before the fixture is destroyed.
        engine::Application::SetTextureRenderer(nullptr);
        AppTestFixture::TearDown();
    }

    static std::string SlicePath(const std::string& id) { return "/img/slice-" + id + ".png"; }

    // A picture of side x side pixels, lighter towards the right.
    void ServeSlice(const std::string& id, int side) {
        engine::Texture2D picture(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Integer division keeps the value below 255: for a side of 1024, x = 512 gives
                // 127 and x = 1023 gives 254.
                auto value = static_cast<std::uint8_t>(x * 255 / side);
                picture.SetPixel(x, y, {value, value, 128, 255});
            }
        }
        auto png = engine::ImageCodec::EncodePNG(picture);
        server->Script(SlicePath(id), devserver::Reply::Raw(std::string(png.begin(), png.end())));
    }

    SpecimenManager::Specimen Specimen(const std::string& id) const {
        return std::make_shared<const SpecimenInfo>(JSON{{"sid", id},
                                                         {"sname", "洋葱表皮"},
                                                         {"description", nullptr},
                                                         {"smallImgUrl", server->BaseUrl() + "/img/icon.png"},
                                                         {"bigImgUrl", server->BaseUrl() + SlicePath(id)}});
    }

    // The specimen becomes current and its slice stands in the eyepiece.
    void ShowSpecimen(const std::string& id) {
        auto specimen = Specimen(id);
        // Made current first, since the controller ignores a change of magnification while no
        // specimen is current.
        SpecimenManager::Manager().SwitchSpecimen(specimen, true);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(Value(eyepiece->UpdateSpecimen(specimen, nullptr))) << LoggedText();
    }

    glm::vec3 SlicePosition() const { return eyepiece->sliceSprite->node().transform().localPosition(); }

    float BlurSize() const {
        return rig.camera->node().GetComponent<SlicePostProcessingEffect>()->PostprocessMaterial->GetFloat(
            SlicePostProcessingEffect::BLUR_SIZE_PROPERTY);
    }

    // An odd side gives the texture one exact centre pixel, (256, 256).
    std::shared_ptr<engine::RenderTexture> sliceTexture = std::make_shared<engine::RenderTexture>(513, 513);
    engine::render::TextureCameraRenderer textureCameras;
    scenes::EyepieceRig rig;
    EyepieceController* eyepiece = nullptr;
};

}  // namespace ktplox::testing
