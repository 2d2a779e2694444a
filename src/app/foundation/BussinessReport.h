#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace ktplox {

// The funnel of the start-up and login path: one fire-and-forget HTTPS GET
// per event to "/action/bussiness" of the analytics host, 28 pairs in a
// fixed order. Nothing is queued, retried or stored. Main thread.
class BussinessReport {
public:
    static constexpr const char* BUSSINESS_REPORT_PATH = "/action/bussiness";
    static constexpr const char* WEB_DIALOG_SOURCE = "web-dialog";

    static constexpr std::int32_t STARTUP = 1000;
    static constexpr std::int32_t SHOW_STARTUP_PRIVACY = 1001;
    static constexpr std::int32_t STARTUP_PRIVACY_RESULT = 1002;
    static constexpr std::int32_t DECIDE_SHOW_SLIDE = 1005;
    static constexpr std::int32_t SLIDE_SHOW_RESULT = 1006;
    static constexpr std::int32_t GET_VERIFY_CODE = 1008;
    static constexpr std::int32_t SETUP_USER_RESULT = 1010;
    static constexpr std::int32_t CAMPAIGN_POPUP_PAGE = 1012;
    static constexpr std::int32_t CAMPAIGN_LANDING_PAGE = 1013;
    static constexpr std::int32_t USER_HOME_ACTION = 1016;
    static constexpr std::int32_t SLICE_SHOW_COMPLETE = 1018;
    static constexpr std::int32_t ENTER_APP = 1019;
    static constexpr std::int32_t LOGIN_PRIVACY = 1025;
    static constexpr std::int32_t LOGIN_ACTION = 1028;
    static constexpr std::int32_t SHOW_STARTUP_GUIDE_SCENE = 1030;
    static constexpr std::int32_t SCENE_MATERIAL = 1037;
    static constexpr std::int32_t CAMPAIGN_REQUEST_RESULT = 2001;

    // The single reporter, created on first use.
    static BussinessReport& Reporter();

    void Report(std::int32_t act, std::int32_t result);
    void Report(std::int32_t act, std::int32_t result, std::string ext);
    void Report(std::int32_t act, std::string actres, std::string ext, std::string campaignID, std::string loc,
                std::string a4, std::string productId);

    // The results as ReportManager::RequestResult maps them.
    void ReportRequestResult(std::int32_t act, const std::exception_ptr& failure);

    void Startup(bool success);
    void ShowStartupPrivacy(bool show);
    void StartupPrivacyResult(bool granted);
    void DecideShowSlide(bool show);
    // a3 is "<percent>_<seconds>".
    void SlideShowResult(std::int32_t result, std::int32_t updatePercent, std::int64_t updateTime);
    void GetVerifyCode(std::int32_t result);
    void SetupUserResult(std::int32_t result);
    void UserHomeAction(std::int32_t result);
    void SliceShowComplete();
    void TryEnterApp(bool automatic);
    // resourceReady: the built-in resource pack is unpacked and ready.
    void ResourceStatusWhenEnterApp(bool resourceReady);
    void ShowLoginPrivacyDialog(bool success);
    void LoginPrivacyResult(bool granted);
    void ShowStartupGuideScene(bool success);
    void Logout();
    // a4 is index + 1, "" for index -1; the id is not sent.
    void SceneMateialAction(std::int32_t result, std::string_view id, std::int32_t index);

    // The login funnel; a4 "1" for the one-tap login, "2" for the others.
    void ReportLoginAction(bool easyLogin, std::int32_t result, std::string ext);
    void ShowLoginResult(bool easyLogin, const std::exception_ptr& failure = nullptr);
    void LoginResult(bool easyLogin, const std::exception_ptr& failure = nullptr);
    void SwicthToPhoneLogin();
    // The seconds since the page was shown are not sent.
    void ClickGrantPrivacyCheckBox(float timestamp);
    void LoginPrivacyAlreadyChecked(bool easyLogin);
    void LoginCancel(bool easyLogin);
    void LoginClickPrivacy();
    void LoginClickButton();

    // The host messages of the current campaign's web-view dialog: a close
    // {"type": "close-dialog", "result", "url"} and a deep link
    // {"type": "deeplink", "from": "web-dialog", "action", "url"}. Messages
    // that are not for the campaign's pages, or not well formed, are ignored.
    void CampaigWebDialogResult(std::string_view message);
    void CampaigWebDialogDeepLinkResult(std::string_view message);

private:
    BussinessReport() = default;
};

}  // namespace ktplox
