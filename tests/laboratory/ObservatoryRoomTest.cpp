/*
 * Tests the observatory bench as a whole: taps, drags and the back key go in as input events,
 * while some button handlers are called directly. The selected part decides which markers show and
 * which panel controls are armed, so the tests read these back together. Turning and selecting
 * work against each other: only a reset permits a drag to turn the model, the turn hides the
 * parts, and a new selection faces the model forward again. Other tests cover the reports sent,
 * photos, the full-screen page, toasts and the title.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ObservatoryRoomFixture.h"
#include "app/account/UserManager.h"
#include "app/laboratory/FullscreenModeController.h"
#include "app/scenes/UIBuild.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/RawImage.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Room = ObservatoryRoomController;

// ShownParts is compared with this as a list, so the order has to match the room's own. It also
// has to be defined before SELECTION_CASES, which copies it during static initialisation.
const std::vector<std::string> ALL_PARTS{Room::MICROSCOPE_KNOB_TAG,     Room::MICROSCOPE_FINE_KNOB_TAG,
                                         Room::MICROSCOPE_PLATFORM_TAG, Room::MICROSCOPE_EYEPIECE_TAG,
                                         Room::MICROSCOPE_NOSEPIECE_TAG, Room::MICROSCOPE_BOTTOM_TAG};

class ObservatoryRoomTest : public testing::ObservatoryRoomFixture {};

TEST_F(ObservatoryRoomTest, TheBenchOpensWithTheFocusKnobSelectedAndEverythingReset) {
    EXPECT_EQ(room->CurrentSelectedPart(), Part(Room::MICROSCOPE_KNOB_TAG));
    EXPECT_TRUE(RingSelected(Room::MICROSCOPE_KNOB_TAG));
    EXPECT_TRUE(BoxSelected(Room::MICROSCOPE_KNOB_TAG));
    EXPECT_FALSE(RingSelected(Room::MICROSCOPE_PLATFORM_TAG));
    EXPECT_EQ(ShownParts(), ALL_PARTS);
    EXPECT_EQ(ControlLabel(panel->clockwiseControl), "拉近焦距");
    EXPECT_TRUE(Armed(panel->clockwiseControl));
    EXPECT_NEAR(BlurSize(), 0.166197f, 1e-5);
    EXPECT_EQ(PanelText(panel->controlNumGroup.Get(), "FocusGroup/Num/Text"), "71");
    EXPECT_EQ(PanelText(panel->controlNumGroup.Get(), "ScaleGroup/Num/Text"), "10X");
    EXPECT_FALSE(microscope->IsRotatable());
    ASSERT_NE(room->SliceRenderTexture(), nullptr);
    EXPECT_EQ(room->SliceRenderTexture()->Width(), Room::SLICE_TEXTURE_SIDE);
    EXPECT_EQ(room->SliceRenderTexture()->DepthStencilFormat(), AppInstance::SupportedGraphicsFormat);
    EXPECT_EQ(eyepiece->node().GetComponent<engine::scene3d::Camera>()->targetTexture(), room->SliceRenderTexture());
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "ObservatoryRoom/MicroscopeTitle"),
              users.CurrentUser()->Nickname + "的元宇宙显微镜");
    EXPECT_TRUE(Toasts().empty()) << "no toast at the start";
}

class ObservatoryRoomOpeningTest : public testing::ObservatoryRoomFixture {
protected:
    // Set in the constructor because SetUp reads the flag; waiting for the slice would let the
    // clock run on before the test starts counting.
    ObservatoryRoomOpeningTest() { waitForSlice = false; }
};

TEST_F(ObservatoryRoomOpeningTest, TheRoomsStartLeavesTheGuidesTurnHintDueTenSecondsLater) {
    // Frames last 0.1 s, so 0.3 s on each side keeps the two checks clear of the moment the hint
    // is due without pinning the frame.
    RunUntilOpenFor(ExperimentGuideController::ROTATE_MICROSCOPE_DELAY - 0.3);
    EXPECT_FALSE(guide->guideText->node().activeSelf());
    RunUntilOpenFor(ExperimentGuideController::ROTATE_MICROSCOPE_DELAY + 0.3);
    EXPECT_TRUE(guide->guideText->node().activeSelf());
    EXPECT_EQ(guide->guideText->text->text(), ExperimentGuideController::ROTATE_MICROSCOPE_HINT);
    // The load begun on opening has to end before the scene goes, as SetUp did not wait for it.
    SettleSlice();
}

struct SelectionCase {
    const char* name;
    const char* tag;
    std::vector<std::string> labels;      // the six buttons' labels, in the panel's order
    std::vector<std::string> shownParts;  // the markers left showing
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class PartSelectionTest : public ObservatoryRoomTest, public ::testing::WithParamInterface<SelectionCase> {};

// Only the two knobs name their buttons. The platform's six labels are empty although four of its
// buttons work, and the bottom is the one case here that hides the markers.
const SelectionCase SELECTION_CASES[] = {
    {"FocusKnob", Room::MICROSCOPE_KNOB_TAG, {"拉近焦距", "拉远焦距", "", "", "", ""}, ALL_PARTS},
    {"FineKnob", Room::MICROSCOPE_FINE_KNOB_TAG, {"亮度增强", "亮度减弱", "", "", "", ""}, ALL_PARTS},
    {"Platform", Room::MICROSCOPE_PLATFORM_TAG, {"", "", "", "", "", ""}, ALL_PARTS},
    {"Eyepiece", Room::MICROSCOPE_EYEPIECE_TAG, {"", "", "", "", "", ""}, ALL_PARTS},
    {"Bottom", Room::MICROSCOPE_BOTTOM_TAG, {"", "", "", "", "", ""}, {}},
};

TEST_P(PartSelectionTest, ATapOnAPartSelectsItAndArmsThePanelForIt) {
    const SelectionCase& c = GetParam();
    // The bench opens with the focus knob selected. The other cases first select some different
    // part, the platform or, for the platform itself, the knob, so that the tap under test is a
    // real change.
    if (c.tag != std::string(Room::MICROSCOPE_KNOB_TAG)) {
        TapPart(Room::MICROSCOPE_PLATFORM_TAG == std::string(c.tag) ? Room::MICROSCOPE_KNOB_TAG
                                                                   : Room::MICROSCOPE_PLATFORM_TAG);
    }
    TapPart(c.tag);

    EXPECT_EQ(room->CurrentSelectedPart(), Part(c.tag));
    for (const std::string& tag : ALL_PARTS) {
        EXPECT_EQ(RingSelected(tag), tag == c.tag) << tag;
        EXPECT_EQ(BoxSelected(tag), tag == c.tag) << tag;
    }
    const std::vector<engine::Ref<PanelControl>*> controls{
        &panel->clockwiseControl, &panel->couterClockwiseControl, &panel->moveTopControl,
        &panel->moveRightControl, &panel->moveBottomControl,      &panel->moveLeftControl};
    std::vector<std::string> labels;
    std::vector<bool> armed;
    for (const auto* control : controls) {
        labels.push_back(ControlLabel(*control));
        armed.push_back(Armed(*control));
    }
    EXPECT_EQ(labels, c.labels);
    // An empty first label means that nothing turns. The platform has no labels, so its four move
    // buttons are told by the tag: it expects false, false, then four times true, and a knob the
    // reverse.
    const bool turns = c.labels[0] != "";
    const bool moves = c.tag == std::string(Room::MICROSCOPE_PLATFORM_TAG);
    EXPECT_EQ(armed, (std::vector<bool>{turns, turns, moves, moves, moves, moves}));
    EXPECT_EQ(ShownParts(), c.shownParts);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartSelectionTest, ::testing::ValuesIn(SELECTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObservatoryRoomTest, SelectingNothingShowsEveryPartAndDisarmsThePanel) {
    // The bottom part hides the markers, so their return can be put down to the empty tag.
    TapPart(Room::MICROSCOPE_BOTTOM_TAG);
    ASSERT_TRUE(ShownParts().empty());
    room->SwitchMicroscopeOperatablePartsVisibleByTag("");
    EXPECT_EQ(room->CurrentSelectedPart(), nullptr);
    EXPECT_EQ(ShownParts(), ALL_PARTS);
    EXPECT_FALSE(Armed(panel->clockwiseControl));
    for (const std::string& tag : ALL_PARTS) {
        EXPECT_FALSE(RingSelected(tag)) << tag;
    }
}

TEST_F(ObservatoryRoomTest, AnUnknownTagDrawsEveryPartUnselectedButKeepsTheSelection) {
    TapPart(Room::MICROSCOPE_FINE_KNOB_TAG);
    // This tag is not among the parts: the rings are cleared, yet the selected part and the
    // panel's labels stay those of the fine knob.
    room->SwitchMicroscopeOperatablePartsVisibleByTag("MicroscopeBody");
    EXPECT_EQ(room->CurrentSelectedPart(), Part(Room::MICROSCOPE_FINE_KNOB_TAG));
    for (const std::string& tag : ALL_PARTS) {
        EXPECT_FALSE(RingSelected(tag)) << tag;
    }
    EXPECT_EQ(ControlLabel(panel->clockwiseControl), "亮度增强");
    EXPECT_EQ(ShownParts(), ALL_PARTS);
}

TEST_F(ObservatoryRoomTest, TappingTheSelectedPartAgainReArmsItsControlsAndKeepsTheRings) {
    // Disarms one control by hand; the selection does not change with the tap, so only a fresh
    // arming can bring it back.
    panel->couterClockwiseControl->ResetControl();
    TapPart(Room::MICROSCOPE_KNOB_TAG);
    EXPECT_TRUE(Armed(panel->couterClockwiseControl));
    EXPECT_TRUE(RingSelected(Room::MICROSCOPE_KNOB_TAG));
    EXPECT_TRUE(BoxSelected(Room::MICROSCOPE_KNOB_TAG));
}

TEST_F(ObservatoryRoomTest, TouchesAreIgnoredWhileSomethingLiesOverTheBenchOrThePressIsOnTheUi) {
    BaseLaboratoryController* shell = Shell();
    struct Cover {
        const char* name;
        std::function<void()> show;
        std::function<void()> hide;
    };
    WidgetsController* pages = Find(OBSERVATORY)->GetComponent<WidgetsController>();
    const std::vector<Cover> covers{
        {"specimen panel", [&] { shell->ShowSpecimenListView(); }, [&] { shell->HideSpecimenListView(); }},
        {"page", [&] { pages->PushPage(engine::Node::Create("Page"), true); }, [&] { pages->PopTopPage(); }},
        {"box", [&] { shell->ShowMessageBox("标题", "内容", [](bool) {}); },
         [&] { Find(std::string(EXPERIMENT) + "MessageBox")->SetActive(false); }},
        {"overlay", [&] { shell->ShowLoading(); }, [&] { shell->HideLoading(); }},
    };
    // Makes the model rotatable; otherwise the yaw of 0 below would hold with no cover at all.
    room->OnResetMicroscopeButtonClick();
    // A tap or a drag on a dimmed background also dismisses what it dims:
    // each is tried on a freshly shown cover.
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        cover.show();
        loop.Step();
        TapPart(Room::MICROSCOPE_PLATFORM_TAG);
        EXPECT_EQ(room->CurrentSelectedPart(), Part(Room::MICROSCOPE_KNOB_TAG));
        cover.hide();
        cover.show();
        loop.Step();
        Press(BesideTheModel());
        MoveTo(BesideTheModel() + glm::vec2(100, 0));
        EXPECT_FLOAT_EQ(Yaw(), 0.0f);
        Release(BesideTheModel() + glm::vec2(100, 0));
        cover.hide();
        loop.Step();
    }

    // A press on one of the bench's buttons is the button's: it turns nothing.
    const glm::vec2 button = engine::testing::UiTestCanvas::CenterOf(
        *Find(std::string(EXPERIMENT) + "ObservatoryRoom/RoomButtons/CaptureButton"));
    // The model is still rotatable from the reset above, so it is the button that keeps it still.
    Press(button);
    MoveTo(button + glm::vec2(-100, 0));
    Release(button + glm::vec2(-100, 0));
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);

    // Nor does a tap on a button that lies over a part select the part.
    engine::Node* cover = scenes::AddPanel("Cover", Find("ExperimentBench/Observatory/Canvas"), engine::ui::Color::Clear());
    cover->AddComponent<engine::ui::Button>();
    loop.Step();
    TapPart(Room::MICROSCOPE_PLATFORM_TAG);
    EXPECT_EQ(room->CurrentSelectedPart(), Part(Room::MICROSCOPE_KNOB_TAG));
}

TEST_F(ObservatoryRoomTest, OnlyTheResetButtonLetsTheModelTurnAndEachStepHidesTheParts) {
    const glm::vec2 start = BesideTheModel();
    Press(start);
    MoveTo(start + glm::vec2(100, 0));
    Release(start + glm::vec2(100, 0));
    EXPECT_FLOAT_EQ(Yaw(), 0.0f) << "not rotatable after the start";

    room->OnResetMicroscopeButtonClick();
    Press(start);
    MoveTo(start + glm::vec2(4, 0));
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_EQ(ShownParts(), ALL_PARTS);
    // Counted from the press and not from the 4 pixel move, so it reaches the threshold and turns
    // by the whole 5 pixels. That first step also hides the markers.
    MoveTo(start + glm::vec2(5, 0));
    EXPECT_NEAR(Yaw(), 5 * -360.0f / static_cast<float>(engine::Screen::Width()), 1e-3);
    EXPECT_TRUE(ShownParts().empty());
    Release(start + glm::vec2(5, 0));

    // The reset hint follows 6 s after the last step.
    loop.Step(59, 0.1);
    EXPECT_FALSE(guide->guideText->node().activeSelf());
    // The 59 frames before make 5.9 s and these two 6.1 s, so the checks lie on either side of the
    // 6 s.
    loop.Step(2, 0.1);
    EXPECT_TRUE(guide->guideText->node().activeSelf());
    EXPECT_EQ(guide->guideText->text->text(), ExperimentGuideController::RESET_MICROSCOPE_HINT);

    // A selection (the tour's; the turn hid the parts from taps) faces it forward and stops it.
    room->SwitchMicroscopeOperatablePartsVisibleByTag(Room::MICROSCOPE_KNOB_TAG);
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_FALSE(microscope->IsRotatable());
    EXPECT_EQ(ShownParts(), ALL_PARTS);

    room->OnResetMicroscopeButtonClick();
    Press(start);
    MoveTo(start + glm::vec2(50, 0));
    ASSERT_NE(Yaw(), 0.0f);
    Release(start + glm::vec2(50, 0));
    room->CloseHandControlPanel();
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_FALSE(microscope->IsRotatable());
    EXPECT_EQ(room->CurrentSelectedPart(), nullptr);
}

TEST_F(ObservatoryRoomTest, TheResetButtonAsksAndOnlyAYesResetsTheSettings) {
    // The refusal comes first and must leave -150 in place, so the reset in the second round is
    // the answer's doing.
    for (const char* answer : {"NegativeButton", "PositiveButton"}) {
        SCOPED_TRACE(answer);
        panel->knobOperationController->RotateTo(-150);
        room->OnResetParametersButtonClick();
        EXPECT_EQ(Text(std::string(EXPERIMENT) + "MessageBox/AlertDialog/TopTitle/Title"), "重置显微镜");
        EXPECT_EQ(Text(std::string(EXPERIMENT) + "MessageBox/AlertDialog/MessageText"), "是否要重置显微镜");
        Click(std::string(EXPERIMENT) + "MessageBox/AlertDialog/" + answer);
        const bool reset = answer == std::string("PositiveButton");
        EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(),
                        reset ? KnobOperationController::INIT_ANGLE : -150.0f);
    }
    // The request is reported on each press, whatever the answer: one 6 per round. The 0 turns up
    // in the capture and full-screen tests too, so it does not come from this button.
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 3), UnorderedElementsAre("0", "6", "6"));
}

TEST_F(ObservatoryRoomTest, TheCaptureButtonReportsAndSavesAPhoto) {
    room->CaptureSliceImage();
    // The photo is not expected at once. Photos ignores a folder that cannot be opened and returns
    // an empty list, so the wait can begin before the folder exists.
    ASSERT_TRUE(loop.RunUntil([&] { return !Photos().empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_NE(Photos().front().filename().string().find("-b830-"), std::string::npos) << Photos().front();
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 2), UnorderedElementsAre("0", "5"));
}

TEST_F(ObservatoryRoomTest, TheFullScreenPageShowsTheSliceTextureAndATapOrTheBackKeyClosesIt) {
    WidgetsController* pages = Find(OBSERVATORY)->GetComponent<WidgetsController>();
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "tap");
        room->ShowFullscreenMode();
        loop.Step();
        auto* page = pages->TopPageController();
        // Checked with dynamic_cast first because the static_cast below would be undefined for
        // another page type.
        ASSERT_NE(dynamic_cast<FullscreenModeController*>(page), nullptr);
        EXPECT_TRUE(page->backable);
        auto* fullscreen = static_cast<FullscreenModeController*>(page);
        EXPECT_EQ(fullscreen->silceTarget->texture, room->SliceRenderTexture()->SurfaceTexture());
        EXPECT_TRUE(Shell()->IsModalUIShown());
        if (byBackKey) {
            // The key is held for one frame so that the press can be seen before it is released.
            engine::Input::PressKey(engine::KeyCode::Escape);
            loop.Step();
            engine::Input::ReleaseKey(engine::KeyCode::Escape);
        } else {
            Tap({540, 300});
        }
        loop.Step();
        EXPECT_FALSE(pages->IsShowing());
    }
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 3), UnorderedElementsAre("0", "7", "7"));
}

TEST_F(ObservatoryRoomTest, ASpecimenChangeResetsTheControlsAndToastsOnlyWhileTheBenchShows) {
    panel->knobOperationController->RotateTo(-150);
    // The bench opened on the first specimen, so the last in the list is taken to get a change.
    specimens.SwitchSpecimen(specimens.LoadedSpecimenList().back(), true);
    // No frame runs in between, so the reset has to happen inside the switch itself.
    EXPECT_FLOAT_EQ(panel->knobOperationController->CurrentAngle(), KnobOperationController::INIT_ANGLE);
    EXPECT_THAT(Toasts(), ElementsAre("开始动手实验吧"));
    SettleSlice();

    Find("ExperimentBench")->SetActive(false);
    specimens.SwitchSpecimen(specimens.LoadedSpecimenList().front(), true);
    EXPECT_EQ(Toasts().size(), 1u);
    // Shown again so that the new slice can load to its end before the scene is torn down.
    Find("ExperimentBench")->SetActive(true);
    SettleSlice();
}

TEST_F(ObservatoryRoomTest, TheTitleFollowsTheUsersNickname) {
    // The nickname changes on a copy, so the current user's record is not edited here and the new
    // name reaches the title through the event.
    auto renamed = std::make_shared<UserInfo>(*users.CurrentUser());
    renamed->Nickname = "小明";
    users.onUserInfoUpdate.Invoke(renamed);
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "ObservatoryRoom/MicroscopeTitle"), "小明的元宇宙显微镜");
}

}  // namespace
}  // namespace ktplox
