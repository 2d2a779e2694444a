#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ktplox {

// Shows one splash ad, a picture or else a video, with a seconds countdown,
// a skip button and a tap on the ad, and completes exactly once: at the end
// of the countdown, on skip, on a video error, or when the video is not
// playing 2 seconds after its preparation began. Whoever shows the view
// sets its inputs and listeners before it starts and removes it when it
// completes.
class SplashAdController : public engine::Component {
public:
    static constexpr int MAX_DURATION = 5;
    static constexpr float PREPARE_WAIT_SECONDS = 2.0f;

    // Inputs.
    std::shared_ptr<engine::Sprite> image;
    std::string videoURL;
    std::string deepLink;
    engine::Ref<engine::ui::Image> imageView;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::ui::Text> secondText;
    // true when the user skipped, false when the ad ended or failed.
    std::function<void(bool skip)> onComplete;
    std::function<void(const std::string& deepLink)> onClick;

    void OnAdClick();
    void OnSkipClick();
    void NotifyComplete(bool skip);

    bool IsComplete() const { return _isComplete; }

    // Opens an ad's link as a web page through the host; anything but an
    // http or https address is refused with a log line. The listener to give
    // onClick when the ad's link should simply be shown.
    static void OpenAdLink(const std::string& link);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowVideo();
    void OnVideoPrepared();
    void OnVideoError(const std::string& message);
    engine::Routine PrepareWaitRoutine();
    engine::Routine CountdownRoutine();
    void StartCountdown();
    void ShowVideoSurface();

    bool _isComplete = false;
    engine::RoutineHandle _prepareRoutine;
    engine::Event<>::Subscription _preparedSubscription = 0;
    engine::Event<const std::string&>::Subscription _errorSubscription = 0;
};

}  // namespace ktplox
