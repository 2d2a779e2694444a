#pragma once

#include <functional>

#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"

namespace ktplox {

class PrivacyDialogController;

// A page around the consent dialog that hands its answer on.
class StartupPrivacyPageController : public BasePageController {
public:
    engine::Ref<PrivacyDialogController> privacyDialogController;
    std::function<void(bool)> onFinish;

    void ShowNext(bool agree);

protected:
    void Start() override;
};

}  // namespace ktplox
