#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "app/foundation/ReportBuilder.h"

namespace ktplox {

// The app's analytics: one fire-and-forget HTTPS GET per event to the
// analytics host (the setting ANALYTICS_HOST_SETTING, a host name with an
// optional port). Nothing waits for a report, nothing is queued, retried or
// stored; a failed report is only logged at Verbose. Main thread.
class ReportManager {
public:
    using ReportBuilder = ktplox::ReportBuilder;

    static constexpr const char* REPORT_CLIENT = "android";
    static constexpr const char* ANALYTICS_HOST_SETTING = "analytics_host";
    static constexpr const char* ACTION_REPORT_PATH = "/action/talmorith";
    static constexpr const char* ERROR_REPORT_PATH = "/action/tovuerror";
    static constexpr float HEARTBEAT_INTERVAL_SECONDS = 300.0f;
    // The received content of an invalid answer is sent at most this long
    // (UTF-16 code units).
    static constexpr std::size_t MAX_REPORTED_CONTENT_UNITS = 1000;

    enum class Action : std::int32_t {
        Startup = 1001,
        Login = 1002,
        UserInfo = 1003,
        ChoiceAvatar = 1004,
        UserHome = 1005,
        StartupScene = 1006,
        LaboratoryObservatoryMode = 1008,
        TheachingDesk = 1009,
        WorkBench = 1012,
        GenerateCommentReport = 1014,
        AccountSettings = 1016,
        ClickManagerUserAccount = 1017,
        ClickLogout = 1018,
        Logoff = 1019,
        UserService = 1020,
        ShowPrivacy = 1027,
        ShowPermission = 1028,
        AboutUS = 1029,
        Heartbeat = 1030,
        UserMessageNotify = 1031,
        WaitTypeKeywork = 1032,
        SearchKeywordResult = 1033,
        PlayQA = 1034,
        GenerateAIReport = 1035,
        QuitLab = 1036,
    };

    static constexpr std::int32_t INSTALL_REFERRER_ACTION = 1000;
    static constexpr std::int32_t LOGIN_FUNNEL_ACTION = 5001;

    // The result texts of a request: a2 and a3 of its report.
    struct RequestResultTexts {
        std::string actres;
        std::string ext;
    };

    // The single manager, created on first use.
    static ReportManager& Manager();
    // Tests only: the manager as first made, and the missing analytics host
    // is said again.
    static void ResetForTests();

    // "1" for no failure; "2" an empty answer; "3" and the content for
    // invalid JSON (as the log shows it: credentials masked, a text that
    // does not parse by its length only; cut to MAX_REPORTED_CONTENT_UNITS); "4" and the envelope code for a refused code; "0" and
    // the HTTP status for a failure status; "0" and the failure's message
    // for anything else. Derived kinds count as their base.
    static RequestResultTexts RequestResult(const std::exception_ptr& failure);

    // "https://" + the analytics host + path.
    static std::string AnalyticsUrl(std::string_view path);
    // Begins the GET and returns at once; the outcome is logged at Verbose as
    // "send <label> <address> success" or "send <label> <address> failed:
    // <status or error>", the address without its query.
    // Without a configured analytics host nothing is sent (said once at Info).
    static void SendReport(std::string url, std::string label = "report");

    void Report(std::int32_t act, std::string actres, std::string ext);
    void ReportAction(Action action);
    void ReportAction(Action action, std::int32_t actres);
    void ReportAction(Action action, std::int32_t actres, std::string ext);
    void ReportInstallReferrer(std::string referrer);

    void ReportRequestResult(std::int32_t act, const std::exception_ptr& failure);
    void AccessTokenResult(const std::exception_ptr& failure = nullptr);
    void UserStateResult(const std::exception_ptr& failure = nullptr);
    void GetVerifyCodeResult(const std::exception_ptr& failure = nullptr);
    void LoginResult(const std::exception_ptr& failure = nullptr);
    void LogoffResult(const std::exception_ptr& failure = nullptr);
    void FillUserInfoResult(const std::exception_ptr& failure = nullptr);
    void UploadSliceImageResult(const std::exception_ptr& failure = nullptr);
    void GenerateReportResult(const std::exception_ptr& failure = nullptr);
    void ReportLevelResult(const std::exception_ptr& failure = nullptr);
    void RecommandKeywordsResult(const std::exception_ptr& failure = nullptr);
    void QAListResult(const std::exception_ptr& failure = nullptr);
    void QADetailsResult(const std::exception_ptr& failure = nullptr);
    void SearchKeywordResult(const std::exception_ptr& failure = nullptr);

    // The login funnel. type: "1" one-tap, "2" phone and code, "3" WeChat.
    // Sends nothing without a failure.
    void ShowLoginResult(const std::exception_ptr& failure);
    void DoLoginAction();
    void LoginCancel();
    void DoLoginResult(std::string type, const std::exception_ptr& failure = nullptr);

    // Once per frame with the frame's unscaled duration: every 300 s of
    // frames files one heartbeat, "0" when that frame is in the background,
    // else "1"; time beyond 300 s in one frame is dropped.
    void SceneUpdate(bool background);
    void SceneUpdate(bool background, float frameSeconds);

    // The error report of an unhandled platform error, the text sent whole.
    void SendError(std::string errorLog);

    // Seconds the app last stayed in the background; 0 while in the background.
    std::int64_t backgroundTime = 0;

private:
    ReportManager() = default;

    void Report(std::int32_t act, std::string actres, std::string ext, std::string a4);

    float _delaTimeAfterLastHeartbeat = 0;
};

}  // namespace ktplox
