#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Toggle.h"

namespace ktplox {

class PrivacyAgreeConfirmDialogController;

// The consent dialog with a box for having read both texts, and an
// optional confirmation when the box is left unticked. Its buttons are
// bound to the handlers below by the template.
class PrivacyDialogController : public engine::Component {
public:
    static constexpr const char* UNCHECKED_TOAST = "请勾选已阅读【隐私协议】和【用户协议】";

    engine::Ref<engine::ui::Toggle> privacyCheckBox;
    engine::Ref<PrivacyAgreeConfirmDialogController> privacyAgreeConfirmDialogController;
    // Stays registered: every answer is heard.
    std::function<void(bool)> onFinish;

    void OnPrivacyButtonClick();
    void OnPermissionButtonClick();
    void OnDisagreeButtonClick();
    void OnAgreeButtonClick();
    void OnAgreeConfirmFinish(bool agree);

protected:
    void Start() override;

private:
    void Agree();
    void Finish(bool agree);
};

}  // namespace ktplox
