/*
 * Runs a stack of page nodes shown under one safe area node of the canvas root. Start finds that
 * node and insets it, and pushing is refused while it or the root is missing. A push attaches the
 * page, stretches it and puts it on top; a removal takes it off the stack, notifies its controller
 * and destroys it, after which the pop methods show the page underneath. The back key goes first
 * to the top page, then to the onBackPressed listener, and finally quits the application.
 * Listeners learn of the first page shown and of the last one hidden through events.
 */
#include "app/widgets/WidgetsController.h"

#include <algorithm>
#include <string>

#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

constexpr float HIDE_PAGES_DELAY_SECONDS = 0.5f;

engine::Ref<WidgetsController> current;

std::string DescribeSize(float width, float height) { return FormatText("({0}, {1})", width, height); }

std::string DescribeRect(const engine::Rect& area) {
    return FormatText("(x:{0}, y:{1}, width:{2}, height:{3})", area.x, area.y, area.width, area.height);
}

BasePageController* ControllerOf(const engine::Node& page) { return page.GetComponent<BasePageController>(); }

}  // namespace

WidgetsController* WidgetsController::Current() { return current.Get(); }

void WidgetsController::OnEnable() { current = this; }

// Another controller may have been enabled in the meantime; it must stay the current one.
void WidgetsController::OnDisable() {
    if (current == this) {
        current = nullptr;
    }
}

// The lookup comes first because SetupSafeArea and CanPush both depend on the node it finds.
void WidgetsController::Start() {
    _safeArea = FindSafeAreaNode(canvasRoot.Get());
    SetupSafeArea();
}

void WidgetsController::Update() {
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) {
        HandleBackKey();
    }
}

void WidgetsController::HandleBackKey() {
    if (NavigationBack()) {
        return;
    }
    // An absent answer counts as not handled, so the application quits.
    if (!onBackPressed.Invoke().value_or(false)) {
        engine::Application::Quit();
    }
}

bool WidgetsController::CanPush() const { return canvasRoot && _safeArea; }

void WidgetsController::PushPage(engine::Node* page, bool backable, bool inactiveBackStack) {
    // A page that already has a parent is refused, which also keeps a stacked page from being
    // pushed twice. The refusal is silent; a caller that must know looks for the page with
    // GetPageIndex.
    if (!CanPush() || !page || page->IsDestroyed() || page->parent()) {
        return;
    }
    page->SetParent(_safeArea.Get());
    BasePageController* controller = ControllerOf(*page);
    if (controller) {
        controller->widgetsController = this;
        controller->backable = backable;
    }
    // The page has to be attached before it can stretch to its parent.
    engine::ui::RectTransform::Of(*page).StretchToParent();
    auto& transform = page->transform();
    transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
    transform.SetLocalScale({1.0f, 1.0f, transform.localScale().z});
    // The new page is not in the stack yet, so this loop leaves it active.
    if (inactiveBackStack) {
        for (const auto& below : _stack) {
            UINodeUtils::UpdateNodeActive(below.Get(), false);
        }
    }
    // Read after the pages below were hidden and before the new one is added. A push that hides
    // them therefore raises startShowPage again, while a push on top of a visible page does not.
    const bool wasShowing = IsShowing();
    _stack.emplace_back(page);
    // The page is already stacked when its controller hears of it, so the controller can find it
    // by index.
    if (controller) {
        controller->OnPushed();
    }
    if (!wasShowing) {
        startShowPage.Invoke();
    }
    AppLogger::Default().InfoFromat("add new page: {0}", page->Path());
}

bool WidgetsController::PushPageFromTemplate(const engine::Prefab& pageTemplate, bool backable) {
    // Checked before instantiating, so that a refused push leaves no stray copy behind.
    if (!pageTemplate.IsValid() || !CanPush()) {
        return false;
    }
    engine::Node* page = engine::Instantiate(pageTemplate);
    PushPage(page, backable);
    if (GetPageIndex(page) < 0) {
        // The page's own start-up code took the stack's canvas away.
        engine::Destroy(page);
        return false;
    }
    return true;
}

// Removes without the follow-up of PopTopPage: the page below is not shown in between and
// hideAllPage is not raised. The new page is not backable, and the pages below it are hidden.
void WidgetsController::ReplacePage(engine::Node* page) {
    RemoveTopPage();
    PushPage(page, false, true);
}

void WidgetsController::PopTopPage() {
    RemoveTopPage();
    UpdateTopPageAfterPopPage();
}

// An empty stack gives index -1, which RemovePageAtIndex ignores.
void WidgetsController::RemoveTopPage() { RemovePageAtIndex(static_cast<int>(_stack.size()) - 1); }

void WidgetsController::RemovePageAtIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _stack.size()) {
        return;
    }
    // The entry is copied and erased before the controller is told, so OnPopup already sees the
    // stack without this page.
    const engine::Ref<engine::Node> removed = _stack[static_cast<std::size_t>(index)];
    _stack.erase(_stack.begin() + index);
    engine::Node* page = removed.Get();
    // A page destroyed elsewhere just loses its entry; there is no controller left to notify.
    if (!page) {
        return;
    }
    AppLogger::Default().InfoFromat("remove page: {0}", page->Path());
    if (BasePageController* controller = ControllerOf(*page)) {
        controller->OnPopup();
    }
    engine::Destroy(page);
    onPageRemoved.Invoke(*page);
}

void WidgetsController::PopPage(const engine::Node* page) {
    const int index = GetPageIndex(page);
    if (index < 0) {
        return;
    }
    RemovePageAtIndex(index);
    // Popping a page from the middle normally leaves an active top with a controller, and nothing
    // else changes. If the top was popped, the new top may be inactive and needs showing.
    if (!TopPageController()) {
        UpdateTopPageAfterPopPage();
    }
}

// Activates the new top first, so hideAllPage is raised when still nothing shows: the stack is
// empty, its top is gone with no other active page, or the canvas root is inactive.
void WidgetsController::UpdateTopPageAfterPopPage() {
    UINodeUtils::UpdateNodeActive(TopPage(), true);
    if (!IsShowing()) {
        hideAllPage.Invoke();
    }
}

// True means the back action is used up; false lets HandleBackKey go on to the listener and to
// quitting.
bool WidgetsController::NavigationBack() {
    BasePageController* top = TopPageController();
    if (!top) {
        return false;
    }
    // An open modal dialog swallows the action and the page stays.
    if (top->IsModalDialogPresent()) {
        return true;
    }
    if (!top->backable) {
        return false;
    }
    // A true answer means the page dealt with it itself, for example by staying open.
    if (!top->OnBackPressed()) {
        PopTopPage();
    }
    return true;
}

engine::Node* WidgetsController::TopPage() const { return _stack.empty() ? nullptr : _stack.back().Get(); }

BasePageController* WidgetsController::TopPageController() const {
    if (!canvasRoot || !canvasRoot->activeSelf()) {
        return nullptr;
    }
    engine::Node* top = TopPage();
    return top && top->activeSelf() ? ControllerOf(*top) : nullptr;
}

// A page's own active flag does not change when the root is switched off, so the root is checked
// separately.
bool WidgetsController::IsShowing() const {
    return canvasRoot && canvasRoot->activeSelf() && AnyPage([](const engine::Node& page) { return page.activeSelf(); });
}

int WidgetsController::GetPageIndex(const engine::Node* page) const {
    if (!page) {
        return -1;
    }
    const auto found = std::find_if(_stack.begin(), _stack.end(), [page](const auto& entry) { return entry.Get() == page; });
    return found == _stack.end() ? -1 : static_cast<int>(found - _stack.begin());
}

engine::Node* WidgetsController::GetPageAtIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _stack.size()) {
        return nullptr;
    }
    return _stack[static_cast<std::size_t>(index)].Get();
}

engine::ui::Canvas* WidgetsController::RootCanvas() const { return UINodeExtensions::FindUIRootCanvas(canvasRoot.Get()); }

float WidgetsController::RootCanvasScaleFactor() const {
    const engine::ui::Canvas* canvas = RootCanvas();
    // A factor of 1 keeps the divisions in SetupSafeArea valid when there is no canvas.
    return canvas ? canvas->scaleFactor() : 1.0f;
}

engine::ui::CanvasScaler* WidgetsController::RootCanvasScaler() const {
    const engine::ui::Canvas* canvas = RootCanvas();
    return canvas ? canvas->node().GetComponent<engine::ui::CanvasScaler>() : nullptr;
}

void WidgetsController::SetBackgroundImage(std::shared_ptr<engine::Sprite> picture) {
    // Without an Image on the root the picture is dropped; SetupSafeArea may have added one.
    auto* image = canvasRoot ? canvasRoot->GetComponent<engine::ui::Image>() : nullptr;
    if (image) {
        image->sprite = std::move(picture);
    }
}

engine::Routine WidgetsController::HidePages(bool hideCanvasRoot) {
    co_await engine::Seconds(HIDE_PAGES_DELAY_SECONDS);
    // The stack is read after the wait, so pages pushed during it are hidden too. The pages stay
    // stacked and are not destroyed.
    for (const auto& page : _stack) {
        UINodeUtils::UpdateNodeActive(page.Get(), false);
    }
    if (hideCanvasRoot) {
        UINodeUtils::UpdateNodeActive(canvasRoot.Get(), false);
    }
    hideAllPage.Invoke();
}

// Searches depth first and answers the first match; the root's own name is not tested.
engine::Node* WidgetsController::FindSafeAreaNode(const engine::Node* root) {
    if (!root) {
        return nullptr;
    }
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        engine::Node* child = root->GetChild(i);
        if (child->name() == SAFE_AREA_NODE_NAME) {
            return child;
        }
        if (engine::Node* found = FindSafeAreaNode(child)) {
            return found;
        }
    }
    return nullptr;
}

void WidgetsController::SetupSafeArea() {
    auto* rect = engine::ui::RectTransform::Find(_safeArea.Get());
    if (!rect) {
        return;
    }
    const engine::Rect safeArea = engine::Screen::SafeArea();
    const auto screenWidth = static_cast<float>(engine::Screen::Width());
    const auto screenHeight = static_cast<float>(engine::Screen::Height());
    // A safe area as high as the screen leaves no bands, so neither offsets nor background are
    // touched.
    if (UINodeUtils::Approximately(safeArea.height, screenHeight)) {
        return;
    }
    const float scaleFactor = RootCanvasScaleFactor();
    AppLogger::Default().InfoFromat("screen rect: {0}, safe area: {1}", DescribeSize(screenWidth, screenHeight),
                                    DescribeRect(safeArea));
    // The safe area's y is its inset below the top edge.
    const float bottomInset = screenHeight - (safeArea.height + safeArea.y);
    // Insets are in pixels and offsets in canvas units, hence the division. With a screen height
    // of 2400, a safe area of y 90 and height 2250 and a factor of 2, the lower edge rises by 30
    // and the upper one drops by 45. The change adds to the current offsets, so a second call
    // would inset again.
    rect->SetOffsetMin(rect->offsetMin() + glm::vec2(0.0f, bottomInset / scaleFactor));
    rect->SetOffsetMax(rect->offsetMax() - glm::vec2(0.0f, safeArea.y / scaleFactor));
    // The inset node no longer reaches the bands, so the root's own image shows there, in black.
    if (engine::Node* root = canvasRoot.Get()) {
        auto* background = root->GetComponent<engine::ui::Image>();
        if (!background) {
            background = root->AddComponent<engine::ui::Image>();
        }
        background->color = engine::ui::Color::Black();
    }
}

}  // namespace ktplox
