/*
 * Tests the frame around the experiment bench: the specimen label, leaving by the back key, the
 * loading overlay and the state that tells whether something covers the bench. SetUp only logs in,
 * so each test chooses between EnterLaboratory and the separate steps BuildLaboratory and
 * StartLaboratory, between which it can remove boxes or call the shell early. The parameterized
 * suites run one scenario over a table of cases and take their test names from it. Leaving is
 * judged by the active scene, the startup mode and the list of loaded scenes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "LaboratorySceneFixture.h"
#include "engine/core/Input.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The experiment bench of a logged-in user.
class LaboratoryShellTest : public testing::LaboratorySceneFixture {
public:
    // The key is held for one frame and released for the next, so that a second call counts as a
    // new press. Public because the lambdas in the ModalCase table call it from outside the class.
    void PressBack() {
        engine::Input::PressKey(engine::KeyCode::Escape);
        loop.Step();
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
        loop.Step();
    }

protected:
    // Logging in also loads the specimen list, which the scene and the label test rely on.
    void SetUp() override {
        LaboratorySceneFixture::SetUp();
        LogIn();
    }

    // Meant for the time between BuildLaboratory and StartLaboratory, so that the shell starts
    // without the box.
    void RemoveFromScene(const std::string& name) {
        engine::Node* node = Find(EXPERIMENT + name);
        ASSERT_NE(node, nullptr) << name;
        engine::Destroy(node);
    }

    // The scene name alone is not enough: the startup scene must also be told that it was entered
    // from the laboratory.
    bool LeftForTheStartupScene() const {
        return ActiveSceneName() == SceneNavigationUtils::SPLASH_SCENE_NAME &&
               SceneNavigationUtils::EnterStartupSceneMode() == SceneNavigationUtils::StartupMode::FromLaboratoryScene;
    }
};

TEST_F(LaboratoryShellTest, TheLabelFollowsTheCurrentSpecimen) {
    EnterLaboratory();
    const std::string label = std::string(EXPERIMENT) + "SwitchSpecimenButton/Text";
    EXPECT_EQ(Text(label), "标本: " + specimens.CurrentSpecimen()->name);

    // Each index differs from the one before, and coming back to 0 shows that an earlier specimen
    // can be chosen again. The list needs at least three entries, or at() throws.
    for (const std::size_t index : {1u, 2u, 0u}) {
        const auto other = specimens.LoadedSpecimenList().at(index);
        ASSERT_TRUE(specimens.SwitchSpecimenById(other->ID));
        // No frame runs after the switch, so the label has to change within the call itself.
        EXPECT_EQ(Text(label), "标本: " + other->name);
    }
}

struct BackCase {
    const char* name;
    // The two flags tell which boxes stay in the scene; a false one is removed before the start.
    bool quitBox;
    bool messageBox;
    // The box the back key shows, "" when it leaves at once.
    const char* shown;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class BackKeyTest : public LaboratoryShellTest, public ::testing::WithParamInterface<BackCase> {};

// The quit box is preferred, the general message box is the substitute, and with neither the key
// leaves without asking.
TEST_P(BackKeyTest, AsksWithTheBoxThereIsAndLeavesOnce) {
    const BackCase& c = GetParam();
    BuildLaboratory();
    if (!c.quitBox) {
        RemoveFromScene("QuitLabMessageBox");
    }
    if (!c.messageBox) {
        RemoveFromScene("MessageBox");
    }
    StartLaboratory();

    PressBack();
    if (*c.shown == '\0') {
        EXPECT_TRUE(LeftForTheStartupScene());
        // BuildLaboratory clears the list after loading the bench, so exactly one entry means
        // exactly one departure.
        EXPECT_THAT(loadedScenes, ElementsAre(SceneNavigationUtils::SPLASH_SCENE_NAME));
        return;
    }
    const std::string box = std::string(EXPERIMENT) + c.shown;
    ASSERT_TRUE(Shown(box));
    // The back key must lead to a question and not end the application.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    // Only the case with both boxes gets here; it shows that the substitute stays hidden.
    if (c.messageBox && std::string(c.shown) != "MessageBox") {
        EXPECT_FALSE(Shown(std::string(EXPERIMENT) + "MessageBox"));
    }
    if (std::string(c.shown) == "MessageBox") {
        // The general box has no wording of its own for leaving, so its title and text are
        // checked; the quit box is not.
        EXPECT_EQ(Text(box + "/AlertDialog/TopTitle/Title"), "退出实验室");
        EXPECT_EQ(Text(box + "/AlertDialog/MessageText"), "是否要退出实验室");
    }

    // A second press while the box asks adds nothing to its answer.
    PressBack();
    ASSERT_TRUE(Shown(box));
    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::OBSERVATORY_SCENE_NAME);
    Click(box + "/AlertDialog/PositiveButton");
    // Gives the scene change frames to take place after the click.
    loop.Step(2);

    EXPECT_TRUE(LeftForTheStartupScene());
    // One entry, although the key was pressed twice before the answer.
    EXPECT_THAT(loadedScenes, ElementsAre(SceneNavigationUtils::SPLASH_SCENE_NAME));
}

// Covers all four combinations of the two boxes. The last argument names each test after its case,
// which is why the names hold only letters.
INSTANTIATE_TEST_SUITE_P(Boxes, BackKeyTest,
                         ::testing::Values(BackCase{"BothBoxes", true, true, "QuitLabMessageBox"},
                                           BackCase{"QuitBoxOnly", true, false, "QuitLabMessageBox"},
                                           BackCase{"MessageBoxOnly", false, true, "MessageBox"},
                                           BackCase{"NoBox", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuitAnswerCase {
    const char* name;
    // Under the quit box; "" for the dimmed background.
    const char* button;
    // The value reported for this answer, next to the "0" that is expected in every case.
    const char* result;
    bool leaves;
};

void PrintTo(const QuitAnswerCase& c, std::ostream* os) { *os << c.name; }

class QuitBoxAnswerTest : public LaboratoryShellTest, public ::testing::WithParamInterface<QuitAnswerCase> {};

// Each answer adds one report to the "0", and only the positive button changes the scene. A tap on
// the background reports "3", the same as the negative button.
TEST_P(QuitBoxAnswerTest, ReportsTheAnswerAndOnlyConfirmingLeaves) {
    const QuitAnswerCase& c = GetParam();
    EnterLaboratory();
    // Checked before the back key, so that a report filed while the box is still hidden cannot
    // pass for one of the two expected later.
    EXPECT_THAT(Reports(ReportManager::Action::QuitLab, 0), IsEmpty()) << "the hidden box reported";

    PressBack();
    const std::string box = std::string(EXPERIMENT) + "QuitLabMessageBox";
    ASSERT_TRUE(Shown(box));
    // The dimmed background is the box's own node, so an empty name clicks the box itself.
    Click(*c.button == '\0' ? box : box + "/" + c.button);
    loop.Step(2);

    // Reports travel apart, so they may arrive in any order.
    EXPECT_THAT(Reports(ReportManager::Action::QuitLab, 2), UnorderedElementsAre("0", c.result));
    if (c.leaves) {
        EXPECT_TRUE(LeftForTheStartupScene());
        return;
    }
    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::OBSERVATORY_SCENE_NAME);
    EXPECT_FALSE(Shown(box));
    // The stay cleared the answer: asking again still works.
    PressBack();
    EXPECT_TRUE(Shown(box));
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitBoxAnswerTest,
                         ::testing::Values(QuitAnswerCase{"Close", "AlertDialog/CloseButton", "1", false},
                                           QuitAnswerCase{"Positive", "AlertDialog/PositiveButton", "2", true},
                                           QuitAnswerCase{"Negative", "AlertDialog/NegativeButton", "3", false},
                                           QuitAnswerCase{"Background", "", "3", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaboratoryShellTest, TheTopBarsBackButtonAsksToo) {
    EnterLaboratory();
    Click(std::string(EXPERIMENT) + "TopBar/BackButton");
    EXPECT_TRUE(Shown(std::string(EXPERIMENT) + "QuitLabMessageBox"));
}

// The overlay is a switch and not a counter: two shows followed by one hide leave it hidden. No
// frames run in between, so each call takes effect at once.
TEST_F(LaboratoryShellTest, OneHideEndsAnyNumberOfShows) {
    EnterLaboratory();
    const std::string overlay = std::string(EXPERIMENT) + "LoadingDialog";
    EXPECT_FALSE(Shown(overlay));
    BaseLaboratoryController* shell = Shell();
    shell->ShowLoading();
    shell->ShowLoading();
    EXPECT_TRUE(Shown(overlay));
    EXPECT_TRUE(shell->IsShowLoading());

    shell->HideLoading();
    EXPECT_FALSE(Shown(overlay));
    EXPECT_FALSE(shell->IsShowLoading());
}

TEST_F(LaboratoryShellTest, AnOverlayAskedForBeforeTheStartStays) {
    BuildLaboratory();
    // The shell has not started yet; its start must not hide an overlay that was already asked
    // for.
    Shell()->ShowLoading();
    StartLaboratory();
    EXPECT_TRUE(Shown(std::string(EXPERIMENT) + "LoadingDialog"));
}

struct ModalCase {
    const char* name;
    // Gets the test as well as the shell, because the quit box is opened by a key press and the
    // others by calls on the shell.
    std::function<void(LaboratoryShellTest&, BaseLaboratoryController&)> show;
    bool modal;
    bool windowPresent;
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

class ModalStateTest : public LaboratoryShellTest, public ::testing::WithParamInterface<ModalCase> {};

// The two answers differ: all five overlays count as modal UI, but only a pushed page counts as a
// modal window.
TEST_P(ModalStateTest, AnythingOverTheBenchKeepsTouchesFromTheMicroscope) {
    const ModalCase& c = GetParam();
    EnterLaboratory();
    BaseLaboratoryController* shell = Shell();
    c.show(*this, *shell);
    // Lets what was just shown pass through a frame before the state is read.
    loop.Step();
    EXPECT_EQ(shell->IsModalUIShown(), c.modal);
    EXPECT_EQ(shell->IsModalWindowPresent(), c.windowPresent);
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, ModalStateTest,
    ::testing::Values(
        ModalCase{"Nothing", [](auto&, auto&) {}, false, false},
        ModalCase{"Panel", [](auto&, auto& shell) { shell.ShowSpecimenListView(); }, true, false},
        ModalCase{"Page",
                  [](auto&, auto& shell) { shell.PushPage(engine::Node::Create("SomePage"), true); }, true, true},
        ModalCase{"MessageBox", [](auto&, auto& shell) { shell.ShowMessageBox("标题", "内容", nullptr); }, true,
                  false},
        ModalCase{"QuitBox", [](auto& test, auto&) { test.PressBack(); }, true, false},
        ModalCase{"Overlay", [](auto&, auto& shell) { shell.ShowLoading(); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ktplox
