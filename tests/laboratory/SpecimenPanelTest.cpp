/*
 * Drives the specimen list panel of the laboratory scene against a scripted server and reads the
 * outcome from the node tree by path. A test scripts its replies first, since LogIn is what loads
 * the specimen list, then enters the laboratory and opens the panel. The panel fills a fixed pool
 * of cells with one page of the list, and each cell shows its icon once that is cached and
 * decoded. The page index is read through a static call on BaseLaboratoryController and outlasts a
 * bench, so the tests also follow it across benches, a return to the laboratory and a change of
 * user.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "LaboratorySceneFixture.h"
#include "app/laboratory/SpecimenCellController.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class SpecimenPanelTest : public testing::LaboratorySceneFixture {
protected:
    // The bench is a path prefix and must end in a slash, because the panel's name is appended to
    // it directly.
    static std::string Panel(const std::string& bench = "ExperimentBench/Observatory/Canvas/") {
        return bench + "SpecimenListPanel";
    }
    static std::string Cells(const std::string& bench = "ExperimentBench/Observatory/Canvas/") {
        return Panel(bench) + "/Dialog/ContentRoot";
    }

    // Keeps the first count cells of the panel as built.
    void KeepCells(std::size_t count) {
        // Cells go from the end, so the first ones keep their order. The loop ends only because
        // Destroy lowers childCount at once. A failed assertion here leaves just this helper, not
        // the calling test.
        engine::Node* cells = Find(Cells());
        ASSERT_NE(cells, nullptr);
        while (cells->childCount() > count) {
            engine::Destroy(cells->GetChild(cells->childCount() - 1));
        }
    }

    // The names of the cells, "-" for a hidden one.
    std::vector<std::string> CellNames(const std::string& bench = "ExperimentBench/Observatory/Canvas/") const {
        // If the panel has no cell container the result is an empty list, so a wrong path shows up
        // as a mismatch and not as a crash.
        std::vector<std::string> names;
        engine::Node* cells = Find(Cells(bench));
        for (std::size_t i = 0; cells && i < cells->childCount(); ++i) {
            const engine::Node* cell = cells->GetChild(i);
            names.push_back(cell->activeSelf() ? cell->name() : "-" + cell->name());
        }
        return names;
    }

    bool Interactable(const std::string& button) const {
        return ButtonAt(Panel() + "/Dialog/ButtonGroup/" + button)->interactable();
    }

    void EnterWithList(const std::vector<std::string>& ids) {
        server->Script(LIST_PATH, Reply::Success(ListOf(ids)));
        LogIn();
        server->ClearScripts();
        EnterLaboratory();
    }
};

// One list length with the pages it should produce in a pool of four cells. The test ends by
// stepping back to pages.size() - 2, so a case needs at least two pages.
struct PagingCase {
    const char* name;
    int specimens;
    // Per page: the cells' names and whether previous and next are enabled.
    std::vector<std::vector<std::string>> pages;
    // Runs parallel to pages: entry i holds the (previous, next) state for page i, so both vectors
    // need the same length.
    std::vector<std::pair<bool, bool>> buttons;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class PanelPagingTest : public SpecimenPanelTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PanelPagingTest, PagesThroughTheListInAFixedPoolOfCells) {
    const PagingCase& c = GetParam();
    server->Script(LIST_PATH, Reply::Success(ListOf(Ids(c.specimens))));
    LogIn();
    BuildLaboratory();
    // The pool has to shrink after the scene is built and before it starts, so that the panel
    // works with four cells per page: nine specimens then give pages of 4, 4 and 1.
    KeepCells(4);
    StartLaboratory();
    BaseLaboratoryController* shell = Shell();

    shell->ShowSpecimenListView();
    for (std::size_t page = 0; page < c.pages.size(); ++page) {
        ASSERT_TRUE(Shown(Panel()));
        EXPECT_EQ(BaseLaboratoryController::CurrentSpecimenPage(), static_cast<int>(page));
        EXPECT_THAT(CellNames(), ElementsAreArray(c.pages[page])) << "page " << page;
        EXPECT_EQ(Interactable("PreButton"), c.buttons[page].first) << "page " << page;
        EXPECT_EQ(Interactable("NextButton"), c.buttons[page].second) << "page " << page;
        // This click also happens on the last page, where the button is disabled. With three pages
        // the index goes 0, 1, 2 and then stays at 2.
        Click(Panel() + "/Dialog/ButtonGroup/NextButton");
    }
    // Past the last page the next button moves nothing.
    EXPECT_EQ(BaseLaboratoryController::CurrentSpecimenPage(), static_cast<int>(c.pages.size()) - 1);

    // One step back from the end must refill cells that the last page had hidden: with nine
    // specimens, page 1 shows 1005 to 1008 again.
    Click(Panel() + "/Dialog/ButtonGroup/PreButton");
    EXPECT_EQ(BaseLaboratoryController::CurrentSpecimenPage(), static_cast<int>(c.pages.size()) - 2);
    EXPECT_THAT(CellNames(), ElementsAreArray(c.pages[c.pages.size() - 2]));
}

// Nine leaves a partly filled last page, whose three spare cells are hidden under the name
// "unknown". Eight divides evenly by four, which would expose a count that adds an empty third
// page.
INSTANTIATE_TEST_SUITE_P(
    Lists, PanelPagingTest,
    ::testing::Values(PagingCase{"Nine",
                                 9,
                                 {{"1001", "1002", "1003", "1004"},
                                  {"1005", "1006", "1007", "1008"},
                                  {"1009", "-unknown", "-unknown", "-unknown"}},
                                 {{false, true}, {true, true}, {true, false}}},
                      PagingCase{"Eight",
                                 8,
                                 {{"1001", "1002", "1003", "1004"}, {"1005", "1006", "1007", "1008"}},
                                 {{false, true}, {true, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpecimenPanelTest, AnEmptyListOpensNothing) {
    // The failed list request leaves nothing loaded, which the assertion below confirms before the
    // button is tried.
    server->Script(LIST_PATH, Reply::Status(500));
    LogIn();
    EnterLaboratory();
    ASSERT_TRUE(specimens.LoadedSpecimenList().empty());

    Click(std::string(EXPERIMENT) + "SwitchSpecimenButton");
    EXPECT_FALSE(Shown(Panel()));
    EXPECT_FALSE(Shell()->IsModalUIShown());
}

TEST_F(SpecimenPanelTest, ThePageSurvivesBenchChangesAndAReturnToTheLaboratory) {
    LogIn();
    EnterLaboratory();
    Shell()->ShowSpecimenListView();
    Shell()->SwitchSpecimenListPanelPage(true);
    // The pool is uncut here and has six cells, so the second page of the nine specimens holds
    // three and hides three.
    const std::vector<std::string> secondPage{"1007", "1008", "1009", "-unknown", "-unknown", "-unknown"};
    EXPECT_THAT(CellNames(), ElementsAreArray(secondPage));
    Click(Panel() + "/Dialog/CloseButton");
    EXPECT_FALSE(Shown(Panel()));

    // The work bench has a panel and a shell of its own, so finding the second page there shows
    // that the page index is not kept per bench.
    Click(std::string(EXPERIMENT) + "TopBar/Background/ButtonsGroup/WorkModeButton");
    Shell("WorkBench")->ShowSpecimenListView();
    EXPECT_THAT(CellNames("WorkBench/Canvas/"), ElementsAreArray(secondPage));

    EnterLaboratory();
    Shell()->ShowSpecimenListView();
    EXPECT_THAT(CellNames(), ElementsAreArray(secondPage));
}

TEST_F(SpecimenPanelTest, AShorterListOfAnotherUserOpensOnItsLastPage) {
    LogIn();
    EnterLaboratory();
    Shell()->ShowSpecimenListView();
    Shell()->SwitchSpecimenListPanelPage(true);
    Shell()->HideSpecimenListView();

    // Page index 1 is still remembered from the first user, but two specimens fill only page 0.
    // Opening the panel has to bring the index back into range, or every cell would be hidden.
    server->Script(LIST_PATH, Reply::Success(ListOf({"1003", "1005"})));
    LogIn(OTHER_PHONE);
    server->ClearScripts();
    ASSERT_EQ(specimens.LoadedSpecimenList().size(), 2u);
    EnterLaboratory();
    Shell()->ShowSpecimenListView();

    EXPECT_EQ(BaseLaboratoryController::CurrentSpecimenPage(), 0);
    EXPECT_THAT(CellNames(), ElementsAre("1003", "1005", "-unknown", "-unknown", "-unknown", "-unknown"));
}

TEST_F(SpecimenPanelTest, ATapMakesTheSpecimenCurrentAndCloses) {
    LogIn();
    EnterLaboratory();
    Click(std::string(EXPERIMENT) + "SwitchSpecimenButton");
    Click(Cells() + "/1002/IconCell");

    EXPECT_FALSE(Shown(Panel()));
    EXPECT_EQ(specimens.CurrentSpecimen()->ID, "1002");
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "SwitchSpecimenButton/Text"), "标本: 人口腔上皮细胞");
}

TEST_F(SpecimenPanelTest, ALoggedOutTapClosesThePanelAndAsksToLogIn) {
    LogIn();
    // Dropping the user after the login keeps the list loaded, so the panel still opens and only
    // the tap meets the missing user. The current specimen must then stay 1001.
    users.SetCurrentUser(nullptr);
    EnterLaboratory();
    Shell()->ShowSpecimenListView();
    Click(Cells() + "/1002/IconCell");

    EXPECT_FALSE(Shown(Panel()));
    EXPECT_TRUE(Shown(std::string(EXPERIMENT) + "MessageBox"));
    EXPECT_EQ(Text(std::string(EXPERIMENT) + "MessageBox/AlertDialog/TopTitle/Title"), "温馨提示");
    EXPECT_EQ(specimens.CurrentSpecimen()->ID, "1001");
}

TEST_F(SpecimenPanelTest, ACachedIconShowsWithoutADownloadAndARefillKeepsIt) {
    LogIn();
    const auto first = specimens.LoadedSpecimenList().front();
    // Waits until the icon is cached before the request log is cleared, so that IconRequests below
    // counts only what opening the panel causes.
    ASSERT_TRUE(loop.RunUntil([&] { return specimens.IsCached(first); }, ANSWER_WAIT, 0.0));
    server->ClearRequests();
    EnterLaboratory();

    Shell()->ShowSpecimenListView();
    const std::string cell = Cells() + "/1001/";
    ASSERT_TRUE(loop.RunUntil([&] { return Shown(cell + "IconCell"); }, ANSWER_WAIT, 0.0));
    EXPECT_FALSE(Shown(cell + "LoadingCell"));
    EXPECT_NE(Find(cell + "IconCell/SmallIconMask/SmallIconImage")->GetComponent<engine::ui::Image>()->sprite, nullptr);
    EXPECT_EQ(IconRequests("1001"), 0u);

    // The same specimen again: the cell stays as it is and only waits anew.
    Shell()->HideSpecimenListView();
    Shell()->ShowSpecimenListView();
    EXPECT_TRUE(Shown(cell + "IconCell"));
    EXPECT_FALSE(Shown(cell + "LoadingCell"));
    // A few more frames give the renewed wait time to run, in case it would hide the icon or ask
    // the server again.
    loop.Step(3, 0.0);
    EXPECT_TRUE(Shown(cell + "IconCell"));
    EXPECT_EQ(IconRequests("1001"), 0u);
}

TEST_F(SpecimenPanelTest, AnIconThatDoesNotDecodeIsFetchedOnceMore) {
    server->Script("/specimens/1002/icon.png", Reply::Garbage());
    LogIn();
    EnterLaboratory();

    Shell()->ShowSpecimenListView();
    ASSERT_TRUE(loop.RunUntil([&] { return IconRequests("1002") >= 2; }, ANSWER_WAIT, 0.0));
    // RunUntil returns false when its time runs out, so this passes only if no third request
    // arrives during the quiet span.
    EXPECT_FALSE(loop.RunUntil([&] { return IconRequests("1002") > 2; }, QUIET, 0.0));
    const std::string cell = Cells() + "/1002/";
    EXPECT_TRUE(Shown(cell + "LoadingCell"));
    EXPECT_FALSE(Shown(cell + "IconCell"));
    server->ClearScripts();
}

TEST_F(SpecimenPanelTest, AnIconLoadedForAnEarlierSpecimenOfTheCellIsDropped) {
    LogIn();
    const auto earlier = specimens.QuerySpecimenById("1007");
    const auto later = specimens.QuerySpecimenById("1008");
    // The later icon stays away while the earlier one loads.
    server->Script("/specimens/1008/icon.png", Reply::Status(404).WithDelay(std::chrono::seconds(3)));
    // With the earlier icon cached beforehand, its load can begin in the first frame after the
    // cell is given that specimen.
    specimens.AddCacheTask(earlier);
    ASSERT_TRUE(loop.RunUntil([&] { return specimens.IsCached(earlier); }, ANSWER_WAIT, 0.0));
    EnterLaboratory();
    Shell()->ShowSpecimenListView();
    // The cell is held by pointer because its node is renamed with each specimen, so a path would
    // stop matching after the first update.
    auto* cell = Find(Cells())->GetChild(0)->GetComponent<SpecimenCellController>();

    cell->UpdateSpecimen(earlier);
    // The wait finds the icon cached and starts loading it.
    loop.Step(1, 0.0);
    // The specimen changes while the load for 1007 is under way, and its result must not reach a
    // cell that now stands for 1008.
    cell->UpdateSpecimen(later);
    // The condition is never true, so this simply runs the loop for the whole quiet span and lets
    // the earlier load finish.
    loop.RunUntil([] { return false; }, QUIET, 0.0);

    EXPECT_EQ(cell->node().name(), "1008");
    EXPECT_TRUE(cell->loadingCell->activeSelf());
    EXPECT_FALSE(cell->iconCell->activeSelf());
    // A sprite here could only come from 1007, as the icon of 1008 is answered with a 404.
    EXPECT_EQ(Find(Cells() + "/1008/IconCell/SmallIconMask/SmallIconImage")->GetComponent<engine::ui::Image>()->sprite,
              nullptr);
    server->ClearScripts();
}

}  // namespace
}  // namespace ktplox
