/*
 * Drives a WidgetsController, a stack of pages, through pushes and pops, the back key, page
 * templates, safe area fitting and timed hiding. The fixture counts the events the stack raises
 * and reads its list back as pairs of name and active flag. The case tables hold functions that
 * work on the fixture or its scene, so that one test body can arrange, act and compare for many
 * rows. The stack finds its SafeArea on the first loop step and drops pushes made before it, so
 * most tests call StartStack first. Destroyed nodes stay readable until the next step, and several
 * checks depend on that.
 */
#include "app/widgets/WidgetsController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PageStackTestScene.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::PageStackTestScene;
using testing::RecordingPage;

// Page name and its own active flag, bottom first.
using StackState = std::vector<std::pair<std::string, bool>>;

// Public, so that the case tables can drive it.
class WidgetsControllerTest : public testing::AppTestFixture {
public:
    // The listeners go on before the stack has started, so the tests can also see that a push
    // which came too early raised nothing.
    void SetUp() override {
        AppTestFixture::SetUp();
        ListenToEvents();
    }

    // One step lets the stack start, find its SafeArea and fit it to the screen. Changes to the
    // screen, the canvas scale or the scene that should affect the fitting have to come before
    // this call.
    void StartStack() { loop.Step(); }

    void ListenToEvents() {
        stack->startShowPage.Add([this] { ++startShowCount; });
        stack->hideAllPage.Add([this] { ++hideAllCount; });
        // The page is already marked as destroyed when the event arrives, and its memory goes on a
        // later step. The name is therefore copied instead of keeping a pointer to the page.
        stack->onPageRemoved.Add([this](engine::Node& page) {
            EXPECT_TRUE(page.IsDestroyed());
            removed.push_back(page.name());
        });
    }

    // Drops what the arranging pushes raised, so that the counters cover only the action under
    // test.
    void ResetEvents() {
        startShowCount = 0;
        hideAllCount = 0;
        removed.clear();
    }

    // With inactiveBackStack the push switches off the page below: after A and B the flags are
    // false and true. The returned pointer is good only until the page has been removed and the
    // loop has stepped; a test that looks later needs a Ref.
    engine::Node* Push(const std::string& name, bool backable = true, bool inactiveBackStack = true) {
        engine::Node* page = PageStackTestScene::MakePage(name);
        stack->PushPage(page, backable, inactiveBackStack);
        return page;
    }

    // Stops at the first nullptr from GetPageAtIndex. A page destroyed by other code reads as
    // nullptr as well, so anything stacked above such a page would be left out of the result.
    StackState State() const {
        StackState state;
        for (int i = 0; engine::Node* page = stack->GetPageAtIndex(i); ++i) {
            state.emplace_back(page->name(), page->activeSelf());
        }
        return state;
    }

    // One release of the back key, as the phone's back button gives it.
    void PressBack() {
        // The press and the release each get a frame of their own, so that the stack can see the
        // key go down before it comes up. It acts on the release, in the second step.
        engine::Input::PressKey(engine::KeyCode::Escape);
        loop.Step();
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
        loop.Step();
    }

    // The order of these members matters: the scene is built on the canvas and the stack pointer
    // is read from the scene, and members are initialized in the order of their declaration.
    engine::testing::UiTestCanvas ui;
    PageStackTestScene scene{ui};
    WidgetsController* stack = scene.stack;
    int startShowCount = 0;
    int hideAllCount = 0;
    std::vector<std::string> removed;
};

// ---- Pushing and popping: the events and the pages' flags -----------------

struct StackCase {
    const char* name;
    // The events raised by this part are reset before the action runs, so the expected counts
    // below belong to the action alone, while the state in after is the result of both.
    std::function<void(WidgetsControllerTest&)> before;
    std::function<void(WidgetsControllerTest&)> action;
    int startShow;
    int hideAll;
    std::vector<std::string> removed;
    StackState after;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

// The fixture already is a GoogleTest class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StackEventTest : public WidgetsControllerTest, public ::testing::WithParamInterface<StackCase> {};

void Nothing(WidgetsControllerTest&) {}

// startShowPage goes with a push that leaves the new page as the only one shown: over an empty
// list, or when the push hides the page below. Pushing B while A stays visible raises nothing.
// hideAllPage goes with a pop that leaves no page, even on an empty list. RemoveTopPage reports
// the removed page but does not raise hideAllPage, and a replacement counts as a new start without
// a hide.
const StackCase STACK_CASES[] = {
    {"PushOverNone", Nothing, [](auto& t) { t.Push("A"); }, 1, 0, {}, {{"A", true}}},
    {"PushKeepingBackStackOverNone", Nothing,
     [](auto& t) { t.Push("A", true, false); }, 1, 0, {}, {{"A", true}}},
    {"PushHidingAShownPage", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.Push("B"); }, 1, 0, {}, {{"A", false}, {"B", true}}},
    {"PushKeepingAShownPage", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.Push("B", true, false); }, 0, 0, {}, {{"A", true}, {"B", true}}},
    {"PopOfTheLastPage", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.stack->PopTopPage(); }, 0, 1, {"A"}, {}},
    {"PopLeavingAShownPage",
     [](auto& t) {
         // B leaves A visible, so popping B changes no flag and raises neither of the two show and
         // hide events.
         t.Push("A");
         t.Push("B", true, false);
     },
     [](auto& t) { t.stack->PopTopPage(); }, 0, 0, {"B"}, {{"A", true}}},
    {"PopShowsTheHiddenPageBelow",
     [](auto& t) {
         // B hides A here, so the pop has to switch A on again; otherwise a page would be stacked
         // with nothing on the screen. Bringing A back does not raise startShowPage.
         t.Push("A");
         t.Push("B");
     },
     [](auto& t) { t.stack->PopTopPage(); }, 0, 0, {"B"}, {{"A", true}}},
    {"PopTopPageOnAnEmptyList", Nothing, [](auto& t) { t.stack->PopTopPage(); }, 0, 1,
     {}, {}},
    {"RemoveTopPageRaisesNothing", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.stack->RemoveTopPage(); }, 0, 0, {"A"}, {}},
    {"ReplacePageOnAnEmptyList", Nothing,
     [](auto& t) { t.stack->ReplacePage(PageStackTestScene::MakePage("A")); }, 1, 0,
     {}, {{"A", true}}},
    {"ReplacePageOverAPage", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.stack->ReplacePage(PageStackTestScene::MakePage("B")); }, 1, 0,
     {"A"}, {{"B", true}}},
    {"PopPageOfAMiddlePage",
     [](auto& t) {
         t.Push("A");
         t.Push("B", true, false);
         t.Push("C", true, false);
     },
     [](auto& t) {
         // Index 1 is B, with A below and C above. Taking it out moves C down to index 1 and
         // leaves both remaining flags on.
         t.stack->PopPage(t.stack->GetPageAtIndex(1));
     },
     0, 0, {"B"}, {{"A", true}, {"C", true}}},
    {"PopPageOfTheTopPageShowsTheOneBelow",
     [](auto& t) {
         t.Push("A");
         t.Push("B");
     },
     [](auto& t) {
         // B is on top here, so naming it has the same result as PopTopPage: A is shown again and
         // no start event is raised.
         t.stack->PopPage(t.stack->GetPageAtIndex(1));
     },
     0, 0, {"B"}, {{"A", true}}},
    {"PopPageOfAPageNotInTheList", [](auto& t) { t.Push("A"); },
     [](auto& t) { t.stack->PopPage(PageStackTestScene::MakePage("X")); }, 0, 0, {},
     {{"A", true}}},
    {"RemovalOutsideTheList", [](auto& t) { t.Push("A"); },
     [](auto& t) {
         // With one page in the list, -1 and 1 are the nearest indices outside it. Both calls have
         // to leave the page alone and raise nothing.
         t.stack->RemovePageAtIndex(-1);
         t.stack->RemovePageAtIndex(1);
     },
     0, 0, {}, {{"A", true}}},
};

TEST_P(StackEventTest, RaisesTheEventsAndLeavesTheFlags) {
    const StackCase& c = GetParam();
    StartStack();
    // The stack has to be running by now, or the pushes in this part would be dropped and the
    // action would meet an empty list.
    c.before(*this);
    ResetEvents();
    c.action(*this);
    EXPECT_EQ(startShowCount, c.startShow);
    EXPECT_EQ(hideAllCount, c.hideAll);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(State(), c.after);
    // Destruction was only deferred: the removed pages' memory goes now.
    loop.Step();
    EXPECT_EQ(State(), c.after);
}

// The row's name becomes part of the test's name, so each has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StackEventTest, ::testing::ValuesIn(STACK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsControllerTest, APushParentsTheStretchedPageUnderTheSafeAreaAndHandsItTheStack) {
    StartStack();
    engine::Node* page = PageStackTestScene::MakePage("Page");
    // The page starts with a size, an offset, a position and a scale of its own, so that the push
    // has something to undo. Zero offsets and the same size as the safe area together show that it
    // is stretched over it.
    auto& rect = engine::ui::RectTransform::Of(*page);
    rect.sizeDelta = {300, 200};
    rect.anchoredPosition = {15, 25};
    page->transform().SetLocalPosition({4, 5, 6});
    page->transform().SetLocalScale({2, 3, 1});

    stack->PushPage(page, false, true);

    EXPECT_EQ(page->parent(), scene.safeArea);
    EXPECT_EQ(rect.offsetMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(0, 0));
    EXPECT_EQ(rect.size(), engine::ui::RectTransform::Of(*scene.safeArea).size());
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(0, 0, 0));
    EXPECT_EQ(page->transform().localScale(), glm::vec3(1, 1, 1));
    // The controller has to end up with the stack and the backable flag from the push, and hears
    // of the push once.
    RecordingPage* controller = PageStackTestScene::ControllerOf(page);
    EXPECT_EQ(controller->widgetsController.Get(), stack);
    EXPECT_FALSE(controller->backable);
    EXPECT_EQ(controller->pushedCount, 1);
    EXPECT_THAT(LoggedText(), HasSubstr("add new page: Canvas/Pages/SafeArea/Page\n"));
}

TEST_F(WidgetsControllerTest, ARemovedPageIsPoppedUpDestroyedAndReportedWithItsName) {
    StartStack();
    engine::Node* page = Push("Page");
    RecordingPage* controller = PageStackTestScene::ControllerOf(page);

    stack->PopTopPage();

    // The page and its controller can still be read because no loop step has passed since the pop.
    EXPECT_EQ(controller->popupCount, 1);
    EXPECT_TRUE(page->IsDestroyed());
    EXPECT_THAT(removed, ElementsAre("Page"));
    EXPECT_THAT(LoggedText(), HasSubstr("remove page: Canvas/Pages/SafeArea/Page\n"));
}

TEST_F(WidgetsControllerTest, PushesThatCannotBeMadeAreDropped) {
    engine::Node* early = PageStackTestScene::MakePage("Early");
    stack->PushPage(early, true);  // before the stack has found its SafeArea
    // A dropped page is left without a parent and raises no event, so nothing of the failed push
    // remains in the scene.
    EXPECT_EQ(early->parent(), nullptr);
    EXPECT_EQ(startShowCount, 0);

    StartStack();
    engine::Node* page = Push("Page");
    stack->PushPage(page, true);  // already stacked, so it has a parent
    // Only a node without a parent can be pushed. This one already hangs in the canvas, so it
    // stays there, and the list below still holds the single page.
    engine::Node* child = engine::Node::Create("Child", ui.canvas().GetChild(0));
    stack->PushPage(child, true);
    EXPECT_THAT(State(), ElementsAre(std::pair<std::string, bool>("Page", true)));
    EXPECT_EQ(startShowCount, 1);
    EXPECT_EQ(PageStackTestScene::ControllerOf(page)->pushedCount, 1);
}

TEST_F(WidgetsControllerTest, APageWithoutControllerIsStackedButLeavesTheBackKeyToTheScene) {
    StartStack();
    int sceneAsked = 0;
    // Counts the call and answers true in one expression, so the key is taken by the scene and the
    // application does not quit.
    stack->onBackPressed.Add([&] { return ++sceneAsked > 0; });
    engine::Node* plain = PageStackTestScene::MakePage("Plain", false);
    stack->PushPage(plain, true);

    EXPECT_EQ(stack->GetPageIndex(plain), 0);
    // The page is stacked and shown, but without a controller it cannot be asked whether it is
    // backable, so the key passes it by and the page stays.
    EXPECT_EQ(stack->TopPageController(), nullptr);
    EXPECT_TRUE(stack->IsShowing());
    PressBack();
    EXPECT_EQ(sceneAsked, 1);
    EXPECT_EQ(stack->GetPageIndex(plain), 0);
}

TEST_F(WidgetsControllerTest, QueriesOverTheList) {
    StartStack();
    EXPECT_FALSE(stack->IsShowing());
    EXPECT_FALSE(stack->IsPageShowInStack<RecordingPage>());
    engine::Node* bottom = Push("Bottom");
    engine::Node* top = Push("Top", true, true);
    // Only the top page carries an Image, so the queries by component type can tell it from the
    // bottom one.
    top->AddComponent<engine::ui::Image>();

    EXPECT_EQ(stack->GetPageIndex(bottom), 0);
    EXPECT_EQ(stack->GetPageIndex(top), 1);
    EXPECT_EQ(stack->GetPageIndex(nullptr), -1);
    EXPECT_EQ(stack->GetPageAtIndex(-1), nullptr);
    EXPECT_EQ(stack->GetPageAtIndex(2), nullptr);
    EXPECT_EQ(stack->TopPageController(), PageStackTestScene::ControllerOf(top));
    EXPECT_TRUE(stack->ContainsPage<engine::ui::Image>());
    EXPECT_TRUE(stack->IsPageShowInStack<engine::ui::Image>());

    // Switching off the top page does not make the stack fall back on the one below: there is no
    // controller, and no page counts as showing. ContainsPage looks at the list alone, while
    // IsPageShowInStack also wants the page to be active.
    top->SetActive(false);
    EXPECT_EQ(stack->TopPageController(), nullptr);
    EXPECT_FALSE(stack->IsShowing()) << "the bottom page was hidden by the push";
    EXPECT_TRUE(stack->ContainsPage<engine::ui::Image>()) << "inactive pages count";
    EXPECT_FALSE(stack->IsPageShowInStack<engine::ui::Image>());

    top->SetActive(true);
    // The top page's own flag is on again, but its canvas root is off. Being shown therefore
    // depends on the nodes above the page as well.
    scene.pages->SetActive(false);
    EXPECT_EQ(stack->TopPageController(), nullptr);
    EXPECT_FALSE(stack->IsShowing());
}

TEST_F(WidgetsControllerTest, APageDestroyedByOtherCodeReadsAsGone) {
    StartStack();
    Push("A");
    engine::Node* top = Push("B", true, false);
    // The stack is not told of this, so its entry stays in the list and reads as nullptr.
    // PopTopPage then drops that dead entry without an event; had it been gone already, the pop
    // would have taken A instead.
    engine::Destroy(top);
    loop.Step();

    EXPECT_EQ(stack->GetPageAtIndex(1), nullptr);
    EXPECT_EQ(stack->TopPageController(), nullptr);
    stack->PopTopPage();
    EXPECT_THAT(removed, IsEmpty()) << "the stack did not remove it";
    EXPECT_EQ(State(), (StackState{{"A", true}}));
}

// ---- The back key --------------------------------------------------------

enum class SceneHandler { Absent, Handles, DoesNotHandle };

struct BackKeyCase {
    const char* name;
    // Runs after the page has been pushed and has started, and may take it away again. That is why
    // popped is true in the rows named NoPage, where the key itself finds no page to pop.
    std::function<void(WidgetsControllerTest&, engine::Node& page)> arrange;
    bool pushBackable;
    SceneHandler handler;
    bool popped;
    int sceneAsked;
    bool quits;
};

void PrintTo(const BackKeyCase& c, std::ostream* os) { *os << c.name; }

class BackKeyTest : public WidgetsControllerTest, public ::testing::WithParamInterface<BackKeyCase> {};

void Leave(WidgetsControllerTest&, engine::Node&) {}

// Has to run after the page has started, because the start hides the overlay and would undo
// ShowLoading.
void ShowLoadingOverlay(WidgetsControllerTest&, engine::Node& page) {
    auto* controller = PageStackTestScene::ControllerOf(&page);
    controller->loadingDialog = engine::Node::Create("Loading", &page);
    controller->ShowLoading();
}

void HandleInPage(WidgetsControllerTest&, engine::Node& page) { PageStackTestScene::ControllerOf(&page)->handlesBack = true; }

// Only the component goes; the node stays in the list as the top page.
void RemoveController(WidgetsControllerTest&, engine::Node& page) {
    engine::Destroy(page.GetComponent<RecordingPage>());
}

// A single pop empties the list because the test pushes one page.
void PopAll(WidgetsControllerTest& test, engine::Node&) { test.stack->PopTopPage(); }

// The page keeps its own active flag and is hidden only through the node above it.
void HideCanvasRoot(WidgetsControllerTest& test, engine::Node&) {
    test.scene.pages->SetActive(false);
}

// The key is offered to the page first, then to the scene's handler, and quits the application
// when neither takes it. A loading overlay takes the key without asking the scene, even though a
// handler is there. A handler that answers false is counted once and the application still quits;
// without a handler it quits with a count of 0.
const BackKeyCase BACK_KEY_CASES[] = {
    {"BackablePageIsPopped", Leave, true, SceneHandler::Absent, true, 0, false},
    {"PageHandlingTheKeyStays", HandleInPage, true, SceneHandler::Absent, false, 0, false},
    {"LoadingOverlaySwallowsTheKey", ShowLoadingOverlay, true, SceneHandler::DoesNotHandle, false, 0, false},
    {"NotBackableAsksTheScene", Leave, false, SceneHandler::Handles, false, 1, false},
    {"NotBackableWithoutSceneHandlerQuits", Leave, false, SceneHandler::Absent, false, 0, true},
    {"NoControllerAsksTheScene", RemoveController, true, SceneHandler::Handles, false, 1, false},
    {"InactiveCanvasRootAsksTheScene", HideCanvasRoot, true, SceneHandler::Handles, false, 1, false},
    {"NoPageSceneHandles", PopAll, true, SceneHandler::Handles, true, 1, false},
    {"NoPageSceneDoesNotHandleQuits", PopAll, true, SceneHandler::DoesNotHandle, true, 1, true},
    {"NoPageNoSceneHandlerQuits", PopAll, true, SceneHandler::Absent, true, 0, true},
};

TEST_P(BackKeyTest, GoesToThePageTheSceneOrQuits) {
    const BackKeyCase& c = GetParam();
    StartStack();
    int sceneAsked = 0;
    // With Absent no listener is added at all, which differs from one that answers false: both
    // lead to quitting, but only the second is counted.
    if (c.handler != SceneHandler::Absent) {
        const bool handles = c.handler == SceneHandler::Handles;
        stack->onBackPressed.Add([&sceneAsked, handles] {
            ++sceneAsked;
            return handles;
        });
    }
    engine::Node* page = PageStackTestScene::MakePage("Page");
    stack->PushPage(page, c.pushBackable);
    // The raw pointer dangles once the page has been popped and the loop has stepped. The Ref
    // turns empty instead, which is what the check after the key press reads.
    engine::Ref<engine::Node> pageRef(page);
    loop.Step();  // the page starts (and hides its overlay)
    c.arrange(*this, *page);

    PressBack();

    EXPECT_EQ(!pageRef, c.popped);
    EXPECT_EQ(sceneAsked, c.sceneAsked);
    EXPECT_EQ(engine::Application::IsQuitRequested(), c.quits);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackKeyTest, ::testing::ValuesIn(BACK_KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsControllerTest, OnlyTheReleaseOfTheKeyCounts) {
    StartStack();
    engine::Ref<engine::Node> page(Push("Page"));
    engine::Input::PressKey(engine::KeyCode::Escape);
    // Holding the key for three frames has to leave the page alone; the first step after the
    // release pops it.
    loop.Step(3);
    EXPECT_TRUE(page) << "popped while the key was held";
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    loop.Step();
    EXPECT_FALSE(page);
    // The release that popped the last page is used up by it and does not go on to quit the
    // application over the now empty list.
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(WidgetsControllerTest, NavigationBackAnswersWhetherThePagesHandledIt) {
    StartStack();
    // The answer covers the pages alone: false for an empty list and for a page that is not
    // backable, true once a page has been popped.
    EXPECT_FALSE(stack->NavigationBack());
    engine::Node* page = Push("Page", false);
    EXPECT_FALSE(stack->NavigationBack());
    // The flag is read when the key is handled, so changing it after the push takes effect.
    PageStackTestScene::ControllerOf(page)->backable = true;
    EXPECT_TRUE(stack->NavigationBack());
    EXPECT_TRUE(page->IsDestroyed());
    EXPECT_EQ(hideAllCount, 1);
}

// ---- Current ---------------------------------------------------------------

TEST_F(WidgetsControllerTest, CurrentIsTheStackEnabledLastUntilItGoes) {
    EXPECT_EQ(WidgetsController::Current(), stack);
    // Adding the component enables it at once, so Other takes over without a loop step.
    auto* other = engine::Node::Create("Other")->AddComponent<WidgetsController>();
    EXPECT_EQ(WidgetsController::Current(), other);

    // A stack that is switched off may clear the current one only if it is that one itself; here
    // Other has to stay.
    stack->node().SetActive(false);
    EXPECT_EQ(WidgetsController::Current(), other) << "cleared by a stack that was no longer current";
    stack->node().SetActive(true);
    EXPECT_EQ(WidgetsController::Current(), stack);
    // Other is still enabled, yet it does not take over again: the answer is nullptr until some
    // stack is enabled.
    stack->node().SetActive(false);
    EXPECT_EQ(WidgetsController::Current(), nullptr);

    // Only being enabled makes a stack current, so Other has to go off and on again although it
    // was active throughout.
    other->node().SetActive(false);
    other->node().SetActive(true);
    EXPECT_EQ(WidgetsController::Current(), other);
    // Destroying the node clears the pointer at once, before a loop step, so nobody can get a
    // stack that is about to be freed.
    engine::Destroy(&other->node());
    EXPECT_EQ(WidgetsController::Current(), nullptr);
}

// ---- The SafeArea node -----------------------------------------------------

TEST(WidgetsControllerSafeAreaSearch, FindsTheFirstMatchInDepthFirstPreOrder) {
    engine::testing::Loop loop;
    engine::Node* root = engine::Node::Create("Root");
    engine::Node* first = engine::Node::Create("First", root);
    // The spelling differs only in case. This node is visited before the right one and has to be
    // passed over.
    engine::Node::Create("safearea", first);
    engine::Node* inner = engine::Node::Create("Inner", first);
    engine::Node* deep = engine::Node::Create("SafeArea", inner);
    // The visit runs First, safearea, Inner, the deep SafeArea and only then this node. A search
    // level by level would answer with this one.
    engine::Node::Create("SafeArea", root);

    EXPECT_EQ(WidgetsController::FindSafeAreaNode(root), deep) << "a grandchild comes before a later sibling";
    EXPECT_EQ(WidgetsController::FindSafeAreaNode(inner), deep);
    EXPECT_EQ(WidgetsController::FindSafeAreaNode(deep), nullptr) << "the root itself is not searched";
    EXPECT_EQ(WidgetsController::FindSafeAreaNode(nullptr), nullptr);
}

TEST_F(WidgetsControllerTest, TheSafeAreaIsFittedToTheScreensSafeAreaInCanvasUnits) {
    engine::Screen::SetSize(1080, 2340);
    // 120 pixels cut off at the top, 80 at the bottom.
    engine::Screen::SetSafeArea({0, 120, 1080, 2140});
    // Offsets are in canvas units, so at this factor two screen pixels make one unit.
    ui.canvas().GetComponent<engine::ui::Canvas>()->SetScaleFactor(2);

    StartStack();

    const auto& rect = engine::ui::RectTransform::Of(*scene.safeArea);
    // The screen's safe area counts y from the top, while offsetMin is the lower edge. Below it
    // 2340 - 120 - 2140 = 80 pixels are left, and 80 / 2 = 40; the 120 pixels above become -120 /
    // 2 = -60.
    EXPECT_EQ(rect.offsetMin(), glm::vec2(0, 40));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(0, -60));
    // The canvas root had no Image, so the fitting added a black one, which fills the strips
    // outside the safe area.
    const auto* background = scene.pages->GetComponent<engine::ui::Image>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->color, engine::ui::Color::Black());
    EXPECT_THAT(LoggedText(),
                HasSubstr("screen rect: (1080, 2340), safe area: (x:0, y:120, width:1080, height:2140)\n"));
}

TEST_F(WidgetsControllerTest, AFullHeightSafeAreaLeavesTheLayoutAlone) {
    engine::Screen::SetSize(1080, 2340);
    // Only the sides are cut here, 20 pixels each, since 20 + 1040 + 20 = 1080. Fitting looks at
    // the height alone, so there are no offsets, no added background and no log line.
    engine::Screen::SetSafeArea({20, 0, 1040, 2340});

    StartStack();

    const auto& rect = engine::ui::RectTransform::Of(*scene.safeArea);
    EXPECT_EQ(rect.offsetMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(0, 0));
    EXPECT_EQ(scene.pages->GetComponent<engine::ui::Image>(), nullptr);
    EXPECT_THAT(LoggedText(), ::testing::Not(HasSubstr("screen rect")));
}

TEST_F(WidgetsControllerTest, TheCanvasRootsOwnImageTurnsBlack) {
    engine::Screen::SetSafeArea({0, 100, 1080, 1720});
    // An Image that is already there is recoloured and not joined by a second one, which the count
    // of one below checks.
    auto* image = scene.pages->AddComponent<engine::ui::Image>();
    image->color = {1, 0, 0, 1};

    StartStack();

    EXPECT_EQ(scene.pages->GetComponents<engine::ui::Image>().size(), 1u);
    EXPECT_EQ(image->color, engine::ui::Color::Black());
}

// ---- Pages from templates --------------------------------------------------

TEST_F(WidgetsControllerTest, PushPageFromTemplateMakesAndPushesThePage) {
    StartStack();
    // The builder puts the controller on the page, and the page takes its name from the template.
    // The backable flag can only reach a controller that exists by the time of the push.
    const engine::Prefab pageTemplate("AboutPage", [](engine::Node& root) { root.AddComponent<RecordingPage>(); });

    EXPECT_TRUE(stack->PushPageFromTemplate(pageTemplate, true));

    engine::Node* page = stack->GetPageAtIndex(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name(), "AboutPage");
    EXPECT_EQ(page->parent(), scene.safeArea);
    EXPECT_TRUE(PageStackTestScene::ControllerOf(page)->backable);
    EXPECT_EQ(startShowCount, 1);
}

struct TemplateFailureCase {
    const char* name;
    // Runs before the stack starts, so its search for the SafeArea already meets the changed
    // scene.
    std::function<void(PageStackTestScene&)> breakScene;
    bool validTemplate;
    // Breaks the scene while the page is being made.
    bool builderTakesTheSafeArea;
    // How often the builder runs: 0 where the failure is known beforehand, 1 only where the safe
    // area goes while the page is being made.
    int built;
};

void PrintTo(const TemplateFailureCase& c, std::ostream* os) { *os << c.name; }

class PushPageFromTemplateFailureTest : public WidgetsControllerTest,
                                        public ::testing::WithParamInterface<TemplateFailureCase> {};

// The safe area is found by its name, so renaming it to Frame is enough to make it missing.
const TemplateFailureCase TEMPLATE_FAILURES[] = {
    {"InvalidTemplate", [](PageStackTestScene&) {}, false, false, 0},
    {"NoCanvasRoot", [](PageStackTestScene& scene) { scene.stack->canvasRoot = nullptr; }, true, false, 0},
    {"NoSafeArea", [](PageStackTestScene& scene) { scene.safeArea->SetName("Frame"); }, true, false, 0},
    {"SafeAreaGoneWhileMakingThePage", [](PageStackTestScene&) {}, true, true, 1},
};

TEST_P(PushPageFromTemplateFailureTest, AnswersFalseAndLeavesNothingBehind) {
    const TemplateFailureCase& c = GetParam();
    c.breakScene(scene);
    StartStack();
    int built = 0;
    const engine::Prefab pageTemplate =
        c.validTemplate ? engine::Prefab("Page", [&](engine::Node& root) {
            ++built;
            root.AddComponent<RecordingPage>();
            if (c.builderTakesTheSafeArea) {
                // Any check made before the page was built has already passed, so the stack has to
                // look again before pushing and then get rid of the finished page.
                engine::Destroy(scene.safeArea);
            }
        })
                        : engine::Prefab();
    // A page that was made but not pushed has no parent and would show up as one more root. The
    // step after the call lets deferred destruction finish before the roots are counted again.
    const std::size_t roots = engine::SceneManager::ActiveScene().rootCount();

    EXPECT_FALSE(stack->PushPageFromTemplate(pageTemplate, true));
    loop.Step();

    EXPECT_EQ(engine::SceneManager::ActiveScene().rootCount(), roots);
    EXPECT_EQ(engine::Node::FindActive("Page"), nullptr);
    EXPECT_EQ(stack->GetPageAtIndex(0), nullptr);
    EXPECT_EQ(startShowCount, 0);
    EXPECT_EQ(built, c.built) << "a page was made for nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, PushPageFromTemplateFailureTest, ::testing::ValuesIn(TEMPLATE_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Canvas, background and hiding -----------------------------------------

TEST_F(WidgetsControllerTest, TheRootCanvasIsTheNearestFromTheCanvasRootUp) {
    auto* canvas = ui.canvas().GetComponent<engine::ui::Canvas>();
    canvas->SetScaleFactor(1.5f);
    // The Canvas sits above the canvas root, so the search has to climb to find it. Neither this
    // nor the scale factor needs a started stack.
    EXPECT_EQ(stack->RootCanvas(), canvas);
    EXPECT_EQ(stack->RootCanvasScaleFactor(), 1.5f);
    EXPECT_EQ(stack->RootCanvasScaler(), nullptr);
    // The scaler is found as soon as it exists, so the earlier nullptr was not remembered.
    auto* scaler = ui.canvas().AddComponent<engine::ui::CanvasScaler>();
    EXPECT_EQ(stack->RootCanvasScaler(), scaler);

    stack->canvasRoot = nullptr;
    EXPECT_EQ(stack->RootCanvas(), nullptr);
    // Without a canvas the factor is 1, which leaves lengths unchanged when they are multiplied or
    // divided by it.
    EXPECT_EQ(stack->RootCanvasScaleFactor(), 1.0f);
    EXPECT_EQ(stack->RootCanvasScaler(), nullptr);
}

TEST_F(WidgetsControllerTest, TheBackgroundPictureNeedsTheCanvasRootsImage) {
    auto picture = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4));
    // There is no Image yet, and setting the picture does not add one, unlike the fitting to the
    // safe area.
    stack->SetBackgroundImage(picture);
    EXPECT_EQ(scene.pages->GetComponent<engine::ui::Image>(), nullptr);

    auto* image = scene.pages->AddComponent<engine::ui::Image>();
    stack->SetBackgroundImage(picture);
    EXPECT_EQ(image->sprite, picture);
}

TEST_F(WidgetsControllerTest, HidePagesHidesEverythingAfterHalfASecond) {
    StartStack();
    engine::Node* bottom = Push("Bottom");
    engine::Node* top = Push("Top", true, false);
    ResetEvents();

    stack->StartRoutine(stack->HidePages(true));
    // Four steps make 0.4 seconds, still short of the half second, and two more make 0.6. Stepping
    // to exactly 0.5 would leave the result to the rounding of the summed times.
    loop.Step(4, 0.1);
    EXPECT_TRUE(top->activeSelf());
    EXPECT_EQ(hideAllCount, 0);
    loop.Step(2, 0.1);

    EXPECT_FALSE(bottom->activeSelf());
    EXPECT_FALSE(top->activeSelf());
    EXPECT_FALSE(scene.pages->activeSelf());
    // Two pages and the canvas root are hidden, but the event is raised once for all of them.
    EXPECT_EQ(hideAllCount, 1);
    EXPECT_EQ(State(), (StackState{{"Bottom", false}, {"Top", false}})) << "hidden pages stay stacked";
}

TEST_F(WidgetsControllerTest, HidePagesCanKeepTheCanvasRoot) {
    StartStack();
    Push("Page");
    // false spares the canvas root only; the page is still switched off after the wait and stays
    // in the list.
    stack->StartRoutine(stack->HidePages(false));
    loop.Step(6, 0.1);
    EXPECT_TRUE(scene.pages->activeSelf());
    EXPECT_EQ(State(), (StackState{{"Page", false}}));
}

}  // namespace
}  // namespace ktplox
