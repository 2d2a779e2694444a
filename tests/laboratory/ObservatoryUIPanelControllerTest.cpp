/*
 * Drives the microscope control panel through its sliders, buttons and pointer input, and checks
 * what reaches the eyepiece, the readouts, the analytics reports and the saved photo. SetUp starts
 * a local TLS server, loads a specimen slice from it, wires panel, eyepiece and nosepiece together
 * and ends with a full reset, so a test begins with the focus at 80 degrees and a scale of 80. The
 * tests then act on nodes found by path and read the state back through small helpers. First-use
 * reports, clock and settings outlive a test, so TearDown puts them back. One last test enters the
 * whole laboratory to check the panel's place on the bench.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/NosepieceOperationController.h"
#include "app/laboratory/ObservatoryRoomController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/scenes/ControlPanelBuild.h"
#include "app/scenes/EyepieceBuild.h"
#include "appsupport/AppTestFixture.h"
#include "laboratory/LaboratorySceneFixture.h"
#include "engine/core/Application.h"
#include "engine/io/Settings.h"
#include "engine/media/ImageCodec.h"
#include "engine/render/TextureCameraRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/ScopedEnvironment.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::ui::Slider;
using Panel = ObservatoryUIPanelController;
using Room = ObservatoryRoomController;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* SLICE_PATH = "/img/slice-42.png";
constexpr int SLICE_SIDE = 1024;
// Length of one loop step in seconds. Thirty steps make about a second, which the arrow test's
// hold of 30 frames relies on.
constexpr float FRAME = static_cast<float>(engine::testing::Loop::DEFAULT_DELTA);
// 2025-01-31 09:05:07 UTC.
constexpr std::int64_t CAPTURE_TIME_MS = 1738314307000;

// The control panel from the scene builder on the canvas, its controller on
// its own node with the eyepiece rig from the scene builder; a specimen's
// slice stands in the eyepiece. The API stand-in serves the slice over TLS
// and takes the analytics reports as the app sends them.
class ObservatoryUIPanelControllerTest : public testing::AppTestFixture {
protected:
    // The order matters: the server has to run before its address goes into the settings and the
    // specimen's URLs, the slice has to be scripted before ShowSpecimen loads it, and the panel
    // needs its eyepiece and nosepiece before the reset reaches through it to both.
    void SetUp() override {
        AppTestFixture::SetUp();
        StartTlsServer();
        engine::Settings::Set("ca_bundle", certificate.caPath);
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
        // The capture test expects the photo's file name to carry the clock time as 09_05_07, so
        // local time has to equal UTC on whatever machine runs it. tzset makes the C library read
        // the changed variable.
        environment.Set("TZ", "UTC");
        tzset();
        AppInstance::SetClock([] { return CAPTURE_TIME_MS; });
        SpecimenManager::Manager().Initialize();
        ServeSlice();

        rig = scenes::BuildEyepieceRig(sliceTexture);
        eyepiece = rig.eyepiece;
        panel = Node::Create("Observatory")->AddComponent<Panel>();
        panel->eyepieceController = eyepiece;
        built = scenes::BuildControlPanel(ui.canvas(), *panel);
        microscope = Node::Create("Microscope");
        panel->microscope = microscope;
        nosepiece = BuildNosepiece();
        panel->nosepieceOperationController = nosepiece;
        // The specimen is current before the panel starts.
        ShowSpecimen();
        // Gives the tests their common starting point, among it focus sliders at 0.254, a focus
        // readout of 71 and a scale of 80. Several tests compare against these numbers without
        // setting them first.
        panel->ResetSpecimenController(true);
        loop.Step();
    }

    void TearDown() override {
        // Comes first, while the server, the clock and the settings that running requests may
        // still use are in place.
        SettleRequests();
        // The record of which controls have reported their first use belongs to the process, not
        // to the panel. Left as it is, a later test in the same run would wait for reports that
        // are no longer sent.
        Panel::ResetFirstUseReportsForTests();
        // The capture test hands the application a pointer to a member of this fixture. It must be
        // cleared before the fixture object is destroyed.
        engine::Application::SetTextureRenderer(nullptr);
        AppInstance::SetClock({});
        AppTestFixture::TearDown();
        engine::Settings::Unset("ca_bundle");
        engine::Settings::Unset(ReportManager::ANALYTICS_HOST_SETTING);
        tzset();
    }

    // The nosepiece is the room's; here a node with its four objective cameras.
    static NosepieceOperationController* BuildNosepiece() {
        Node* node = Node::Create("Nosepiece");
        auto* nosepiece = node->AddComponent<NosepieceOperationController>();
        // Pointers to the four fields rather than copies of them, so the loop's assignment through
        // the pointer fills the nosepiece itself.
        engine::Ref<engine::scene3d::Camera>* cameras[] = {&nosepiece->cameraFor4, &nosepiece->cameraFor10,
                                                          &nosepiece->cameraFor40, &nosepiece->cameraFor100};
        for (auto* camera : cameras) {
            *camera = Node::Create("Objective", node)->AddComponent<engine::scene3d::Camera>();
        }
        return nosepiece;
    }

    void ServeSlice() {
        engine::Texture2D picture(SLICE_SIDE, SLICE_SIDE);
        for (int y = 0; y < SLICE_SIDE; ++y) {
            for (int x = 0; x < SLICE_SIDE; ++x) {
                // A left-to-right ramp: x = 0 gives 0, x = 512 gives 127 and x = 1023 gives 254.
                // The product is taken in int and divided before the cast, so it neither overflows
                // nor wraps the byte.
                auto value = static_cast<std::uint8_t>(x * 255 / SLICE_SIDE);
                picture.SetPixel(x, y, {value, value, 128, 255});
            }
        }
        auto png = engine::ImageCodec::EncodePNG(picture);
        // Built from an iterator range because PNG data contains zero bytes, at which a string
        // made from a plain character pointer would end.
        server->Script(SLICE_PATH, devserver::Reply::Raw(std::string(png.begin(), png.end())));
    }

    void ShowSpecimen() {
        auto specimen = std::make_shared<const SpecimenInfo>(JSON{{"sid", "42"},
                                                                  {"sname", "洋葱表皮"},
                                                                  {"description", "洋葱鳞片叶的内表皮"},
                                                                  {"smallImgUrl", server->BaseUrl() + "/img/icon.png"},
                                                                  {"bigImgUrl", server->BaseUrl() + SLICE_PATH}});
        SpecimenManager::Manager().SwitchSpecimen(specimen, true);
        // Value waits for the load to finish, so the slice is in the eyepiece when this returns.
        // The ASSERT macros return from the function they stand in, which is why this helper has
        // to be void.
        ASSERT_TRUE(Value(eyepiece->UpdateSpecimen(specimen, nullptr))) << LoggedText();
    }

    Node* PanelNode(const std::string& path) const { return built.root->Find(path); }
    Slider* SliderAt(const std::string& row) const {
        return PanelNode("ControlGroup/" + row + "/Slider")->GetComponent<Slider>();
    }
    std::string Readout(const std::string& group) const {
        return PanelNode("ControlNumGroup/" + group + "/Num/Text")->GetComponent<engine::ui::Text>()->text();
    }
    // Gives an empty string for a hidden label whatever text it still holds, so an empty entry in
    // a test's table means that no label shows.
    std::string Label(PanelControl* control) const {
        Node* label = control->node().Find("Text");
        return label->activeSelf() ? label->GetComponent<engine::ui::Text>()->text() : "";
    }
    // Reads the value back from the material of the effect on the eyepiece camera, which is what
    // the picture is drawn with, instead of asking a controller what it meant to set.
    float BlurSize() const {
        return rig.camera->node().GetComponent<SlicePostProcessingEffect>()->PostprocessMaterial->GetFloat(
            SlicePostProcessingEffect::BLUR_SIZE_PROPERTY);
    }
    glm::vec2 SlicePlace() const {
        glm::vec3 place = eyepiece->sliceSprite->node().transform().localPosition();
        return {place.x, place.y};
    }
    // Each arrow runs along one axis of its own, so x is taken from the horizontal arrow and y
    // from the vertical one. The other coordinate of either arrow is ignored.
    glm::vec2 StageArrows() const {
        return {engine::ui::RectTransform::Of(*PanelNode("PlatformIndicator/Horizontal/Arrow")).anchoredPosition.x,
                engine::ui::RectTransform::Of(*PanelNode("PlatformIndicator/Vertical/Arrow")).anchoredPosition.y};
    }
    // The order is fixed: the rows of armed flags in TheSelectedPartArmsItsButtons are compared
    // with this list position by position.
    std::vector<PanelControl*> SixButtons() const {
        return {panel->clockwiseControl.Get(), panel->couterClockwiseControl.Get(), panel->moveTopControl.Get(),
                panel->moveRightControl.Get(),  panel->moveBottomControl.Get(),      panel->moveLeftControl.Get()};
    }

    // Holds the control with the pointer for that many frames after the press.
    void Hold(PanelControl* control, int frames) {
        glm::vec2 at = engine::testing::UiTestCanvas::CenterOf(control->node());
        ui.PressAt(at);
        loop.Step(frames);
        ui.ReleaseAt(at);
    }
    void Tap(const std::string& path) { ui.Click(*PanelNode(path)); }

    // Takes the number of reports expected since the fixture was set up, not since the last call:
    // the arrow test asks for 4 and later for 6, and the 6 include the first 4.
    std::vector<std::string> ObservatoryReports(std::size_t expected) {
        return Reports(ReportManager::Action::LaboratoryObservatoryMode, expected);
    }

    engine::testing::ScopedEnvironment environment;
    engine::testing::UiTestCanvas ui;
    // The photo takes its size from this texture, hence the 513x513 in the expected file name.
    std::shared_ptr<engine::RenderTexture> sliceTexture = std::make_shared<engine::RenderTexture>(513, 513);
    engine::render::TextureCameraRenderer textureCameras;
    scenes::EyepieceRig rig;
    EyepieceController* eyepiece = nullptr;
    Panel* panel = nullptr;
    Node* microscope = nullptr;
    NosepieceOperationController* nosepiece = nullptr;
    scenes::ControlPanel built;
};

TEST_F(ObservatoryUIPanelControllerTest, EitherFocusSliderSetsTheFocusWithAFineZoneAroundTheMiddle) {
    struct Case {
        float value;
        const char* readout;
        bool inFocus;
    };
    // Away from the middle the readout is 280 times the value with the fraction dropped: 0.474 *
    // 280 = 132.72 shows 132. Near the middle it is drawn towards 140: 0.49 would give 137 but
    // shows 139, and 0.525 shows 140 instead of 147. The pairs 0.475 and 0.49, 0.525 and 0.526
    // stand on either side of the zone's edges.
    const Case cases[] = {
        {0.0f, "0", false},    {0.254f, "71", false},  {0.474f, "132", false}, {0.475f, "133", false},
        {0.49f, "139", true},  {0.5f, "140", true},    {0.525f, "140", true},  {0.526f, "147", false},
        {1.0f, "280", false},
    };
    Slider* fine = SliderAt("FineFocusingScrew");
    Slider* coarse = SliderAt("CoarseFocusingScrew");
    // The sliders take turns, so each case also starts from a slider that the previous case moved
    // through its partner.
    bool useFine = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Slider* moved = useFine ? fine : coarse;
        Slider* other = useFine ? coarse : fine;
        useFine = !useFine;
        // Goes to the far end first, so that setting the tested value is a real change even where
        // the partner has already brought the slider there.
        moved->SetValue(c.value == 0.0f ? 1.0f : 0.0f);
        moved->SetValue(c.value);
        EXPECT_EQ(Readout("FocusGroup"), c.readout);
        EXPECT_EQ(std::abs(BlurSize()) <= 0.01f, c.inFocus) << BlurSize();
        EXPECT_FLOAT_EQ(other->value(), c.value) << "the other slider stands with it";
        // Knob and blur run in opposite directions: the knob's angle is the negative of the blur
        // angle.
        EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(), -eyepiece->BlurAngle());
    }
    fine->SetValue(0.474f);
    EXPECT_NEAR(BlurSize(), 0.072f, 0.001f);
}

// Everything is moved away from its starting value first, so a control that the reset forgot would
// show up in the checks.
TEST_F(ObservatoryUIPanelControllerTest, AFullResetPutsEveryControlBackAndACaptureRecordsThatState) {
    SliderAt("CoarseFocusingScrew")->SetValue(0.5f);
    SliderAt("Light")->SetValue(0.2f);
    SliderAt("PlatformHorizontal")->SetValue(0.9f);
    Tap("ScaleSwitch/Scale40X");
    panel->lightOperationController->Rotate(-50.0f);
    nosepiece->SwitchNosepiece(true);

    panel->ResetSpecimenController(true);
    EXPECT_EQ(nosepiece->CurrentScaleTimes(), 80);
    EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(), -80.0f);
    EXPECT_FLOAT_EQ(panel->lightOperationController->CurrentAngle(), -80.0f);
    EXPECT_FLOAT_EQ(eyepiece->BlurAngle(), 80.0f);
    EXPECT_NEAR(BlurSize(), 0.166197f, 0.000001f);
    // The focus sliders follow from the blur angle over the full travel of 315 degrees: 80 / 315 =
    // 0.25397. Times 280 that is 71.1, which gives the readout of 71.
    EXPECT_NEAR(SliderAt("FineFocusingScrew")->value(), 0.254f, 0.0001f);
    EXPECT_NEAR(SliderAt("CoarseFocusingScrew")->value(), 0.254f, 0.0001f);
    EXPECT_EQ(Readout("FocusGroup"), "71");
    EXPECT_FLOAT_EQ(SliderAt("Light")->value(), 0.9f);
    EXPECT_FLOAT_EQ(SliderAt("PlatformHorizontal")->value(), 0.5f);
    EXPECT_EQ(Readout("ScaleGroup"), "10X");
    EXPECT_TRUE(PanelNode("ScaleSwitch/Scale10X/SelectedTag")->activeSelf());
    EXPECT_FALSE(PanelNode("ScaleSwitch/Scale40X/SelectedTag")->activeSelf());
    EXPECT_FLOAT_EQ(eyepiece->CurrentScaleTimes(), 80.0f);
    EXPECT_EQ(SlicePlace(), glm::vec2(0.0f, 0.0f));
    // The text still stems from the slider moved to 0.9 above: 100 + 90 * 0.9 = 181, with the
    // vertical slider at its middle for 30. The reset moves the slider back to 0.5 without
    // rewriting it.
    EXPECT_EQ(Readout("PositionGroup"), "X:181 Y:30") << "the stage readout keeps its last text";

    // Drawn only here: the eyepiece camera films the slice for the photo.
    engine::Application::SetTextureRenderer(&textureCameras);
    loop.Step();
    // Counted beforehand, because the wait below takes one more toast as the sign that the capture
    // is done. The folder is read after that, when the file has been written.
    std::size_t toasts = scriptedHost->CountOf("makeText");
    panel->CaptureSliceImage(true);
    ASSERT_TRUE(loop.RunUntil([&] { return scriptedHost->CountOf("makeText") > toasts; }, ANSWER_WAIT, 0.0));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dataDir / "slice_images" / "0")) {
        names.push_back(entry.path().filename().string());
    }
    // The name ties the photo to the state just reset: specimen 42, the texture size and the UTC
    // time. The numbers fit the values above in thousandths with the rest cut off, a253 for 80 /
    // 315 = 0.25397 and l900 for the light at 0.9.
    EXPECT_THAT(names, ElementsAre("image-42-513x513-2025_01_31_09_05_07-a253-b830-d0-l900-p1000x1000.png"));

    panel->nosepieceOperationController = nullptr;
    panel->ResetSpecimenController(true);
    EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(), -80.0f) << "a scene without a nosepiece resets too";
}

// TurnAngle gives the degrees for one frame from the time held so far. At 5 seconds that is 3.0,
// or 0.6 for each second held. The same rate would make 7.2 at 12 seconds, where the limit holds
// it at 6.0, and 0.3 at half a second, where it is already 0.6. A negative frame time turns the
// other way by the same amount.
TEST_F(ObservatoryUIPanelControllerTest, ATurnSpeedsUpWithTheHeldTimeUpToItsLimit) {
    struct Case {
        float held;
        float degrees;
    };
    for (const Case& c : {Case{0.5f, 0.6f}, Case{5.0f, 3.0f}, Case{12.0f, 6.0f}}) {
        SCOPED_TRACE(c.held);
        EXPECT_NEAR(Panel::TurnAngle(c.held, FRAME), c.degrees, 0.00001f);
        EXPECT_NEAR(Panel::TurnAngle(c.held, -FRAME), -c.degrees, 0.00001f);
    }
}

TEST_F(ObservatoryUIPanelControllerTest, HoldingClockwiseFocusesThenBlursAgainAndDisarmsAtTheEndOfTheTravel) {
    panel->SwitchDetailMode(Room::MICROSCOPE_KNOB_TAG);
    PanelControl* clockwise = panel->clockwiseControl.Get();
    glm::vec2 at = engine::testing::UiTestCanvas::CenterOf(clockwise->node());
    ui.PressAt(at);
    // Remembers a state that lasts for a few frames in the middle of the run. By the time the loop
    // ends the picture is blurred again and the final value no longer shows it.
    bool focused = false;
    ASSERT_TRUE(loop.RunUntil([&] {
        focused = focused || BlurSize() <= 0.01f;
        // The button disarms itself at the end of the travel, so the hold needs no frame count.
        // From the reset the knob goes from -80 to -315, which is 235 degrees.
        return !clockwise->Interactable();
    }));
    ui.ReleaseAt(at);
    EXPECT_TRUE(focused) << "the hold passes the focus point";
    EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(), -315.0f);
    EXPECT_FLOAT_EQ(BlurSize(), 0.2f);
    EXPECT_TRUE(panel->couterClockwiseControl->Interactable());
    // Buttons and sliders are not kept in step: the knob has turned to its end while readout and
    // sliders keep the values of the reset.
    EXPECT_EQ(Readout("FocusGroup"), "71") << "the focus readout does not follow the buttons";
    EXPECT_NEAR(SliderAt("FineFocusingScrew")->value(), 0.254f, 0.0001f);
}

TEST_F(ObservatoryUIPanelControllerTest, TheSelectedPartArmsItsButtons) {
    struct Case {
        std::string tag;
        std::vector<bool> armed;  // the six buttons in the panel's order: turn, turn, top, right, bottom, left
        std::string clockwiseLabel;
    };
    // The cases run on one panel without a reset between them, so each has to undo the one before.
    // The last two, no part and a part without controls, must leave the six buttons disarmed and
    // the label hidden.
    const Case cases[] = {
        {Room::MICROSCOPE_KNOB_TAG, {true, true, false, false, false, false}, "拉近焦距"},
        {Room::MICROSCOPE_FINE_KNOB_TAG, {true, true, false, false, false, false}, "亮度增强"},
        {Room::MICROSCOPE_PLATFORM_TAG, {false, false, true, true, true, true}, ""},
        {"", {false, false, false, false, false, false}, ""},
        {"MicroscopeMirror", {false, false, false, false, false, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        panel->SwitchDetailMode(c.tag);
        std::vector<bool> armed;
        for (PanelControl* control : SixButtons()) {
            armed.push_back(control->Interactable());
        }
        EXPECT_EQ(armed, c.armed);
        EXPECT_EQ(Label(panel->clockwiseControl.Get()), c.clockwiseLabel);
    }
    // Arms the two turn buttons again, so that the switch of mode below has something to disarm.
    panel->SwitchDetailMode(Room::MICROSCOPE_FINE_KNOB_TAG);
    EXPECT_EQ(Label(panel->couterClockwiseControl.Get()), "亮度减弱");
    panel->SwitchObservatoryMode(true);
    for (PanelControl* control : SixButtons()) {
        EXPECT_FALSE(control->Interactable());
    }
}

TEST_F(ObservatoryUIPanelControllerTest, TheMagnificationSwitchReportsItsFirstChangeOnly) {
    Tap("ScaleSwitch/Scale10X");
    EXPECT_FLOAT_EQ(eyepiece->CurrentScaleTimes(), 80.0f);
    EXPECT_THAT(ObservatoryReports(0), IsEmpty()) << "10X at 10X changes nothing";

    Tap("ScaleSwitch/Scale40X");
    EXPECT_EQ(Readout("ScaleGroup"), "40X");
    EXPECT_FLOAT_EQ(eyepiece->CurrentScaleTimes(), 200.0f);
    EXPECT_TRUE(PanelNode("ScaleSwitch/Scale40X/SelectedTag")->activeSelf());
    EXPECT_FALSE(PanelNode("ScaleSwitch/Scale10X/SelectedTag")->activeSelf());
    // Choosing 40X while it is selected is no change and sends nothing, so the count stays at one.
    Tap("ScaleSwitch/Scale40X");
    EXPECT_THAT(ObservatoryReports(1), ElementsAre("4"));

    // These are real changes, but the first one has been reported already, and that is remembered
    // beyond the single change.
    Tap("ScaleSwitch/Scale10X");
    Tap("ScaleSwitch/Scale40X");
    EXPECT_THAT(ObservatoryReports(1), ElementsAre("4")) << "once for the process";
}

TEST_F(ObservatoryUIPanelControllerTest, EachArrowAndTurnButtonReportsItsFirstHoldOnly) {
    panel->SwitchDetailMode(Room::MICROSCOPE_PLATFORM_TAG);
    // Eight holds in two rounds leave four reports, one for each arrow.
    for (int round = 0; round < 2; ++round) {
        for (PanelControl* arrow : {panel->moveTopControl.Get(), panel->moveRightControl.Get(),
                                    panel->moveBottomControl.Get(), panel->moveLeftControl.Get()}) {
            Hold(arrow, 3);
        }
    }
    EXPECT_THAT(ObservatoryReports(4), ElementsAre("2", "2", "2", "2"));

    panel->SwitchDetailMode(Room::MICROSCOPE_KNOB_TAG);
    Hold(panel->clockwiseControl.Get(), 3);
    Hold(panel->couterClockwiseControl.Get(), 3);
    // The same two buttons now work the other knob. Their holds add nothing, so four turns end in
    // two reports with the value 3.
    panel->SwitchDetailMode(Room::MICROSCOPE_FINE_KNOB_TAG);
    Hold(panel->clockwiseControl.Get(), 3);
    Hold(panel->couterClockwiseControl.Get(), 3);
    EXPECT_THAT(ObservatoryReports(6), ElementsAre("2", "2", "2", "2", "3", "3"));
}

TEST_F(ObservatoryUIPanelControllerTest, TheStageSlidersPlaceTheSliceAndShowWhere) {
    struct Case {
        float horizontal;
        float vertical;
        const char* readout;
    };
    // The readout runs linearly between the ends: X is 100 + 90 * horizontal and Y is 50 - 40 *
    // vertical, so Y falls as its slider rises. The middle gives 145 and 30.
    const Case cases[] = {
        {0.0f, 0.0f, "X:100 Y:50"},
        {1.0f, 1.0f, "X:190 Y:10"},
        {0.5f, 0.5f, "X:145 Y:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readout);
        SliderAt("PlatformHorizontal")->SetValue(c.horizontal);
        SliderAt("PlatformVertical")->SetValue(c.vertical);
        EXPECT_EQ(Readout("PositionGroup"), c.readout);
    }
    glm::vec2 centred = StageArrows();
    SliderAt("PlatformHorizontal")->SetValue(0.75f);
    // The slider's middle is the slice's centre and its ends are the full movement to either side:
    // (0.75 - 0.5) * 2 = 0.5 of the maximum.
    EXPECT_NEAR(SlicePlace().x, eyepiece->MaxMovement().x * 0.5f, 0.0001f);
    EXPECT_GT(StageArrows().x, centred.x) << "the indicator follows";
}

TEST_F(ObservatoryUIPanelControllerTest, AnArrowHeldForASecondMovesTheSliceButNotTheSliders) {
    // Guards the numbers below: with less room than one second's move, the slice could meet its
    // limit and the distance would say nothing about the speed.
    ASSERT_GT(eyepiece->MaxMovement().y, Panel::SLICE_MOVE_DELTA);
    panel->SwitchDetailMode(Room::MICROSCOPE_PLATFORM_TAG);
    glm::vec2 centred = StageArrows();
    std::string readout = Readout("PositionGroup");

    Hold(panel->moveTopControl.Get(), 30);
    // SLICE_MOVE_DELTA is the distance covered in one second. The tolerance is one frame's share
    // of it, since press and release may shift the held time by a frame.
    EXPECT_NEAR(SlicePlace().y, Panel::SLICE_MOVE_DELTA, Panel::SLICE_MOVE_DELTA * FRAME);
    EXPECT_FLOAT_EQ(SlicePlace().x, 0.0f);
    EXPECT_GT(StageArrows().y, centred.y) << "the indicator's arrow rises";
    EXPECT_FLOAT_EQ(SliderAt("PlatformVertical")->value(), 0.5f);
    EXPECT_EQ(Readout("PositionGroup"), readout);
}

TEST_F(ObservatoryUIPanelControllerTest, ShowsTheSpecimenAndPutsTheModelBack) {
    EXPECT_EQ(panel->experimentNameText->text(), "观察洋葱表皮");
    EXPECT_EQ(PanelNode("ExperimentDescGroup/SpecimenName")->GetComponent<engine::ui::Text>()->text(), "洋葱表皮");
    EXPECT_EQ(PanelNode("ExperimentDescGroup/SpecimenDesc")->GetComponent<engine::ui::Text>()->text(),
              "洋葱鳞片叶的内表皮");
    EXPECT_FALSE(PanelNode("CaptureGuide")->activeSelf());
    // A null specimen leaves the texts as they are instead of clearing them.
    panel->UpdateSpecimen(nullptr);
    EXPECT_EQ(panel->experimentNameText->text(), "观察洋葱表皮");

    microscope->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    microscope->transform().SetLocalEulerAngles({0.0f, 40.0f, 0.0f});
    panel->OnCloseControlPanel();
    EXPECT_EQ(microscope->transform().localPosition(), glm::vec3(0.0f));
    // glm's quaternion constructor takes w first, so this is the identity: the turn of 40 degrees
    // is gone.
    EXPECT_EQ(microscope->transform().rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

class ObservatoryBenchTest : public testing::LaboratorySceneFixture {};

// Uses the assembled laboratory scene and a logged-in user instead of the hand-wired panel above,
// and so checks the scene's own wiring.
TEST_F(ObservatoryBenchTest, TheControlPanelSitsOnTheExperimentBenchAfterItsShell) {
    auto user = LogIn();
    EnterLaboratory();
    Node* observatory = Find("ExperimentBench/Observatory");
    ASSERT_NE(observatory, nullptr);
    auto components = observatory->GetComponents<engine::Component>();
    // Gives a component's position on the node. One that is not there gets the list's length,
    // which is larger than any real position, so a missing shell fails the order check as well.
    const auto at = [&](const engine::Component* component) {
        return std::find(components.begin(), components.end(), component) - components.begin();
    };
    auto* panel = observatory->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(at(Shell()), at(panel));

    const std::string& name = specimens.CurrentSpecimen()->name;
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "ControlPanel/ExperimentNameText"), "观察" + name);
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "ControlPanel/DetailNameText"), "研究员 " + user->Nickname);
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "ControlPanel/ExperimentDescGroup/SpecimenName"), name);
    EXPECT_TRUE(Shown(std::string(EXPERIMENT) + "ObservatoryRoom/SliceArea/SlicePanel"));
    EXPECT_FALSE(Shown(std::string(EXPERIMENT) + "ControlPanel/CaptureGuide"));
}

}  // namespace
}  // namespace ktplox
