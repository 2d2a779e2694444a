#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Toggle.h"

namespace ktplox {

// The one-tap login's own consent dialog: it proceeds only with its tick box
// ticked, and then stores the consent. Its controls are bound by the template.
class EasyLoginDialogController : public engine::Component {
public:
    static constexpr const char* PRIVACY_UNCHECKED_TOAST = "请勾选已阅读【隐私协议】和【用户协议】";

    engine::Ref<engine::ui::Toggle> privacyCheckBox;
    // Run when the user confirms with the box ticked.
    std::function<void()> onEasyLoginClick;

    void ShowDialog();
    void OnCloseClicked();
    void OnEasyLoginClick();
    void OnPrivacyButtonClick();
    void OnPermissionButtonClick();

protected:
    // Each time the dialog shows, the box shows the login consent as it stands.
    void OnEnable() override;

private:
    void ShowStoredConsent();
};

}  // namespace ktplox
