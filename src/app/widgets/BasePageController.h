#pragma once

#include <string>

#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace ktplox {

class TopBarController;
class WidgetsController;

// The base of every full-screen page, on the page's root node. The page
// stack writes widgetsController and backable when it pushes the page and
// calls the hooks below. Subclasses that override Start or OnDestroy call
// the base's.
class BasePageController : public engine::Component, public IWidgetsPage {
public:
    // The stack that pushed this page; cleared when the page is destroyed.
    engine::Ref<WidgetsController> widgetsController;
    // Set by the template, else the direct child "TopBar"'s when the page starts.
    engine::Ref<TopBarController> topBar;
    // The loading overlay, optional.
    engine::Ref<engine::Node> loadingDialog;
    // The back key and the top bar's back button may leave the page.
    bool backable = false;
    bool isStarted = false;

    // Loading steps are counted: the overlay stays up until every step
    // that showed it has hidden it; extra hides are harmless.
    void ShowLoading() override;
    void HideLoading() override;
    // Pushes onto this page's stack, hiding the pages below.
    void PushPage(engine::Node* page, bool backable) override;
    // True while the loading overlay shows; the back key is then swallowed.
    virtual bool IsModalDialogPresent() const;
    // Right after the push.
    virtual void OnPushed() {}
    // Just before the stack destroys the page.
    virtual void OnPopup() {}
    // True when the page handled the back key; false lets the stack pop it.
    virtual bool OnBackPressed() { return false; }

    // Stored on the top bar, which shows its title only when it starts.
    void SetTopBarTitle(const std::string& title);
    // Pops the stack's top page, whichever page that is.
    void Popup();

    // The nearest canvas from the page upwards, its scaler, its scale factor (1 without one).
    engine::ui::Canvas* Canvas() const;
    engine::ui::CanvasScaler* CanvasScaler() const;
    float CanvasScaleFactor() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int _loadingStep = 0;
};

}  // namespace ktplox
