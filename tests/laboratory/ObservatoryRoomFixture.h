#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LaboratorySceneFixture.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/FileUtils.h"
#include "app/laboratory/ExperimentGuideController.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/MicroscopeController.h"
#include "app/laboratory/ObservatoryRoomController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/OperatablePartBox.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "engine/core/Input.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace ktplox::testing {

// The laboratory as the app builds it, entered by a logged-in user who has
// finished the guide, with the first specimen's slice in the eyepiece.
// Taps and drags go through the pointer input, as a child's would.
class ObservatoryRoomFixture : public LaboratorySceneFixture {
protected:
    static constexpr const char* OBSERVATORY = "ExperimentBench/Observatory";
    static constexpr const char* MODEL = "ExperimentBench/Microscope3D/MicroscopeGroup/NewMicroscope";

    void SetUp() override {
        LaboratorySceneFixture::SetUp();
        AppInstance::MarkShowGuideComplete();
        LogIn();
        EnterLaboratory();
        enteredAt = engine::Application::NowMilliseconds();
        room = Find(OBSERVATORY)->GetComponent<ObservatoryRoomController>();
        panel = Find(OBSERVATORY)->GetComponent<ObservatoryUIPanelController>();
        guide = Find(OBSERVATORY)->GetComponent<ExperimentGuideController>();
        microscope = Find(MODEL)->GetComponent<MicroscopeController>();
        eyepiece = Find("ExperimentBench/Microscope3D/EyepieceRig/EyepieceCamera")->GetComponent<EyepieceController>();
        if (waitForSlice) {
            SettleSlice();
        }
    }

    // Until the newest slice load has ended (a load cut off by the end of the
    // scene leaves its task behind). The slice loads behind the specimen
    // icons, which take their pauses on the app clock.
    void SettleSlice() {
        ASSERT_TRUE(loop.RunUntil([&] { return eyepiece->sliceSprite->sprite() && !Shell()->IsShowLoading(); },
                                  ANSWER_WAIT, 0.01))
            << "the slice never showed";
    }

    void TearDown() override {
        ObservatoryUIPanelController::ResetFirstUseReportsForTests();
        LaboratorySceneFixture::TearDown();
    }

    engine::Node* Part(const std::string& tag) const { return Find(std::string(MODEL) + "/" + tag); }

    bool RingSelected(const std::string& tag) const {
        const auto* ring = Part(tag)->Find(ObservatoryRoomController::PART_CIRCLE_NAME)
                               ->GetComponent<engine::scene3d::SpriteRenderer>();
        return ring->sprite() == room->OperatableCircleSelected;
    }
    bool BoxSelected(const std::string& tag) const {
        engine::Node* box = Part(tag)->Find(ObservatoryRoomController::PART_BOX_NAME);
        return box->GetComponent<engine::scene3d::SpriteRenderer>()->sprite() ==
               box->GetComponent<OperatablePartBox>()->selectedSprite;
    }
    std::vector<std::string> ShownParts() const {
        std::vector<std::string> shown;
        for (const auto& part : room->microscopeOperatableParts) {
            if (part->activeSelf()) {
                shown.push_back(part->tag());
            }
        }
        return shown;
    }

    glm::vec2 ScreenPointOf(const std::string& tag) const {
        return glm::vec2(engine::scene3d::Camera::main()->WorldToScreenPoint(Part(tag)->transform().position()));
    }
    // Where nothing of the bench lies over the model: beside its parts, left of the slice.
    static glm::vec2 BesideTheModel() { return {60, 1400}; }

    void Press(glm::vec2 at) { Feed(engine::PointerInput::Kind::Down, at); }
    void MoveTo(glm::vec2 at) { Feed(engine::PointerInput::Kind::Move, at); }
    void Release(glm::vec2 at) { Feed(engine::PointerInput::Kind::Up, at); }
    void Tap(glm::vec2 at) {
        Press(at);
        Release(at);
    }
    void TapPart(const std::string& tag) { Tap(ScreenPointOf(tag)); }

    // Degrees the model has turned about its vertical axis.
    float Yaw() const {
        const glm::vec3 forward = microscope->node().transform().forward();
        return glm::degrees(std::atan2(forward.x, forward.z));
    }

    std::string PanelText(engine::Node* group, const std::string& path) const {
        const auto* text = group->Find(path)->GetComponent<engine::ui::Text>();
        return text->text();
    }
    std::string ControlLabel(const engine::Ref<PanelControl>& control) const {
        engine::Node* label = control->node().Find("Text");
        return label->activeSelf() ? label->GetComponent<engine::ui::Text>()->text() : "";
    }
    bool Armed(const engine::Ref<PanelControl>& control) const {
        return control->Interactable() && (control->onPressed || control->onAdvancePressed);
    }

    float BlurSize() const {
        return eyepiece->node().GetComponent<SlicePostProcessingEffect>()->PostprocessMaterial->GetFloat(
            SlicePostProcessingEffect::BLUR_SIZE_PROPERTY);
    }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> toasts;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            toasts.push_back(call.args.empty() ? "" : call.args.front());
        }
        return toasts;
    }

    std::vector<std::filesystem::path> Photos() const {
        std::vector<std::filesystem::path> photos;
        const std::filesystem::path dir = FileUtils::CurrentUserSliceImagesDir();
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
            photos.push_back(entry.path());
        }
        return photos;
    }

    // Runs frames of 0.1 s until the application clock reads this long after the bench opened.
    void RunUntilOpenFor(double seconds) {
        while (engine::Application::NowMilliseconds() - enteredAt < static_cast<std::int64_t>(seconds * 1000)) {
            loop.Step(1, 0.1);
        }
    }

    // Until the slice shows the bench's loading overlay takes the touches.
    bool waitForSlice = true;
    std::int64_t enteredAt = 0;
    ObservatoryRoomController* room = nullptr;
    ObservatoryUIPanelController* panel = nullptr;
    ExperimentGuideController* guide = nullptr;
    MicroscopeController* microscope = nullptr;
    EyepieceController* eyepiece = nullptr;

private:
    void Feed(engine::PointerInput::Kind kind, glm::vec2 at) {
        engine::Input::PushPointer({kind, 0, at, engine::PointerButton::Left});
        loop.Step();
    }
};

}  // namespace ktplox::testing
