/*
 * Checks the eyepiece's focus, stage travel, magnification, light and drawing against worked
 * numbers. The tests act on the controller through `eyepiece` and compare what it returns or
 * stores with what reached the material, the slice's transform, the camera, the light or the
 * render texture. Those that need a slice call ShowSpecimen first, because the travel depends on
 * the size of the loaded picture. Two tests put the controller on a bare node to see how it
 * answers without the rig's parts.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/laboratory/SlicePostProcessingEffect.h"
#include "engine/core/Node.h"
#include "laboratory/EyepieceFixture.h"

namespace ktplox {
namespace {

class EyepieceControllerTest : public testing::EyepieceFixture {};

TEST_F(EyepieceControllerTest, TheBlurLawInSinglePrecision) {
    struct Case {
        float angle;
        float blur;
        bool inFocus;
    };
    // The expected blur runs in straight pieces: 0.2 at 0 falls to 0.14 at 142 and to 0 at 157,
    // stays 0 up to 158, then rises to 0.14 at 173 and is 0.2 again at 315. At 150 that gives 0.14
    // * (157 - 150) / 15 = 0.06533.
    const Case cases[] = {
        {0.0f, 0.2f, false},        {80.0f, 0.166197f, false}, {100.0f, 0.15775f, false}, {142.0f, 0.14f, false},
        {150.0f, 0.06533f, false},  {155.0f, 0.01867f, false}, {155.9f, 0.01027f, false}, {155.95f, 0.0098f, true},
        {157.0f, 0.0f, true},       {157.5f, 0.0f, true},      {158.0f, 0.0f, true},      {159.0f, 0.00933f, true},
        {160.0f, 0.01867f, false},  {173.0f, 0.14f, false},    {315.0f, 0.2f, false},
    };
    for (const Case& c : cases) {
        float applied = eyepiece->SetBlurAngle(c.angle);
        EXPECT_NEAR(applied, c.blur, 0.00001f) << c.angle;
        // Compared exactly, since the value returned must be the very one written to the material.
        EXPECT_EQ(BlurSize(), applied) << c.angle;
        // The focus limit of 0.01 falls between 155.9 (0.01027, out of focus) and 155.95 (0.0098,
        // in focus).
        EXPECT_EQ(applied <= 0.01f, c.inFocus) << c.angle;
    }
}

TEST_F(EyepieceControllerTest, FocusButtonsStopExactlyAtTheEndsOfTheTravel) {
    eyepiece->SetBlurAngle(300.0f);
    // 300 + 40 would be 340, but the angle stops at 315, where the slider reads 1.
    EXPECT_EQ(eyepiece->AdjustBlurByAngle(40.0f), 0.2f);
    EXPECT_EQ(eyepiece->BlurAngle(), 315.0f);
    EXPECT_EQ(eyepiece->BlurSliderValue(), 1.0f);
    // Both ends of the travel have the blur 0.2, so only the stored angle shows which end was
    // reached.
    EXPECT_EQ(eyepiece->AdjustBlurByAngle(-400.0f), 0.2f);
    EXPECT_EQ(eyepiece->BlurAngle(), 0.0f);
}

TEST_F(EyepieceControllerTest, WithoutTheBlurEffectEveryAnswerIsTheLargestBlurAndNothingIsSet) {
    engine::Node* bare = engine::Node::Create("BareEyepiece");
    auto* controller = bare->AddComponent<EyepieceController>();
    loop.Step();
    // With the effect present 157 would give 0, so 0.2 here is the fallback. The angle is stored
    // all the same.
    for (float angle : {0.0f, 157.0f, 200.0f}) {
        EXPECT_EQ(controller->SetBlurAngle(angle), 0.2f) << angle;
    }
    EXPECT_EQ(controller->BlurAngle(), 200.0f);
    EXPECT_EQ(BlurSize(), 0.2f) << "the rig's material keeps its start value";
}

TEST_F(EyepieceControllerTest, TheStageStaysWithinTheSlicesExtent) {
    ShowSpecimen("42");
    // 2.62 is (10.24 - 5) / 2, which fits a side of 1024 pixels at 100 pixels per unit and the
    // mask width of 5 at scale 80.
    EXPECT_NEAR(eyepiece->MaxMovement().x, 2.62f, 0.00001f);
    EXPECT_NEAR(eyepiece->MaxMovement().y, 2.62f, 0.00001f);

    // The offsets are added to the position, and the answer is a fraction of the travel: 1.31 /
    // 2.62 = 0.5.
    glm::vec2 moved = eyepiece->MoveEyepiece(1.31f, 0.0f);
    EXPECT_NEAR(moved.x, 0.5f, 0.00001f);
    EXPECT_EQ(moved.y, 0.0f);
    // Crossing on x: neither axis moves.
    glm::vec2 refused = eyepiece->MoveEyepiece(2.0f, 0.5f);
    // 1.31 + 2.0 passes 2.62, so x answers with its limit 1 and y with the place it asked for, 0.5
    // / 2.62, although the slice stays where it was.
    EXPECT_EQ(refused.x, 1.0f);
    EXPECT_NEAR(refused.y, 0.5f / 2.62f, 0.00001f);
    EXPECT_NEAR(SlicePosition().x, 1.31f, 0.00001f);
    EXPECT_EQ(SlicePosition().y, 0.0f);
    EXPECT_EQ(eyepiece->MoveEyepiece(-5.0f, 0.0f).x, -1.0f);

    // Slide values are absolute and span the travel from -0.5 to 0.5, so -0.5 lands on -0.5 * 2 *
    // 2.62 = -2.62.
    eyepiece->MoveEyepieceSlide(-0.5f, 0.5f);
    EXPECT_EQ(SlicePosition().x, -2.62f);
    EXPECT_EQ(SlicePosition().y, 2.62f);
    eyepiece->MoveEyepieceSlide(0.5f, 1.0f);
    EXPECT_EQ(SlicePosition().x, 2.62f);
    EXPECT_EQ(SlicePosition().y, 2.62f) << "the value 1 keeps the other axis";
}

TEST_F(EyepieceControllerTest, ASliceNoLargerThanTheMaskCannotMove) {
    // By the same measure 400 pixels make 4 units, less than the mask's 5, so no travel is left.
    // The answers must then be 0 and not a division by that zero travel.
    ServeSlice("small", 400);
    ShowSpecimen("small");
    EXPECT_EQ(eyepiece->MaxMovement(), glm::vec2(0.0f, 0.0f));
    for (glm::vec2 answer : {eyepiece->MoveEyepiece(0.3f, -0.2f), eyepiece->MoveEyepieceSlide(0.2f, 0.4f)}) {
        EXPECT_EQ(answer, glm::vec2(0.0f, 0.0f));
    }
    EXPECT_EQ(SlicePosition(), glm::vec3(0.0f, 0.0f, 0.0f));
}

TEST_F(EyepieceControllerTest, MagnificationSizesTheCameraAndTheMask) {
    ShowSpecimen("42");
    struct Case {
        float scaleTimes;
        float size;
        float mask;
    };
    // The camera size is 200 / scale, so 80 gives 2.5, and the mask is twice that size.
    for (Case c : {Case{200.0f, 1.0f, 2.0f}, Case{80.0f, 2.5f, 5.0f}, Case{0.0f, 2.5f, 5.0f}}) {
        eyepiece->SwitchEyepiceScale(c.scaleTimes);
        EXPECT_FLOAT_EQ(rig.camera->orthographicSize(), c.size) << c.scaleTimes;
        EXPECT_FLOAT_EQ(eyepiece->sliceMask->transform().localScale().x, c.mask) << c.scaleTimes;
    }
    EXPECT_EQ(eyepiece->CurrentScaleTimes(), 80.0f) << "0 counts as 80";
}

TEST_F(EyepieceControllerTest, MagnificationNeedsACurrentSpecimenAndACamera) {
    // No specimen is current yet, so the call changes neither the scale nor the camera.
    eyepiece->SwitchEyepiceScale(200.0f);
    EXPECT_EQ(eyepiece->CurrentScaleTimes(), 80.0f);
    EXPECT_EQ(rig.camera->orthographicSize(), 2.5f);

    SpecimenManager::Manager().SwitchSpecimen(Specimen("42"), true);
    engine::Node* bare = engine::Node::Create("BareEyepiece");
    auto* controller = bare->AddComponent<EyepieceController>();
    controller->SwitchEyepiceScale(200.0f);
    // With no camera to size, the scale is still stored, and it is logged as 80 / 200 = 0.4.
    EXPECT_EQ(controller->CurrentScaleTimes(), 200.0f);
    EXPECT_NE(LoggedText().find("switch scale: 0.4"), std::string::npos);
}

TEST_F(EyepieceControllerTest, AResetGivesTheStartValuesAndTheLightGoesOnFromThem) {
    ShowSpecimen("42");
    eyepiece->MoveEyepiece(1.0f, 1.0f);
    eyepiece->SwitchEyepiceScale(200.0f);
    eyepiece->ResetEyepiece(true, 80.0f);
    EXPECT_EQ(eyepiece->BlurAngle(), 80.0f);
    EXPECT_NEAR(BlurSize(), 0.166197f, 0.000001f);
    EXPECT_EQ(eyepiece->CurrentScaleTimes(), 80.0f);
    EXPECT_FLOAT_EQ(eyepiece->sliceLight->intensity(), 1.8f);
    EXPECT_EQ(SlicePosition(), glm::vec3(0.0f, 0.0f, 0.0f));

    eyepiece->UpdateLight(1.0f);
    // An intensity of 1.8 out of 2 stands for 283.5 of 315 degrees; one degree more gives 284.5.
    EXPECT_NEAR(eyepiece->sliceLight->intensity(), 284.5f / 315.0f * 2.0f, 0.00001f);
    eyepiece->UpdateLightScale(0.5f);
    EXPECT_FLOAT_EQ(eyepiece->sliceLight->intensity(), 1.0f);
    EXPECT_FLOAT_EQ(eyepiece->LightSliderValue(), 0.5f);
    // The slider's 0.5 stands for 157.5 degrees, and 157.5 - 31.5 = 126 gives 126 / 315 * 2 = 0.8.
    eyepiece->UpdateLight(-31.5f);
    EXPECT_NEAR(eyepiece->sliceLight->intensity(), 0.8f, 0.00001f) << "from the slider's light";
}

TEST_F(EyepieceControllerTest, TheSliceIsDrawnIntoTheTextureOnlyWhenAnInputChanges) {
    ShowSpecimen("42");
    loop.Step();
    // Pixel 256 is the exact middle of 513. Blue is tested because the served picture has the same
    // blue, 128, in every pixel.
    engine::Color32 centre = sliceTexture->Surface().GetPixel(256, 256);
    EXPECT_GT(centre.b, 0);
    EXPECT_EQ(sliceTexture->Surface().GetPixel(0, 0), (engine::Color32{0, 0, 0, 255}));
    std::uint64_t version = sliceTexture->Surface().ContentVersion();
    loop.Step();
    EXPECT_EQ(sliceTexture->Surface().ContentVersion(), version);
    // A quarter of the full light is an intensity of 0.5, which must both cause a redraw and
    // darken the centre.
    eyepiece->UpdateLightScale(0.25f);
    loop.Step();
    EXPECT_NE(sliceTexture->Surface().ContentVersion(), version);
    EXPECT_LT(sliceTexture->Surface().GetPixel(256, 256).b, centre.b);
}

}  // namespace
}  // namespace ktplox
