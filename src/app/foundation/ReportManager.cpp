/*
 * Turns app events and request outcomes into analytics calls. The action methods end in the
 * four-argument Report, which fills a ReportBuilder; its address comes back through the static
 * SendReport, which checks for a configured host and passes the URL to HTTPRequestManager.
 * SendError builds its own shorter address but leaves by the same way. The object holds just the
 * background time and the heartbeat counter; the flag for the missing-host message stands outside
 * it.
 */
#include "app/foundation/ReportManager.h"

#include <utility>

#include "app/account/CurrentAccount.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/LogMasking.h"
#include "app/foundation/ReportDeviceInfo.h"
#include "app/foundation/URLBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"

namespace ktplox {
namespace {

bool isMissingHostTold = false;

// Reads the setting at each call, so a host set later takes effect with the next report. The flag
// keeps the log to one message, however many reports are dropped.
bool IsAnalyticsConfigured() {
    if (!engine::Settings::GetString(ReportManager::ANALYTICS_HOST_SETTING).empty()) {
        return true;
    }
    if (!isMissingHostTold) {
        isMissingHostTold = true;
        AppLogger::Default().Info("analytics host not configured, reports are not sent");
    }
    return false;
}

}  // namespace

// Created on the heap and never deleted, so the reference stays valid while other statics are
// destroyed at exit.
ReportManager& ReportManager::Manager() {
    static ReportManager* manager = new ReportManager();
    return *manager;
}

void ReportManager::ResetForTests() {
    // Assigns over the existing object, so references already taken from Manager() stay valid.
    Manager() = ReportManager();
    isMissingHostTold = false;
}

ReportManager::RequestResultTexts ReportManager::RequestResult(const std::exception_ptr& failure) {
    if (!failure) {
        return {"1", ""};
    }
    // An exception_ptr does not show its type, so the failure is thrown again and the catch
    // clauses sort it. A 503 status, for example, gives a2=0 and a3=503.
    try {
        std::rethrow_exception(failure);
    } catch (const DataRequestEmptyContentException&) {
        return {"2", ""};
    } catch (const DataRequestInvalidJSONException& error) {
        // An enciphered answer that broke may still hold the login's tokens.
        const std::string content =
            LogMasking::DescribeAnswer(HTTPRequestManager::ParseAnswer(error.content), error.content.size());
        // Cut last, because shortening the content before ParseAnswer could make a parsable text
        // unparsable.
        return {"3", engine::Utf16Cut(content, MAX_REPORTED_CONTENT_UNITS)};
    } catch (const DataRequestInvalidCodeException& error) {
        return {"4", std::to_string(error.code)};
    } catch (const HttpFailException& error) {
        return {"0", std::to_string(error.statusCode)};
    } catch (...) {
        return {"0", ErrorExtensions::RequestFailInternalMessage(failure)};
    }
}

std::string ReportManager::AnalyticsUrl(std::string_view path) {
    return "https://" + engine::Settings::GetString(ANALYTICS_HOST_SETTING) + std::string(path);
}

void ReportManager::SendReport(std::string url, std::string label) {
    if (IsAnalyticsConfigured()) {
        HTTPRequestManager::Manager().SendUrlAsync(std::move(label), std::move(url));
    }
}

void ReportManager::Report(std::int32_t act, std::string actres, std::string ext) {
    Report(act, std::move(actres), std::move(ext), "");
}

void ReportManager::Report(std::int32_t act, std::string actres, std::string ext, std::string a4) {
    // The braces fill the fields by position, so act, actres, ext, a4 must follow their declared
    // order in ReportBuilder.
    ReportBuilder{act, std::move(actres), std::move(ext), std::move(a4)}.Report();
}

void ReportManager::ReportAction(Action action) { Report(static_cast<std::int32_t>(action), "", ""); }

void ReportManager::ReportAction(Action action, std::int32_t actres) { ReportAction(action, actres, ""); }

void ReportManager::ReportAction(Action action, std::int32_t actres, std::string ext) {
    Report(static_cast<std::int32_t>(action), std::to_string(actres), std::move(ext));
}

void ReportManager::ReportInstallReferrer(std::string referrer) {
    Report(INSTALL_REFERRER_ACTION, "", std::move(referrer));
}

void ReportManager::ReportRequestResult(std::int32_t act, const std::exception_ptr& failure) {
    RequestResultTexts result = RequestResult(failure);
    Report(act, std::move(result.actres), std::move(result.ext));
}

// These wrappers differ only in the a1 code they fix; no failure gives a2=1 and an empty a3.
// LoginResult with a refused envelope code 17 sends a1=2006, a2=4, a3=17.
void ReportManager::AccessTokenResult(const std::exception_ptr& failure) { ReportRequestResult(2003, failure); }
void ReportManager::UserStateResult(const std::exception_ptr& failure) { ReportRequestResult(2004, failure); }
void ReportManager::GetVerifyCodeResult(const std::exception_ptr& failure) { ReportRequestResult(2005, failure); }
void ReportManager::LoginResult(const std::exception_ptr& failure) { ReportRequestResult(2006, failure); }
void ReportManager::LogoffResult(const std::exception_ptr& failure) { ReportRequestResult(2007, failure); }
void ReportManager::FillUserInfoResult(const std::exception_ptr& failure) { ReportRequestResult(2008, failure); }
void ReportManager::UploadSliceImageResult(const std::exception_ptr& failure) { ReportRequestResult(2010, failure); }
void ReportManager::GenerateReportResult(const std::exception_ptr& failure) { ReportRequestResult(2014, failure); }
void ReportManager::ReportLevelResult(const std::exception_ptr& failure) { ReportRequestResult(2015, failure); }
void ReportManager::RecommandKeywordsResult(const std::exception_ptr& failure) { ReportRequestResult(20094, failure); }
void ReportManager::QAListResult(const std::exception_ptr& failure) { ReportRequestResult(20095, failure); }
void ReportManager::QADetailsResult(const std::exception_ptr& failure) { ReportRequestResult(20096, failure); }
void ReportManager::SearchKeywordResult(const std::exception_ptr& failure) { ReportRequestResult(20097, failure); }

// The funnel's events share a1=5001 and are told apart by a2: 1 here, 2 and 3 below, then 4 or 5
// for the outcome.
void ReportManager::ShowLoginResult(const std::exception_ptr& failure) {
    if (failure) {
        Report(LOGIN_FUNNEL_ACTION, "1", ErrorExtensions::FullText(failure));
    }
}

void ReportManager::DoLoginAction() { Report(LOGIN_FUNNEL_ACTION, "2", ""); }

void ReportManager::LoginCancel() { Report(LOGIN_FUNNEL_ACTION, "3", ""); }

void ReportManager::DoLoginResult(std::string type, const std::exception_ptr& failure) {
    // The login type travels in a4, which the public overloads leave empty: a successful login of
    // type 2 sends a2=4 and a4=2.
    Report(LOGIN_FUNNEL_ACTION, failure ? "5" : "4", ErrorExtensions::FullText(failure), std::move(type));
}

void ReportManager::SceneUpdate(bool background) { SceneUpdate(background, engine::Time::unscaledDeltaTime()); }

void ReportManager::SceneUpdate(bool background, float frameSeconds) {
    _delaTimeAfterLastHeartbeat += frameSeconds;
    // The counter restarts at zero and is not reduced by 300, so one frame of 700 s files a single
    // heartbeat and the next needs another full 300 s.
    if (_delaTimeAfterLastHeartbeat >= HEARTBEAT_INTERVAL_SECONDS) {
        _delaTimeAfterLastHeartbeat = 0;
        Report(static_cast<std::int32_t>(Action::Heartbeat), background ? "0" : "1", "");
    }
}

void ReportManager::SendError(std::string errorLog) {
    const ReportDeviceInfo device = ReportDeviceInfo::Current();
    URLBuilder url(AnalyticsUrl(ERROR_REPORT_PATH));
    // Keys differ in meaning from those in ReportBuilder: here r4 is empty, r15 is the app name
    // and r20 the timestamp, not the manufacturer.
    url.AppendParameter("a4", errorLog)
        .AppendParameter("a5", 1)
        .AppendParameter("r3", AppInstance::Uid())
        .AppendParameter("r4", "")
        .AppendParameter("r5", CurrentAccount::UserId())
        .AppendParameter("r7", "")
        .AppendParameter("r10", device.manufacturer)
        .AppendParameter("r11", device.model)
        .AppendParameter("r12", AppInstance::ChannelId())
        .AppendParameter("r13", device.oaid)
        .AppendParameter("r15", AppInstance::AppName())
        .AppendParameter("r16", AppInstance::AppVersion())
        .AppendParameter("r20", AppInstance::CurrentTimestampInMillseconds())
        .AppendParameter("s1", 1);
    SendReport(url.ToString());
}

}  // namespace ktplox
