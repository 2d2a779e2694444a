/*
 * Runs the campaign page as a sequence of pictures or videos. Start wires the events and shows the
 * first material; a tap, a video's end, a video error or the final wait then leads to ShowNext,
 * which raises the index and either shows the next material or completes the sequence. Videos take
 * a longer path: Prepare is requested, and playback starts when the player reports that it is
 * ready. Completion switches the specimen, invokes onSceneComplete and sends the click event, in
 * that order.
 */
#include "app/startup/GuideSceneController.h"

#include <filesystem>
#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Screen.h"
#include "engine/media/Sprite.h"
#include "engine/ui/RawImage.h"

namespace ktplox {
namespace {

constexpr std::int32_t MATERIAL_SHOWN = 1;
constexpr std::int32_t MATERIAL_FAILED = 2;
constexpr std::int32_t MATERIAL_TAPPED = 3;
constexpr int AUDIO_TRACK = 0;

void ShowButton(const engine::Ref<engine::ui::Button>& button, bool show) {
    UINodeUtils::UpdateNodeActiveForComponent(button.Get(), show);
}

}  // namespace

void GuideSceneController::Start() {
    BasePageController::Start();
    // The handler captures this, so the subscription is kept for OnDestroy to remove.
    _loginSubscription = UserManager::Manager().onUserLogin.Add(
        [this](const std::shared_ptr<UserInfo>& user) { UpdateLoginState(user); });
    if (logoutButton) {
        logoutButton->onClick.AddListener([this] { Logout(); });
    }
    SetForegroundMaskShow(false);
    if (auto* mask = foregroundMask ? foregroundMask->GetComponent<engine::ui::Button>() : nullptr) {
        mask->onClick.AddListener([this] { SetForegroundMaskShow(false); });
    }
    UINodeUtils::UpdateNodeActiveForComponent(sceneImage.Get(), !IsVideoCampaign());
    ShowButton(muteButton, false);
    ShowButton(unmuteButton, false);
    if (muteButton) {
        muteButton->onClick.AddListener([this] { MuteVideoPlayer(true); });
    }
    if (unmuteButton) {
        unmuteButton->onClick.AddListener([this] { MuteVideoPlayer(false); });
    }
    UINodeUtils::UpdateNodeActiveForComponent(videoPlayer.Get(), IsVideoCampaign());
    // Subscribed before the first material is shown, so that the player's prepare and error events
    // find their handlers.
    SubscribePlayer();
    // The surface stays hidden until OnVideoPrepared, so an unfilled texture isn't displayed.
    SetPlayerSurfaseShow(false);
    _index = 0;
    ShowSceneMaterialAtIndex();
}

void GuideSceneController::OnEnable() {
    SetForegroundMaskShow(false);
    // With nothing to show the page hands over at once and leaves the rest of its state alone.
    if (!GuideSceneDataManager::NeedShow()) {
        onSceneComplete.Invoke();
        return;
    }
    ShowButton(logoutButton, UserManager::Manager().CurrentUser() != nullptr);
    if (IsVideoCampaign() && videoPlayer) {
        videoPlayer->playbackSpeed = 1.0f;
    }
}

void GuideSceneController::OnDisable() {
    if (IsVideoCampaign() && videoPlayer) {
        // Zero speed holds the video while the page is disabled; OnEnable sets it back to 1.
        videoPlayer->playbackSpeed = 0.0f;
    }
}

void GuideSceneController::OnDestroy() {
    BasePageController::OnDestroy();
    UserManager::Manager().onUserLogin.Remove(_loginSubscription);
    // The player's handlers are removed first, then the player and its surface let go of the
    // texture, and last the page drops its own reference.
    UnsubscribePlayer();
    if (videoPlayer) {
        videoPlayer->targetTexture = nullptr;
        if (auto* surface = videoPlayer->node().GetComponent<engine::ui::RawImage>()) {
            surface->texture = nullptr;
        }
    }
    _videoPlayerTexture = nullptr;
}

void GuideSceneController::SubscribePlayer() {
    if (!videoPlayer) {
        return;
    }
    _preparedSubscription = videoPlayer->prepareCompleted.Add([this] { OnVideoPrepared(); });
    _startedSubscription = videoPlayer->started.Add([this] { ReportStartVideoPlay(true); });
    _errorSubscription = videoPlayer->errorReceived.Add([this](const std::string& message) { OnVideoError(message); });
    _endSubscription = videoPlayer->loopPointReached.Add([this] { OnVideoEnd(); });
}

void GuideSceneController::UnsubscribePlayer() {
    if (!videoPlayer) {
        return;
    }
    videoPlayer->prepareCompleted.Remove(_preparedSubscription);
    videoPlayer->started.Remove(_startedSubscription);
    videoPlayer->errorReceived.Remove(_errorSubscription);
    videoPlayer->loopPointReached.Remove(_endSubscription);
}

void GuideSceneController::SetForegroundMaskShow(bool show) { UINodeUtils::UpdateNodeActive(foregroundMask.Get(), show); }

void GuideSceneController::UpdateLoginState(const std::shared_ptr<UserInfo>& user) {
    ShowButton(logoutButton, user != nullptr);
}

void GuideSceneController::SetPlayerSurfaseShow(bool show) {
    if (auto* surface = videoPlayer ? videoPlayer->node().GetComponent<engine::ui::RawImage>() : nullptr) {
        surface->SetEnabled(show);
    }
}

// False means either that the index is past the end or that the material couldn't be shown;
// ShowNext treats both as the end of the sequence.
bool GuideSceneController::ShowSceneMaterialAtIndex() {
    if (!SceneData || _index >= SceneData->MaterialCount()) {
        return false;
    }
    if (!(IsVideoCampaign() ? ShowVideoAtIndex() : ShowImageAtIndex())) {
        return false;
    }
    SendMonitor(VIEW_EVENT);
    return true;
}

bool GuideSceneController::ShowImageAtIndex() {
    std::int32_t materialIndex = -1;
    auto picture = SceneData->GetImageAtIndex(_index, materialIndex);
    if (!picture || !sceneImage) {
        return false;
    }
    sceneImage->sprite = engine::Sprite::Create(std::move(picture));
    BussinessReport::Reporter().SceneMateialAction(MATERIAL_SHOWN, "", materialIndex);
    // Called for each picture shown, but it starts a wait for the last one alone; earlier pictures
    // stay until a tap.
    StartAutoNextRoutine();
    return true;
}

bool GuideSceneController::ShowVideoAtIndex() {
    std::int32_t materialIndex = -1;
    const auto path = SceneData->GetVideoPathAtIndex(_index, materialIndex);
    std::error_code error;
    // The error_code overload makes a file system error count as a missing file instead of
    // throwing.
    if (!videoPlayer || !path || path->empty() || !std::filesystem::exists(*path, error)) {
        return false;
    }
    if (!_videoPlayerTexture) {
        PrepareVideoTexture();
    }
    videoPlayer->Stop();
    // A pending wait ends here; a new one starts at this video's end.
    StopAllRoutines();
    videoPlayer->isLooping = false;
    // Sound is turned on for the first video alone, so a mute chosen by the user carries over to
    // the later ones.
    if (_index == 0) {
        MuteVideoPlayer(false);
    }
    videoPlayer->url = *path;
    // Play isn't called here; OnVideoPrepared does it once the player is ready.
    videoPlayer->Prepare();
    _videoIndex = materialIndex;
    return true;
}

void GuideSceneController::PrepareVideoTexture() {
    _videoPlayerTexture = std::make_shared<engine::RenderTexture>(engine::Screen::Width(), engine::Screen::Height(),
                                                                  AppInstance::SupportedGraphicsFormat);
    videoPlayer->targetTexture = _videoPlayerTexture;
    if (auto* surface = videoPlayer->node().GetComponent<engine::ui::RawImage>()) {
        // This pointer refers to the surface but shares ownership of the render texture, so the
        // texture can't go away while the RawImage still uses it.
        surface->texture = std::shared_ptr<engine::Texture2D>(_videoPlayerTexture, &_videoPlayerTexture->Surface());
    }
}

void GuideSceneController::OnVideoPrepared() {
    videoPlayer->Play();
    SetPlayerSurfaseShow(true);
}

void GuideSceneController::OnVideoError(const std::string& message) {
    AppLogger::Default().Error(FormatText("play video {0} fail: {1}", _index, message));
    // Reported before ShowNext, because the next video overwrites _videoIndex.
    ReportStartVideoPlay(false);
    ShowNext();
}

void GuideSceneController::OnVideoEnd() {
    StopAllRoutines();
    // Every video moves on at its end: to the next one at once when it is
    // already there, else after the wait, which also lets the last one complete.
    if (SceneData && _index < SceneData->MaterialCount() - 1) {
        ShowNext();
        return;
    }
    StartAutoNextRoutine();
}

// A video is reported once: the first start or error sends the report and resets the index to -1,
// so a later event for the same video sends nothing.
void GuideSceneController::ReportStartVideoPlay(bool success) {
    if (_videoIndex == -1) {
        return;
    }
    BussinessReport::Reporter().SceneMateialAction(success ? MATERIAL_SHOWN : MATERIAL_FAILED, "", _videoIndex);
    _videoIndex = -1;
}

void GuideSceneController::MuteVideoPlayer(bool mute) {
    if (videoPlayer) {
        videoPlayer->SetDirectAudioMute(AUDIO_TRACK, mute);
    }
    ShowButton(unmuteButton, mute);
    ShowButton(muteButton, !mute);
}

void GuideSceneController::Logout() {
    if (!UserManager::Manager().CurrentUser()) {
        return;
    }
    // The report goes out while the user is still logged in. Logging out invokes onSceneComplete
    // directly, without the specimen switch or the click event of CompleteSequence.
    BussinessReport::Reporter().Logout();
    UserManager::Manager().Logout();
    ShowButton(logoutButton, false);
    onSceneComplete.Invoke();
}

void GuideSceneController::StartAutoNextRoutine() {
    // With three materials the wait starts at index 2 alone. The running check keeps a second call
    // from starting another wait beside the first.
    if (!SceneData || _index != SceneData->MaterialCount() - 1 || _waitRoutine.IsRunning()) {
        return;
    }
    _waitRoutine = StartRoutine(AutoGotoNextRoutine());
}

engine::Routine GuideSceneController::AutoGotoNextRoutine() {
    co_await engine::Seconds(AUTO_NEXT_SECONDS);
    ShowNext();
}

// Pressing does nothing; the tap counts on release, in OnPointerUp.
void GuideSceneController::OnPointerDown(engine::ui::PointerEventData&) {}

void GuideSceneController::OnPointerUp(engine::ui::PointerEventData&) {
    // The tap is reported with -1 instead of a material index.
    BussinessReport::Reporter().SceneMateialAction(MATERIAL_TAPPED, "", -1);
    ShowNext();
}

// The index moves on even when nothing can be shown. If the second of three materials is missing,
// the sequence completes and the third isn't tried.
void GuideSceneController::ShowNext() {
    _index += 1;
    if (ShowSceneMaterialAtIndex()) {
        return;
    }
    CompleteSequence();
}

void GuideSceneController::CompleteSequence() {
    // A tap may end the sequence during the wait, which must not call ShowNext again afterwards.
    _waitRoutine.Stop();
    _waitRoutine = {};
    // The hand-over may destroy this page; what follows it uses copies.
    const std::shared_ptr<GuideSceneDataManager::SceneData> data = SceneData;
    // The specimen is switched before the hand-over, so listeners of onSceneComplete already find
    // it current. Without an id the present specimen stays.
    if (data && data->sid && !data->sid->empty()) {
        SpecimenManager::Manager().SwitchSpecimenById(*data->sid);
    }
    const std::string requestId = _monitorRequestId;
    const engine::Ref<GuideSceneController> self = this;
    onSceneComplete.Invoke();
    // The reference is empty if a listener destroyed the page. The click event is then sent from
    // the copied data and request id, without touching any member.
    if (self) {
        SendMonitor(CLICK_EVENT);
    } else if (data) {
        HTTPRequestManager::Manager().SendUrlAsync(MONITOR_LABEL, data->MonitorAddress(CLICK_EVENT, requestId));
    }
}

void GuideSceneController::SendMonitor(const std::string& eventName) {
    // An event already recorded as sent isn't sent again, so the later materials don't repeat the
    // view event once it is recorded.
    if (!SceneData || _reportedMonitorEvents.contains(eventName)) {
        return;
    }
    auto sending = HTTPRequestManager::Manager().SendUrlAsync(MONITOR_LABEL,
                                                              SceneData->MonitorAddress(eventName, _monitorRequestId));
    StartTask(RememberMonitorSent(std::move(sending), eventName));
}

// Both arguments are held by value, as the coroutine outlasts the call. The name is recorded after
// the sending has been awaited, not when it starts.
engine::Task<void> GuideSceneController::RememberMonitorSent(engine::Task<void> sending, std::string eventName) {
    co_await std::move(sending);
    _reportedMonitorEvents.insert(std::move(eventName));
}

}  // namespace ktplox
