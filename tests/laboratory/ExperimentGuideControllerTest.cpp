/*
 * Drives the guide of the experiment bench with simulated clicks and a manual clock. The base
 * fixture builds a bench whose elements carry the tags of the guide's steps; OpenBench wires them
 * to the guide, and CloseBench takes them down so that one test can visit more than once. Dialog
 * tests walk through the steps and compare where lifted elements sit before, during and after.
 * Hint tests begin with completion already stored, so no dialog opens, and look just before and
 * just after a delay ends. Completion lives in the preference store and therefore outlasts a
 * bench.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/ExperimentGuideController.h"
#include "app/laboratory/GuideObjectController.h"
#include "app/laboratory/OperatableGroupController.h"
#include "app/scenes/ExperimentGuideLayer.h"
#include "engine/io/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "laboratory/LaboratoryUiFixture.h"

namespace ktplox {
namespace {

using engine::LogKind;
using engine::Node;
using engine::Rect;
using engine::ui::RectTransform;

// Seconds of the manual clock in frames of 0.1 s.
constexpr double STEP = 0.1;
// Adding 0.5 rounds to the nearest frame. The cast alone would drop a frame whenever the division
// lands just below a whole number, as 0.3 / 0.1 does.
int Frames(double seconds) { return static_cast<int>(seconds / STEP + 0.5); }

// The experiment bench as the guide sees it: the shell and the guide on the
// bench's node, the bench's screen with the elements the steps lift, and
// the guide's layer in front of it.
class ExperimentGuideTest : public testing::LaboratoryUiFixture {
protected:
    // What a lift changes or must keep: the parent and sibling index to return to, and the screen
    // rectangle, which stays the same throughout.
    struct Place {
        Node* parent;
        std::size_t index;
        Rect screen;
    };

    // The order matters: the elements exist before the guide's layer is built around them, and the
    // references are set before the closing loop.Step, so the guide's first frame finds them in
    // place.
    void OpenBench() {
        bench = Node::Create("ExperimentBench");
        shell = bench->AddComponent<BaseLaboratoryController>();
        guide = bench->AddComponent<ExperimentGuideController>();
        screen = &ui.AddStretchedNode("BenchScreen");
        Node& loading = ui.AddStretchedNode("Loading", screen);
        shell->loadingDialog = &loading;

        slicePanel = Target("SlicePanel", scenes::GUIDE_SLICE_TAG, {600, 600}, {0, 300}, screen);
        switchSpecimen = Target("SwitchSpecimenButton", scenes::GUIDE_SPECIMEN_TAG, {300, 100}, {300, 800}, screen);
        Node* panel = &ui.AddNode("ControlPanel", {1000, 800}, {0, -500}, screen);
        turnButtons = Target("TurnButtons", scenes::GUIDE_KNOB_TAG, {400, 200}, {-250, 200}, panel);
        Node* clockwise = &ui.AddNode("Clockwise", {150, 150}, {-100, 0}, turnButtons);
        Node* counterClockwise = &ui.AddNode("CouterClockwise", {150, 150}, {100, 0}, turnButtons);
        sliders = Target("Sliders", scenes::GUIDE_SLIDERS_TAG, {400, 300}, {250, 200}, panel);
        arrows = Target("Arrows", scenes::GUIDE_STAGE_TAG, {300, 300}, {-250, -200}, panel);
        Node* readouts = &ui.AddNode("Readouts", {400, 100}, {250, -350}, panel);
        for (const char* name : {"FocusNum", "ScaleNum", "PositionNum"}) {
            // The size is read before the node is added, so x runs -130, 0, 130. This relies on
            // companions being empty when the bench opens.
            companions.push_back(&ui.AddNode(name, {120, 80}, {-130.0f + 130.0f * companions.size(), 0}, readouts));
        }
        scaleGroup = Target("ScaleGroup", scenes::GUIDE_SCALE_TAG, {300, 120}, {250, -200}, panel);
        // Lists what goes along with the scale group when it is lifted: the circle to show and the
        // three readouts to move.
        auto* lifted = scaleGroup->AddComponent<GuideObjectController>();
        scaleCircle = &ui.AddStretchedNode("Circle", scaleGroup);
        lifted->circleAnimation = scaleCircle;
        for (Node* companion : companions) {
            lifted->controllers.push_back(companion);
        }
        workBenchButton = &ui.AddNode("WorkModeButton", {200, 100}, {0, 880}, screen);

        scenes::BuildExperimentGuideLayer(ui.canvas(), *guide,
                                          {switchSpecimen, workBenchButton, {clockwise, counterClockwise}});
        // The position decides the step: step 1 lifts the first element, step 3 the turn buttons,
        // step 6 the scale group. Step 0 and the final step lift nothing. Liftable repeats this
        // order.
        for (Node* target : {slicePanel, switchSpecimen, turnButtons, sliders, arrows, scaleGroup}) {
            guide->guideStepObjetcs.push_back(target);
        }
        // The layer builder has filled guideRoot by now; the dialog is looked up below it.
        root = guide->guideRoot.Get();
        dialog = root->Find("Dialog");
        loop.Step();
    }

    // The room leaves for another scene: the next visit starts afresh.
    void CloseBench() {
        engine::Destroy(bench);
        engine::Destroy(screen);
        // These hang on the canvas itself, not below the bench or the screen, so they have to be
        // removed by name.
        for (const char* name : {"GuideBubble", "RotateHand", "GuideRoot"}) {
            engine::Destroy(ui.canvas().Find(name));
        }
        // The pointers refer to destroyed nodes, and OpenBench appends to the list instead of
        // replacing it. The other pointers are simply overwritten there.
        companions.clear();
        loop.Step();
    }

    // A tagged element in a box of its own between two neighbours, so that
    // its sibling index is not 0 and no other step's lift moves it.
    Node* Target(const std::string& name, const char* tag, glm::vec2 size, glm::vec2 position, Node* parent) {
        Node* box = &ui.AddNode(name + "Box", size, position, parent);
        ui.AddNode("Before", {10, 10}, {0, 0}, box);
        Node* node = &ui.AddNode(name, size, {0, 0}, box);
        node->AddComponent<engine::ui::Image>();
        node->SetTag(tag);
        ui.AddNode("After", {10, 10}, {0, 0}, box);
        return node;
    }

    std::vector<Node*> Liftable() const {
        // Indices 0 to 5 are the elements of steps 1 to 6, indices 6 to 8 the readouts. The lift
        // test relies on both ranges.
        std::vector<Node*> nodes = {slicePanel, switchSpecimen, turnButtons, sliders, arrows, scaleGroup};
        nodes.insert(nodes.end(), companions.begin(), companions.end());
        return nodes;
    }

    static Place PlaceOf(const Node* node) {
        return {node->parent(), node->GetSiblingIndex(), RectTransform::Find(node)->ScreenRect()};
    }

    void Press(const char* buttonName) {
        Node* button = dialog->Find(buttonName);
        // A failure here leaves just this helper, not the calling test. A button that is active
        // but lies in a hidden dialog counts as not shown.
        ASSERT_TRUE(button && button->activeInHierarchy()) << buttonName << " is not shown";
        ui.Click(*button);
    }

    void PressNext(int times) {
        for (int i = 0; i < times; ++i) {
            Press("NextStepButton");
        }
    }

    // The step whose text shows, -1 for none.
    int ShownStep() const {
        int shown = -1;
        for (int step = 0; step <= ExperimentGuideController::FINAL_STEP; ++step) {
            if (dialog->Find("Text" + std::to_string(step))->activeSelf()) {
                // Catches a step change that leaves the previous text on.
                EXPECT_EQ(shown, -1) << "two texts at once";
                shown = step;
            }
        }
        return shown;
    }

    std::vector<std::string> ShownButtons() const {
        std::vector<std::string> shown;
        // Names are collected in this fixed order, so tests can compare the whole list.
        for (const char* name : {"SkipButton", "LastStepButton", "NextStepButton", "FinalButton"}) {
            if (dialog->Find(name)->activeSelf()) {
                shown.push_back(name);
            }
        }
        return shown;
    }

    // Many short frames rather than one long one, so that timers and waits spread over frames run
    // as they would in play.
    void Wait(double seconds) { loop.Step(Frames(seconds), STEP); }

    static void ExpectSamePlace(const Place& actual, const Place& expected) {
        EXPECT_EQ(actual.parent, expected.parent);
        EXPECT_EQ(actual.index, expected.index);
        // The rectangle is computed anew under another parent, so float rounding needs a small
        // tolerance.
        EXPECT_NEAR(actual.screen.x, expected.screen.x, 1e-3f);
        EXPECT_NEAR(actual.screen.y, expected.screen.y, 1e-3f);
        EXPECT_NEAR(actual.screen.width, expected.screen.width, 1e-3f);
        EXPECT_NEAR(actual.screen.height, expected.screen.height, 1e-3f);
    }

    bool BubbleSays(const std::string& hint) const {
        GuideTextController* bubble = guide->guideText.Get();
        // Needs both: a hidden bubble may hold the right text, and a visible one the text of
        // another hint.
        return bubble->node().activeSelf() && bubble->text->text() == hint;
    }
    bool BubbleShown() const { return guide->guideText->node().activeSelf(); }
    bool CircleShown() const { return guide->switchSpecimenCirlcle->activeSelf(); }
    bool KnobPointersShown() const {
        for (const auto& pointer : guide->knobGuides) {
            if (!pointer->activeSelf()) {
                return false;
            }
        }
        // Without this, an empty list would count as shown, because the loop finds nothing hidden.
        return !guide->knobGuides.empty();
    }

    Node* bench = nullptr;
    BaseLaboratoryController* shell = nullptr;
    ExperimentGuideController* guide = nullptr;
    Node* screen = nullptr;
    Node* slicePanel = nullptr;
    Node* switchSpecimen = nullptr;
    Node* turnButtons = nullptr;
    Node* sliders = nullptr;
    Node* arrows = nullptr;
    Node* scaleGroup = nullptr;
    Node* scaleCircle = nullptr;
    std::vector<Node*> companions;
    Node* workBenchButton = nullptr;
    Node* root = nullptr;
    Node* dialog = nullptr;
};

// The guide of a visit after the dialog was done once.
class GuideHintTest : public ExperimentGuideTest {
protected:
    void SetUp() override {
        ExperimentGuideTest::SetUp();
        // Must come before OpenBench; otherwise the dialog opens and the hints are tested under
        // it.
        AppInstance::MarkShowGuideComplete();
        OpenBench();
    }
};

TEST_F(ExperimentGuideTest, FreshInstallWalksTheEightStepsAndIsDoneForGood) {
    OpenBench();
    EXPECT_EQ(ExperimentGuideController::Current(), guide);
    EXPECT_TRUE(guide->IsGuideDialogShowing());
    EXPECT_EQ(ShownStep(), 0);
    EXPECT_THAT(ShownButtons(), ::testing::ElementsAre("SkipButton", "NextStepButton"));
    // The dialog moves with the step: it sits at -719 here and at -672 on step 6.
    EXPECT_EQ(RectTransform::Find(dialog)->anchoredPosition, glm::vec2(0, -719));

    PressNext(6);
    EXPECT_EQ(ShownStep(), 6);
    EXPECT_THAT(ShownButtons(), ::testing::ElementsAre("SkipButton", "LastStepButton", "NextStepButton"));
    EXPECT_EQ(RectTransform::Find(dialog)->anchoredPosition, glm::vec2(0, -672));
    PressNext(1);
    EXPECT_EQ(ShownStep(), 7);
    EXPECT_THAT(ShownButtons(), ::testing::ElementsAre("FinalButton"));
    EXPECT_FALSE(CircleShown());

    Press("FinalButton");
    EXPECT_FALSE(guide->IsGuideDialogShowing());
    // Finishing shows the circle without the five seconds that it waits for after a use.
    EXPECT_TRUE(CircleShown()) << "at once";
    EXPECT_EQ(engine::PreferenceStore::Default().GetString("ktplox-GuideCompleteV2", ""), "1");

    CloseBench();
    EXPECT_EQ(ExperimentGuideController::Current(), nullptr);
    OpenBench();
    EXPECT_FALSE(guide->IsGuideDialogShowing()) << "the next visit opens no dialog";
    // The guide still registers itself on a later visit, since its hints are needed without the
    // dialog.
    EXPECT_EQ(ExperimentGuideController::Current(), guide);
}

TEST_F(ExperimentGuideTest, SkippingStoresCompletionLikeFinishing) {
    OpenBench();
    PressNext(3);
    EXPECT_EQ(ShownStep(), 3);
    EXPECT_EQ(turnButtons->parent(), root);
    Press("SkipButton");
    EXPECT_FALSE(guide->IsGuideDialogShowing());
    // The same stored mark as after the final button, so skipping also keeps the dialog away on
    // later visits.
    EXPECT_FALSE(AppInstance::NeedShowGuide());
    EXPECT_TRUE(CircleShown());
}

TEST_F(ExperimentGuideTest, EveryLiftedElementGoesBackWhereItWas) {
    // One way to leave a step. With "previous", two steps forward lift the specimen button at
    // index 1, and going back lifts the slice panel again.
    struct Case {
        const char* name;
        int stepsForward;
        std::size_t lifted;  // of Liftable()
        const char* leave;  // the dialog button that ends the step
    };
    const Case cases[] = {
        {"next", 1, 0, "NextStepButton"},
        {"previous", 2, 1, "LastStepButton"},
        {"skip", 6, 5, "SkipButton"},
        {"next to the final step, then finish", 6, 5, "NextStepButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The skip case stores completion; if it were kept, the case after it would find no
        // dialog.
        engine::PreferenceStore::Default().DeleteAll();
        OpenBench();
        // Taken on step 0, while nothing is lifted, so these are the original places.
        std::vector<Place> before;
        for (Node* node : Liftable()) {
            before.push_back(PlaceOf(node));
        }

        PressNext(c.stepsForward);
        std::vector<Node*> nodes = Liftable();
        Node* lifted = nodes[c.lifted];
        // A lifted element becomes the first child of the guide's root but must not move on
        // screen.
        ExpectSamePlace(PlaceOf(lifted), {root, 0, before[c.lifted].screen});
        if (lifted == scaleGroup) {
            EXPECT_TRUE(scaleCircle->activeSelf());
            for (std::size_t i = 0; i < companions.size(); ++i) {
                // The readouts follow the scale group as children 1 to 3 of the root; their
                // original places start at index 6.
                ExpectSamePlace(PlaceOf(companions[i]), {root, i + 1, before[6 + i].screen});
            }
        }
        Press(c.leave);
        // True for the last case alone, where step 7 still has to be finished. After a skip the
        // root is already inactive.
        if (ShownStep() == ExperimentGuideController::FINAL_STEP && root->activeSelf()) {
            Press("FinalButton");
        }

        EXPECT_NE(lifted->parent(), root);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(nodes[i]->name());
            // After "next" and "previous" another step is showing and rightly holds its own
            // element.
            if (nodes[i]->parent() != root) {  // not lifted for the step now shown
                ExpectSamePlace(PlaceOf(nodes[i]), before[i]);
            }
        }
        EXPECT_FALSE(scaleCircle->activeSelf());
        CloseBench();
    }
}

TEST_F(GuideHintTest, TurnHintAfterTenIdleSecondsUnlessStoppedBefore) {
    EXPECT_FALSE(guide->IsGuideDialogShowing());
    // The delay is pinned between 9.8 and 10.2 seconds.
    Wait(9.8);
    EXPECT_FALSE(BubbleShown());
    EXPECT_FALSE(guide->rotateHand->activeSelf());
    Wait(0.4);
    EXPECT_TRUE(BubbleSays(ExperimentGuideController::ROTATE_MICROSCOPE_HINT));
    EXPECT_TRUE(guide->rotateHand->activeSelf());

    guide->StopGuide();
    EXPECT_FALSE(BubbleShown());
    EXPECT_FALSE(guide->rotateHand->activeSelf());
}

TEST_F(GuideHintTest, AStopBeforeTheTenSecondsCancelsTheTurnHintForTheVisit) {
    Wait(9);
    guide->StopGuide();
    // Far beyond the ten seconds, so this would also catch a stop that merely restarts the wait.
    Wait(30);
    EXPECT_FALSE(BubbleShown());
    EXPECT_FALSE(guide->rotateHand->activeSelf());
}

TEST_F(GuideHintTest, ResetHintSixSecondsAfterTheLastTurningStep) {
    // Requests fall at 0, 2 and 4 seconds, so the hint is due at 10. At 9.8 the bubble is still
    // hidden although the first two would have been due at 6 and 8, which shows that a new turn
    // cancels the older wait.
    for (int turn = 0; turn < 3; ++turn) {
        guide->StopGuide();  // as the room does before each step
        guide->ShowResetMicroscopeGuide();
        Wait(2);
    }
    Wait(3.8);
    EXPECT_FALSE(BubbleShown());
    Wait(0.4);
    EXPECT_TRUE(BubbleSays(ExperimentGuideController::RESET_MICROSCOPE_HINT));
}

TEST_F(GuideHintTest, WorkBenchPointerTwoSecondsAfterItIsAskedFor) {
    guide->ShowWorkBenchGuide();
    Wait(1.8);
    EXPECT_FALSE(guide->workbenchGuides[0]->activeSelf());
    Wait(0.4);
    EXPECT_TRUE(guide->workbenchGuides[0]->activeSelf());
    guide->StopGuide();
    EXPECT_FALSE(guide->workbenchGuides[0]->activeSelf());
}

TEST_F(GuideHintTest, CircleFiveSecondsAfterTheLastUseAndGoneWhenTheSpecimenButtonIsPressed) {
    guide->RecoutShowSwitchSpecimenGuide();
    Wait(3);
    // The second use restarts the wait: due at 8 seconds instead of 5. The circle is hidden at 7.8
    // and shown at 8.2.
    guide->RecoutShowSwitchSpecimenGuide();
    Wait(4.8);
    EXPECT_FALSE(CircleShown());
    Wait(0.4);
    EXPECT_TRUE(CircleShown());

    guide->ResetSwitchSpecimenGuide();
    EXPECT_FALSE(CircleShown());
    // Twice the delay, to show that a reset hides the circle without starting a new wait.
    Wait(10);
    EXPECT_FALSE(CircleShown());
}

TEST_F(GuideHintTest, AnOperableGroupsNameButtonRestartsTheCircle) {
    Node& groupNode = ui.AddNode("FocusGroup", {300, 300}, {-300, -600});
    auto* group = groupNode.AddComponent<OperatableGroupController>();
    Node& name = ui.AddNode("NameButton", {200, 80}, {0, 0}, &groupNode);
    name.AddComponent<engine::ui::Image>();
    group->nameButton = name.AddComponent<engine::ui::Button>();
    guide->RecoutShowSwitchSpecimenGuide();
    Wait(5.2);
    ASSERT_TRUE(CircleShown());

    // The click does two things: it hides the circle at once and starts the five seconds again.
    ui.Click(name);
    EXPECT_FALSE(CircleShown());
    Wait(5.2);
    EXPECT_TRUE(CircleShown());
}

TEST_F(GuideHintTest, WhileTheShellLoadsTheCircleWaitsUntilFiveSecondsAfterTheLoad) {
    shell->ShowLoading();
    guide->RecoutShowSwitchSpecimenGuide();
    // Longer than the five seconds, so it is the loading that holds the circle back.
    Wait(8);
    EXPECT_FALSE(CircleShown());
    shell->HideLoading();
    // The wait begins when loading ends; the eight seconds before do not count.
    Wait(4.8);
    EXPECT_FALSE(CircleShown());
    Wait(0.4);
    EXPECT_TRUE(CircleShown());
}

TEST_F(ExperimentGuideTest, WhileTheDialogShowsTheCircleWaits) {
    OpenBench();
    guide->WaitShowSwitchSpecimentGuide();
    guide->ShowSwitchSpecimenGuide(false, false);
    Wait(8);
    EXPECT_FALSE(CircleShown());
    // Hides the dialog directly, without the skip or final button and what those set off. One
    // frame then suffices, unlike after loading, where five seconds are counted afresh.
    root->SetActive(false);
    loop.Step();
    EXPECT_TRUE(CircleShown());
}

TEST_F(GuideHintTest, KnobPointersFiveSecondsAfterTheFirstShortPressOnly) {
    guide->StartKnobGuide();
    Wait(2);
    // A second press does not restart the wait, unlike a use that restarts the circle: the
    // pointers are still due at 5 seconds, hidden at 4.8 and shown at 5.2.
    guide->StartKnobGuide();
    Wait(2.8);
    EXPECT_FALSE(KnobPointersShown());
    Wait(0.4);
    EXPECT_TRUE(KnobPointersShown());

    guide->StopKbobGuide();
    EXPECT_FALSE(KnobPointersShown());
    // The hint was already given, so this request must have no effect.
    guide->StartKnobGuide();
    Wait(6);
    EXPECT_FALSE(KnobPointersShown()) << "once per visit";
}

TEST_F(GuideHintTest, AHoldBeforeTheFiveSecondsCancelsTheKnobHintForTheVisit) {
    guide->StartKnobGuide();
    Wait(2);
    guide->StopKbobGuide();
    // The stop used up the single chance, so a new press starts nothing, even though no pointer
    // was ever shown.
    guide->StartKnobGuide();
    Wait(10);
    EXPECT_FALSE(KnobPointersShown());
}

TEST_F(GuideHintTest, OnAHiddenBenchNothingStartsAndNothingIsLoggedAsAnError) {
    // Hidden before the requests are made; each of them must then return quietly instead of
    // starting a wait on an inactive node.
    bench->SetActive(false);
    guide->ShowResetMicroscopeGuide();
    guide->ShowWorkBenchGuide();
    guide->StartKnobGuide();
    guide->RecoutShowSwitchSpecimenGuide();
    guide->ShowSwitchSpecimenGuide(true, false);
    EXPECT_THAT(LoggedOf(LogKind::Error), ::testing::IsEmpty());

    bench->SetActive(true);
    // Longer than the longest delay, the ten seconds of the turn hint, so any wait that survived
    // or was kept for later would show by now.
    Wait(12);
    EXPECT_FALSE(BubbleShown()) << "hiding the bench stopped the turn hint too";
    EXPECT_FALSE(CircleShown());
    EXPECT_FALSE(KnobPointersShown());
    EXPECT_FALSE(guide->workbenchGuides[0]->activeSelf());

    // The room restarts the circle when its bench is shown again.
    guide->WaitShowSwitchSpecimentGuide();
    Wait(5.2);
    EXPECT_TRUE(CircleShown());
}

}  // namespace
}  // namespace ktplox
