#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Func.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace ktplox {

class BasePageController;

// The page stack of a scene. Pages are node trees made by their callers;
// pushed pages live under the "SafeArea" node below canvasRoot (fitted to
// the screen's safe area when the stack starts), the top page last. The
// stack shows the top page, hides or keeps the ones below, destroys what it
// removes, and turns the back key into page navigation, a question to the
// scene (onBackPressed) or quitting the app. "Active" below means a node's
// own flag. Main thread.
class WidgetsController : public engine::Component {
public:
    static constexpr std::string_view SAFE_AREA_NODE_NAME = "SafeArea";

    // The stack of the scene that is active now: the one enabled last, until
    // it is disabled or destroyed (destruction disables it first).
    static WidgetsController* Current();

    // Root of the page canvas; without it nothing is pushed and nothing shows.
    engine::Ref<engine::Node> canvasRoot;

    // The scene's back handlers: true = the key was handled. When none is
    // added, or the last one answers false, an unhandled back key quits.
    engine::Func<bool> onBackPressed;
    // A push that finds no page showing.
    engine::Event<> startShowPage;
    // No page shows any more after a pop, or HidePages.
    engine::Event<> hideAllPage;
    // After a removed page was destroyed. The node's memory lasts until the
    // end of the frame, so a listener may read it (its name), not keep it.
    engine::Event<engine::Node&> onPageRemoved;

    // Dropped without a canvas root or SafeArea node, or for a page that has
    // a parent already. With inactiveBackStack the pages below are hidden.
    void PushPage(engine::Node* page, bool backable, bool inactiveBackStack = true);
    // Makes a page from the template and pushes it; false, leaving nothing
    // behind, for an invalid template or when no push is possible.
    bool PushPageFromTemplate(const engine::Prefab& pageTemplate, bool backable);
    // Removes the top page and pushes this one, not backable.
    void ReplacePage(engine::Node* page);
    void PopTopPage();
    // Never shows another page and raises nothing.
    void RemoveTopPage();
    void RemovePageAtIndex(int index);
    void PopPage(const engine::Node* page);
    // Shows the last page; raises hideAllPage when none shows then.
    void UpdateTopPageAfterPopPage();
    // True when the back key was handled by the pages.
    bool NavigationBack();

    // Null when the canvas root is missing or inactive, no page is stacked,
    // the top page is inactive or it has no controller.
    BasePageController* TopPageController() const;
    bool IsShowing() const;
    // From the bottom; -1 when absent.
    int GetPageIndex(const engine::Node* page) const;
    engine::Node* GetPageAtIndex(int index) const;

    template <typename T>
    bool ContainsPage() const {
        return AnyPage([](const engine::Node& page) { return page.GetComponent<T>() != nullptr; });
    }
    template <typename T>
    bool IsPageShowInStack() const {
        return AnyPage([](const engine::Node& page) { return page.activeSelf() && page.GetComponent<T>() != nullptr; });
    }

    // The nearest canvas from the canvas root upwards.
    engine::ui::Canvas* RootCanvas() const;
    float RootCanvasScaleFactor() const;
    engine::ui::CanvasScaler* RootCanvasScaler() const;
    // Shown by the canvas root's own image, when it has one.
    void SetBackgroundImage(std::shared_ptr<engine::Sprite> picture);

    // After 0.5 s hides every page (and the canvas root when asked), then
    // raises hideAllPage. Start it with StartRoutine.
    engine::Routine HidePages(bool hideCanvasRoot);

    // The first node named "SafeArea" below root, depth-first pre-order.
    static engine::Node* FindSafeAreaNode(const engine::Node* root);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    bool CanPush() const;
    engine::Node* TopPage() const;
    void SetupSafeArea();
    void HandleBackKey();

    template <typename Predicate>
    bool AnyPage(Predicate predicate) const {
        for (const auto& page : _stack) {
            if (page && predicate(*page)) {
                return true;
            }
        }
        return false;
    }

    engine::Ref<engine::Node> _safeArea;
    // Bottom first. Weak, so a page destroyed by other code reads as gone.
    std::vector<engine::Ref<engine::Node>> _stack;
};

}  // namespace ktplox
