/*
 * Connects the dialog to the resource manager, which owns the download and its status. Texts
 * change through the manager's start and complete events, while the progress bar is polled every
 * frame. A button click only asks the manager to start or hides the dialog, depending on the
 * status at that moment. Initialization takes the current status first, so a dialog made in the
 * middle of a download opens with the right texts.
 */
#include "app/startup/UpdateResourceDialogController.h"

#include "app/foundation/BridgeUtils.h"
#include "app/foundation/FileUtils.h"
#include "app/startup/ResourceManager.h"
#include "app/widgets/UINodeExtensions.h"
#include "engine/ui/Button.h"

namespace ktplox {

namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown and sorted by type. The failure
// must not be null: rethrowing a null pointer is undefined behaviour.
bool IsNotEnoughSpace(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const NotEnoughSpaceException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void UpdateResourceDialogController::Start() { InitializeComponent(); }

void UpdateResourceDialogController::OnEnable() { InitializeComponent(); }

void UpdateResourceDialogController::InitializeComponent() {
    // Start and OnEnable both lead here; a second pass would add the click listener and the event
    // subscriptions again.
    if (_initialized) {
        return;
    }
    engine::Node* alert = UINodeExtensions::FindChildNode(&node(), "AlertDialog");
    _downloadProcessController =
        UINodeExtensions::FindChildComponent<DownloadingProcessController>(alert, "DownloadingProcessGroup");
    _messageText = UINodeExtensions::FindChildComponent<engine::ui::Text>(alert, "MessageText");
    _buttonText = UINodeExtensions::FindChildComponent<engine::ui::Text>(alert, "Button", "Text");
    if (auto* button = UINodeExtensions::FindChildComponent<engine::ui::Button>(alert, "Button")) {
        button->onClick.AddListener([this] { OnButtonClick(); });
    }
    ResourceManager& manager = ResourceManager::Manager();
    UpdateForStatus(manager.Status());
    // Both callbacks capture this, so OnDestroy has to remove them by the subscriptions kept here.
    _startUpdateSubscription = manager.startUpdateResource.Add([this] { OnStartUpdateResource(); });
    _updateCompleteSubscription = manager.updateResourceComplete.Add(
        [this](const std::exception_ptr& failure) { OnUpdateResourceComplete(failure); });
    StartRoutine(LogDownloadingRoutine());
    _initialized = true;
}

void UpdateResourceDialogController::UpdateForStatus(UpdateStatus status) {
    const char* message = nullptr;
    const char* label = nullptr;
    switch (status) {
        case UpdateStatus::UnUpdate:
            message = "开始下载扩展包";
            label = "下载";
            break;
        case UpdateStatus::Updating:
            message = "正在下载扩展包";
            label = "最小化";
            break;
        case UpdateStatus::UpdateFail:
            message = "下载失败";
            label = "重试";
            break;
        case UpdateStatus::UpdateFinish:
            message = "下载完成";
            label = "关闭";
            break;
        default:
            // An unlisted status leaves the texts that are already shown.
            return;
    }
    if (engine::ui::Text* text = _messageText.Get()) {
        text->SetText(message);
    }
    if (engine::ui::Text* text = _buttonText.Get()) {
        text->SetText(label);
    }
}

void UpdateResourceDialogController::OnButtonClick() {
    switch (ResourceManager::Manager().Status()) {
        case UpdateStatus::UnUpdate:
        case UpdateStatus::UpdateFail:
            // The texts are not touched here; they follow when the manager raises
            // startUpdateResource.
            ResourceManager::Manager().UpdateResouceAsync();
            break;
        case UpdateStatus::Updating:
        case UpdateStatus::UpdateFinish:
            // Hiding does not cancel the download. The subscriptions stay, so the texts are still
            // updated by later events, and OnEnable has nothing to redo when the dialog is shown
            // again.
            node().SetActive(false);
            break;
        default:
            break;
    }
}

void UpdateResourceDialogController::OnStartUpdateResource() { UpdateForStatus(UpdateStatus::Updating); }

void UpdateResourceDialogController::OnUpdateResourceComplete(const std::exception_ptr& failure) {
    // The null test comes first because IsNotEnoughSpace needs a real exception. Lack of space
    // adds a toast, but the dialog still ends in the same failed state, with retry on its button.
    if (failure && IsNotEnoughSpace(failure)) {
        BridgeUtils::ShowToast(NOT_ENOUGH_SPACE_TOAST);
    }
    UpdateForStatus(failure ? UpdateStatus::UpdateFail : UpdateStatus::UpdateFinish);
}

engine::Routine UpdateResourceDialogController::LogDownloadingRoutine() {
    while (ResourceManager::Manager().IsDownloadingAndUpdating()) {
        co_await engine::Seconds(LOG_DOWNLOADING_INTERVAL_SECONDS);
        // Fetched anew after each wait, since the download may have ended during those 5 seconds;
        // without info the routine stops.
        const auto& info = ResourceManager::Manager().CurrentDownloadingInfo();
        if (!info) {
            co_return;
        }
        info->LogProcess();
    }
}

void UpdateResourceDialogController::Update() {
    // A template without a progress bar still shows its texts and button.
    if (DownloadingProcessController* bar = _downloadProcessController.Get()) {
        bar->UpdateProcessUI(ResourceManager::Manager().UpdatingPercent());
    }
}

void UpdateResourceDialogController::OnDestroy() {
    // The manager is a singleton reached by other code too, so a callback left behind could run on
    // a destroyed dialog.
    ResourceManager& manager = ResourceManager::Manager();
    manager.startUpdateResource.Remove(_startUpdateSubscription);
    manager.updateResourceComplete.Remove(_updateCompleteSubscription);
}

}  // namespace ktplox
