/*
 * Runs the introduction slides and hands over to the owner exactly once. Start collects the slides
 * and shows the first one or the last one; each slide before the last schedules the next, and the
 * last one starts the automatic entry. The button and that entry both wait for the login check and
 * meet in GotoNext, where the first to arrive reports, stops the routines and calls
 * onSlideComplete. The owner must have set that callback by then to be told.
 */
#include "app/startup/SlideShowController.h"

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/FormatText.h"
#include "app/startup/PrivacyDialogController.h"
#include "app/startup/StartupServices.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Application.h"

namespace ktplox {
namespace {

bool IsLoginChecked() { return UserManager::Manager().IsCheckLoginStatusComplete(); }

}  // namespace

void SlideShowController::Start() {
    _loadingDialog = UINodeExtensions::FindChildNode(&node(), "LoadingDialog");
    UINodeUtils::UpdateNodeActive(_loadingDialog.Get(), false);
    UINodeUtils::UpdateNodeActive(privacyDialog.Get(), false);
    if (enAppButton) {
        enAppButton->onClick.AddListener([this] { OnEnterAppClick(); });
    }
    UpdateAppPreparedStatus(true);
    if (qihu360UnionLogoImage) {
        const bool editor = engine::Application::Platform() == engine::RuntimePlatform::Editor;
        qihu360UnionLogoImage->node().SetActive(editor || AppInstance::ChannelId() == QIHU360_CHANNEL);
    }
    // Opened before the first slide is shown, so the first scheduled switch already finds the
    // dialog and waits for it.
    if (AppInstance::CurrentPrivacyStatus() != AppInstance::PrivacyStatus::Decide) {
        ShowPrivacyPage();
    }
    if (slideShowContainer) {
        // Slides keep the order of the container's children, so an index into the list is also the
        // place in the scene. All are hidden until ShowSlideAtIndex picks one.
        for (std::size_t i = 0; i < slideShowContainer->childCount(); ++i) {
            engine::Node* slide = slideShowContainer->GetChild(i);
            slide->SetActive(false);
            _slideShowList.emplace_back(slide);
        }
    }
    // A returning user starts on the last slide, which leads straight to the automatic entry: with
    // four slides the start is 3. With no slides LastIndex is -1, and ShowSlideAtIndex ignores any
    // index.
    const std::int32_t start = AppInstance::IsFirstUser() ? 0 : LastIndex();
    BussinessReport::Reporter().DecideShowSlide(start == 0);
    ShowSlideAtIndex(start, true);
}

void SlideShowController::UpdateAppPreparedStatus(bool prepared) {
    if (enAppButton) {
        enAppButton->SetInteractable(prepared);
    }
    for (const auto& readyNode : appReadyNodes) {
        UINodeUtils::UpdateNodeActive(readyNode.Get(), prepared);
    }
}

void SlideShowController::ShowPrivacyPage() {
    if (!privacyDialog) {
        return;
    }
    if (auto* dialog = UINodeExtensions::FindChildComponent<PrivacyDialogController>(privacyDialog.Get(),
                                                                                     "PrivacyDialog")) {
        // The callback holds a Ref and tests it instead of capturing this, so an answer that comes
        // after the controller is gone does nothing. It is set before the dialog is shown, so no
        // answer can be missed.
        dialog->onFinish = [self = engine::Ref<SlideShowController>(this)](bool grant) {
            if (self) {
                self->OnPrivacyFinish(grant);
            }
        };
    }
    privacyDialog->SetActive(true);
}

// Either answer closes the dialog and so lets the waiting slide switch go on.
void SlideShowController::OnPrivacyFinish(bool) { UINodeUtils::UpdateNodeActive(privacyDialog.Get(), false); }

void SlideShowController::ShowSlideAtIndex(std::int32_t index, bool autoSwitch) {
    // Cancels the switch still pending for the current slide. Without this, a tap would show the
    // next slide and the old timer would soon move on once more.
    _schedulerNextRoutine.Stop();
    if (index < 0 || index > LastIndex()) {
        return;
    }
    // The last slide has no successor, so its button is hidden.
    UINodeUtils::UpdateNodeActiveForComponent(slideButton.Get(), index != LastIndex());
    for (std::int32_t i = 0; i <= LastIndex(); ++i) {
        UINodeUtils::UpdateNodeActive(_slideShowList[static_cast<std::size_t>(i)].Get(), i == index);
    }
    _currentSlideShowIndex = index;
    if (index == LastIndex()) {
        if (AppInstance::IsFirstUser()) {
            BussinessReport::Reporter().SliceShowComplete();
        }
        // This routine is not kept in _schedulerNextRoutine; it ends by itself or through
        // StopAllRoutines in GotoNext.
        StartRoutine(AutoEnterAppRoutine());
    } else {
        _schedulerNextRoutine = StartRoutine(SchedulerSwitch(autoSwitch));
    }
}

engine::Routine SlideShowController::SchedulerSwitch(bool autoSwitch) {
    // The interval starts only when the dialog is closed, so time spent reading it does not
    // shorten the slide.
    co_await engine::While([this] { return IsPrivacyDialogShown(); });
    const int seconds = autoSwitch ? AUTO_SWITCH_INTERVAL : MANUAL_SWITCH_INTERVAL;
    AppLogger::Default().Verbose(FormatText("auto switch after {0} seconds", seconds));
    co_await engine::Seconds(static_cast<float>(seconds));
    // Passes true whatever this routine was given: after a tap one slide stays for 5 seconds, and
    // the following ones go back to 3.
    ShowSlideAtIndex(_currentSlideShowIndex + 1, true);
}

void SlideShowController::OnSlideButtonClick() {
    // Stays false from the first tap on and changes only the result code reported at the end, not
    // the timing.
    _autoSwitch = false;
    ShowSlideAtIndex(_currentSlideShowIndex + 1, false);
}

void SlideShowController::OnEnterAppClick() {
    if (IsLoginChecked()) {
        GotoNext(false);
        return;
    }
    UINodeUtils::UpdateNodeActive(_loadingDialog.Get(), true);
    StartRoutine(WaitForCheckLoginStatusComplete());
}

engine::Routine SlideShowController::WaitForCheckLoginStatusComplete() {
    // Also covers a check that ends just after the click, since the condition is tested again
    // here.
    co_await engine::Until(IsLoginChecked);
    UINodeUtils::UpdateNodeActive(_loadingDialog.Get(), false);
    GotoNext(false);
}

engine::Routine SlideShowController::AutoEnterAppRoutine() {
    // A known login state gives the last slide a short pause. Otherwise the wait for the check
    // takes the place of the pause, and the app is entered as soon as it ends.
    if (IsLoginChecked()) {
        co_await engine::Seconds(AUTO_ENTER_SECONDS);
    } else {
        co_await engine::Until(IsLoginChecked);
    }
    GotoNext(true);
}

void SlideShowController::GotoNext(bool automatic) {
    // The button and the automatic entry can both come due; the owner hears once.
    if (_completed) {
        return;
    }
    // Set before the reports and the callback, so a call that comes back in from one of them
    // returns at once.
    _completed = true;
    const IResourcePack& resources = StartupServices::Resources();
    BussinessReport::Reporter().TryEnterApp(automatic);
    BussinessReport::Reporter().ResourceStatusWhenEnterApp(resources.IsUpdateFinish());
    if (AppInstance::IsFirstUser()) {
        // The seconds the pack's update has run, 0 when none started.
        const std::int64_t started = resources.StartUpdateTime();
        // Started at 1000 and now at 1012 gives 12. The test for 0 keeps the whole timestamp from
        // being reported as a duration.
        const std::int64_t seconds = started == 0 ? 0 : AppInstance::CurrentTimestamp() - started;
        BussinessReport::Reporter().SlideShowResult(SlideShowResultCode(), resources.DownloadingPercent(), seconds);
    }
    StopAllRoutines();
    if (onSlideComplete) {
        onSlideComplete(automatic);
    }
}

std::int32_t SlideShowController::SlideShowResultCode() const {
    // Each status has two codes, the first for slides that moved only by themselves, the second
    // once the slide button was tapped. A finished update gives 0 untouched and 2 after a tap.
    switch (StartupServices::Resources().Status()) {
        case UpdateStatus::UpdateFinish:
            return _autoSwitch ? 0 : 2;
        case UpdateStatus::Updating:
            return _autoSwitch ? 4 : 5;
        default:
            return _autoSwitch ? 1 : 3;
    }
}

}  // namespace ktplox
