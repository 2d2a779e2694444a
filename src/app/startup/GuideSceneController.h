/*
 * Holds the state of a page that steps through campaign materials. SceneData comes from
 * ICampaignPage and must be set before Start, which chooses between picture and video and shows
 * the first material. Taps, video events and the timed wait all meet in ShowNext, with _index as
 * the shared position. Subscriptions and the video texture last until OnDestroy.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "app/startup/StartupPages.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/crypto/Guid.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"

namespace ktplox {

class UserInfo;

// The page that plays the campaign before anybody logs in: its pictures or
// videos one after another, a tap moving on, the last one moving on by
// itself, tracking events to the campaign's monitor address, and at the
// end the campaign's specimen made current and the hand-over to the login.
class GuideSceneController : public BasePageController,
                             public ICampaignPage,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
public:
    // The wait after the last picture appears or the last video ends, before the sequence
    // completes.
    static constexpr float AUTO_NEXT_SECONDS = 3.0f;
    static constexpr const char* MONITOR_LABEL = "vimbo monitor";
    static constexpr const char* VIEW_EVENT = "view";
    static constexpr const char* CLICK_EVENT = "click";

    // Set by the template.
    engine::Ref<engine::ui::Image> sceneImage;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::ui::Button> muteButton;
    engine::Ref<engine::ui::Button> unmuteButton;
    engine::Ref<engine::ui::Button> logoutButton;
    engine::Ref<engine::Node> foregroundMask;

    void SetForegroundMaskShow(bool show) override;
    void MuteVideoPlayer(bool mute);
    void Logout();
    // Shows the following material, or completes the sequence when that fails; the page may be
    // destroyed during the call.
    void ShowNext();

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // False without data too, so a page with no campaign is set up as a picture page.
    bool IsVideoCampaign() const { return SceneData && SceneData->IsVideo(); }
    void SubscribePlayer();
    void UnsubscribePlayer();
    void UpdateLoginState(const std::shared_ptr<UserInfo>& user);
    void SetPlayerSurfaseShow(bool show);
    bool ShowSceneMaterialAtIndex();
    bool ShowImageAtIndex();
    bool ShowVideoAtIndex();
    void PrepareVideoTexture();
    void OnVideoPrepared();
    void OnVideoError(const std::string& message);
    void OnVideoEnd();
    void ReportStartVideoPlay(bool success);
    void StartAutoNextRoutine();
    engine::Routine AutoGotoNextRoutine();
    void CompleteSequence();
    void SendMonitor(const std::string& eventName);
    engine::Task<void> RememberMonitorSent(engine::Task<void> sending, std::string eventName);

    std::shared_ptr<engine::RenderTexture> _videoPlayerTexture;
    // The material index of a video whose start hasn't been reported yet, or -1 when no report is
    // due. It is the index SceneData returns, kept apart from the position in _index.
    std::int32_t _videoIndex = -1;
    // Position in the sequence, from 0; it passes the last material when the sequence ends.
    std::int32_t _index = 0;
    engine::RoutineHandle _waitRoutine;
    // Names of the monitor events whose sending has finished; SendMonitor skips these.
    std::set<std::string> _reportedMonitorEvents;
    // Made once per page object, so the view and click events of one page carry the same id.
    std::string _monitorRequestId = engine::crypto::Guid::NewGuid().ToStringN();

    // Tokens from the Add calls in Start and SubscribePlayer, needed to remove the handlers again
    // in OnDestroy.
    engine::Event<std::shared_ptr<UserInfo>>::Subscription _loginSubscription = 0;
    engine::Event<>::Subscription _preparedSubscription = 0;
    engine::Event<>::Subscription _startedSubscription = 0;
    engine::Event<const std::string&>::Subscription _errorSubscription = 0;
    engine::Event<>::Subscription _endSubscription = 0;
};

}  // namespace ktplox
