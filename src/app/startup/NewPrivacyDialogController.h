#pragma once

#include <functional>

#include "engine/core/Node.h"

namespace ktplox {

// The consent dialog of the launch and of the phone login pages. Its
// buttons are bound to the handlers below by the template; the owner shows
// and hides the dialog's node and registers onFinish each time it shows it.
class NewPrivacyDialogController : public engine::Component {
public:
    // The launch owns the dialog (its answer is the start-up funnel's).
    bool startup = false;
    // Heard once per registration, with the answer.
    std::function<void(bool)> onFinish;

    void OnPrivacyButtonClick();
    void OnPermissionButtonClick();
    void OnDisagreeButtonClick();
    void OnAgreeButtonClick();

private:
    void Finish(bool agree);
};

}  // namespace ktplox
