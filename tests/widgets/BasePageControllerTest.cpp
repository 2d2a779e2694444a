/*
 * Tests how a page works with its loading overlay, its page stack, its canvas and its top bar.
 * Pages come from PageStackTestScene and are pushed onto a real stack; a frame must then run
 * before the page and its bar have started. Several tests depend on that order, because the title
 * and the backable flag are handed over at the start. The last part clicks the back button through
 * real pointer input and checks who reacts: the custom action, the stack or nobody.
 */
#include "app/widgets/BasePageController.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "PageStackTestScene.h"
#include "app/widgets/TopBarController.h"
#include "app/widgets/WidgetsController.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using testing::PageStackTestScene;
using testing::RecordingPage;

// A top bar as the page templates build it: "TopBar" with "Text" and "Back".
TopBarController* AddTopBar(engine::testing::UiTestCanvas& ui, engine::Node& page) {
    engine::Node& bar = ui.AddNode("TopBar", {1080, 150}, {0, 800}, &page);
    auto* title = ui.AddNode("Text", {600, 100}, {0, 0}, &bar).AddComponent<engine::ui::Text>();
    // A recognisable text, so a test can tell whether the bar has replaced it.
    title->SetText("template title");
    engine::Node& back = ui.AddNode("Back", {120, 120}, {-450, 0}, &bar);
    back.AddComponent<engine::ui::Image>();
    back.AddComponent<engine::ui::Button>();
    return bar.AddComponent<TopBarController>();
}

// Looks the button up by node name, so it has to be called while the bar still exists.
engine::Node* BackButtonOf(const TopBarController& bar) { return bar.node().Find("Back"); }

std::string TitleOf(const TopBarController& bar) {
    return bar.node().Find("Text")->GetComponent<engine::ui::Text>()->text();
}

class BasePageControllerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        loop.Step();  // the stack starts
    }

    // A page with a top bar, pushed and started.
    RecordingPage* PushPageWithTopBar(bool backable) {
        engine::Node* page = PageStackTestScene::MakePage("Page");
        bar = AddTopBar(ui, *page);
        // The bar is attached before the push, since the page looks for it when it starts.
        scene.stack->PushPage(page, backable);
        loop.Step();
        return PageStackTestScene::ControllerOf(page);
    }

    engine::testing::UiTestCanvas ui;
    // Declared after ui, which it is built from.
    PageStackTestScene scene{ui};
    TopBarController* bar = nullptr;
};

// ---- The loading overlay -----------------------------------------------------

TEST_F(BasePageControllerTest, TheLoadingOverlayStaysUpUntilEveryStepHasEnded) {
    engine::Node* page = PageStackTestScene::MakePage("Page");
    auto* controller = PageStackTestScene::ControllerOf(page);
    engine::Node* overlay = engine::Node::Create("Loading", page);
    controller->loadingDialog = overlay;
    // Checks on each call that the modal flag and the overlay's visibility agree.
    const auto shows = [&] {
        EXPECT_EQ(controller->IsModalDialogPresent(), overlay->activeSelf());
        return overlay->activeSelf();
    };

    loop.Step();
    EXPECT_FALSE(shows()) << "the start hides the overlay";
    // Switched on by hand, past the counter, so the hide below has something to do even at 0.
    overlay->SetActive(true);
    controller->HideLoading();  // nothing under way: stays at 0
    EXPECT_FALSE(shows());

    controller->ShowLoading();
    controller->ShowLoading();
    EXPECT_TRUE(shows());
    controller->HideLoading();
    EXPECT_TRUE(shows()) << "one step is still under way";
    controller->HideLoading();
    EXPECT_FALSE(shows());
    controller->HideLoading();
    // Had the extra hide taken the counter to -1, this show would only bring it back to 0 and the
    // overlay would stay hidden.
    controller->ShowLoading();
    EXPECT_TRUE(shows()) << "the extra hide did not go below zero";
    controller->HideLoading();
    EXPECT_FALSE(shows());
}

TEST_F(BasePageControllerTest, WithoutOverlayLoadingChangesNothing) {
    engine::Node* page = PageStackTestScene::MakePage("Page");
    auto* controller = PageStackTestScene::ControllerOf(page);
    // With loadingDialog left null, both calls must cope without an overlay, and no modal dialog
    // is reported.
    controller->ShowLoading();
    EXPECT_FALSE(controller->IsModalDialogPresent());
    controller->HideLoading();
    EXPECT_FALSE(controller->IsModalDialogPresent());
}

// ---- The start hook and the stack ------------------------------------------

TEST_F(BasePageControllerTest, TheStartHookFindsTheTopBarAndHandsItTheBackableFlag) {
    RecordingPage* page = PushPageWithTopBar(true);
    EXPECT_TRUE(page->isStarted);
    // The test never assigns topBar; the page found the bar itself when it started.
    EXPECT_EQ(page->topBar.Get(), bar);
    EXPECT_TRUE(bar->backable);
    EXPECT_TRUE(BackButtonOf(*bar)->activeSelf());
}

TEST_F(BasePageControllerTest, APageThatIsNotBackableHidesTheBackButton) {
    PushPageWithTopBar(false);
    EXPECT_FALSE(bar->backable);
    // The flag given to the push reaches the bar, which hides its button at the start.
    EXPECT_FALSE(BackButtonOf(*bar)->activeSelf());
}

TEST_F(BasePageControllerTest, PushPagePushesOntoThePagesStackHidingTheBackStack) {
    RecordingPage* first = PushPageWithTopBar(true);
    engine::Node* second = PageStackTestScene::MakePage("Second");
    first->PushPage(second, false);
    // The first page is at index 0, so the new one lands at 1 on the same stack.
    EXPECT_EQ(scene.stack->GetPageIndex(second), 1);
    EXPECT_FALSE(first->node().activeSelf());
    EXPECT_FALSE(PageStackTestScene::ControllerOf(second)->backable);

    engine::Node* loose = PageStackTestScene::MakePage("Loose");
    // Had this page reached the stack, it would be at index 2, which is checked next.
    PageStackTestScene::ControllerOf(loose)->PushPage(PageStackTestScene::MakePage("Orphan"), true);
    EXPECT_EQ(scene.stack->GetPageAtIndex(2), nullptr) << "a page never pushed has no stack";
}

TEST_F(BasePageControllerTest, PopupPopsTheTopPageWhicheverPageThatIs) {
    RecordingPage* bottom = PushPageWithTopBar(true);
    engine::Node* top = PageStackTestScene::MakePage("Top");
    scene.stack->PushPage(top, true);

    // Called on the lower page, yet the upper one goes: Popup acts on the stack's top, not on the
    // page it is called on.
    bottom->Popup();

    EXPECT_TRUE(top->IsDestroyed());
    EXPECT_TRUE(bottom->node().activeSelf());

    bottom->Popup();
    EXPECT_TRUE(bottom->IsDestroyed());
    // A popped page no longer points to its stack.
    EXPECT_EQ(bottom->widgetsController.Get(), nullptr);
}

TEST_F(BasePageControllerTest, TheCanvasIsTheNearestFromThePageUp) {
    RecordingPage* page = PushPageWithTopBar(true);
    auto* canvas = ui.canvas().GetComponent<engine::ui::Canvas>();
    // A factor other than 1 tells the canvas's own value from the fallback used without a canvas.
    canvas->SetScaleFactor(2);
    EXPECT_EQ(page->Canvas(), canvas);
    EXPECT_EQ(page->CanvasScaleFactor(), 2.0f);
    EXPECT_EQ(page->CanvasScaler(), nullptr);
    // Added after the first lookup returned null, so the page must look again and not keep the
    // earlier answer.
    auto* scaler = ui.canvas().AddComponent<engine::ui::CanvasScaler>();
    EXPECT_EQ(page->CanvasScaler(), scaler);

    // Never pushed, so it has no canvas above it; the scale factor falls back to 1.
    auto* loose = PageStackTestScene::ControllerOf(PageStackTestScene::MakePage("Loose"));
    EXPECT_EQ(loose->Canvas(), nullptr);
    EXPECT_EQ(loose->CanvasScaler(), nullptr);
    EXPECT_EQ(loose->CanvasScaleFactor(), 1.0f);
}

// ---- The top bar's title ---------------------------------------------------

TEST_F(BasePageControllerTest, TheTitleIsShownWhenTheBarStartsAndNotLater) {
    engine::Node* page = PageStackTestScene::MakePage("Page");
    bar = AddTopBar(ui, *page);
    auto* controller = PageStackTestScene::ControllerOf(page);
    // Without this the title would have no bar to go to, because the page would look for one only
    // at its start.
    controller->topBar = bar;  // named by the template
    controller->SetTopBarTitle("Settings");
    scene.stack->PushPage(page, true);
    loop.Step();
    EXPECT_EQ(TitleOf(*bar), "Settings");

    controller->SetTopBarTitle("Later");
    loop.Step();
    // The bar stores the new title, but its text was set at the start and stays.
    EXPECT_EQ(bar->title, "Later");
    EXPECT_EQ(TitleOf(*bar), "Settings");
}

TEST_F(BasePageControllerTest, AnEmptyTitleKeepsTheTemplatesText) {
    PushPageWithTopBar(true);
    EXPECT_EQ(TitleOf(*bar), "template title");
}

TEST_F(BasePageControllerTest, SetTopBarTitleBeforeTheStartWithoutANamedBarDoesNothing) {
    engine::Node* page = PageStackTestScene::MakePage("Page");
    bar = AddTopBar(ui, *page);
    // No bar is known yet and the title is not kept for later, so the bar starts with an empty
    // one.
    PageStackTestScene::ControllerOf(page)->SetTopBarTitle("Lost");
    scene.stack->PushPage(page, true);
    loop.Step();
    EXPECT_EQ(bar->title, "");
    EXPECT_EQ(TitleOf(*bar), "template title");
}

// ---- The top bar's back button -----------------------------------------------

enum class Stack { Known, None };

// One row of the click table: the setup first, then whether the page is popped and whether the
// custom action runs.
struct BackButtonCase {
    const char* name;
    bool customAction;
    bool backableAtClick;
    Stack stack;
    bool popped;
    bool customRan;
};

// Found by GoogleTest through the argument's namespace; failures then show the row's name and not
// its bytes.
void PrintTo(const BackButtonCase& c, std::ostream* os) { *os << c.name; }

class TopBarClickTest : public BasePageControllerTest, public ::testing::WithParamInterface<BackButtonCase> {};

// A custom action replaces going back entirely, whatever the backable flag or the stack; without
// one, the page is popped just when it is backable and a stack is known.
const BackButtonCase BACK_BUTTON_CASES[] = {
    {"BackableGoesBack", false, true, Stack::Known, true, false},
    {"NotBackableDoesNothing", false, false, Stack::Known, false, false},
    {"CustomActionAloneRuns", true, true, Stack::Known, false, true},
    {"CustomActionIgnoresBackable", true, false, Stack::Known, false, true},
    {"NoStackDoesNothing", false, true, Stack::None, false, false},
    {"CustomActionWithoutStackRuns", true, true, Stack::None, false, true},
};

TEST_P(TopBarClickTest, RunsTheCustomActionOrGoesBackButNeverQuits) {
    const BackButtonCase& c = GetParam();
    int sceneAsked = 0;
    // Counts the calls and returns false, since the count is never below 0; an expected count of 0
    // means the handler was not asked.
    scene.stack->onBackPressed.Add([&] { return ++sceneAsked < 0; });
    if (c.stack == Stack::None) {
        scene.stack->node().SetActive(false);  // no stack is current when the bar starts
    }
    RecordingPage* page = PushPageWithTopBar(true);
    // The raw pointer may no longer be used once the click has popped the page, while the Ref
    // turns null.
    engine::Ref<RecordingPage> pageRef(page);
    bool customRan = false;
    if (c.customAction) {
        bar->onBackButtonClick = [&] { customRan = true; };
    }
    // Changed after the bar has started, so the click has to read the current value.
    bar->backable = c.backableAtClick;

    ui.Click(*BackButtonOf(*bar));

    EXPECT_EQ(!pageRef, c.popped);
    EXPECT_EQ(customRan, c.customRan);
    EXPECT_EQ(sceneAsked, 0);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

INSTANTIATE_TEST_SUITE_P(Cases, TopBarClickTest, ::testing::ValuesIn(BACK_BUTTON_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasePageControllerTest, TheBackButtonOfADestroyedTopBarDoesNothing) {
    RecordingPage* page = PushPageWithTopBar(true);
    bool customRan = false;
    bar->onBackButtonClick = [&] { customRan = true; };
    // Fetched before the bar is destroyed, as the lookup goes through it.
    engine::Node* back = BackButtonOf(*bar);
    // Destroys the component and leaves its node, so the button can still be clicked.
    engine::Destroy(bar);
    loop.Step();

    ui.Click(*back);

    EXPECT_FALSE(customRan);
    EXPECT_FALSE(page->IsDestroyed());
}

TEST_F(BasePageControllerTest, TheBackButtonOfAPageThatIsNotBackableInTheStackNeverQuits) {
    int sceneAsked = 0;
    scene.stack->onBackPressed.Add([&] { return ++sceneAsked < 0; });
    RecordingPage* page = PushPageWithTopBar(false);
    bar->backable = true;  // the bar lets the click through, the stack still refuses
    // The start hid the button because the page is not backable; it has to be active again for the
    // click to reach it.
    BackButtonOf(*bar)->SetActive(true);

    ui.Click(*BackButtonOf(*bar));

    EXPECT_FALSE(page->IsDestroyed());
    EXPECT_EQ(sceneAsked, 0);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

}  // namespace
}  // namespace ktplox
