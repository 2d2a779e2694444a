/*
 * Shows one splash ad, a picture or a muted video, and reports its end to the owner once. A
 * picture starts the countdown at once; a video is prepared first and starts it only when playback
 * begins. Skip, the end of the countdown, a slow preparation and a player error all go through
 * NotifyComplete, where _isComplete lets only the first one count. The content and callbacks are
 * read as they stand, so the owner sets them before Start runs.
 */
#include "app/startup/SplashAdController.h"

#include <optional>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/FormatText.h"
#include "engine/net/UrlParts.h"
#include "engine/ui/RawImage.h"

namespace ktplox {
namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component) {
        component->node().SetActive(shown);
    }
}

}  // namespace

void SplashAdController::Start() {
    SetShown(imageView.Get(), false);
    SetShown(videoPlayer.Get(), false);
    // The picture wins when both a picture and a video address are set.
    if (image && imageView) {
        imageView->sprite = image;
        SetShown(imageView.Get(), true);
        StartCountdown();
    } else if (!videoURL.empty() && videoPlayer) {
        ShowVideo();
    }
}

void SplashAdController::ShowVideo() {
    engine::VideoPlayer* player = videoPlayer.Get();
    SetShown(player, true);
    player->url = videoURL;
    player->SetDirectAudioMute(0, true);
    const engine::Ref<SplashAdController> self(this);
    // Both handlers are added before Prepare, so an early event is not lost. They hold a Ref,
    // which they test, because the player may report after this view is gone. The subscriptions
    // are kept for removal in OnDestroy.
    _preparedSubscription = player->prepareCompleted.Add([self] {
        if (self) {
            self->OnVideoPrepared();
        }
    });
    _errorSubscription = player->errorReceived.Add([self](const std::string& message) {
        if (self) {
            self->OnVideoError(message);
        }
    });
    player->Prepare();
    _prepareRoutine = StartRoutine(PrepareWaitRoutine());
}

engine::Routine SplashAdController::PrepareWaitRoutine() {
    co_await engine::Seconds(PREPARE_WAIT_SECONDS);
    // Playback that has begun by now means the preparation was in time; the countdown then decides
    // when the ad ends.
    if (!videoPlayer || !videoPlayer->isPlaying()) {
        AppLogger::Default().Verbose("wait splash ad video prepare for 2 seconds, dont show");
        NotifyComplete(false);
    }
}

void SplashAdController::OnVideoPrepared() {
    AppLogger::Default().Verbose("splash video is prepared");
    // A view that already gave up on the video (or was hidden) must not start playing it.
    if (!node().activeInHierarchy() || _isComplete || !videoPlayer) {
        return;
    }
    // The wait has served its purpose and must not end an ad that is now playing.
    _prepareRoutine.Stop();
    videoPlayer->Play();
    ShowVideoSurface();
    StartCountdown();
}

// The player's node also carries the surface that shows its pictures.
void SplashAdController::ShowVideoSurface() {
    auto* surface = videoPlayer->node().GetComponent<engine::ui::RawImage>();
    if (surface && videoPlayer->targetTexture) {
        const std::shared_ptr<engine::RenderTexture> target = videoPlayer->targetTexture;
        // The pointer refers to the surface inside the render texture but shares ownership of the
        // whole render texture, so the latter lives as long as the image uses it.
        surface->texture = std::shared_ptr<engine::Texture2D>(target, &target->Surface());
    }
}

void SplashAdController::OnVideoError(const std::string& message) {
    AppLogger::Default().Error("prepare video fail: " + message);
    // Ends the preparation wait or a running countdown, so neither goes on after the failure.
    StopAllRoutines();
    NotifyComplete(false);
}

void SplashAdController::StartCountdown() { StartRoutine(CountdownRoutine()); }

engine::Routine SplashAdController::CountdownRoutine() {
    // The text starts at the full duration and does not reach 0: a MAX_DURATION of 3 would show 3,
    // 2 and 1 for a second each, and then the ad completes.
    for (int duration = MAX_DURATION; duration > 0; --duration) {
        if (secondText) {
            secondText->SetText(FormatText("{0}秒", duration));
        }
        co_await engine::Seconds(1.0f);
    }
    NotifyComplete(false);
}

void SplashAdController::OnAdClick() {
    // A click does not complete the ad; the countdown goes on unless the owner acts on the call.
    if (onClick) {
        onClick(deepLink);
    }
}

void SplashAdController::OnSkipClick() { NotifyComplete(true); }

void SplashAdController::NotifyComplete(bool skip) {
    if (_isComplete) {
        return;
    }
    // Set before the player is stopped and the owner is called, so an event or call coming back
    // from either cannot report a second end.
    _isComplete = true;
    if (videoPlayer && videoPlayer->node().activeInHierarchy() && videoPlayer->isPlaying()) {
        videoPlayer->Stop();
    }
    if (onComplete) {
        onComplete(skip);
    }
}

void SplashAdController::OpenAdLink(const std::string& link) {
    const std::optional<engine::net::UrlParts> parts = engine::net::UrlParts::Parse(link);
    // Only web addresses go to the web view. A link with an app's own scheme is logged and dropped
    // here.
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
        AppLogger::Default().Error("splash ad link is not a web address, not opened");
        return;
    }
    BridgeUtils::OpenWebView("", link);
}

void SplashAdController::OnDestroy() {
    // The player may outlive this view, so its events must let go of the handlers. If the player
    // went first, there is nothing left to remove them from.
    if (videoPlayer) {
        videoPlayer->prepareCompleted.Remove(_preparedSubscription);
        videoPlayer->errorReceived.Remove(_errorSubscription);
    }
}

}  // namespace ktplox
