#pragma once

#include <exception>

#include "app/startup/DownloadingProcessController.h"
#include "app/startup/IResourcePack.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace ktplox {

// The extension pack's download dialog: it follows the resource pack's status
// and progress and offers one button whose meaning depends on the status.
// Expects "AlertDialog" with "DownloadingProcessGroup", "Button" (label in
// its child "Text") and "MessageText" under its node.
class UpdateResourceDialogController : public engine::Component {
public:
    static constexpr const char* NOT_ENOUGH_SPACE_TOAST = "空间不足，请清理空间后重试";
    static constexpr float LOG_DOWNLOADING_INTERVAL_SECONDS = 5.0f;

    // Runs when the node starts and each time it is shown; only the first run acts.
    void InitializeComponent();
    void UpdateForStatus(UpdateStatus status);

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnButtonClick();
    void OnStartUpdateResource();
    void OnUpdateResourceComplete(const std::exception_ptr& failure);
    engine::Routine LogDownloadingRoutine();

    engine::Ref<DownloadingProcessController> _downloadProcessController;
    engine::Ref<engine::ui::Text> _messageText;
    engine::Ref<engine::ui::Text> _buttonText;
    bool _initialized = false;
    engine::Event<>::Subscription _startUpdateSubscription = 0;
    engine::Event<std::exception_ptr>::Subscription _updateCompleteSubscription = 0;
};

}  // namespace ktplox
