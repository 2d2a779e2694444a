#pragma once

#include <functional>

#include "engine/core/Node.h"

namespace ktplox {

// Asks once more when the consent box was left unticked.
class PrivacyAgreeConfirmDialogController : public engine::Component {
public:
    std::function<void(bool)> onFinish;

    void OnCancelButtonClick();
    void OnAgreeButtonClick();
};

}  // namespace ktplox
