/*
 * Tests the switch between the three benches of the laboratory through their top bars. Helpers
 * turn a bench name into node paths, clicks go to the buttons at those paths, and the results are
 * read from which benches show and which reports were sent. Two parameterized suites cover the
 * refusal when nobody is logged in and the state of the bar on each bench. The remaining tests
 * cover the account pages, the back key and the specimen button.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LaboratorySceneFixture.h"
#include "app/laboratory/LaboratoryTopBarController.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Input.h"
#include "engine/core/Prefab.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These are node names in the scene, used both to build paths and as the expected values of
// ShownBenches.
constexpr const char* EXPERIMENT_BENCH = "ExperimentBench";
constexpr const char* WORK_BENCH = "WorkBench";
constexpr const char* TEACHING_DESK = "TeachingDesk";

class BenchSwitchTest : public testing::LaboratorySceneFixture {
protected:
    // The canvas of a bench, with its trailing slash.
    static std::string CanvasOf(const std::string& bench) {
        // The experiment bench's canvas path comes from the fixture; the other two have theirs
        // directly below the bench node, as in "WorkBench/Canvas/".
        return bench == EXPERIMENT_BENCH ? std::string(EXPERIMENT) : bench + "/Canvas/";
    }
    static std::string BenchButton(const std::string& bench, const std::string& button) {
        return CanvasOf(bench) + "TopBar/Background/ButtonsGroup/" + button;
    }

    // Which of the three benches show.
    std::vector<std::string> ShownBenches() const {
        // Names come out in the fixed order of the loop, so a match with a single name also proves
        // that the other two benches are hidden.
        std::vector<std::string> shown;
        for (const char* bench : {EXPERIMENT_BENCH, WORK_BENCH, TEACHING_DESK}) {
            if (Shown(bench)) {
                shown.push_back(bench);
            }
        }
        return shown;
    }
};

TEST_F(BenchSwitchTest, EveryEntryOfTheExperimentBenchIsReportedTheStartToo) {
    LogIn();
    EnterLaboratory();
    EXPECT_THAT(ShownBenches(), ElementsAre(EXPERIMENT_BENCH));
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 1), ElementsAre("0"));

    Click(BenchButton(EXPERIMENT_BENCH, "WorkModeButton"));
    EXPECT_THAT(ShownBenches(), ElementsAre(WORK_BENCH));
    EXPECT_THAT(Reports(ReportManager::Action::WorkBench, 1), ElementsAre(""));

    Click(BenchButton(WORK_BENCH, "TeachingModeButton"));
    EXPECT_THAT(ShownBenches(), ElementsAre(TEACHING_DESK));
    EXPECT_THAT(Reports(ReportManager::Action::TheachingDesk, 1), ElementsAre(""));

    Click(BenchButton(TEACHING_DESK, "LabModeButton"));
    EXPECT_THAT(ShownBenches(), ElementsAre(EXPERIMENT_BENCH));
    // Reports add up over the visit: the "0" of the start is still there, and the return to the
    // bench adds the second.
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 2), ElementsAre("0", "0"));
}

struct RefusedCase {
    const char* name;
    const char* button;
    ReportManager::Action action;
};

// Lets GoogleTest print the case by name. Its fallback prints the raw bytes of the struct, which
// here are pointer values.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LoggedOutBenchTest : public BenchSwitchTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoggedOutBenchTest, AsksToLogInReportsNothingAndStays) {
    LogIn();
    // Taken away after LogIn and before the laboratory opens, so the whole visit runs without a
    // user.
    users.SetCurrentUser(nullptr);
    EnterLaboratory();

    Click(BenchButton(EXPERIMENT_BENCH, GetParam().button));

    EXPECT_THAT(ShownBenches(), ElementsAre(EXPERIMENT_BENCH));
    const std::string box = std::string(EXPERIMENT) + "MessageBox/AlertDialog/";
    // Fatal on failure, as the texts and the button below are looked up inside this box.
    ASSERT_TRUE(Shown(box));
    EXPECT_EQ(Text(box + "TopTitle/Title"), "温馨提示");
    EXPECT_EQ(Text(box + "MessageText"), "登录后解锁更多");
    EXPECT_EQ(Text(box + "PositiveButton/Text"), "登录");
    EXPECT_EQ(Text(box + "NegativeButton/Text"), "取消");
    // The refused click must not count as an entry of the bench.
    EXPECT_THAT(Reports(GetParam().action, 0), IsEmpty());

    Click(box + "PositiveButton");
    loop.Step(2);
    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    // The startup scene is told that the user came from the laboratory, not from a fresh start.
    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), SceneNavigationUtils::StartupMode::FromLaboratoryScene);
}

INSTANTIATE_TEST_SUITE_P(
    Benches, LoggedOutBenchTest,
    ::testing::Values(RefusedCase{"WorkBench", "WorkModeButton", ReportManager::Action::WorkBench},
                      RefusedCase{"TeachingDesk", "TeachingModeButton", ReportManager::Action::TheachingDesk}),
    [](const auto& info) { return std::string(info.param.name); });

// The button that leads from the experiment bench to the tested bench, and the one that stands for
// that bench on its own bar. An empty gotoButton means that the bench already shows on entry.
struct TopBarCase {
    const char* bench;
    const char* gotoButton;
    const char* ownButton;
};

void PrintTo(const TopBarCase& c, std::ostream* os) { *os << c.bench; }

class TopBarTest : public BenchSwitchTest, public ::testing::WithParamInterface<TopBarCase> {};

TEST_P(TopBarTest, TheOwnBenchIsLitAndInertTheOthersLeadAway) {
    const TopBarCase& c = GetParam();
    LogIn();
    EnterLaboratory();
    if (*c.gotoButton != '\0') {
        Click(BenchButton(EXPERIMENT_BENCH, c.gotoButton));
        loop.Step();
    }
    // Fatal on failure, because the buttons below are sought on this bench's bar.
    ASSERT_THAT(ShownBenches(), ElementsAre(c.bench));

    for (const char* button : {"LabModeButton", "WorkModeButton", "TeachingModeButton"}) {
        const engine::ui::Button* control = ButtonAt(BenchButton(c.bench, button));
        ASSERT_NE(control, nullptr) << button;
        // Compares text, not pointers. On WorkBench, for example, "WorkModeButton" must be inert
        // and the other two must respond.
        const bool own = std::string(button) == c.ownButton;
        EXPECT_EQ(control->interactable(), !own) << button;
        // White as the disabled tint keeps the inert button from looking dimmed, which is what
        // makes it appear lit.
        EXPECT_EQ(control->colors.disabledColor, engine::Color::White()) << button;
    }
}

INSTANTIATE_TEST_SUITE_P(Benches, TopBarTest,
                         ::testing::Values(TopBarCase{EXPERIMENT_BENCH, "", "LabModeButton"},
                                           TopBarCase{WORK_BENCH, "WorkModeButton", "WorkModeButton"},
                                           TopBarCase{TEACHING_DESK, "TeachingModeButton", "TeachingModeButton"}),
                         [](const auto& info) { return std::string(info.param.bench); });

// Adds nothing; it gives the pushed page a controller of the type that BasePageController
// provides.
class TestAccountPage : public BasePageController {};

TEST_F(BenchSwitchTest, TheAccountButtonsPushTheirPagesOverTheBenchAndTheBackKeyPopsThem) {
    LogIn();
    // Building and starting are separate steps here, so that the templates can be set on the bar
    // in between.
    BuildLaboratory();
    auto* bar = Find(std::string(EXPERIMENT) + "TopBar")->GetComponent<LaboratoryTopBarController>();
    bar->userCenterPageTemplate = engine::Prefab("UserCenterPage", [](engine::Node& root) {
        root.AddComponent<TestAccountPage>();
    });
    // A default Prefab stands for a template that was not assigned.
    bar->accountSettingsPageTemplate = engine::Prefab();
    StartLaboratory();
    BaseLaboratoryController* shell = Shell();

    // No settings template: its button does nothing.
    Click(BenchButton(EXPERIMENT_BENCH, "AccoutSettingsButton"));
    EXPECT_FALSE(shell->IsModalWindowPresent());

    Click(BenchButton(EXPERIMENT_BENCH, "UserCenterButton"));
    ASSERT_TRUE(shell->IsModalWindowPresent());
    EXPECT_TRUE(Shown(std::string(EXPERIMENT) + "SafeArea/UserCenterPage"));

    // The key stays down for one frame, so that the frame's update can see the press before it is
    // released.
    engine::Input::PressKey(engine::KeyCode::Escape);
    loop.Step();
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    loop.Step(2);
    EXPECT_FALSE(shell->IsModalWindowPresent());
    // The back key went to the open page, so it must not also ask whether to leave the laboratory.
    EXPECT_FALSE(Shown(std::string(EXPERIMENT) + "QuitLabMessageBox"));
}

TEST_F(BenchSwitchTest, TheSpecimenButtonIsReportedOnTheObservatoryBenchOnly) {
    LogIn();
    EnterLaboratory();
    Click(std::string(EXPERIMENT) + "SwitchSpecimenButton");
    EXPECT_TRUE(Shell()->IsSpecimentListViewShown());
    // Closes the list again before the test moves on to the other bench.
    Shell()->HideSpecimenListView();

    Click(BenchButton(EXPERIMENT_BENCH, "WorkModeButton"));
    Click(CanvasOf(WORK_BENCH) + "SwitchSpecimenButton");
    EXPECT_TRUE(Shell(WORK_BENCH)->IsSpecimentListViewShown());

    // Entering gives "0" and the specimen button "1", in no fixed order. The same button on the
    // work bench must add nothing, since a third entry would break the match.
    EXPECT_THAT(Reports(ReportManager::Action::LaboratoryObservatoryMode, 2),
                ::testing::UnorderedElementsAre("0", "1"));
}

}  // namespace
}  // namespace ktplox
