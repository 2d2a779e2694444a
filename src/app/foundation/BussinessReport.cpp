/*
 * Files the app's funnel events as analytics URLs. Event methods choose an event number and a
 * result code, and the calls run through the Report overloads to the longest one, which adds
 * device, session and account data and hands the finished URL to ReportManager. Login events pass
 * through ReportLoginAction first, which records the kind of login. Campaign dialog messages come
 * in as JSON and are filed only if they match the current account's campaign.
 */
#include "app/foundation/BussinessReport.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/account/CurrentAccount.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/ReportDeviceInfo.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/URLBuilder.h"
#include "app/startup/GuideSceneDataManager.h"

namespace ktplox {
namespace {

constexpr const char* EASY_LOGIN_KIND = "1";
constexpr const char* OTHER_LOGIN_KIND = "2";

// What a campaign dialog message files: the funnel code and its result.
struct CampaignDialogReport {
    std::int32_t code;
    std::string actres;
    std::string url;
};

// With exceptions turned off, a text that isn't JSON parses to a discarded value. That value isn't
// an object, so the one test below rejects broken text, arrays and plain values alike. A missing
// type differs from the wanted one and is rejected too.
std::optional<JSON> ParseMessage(std::string_view message, std::string_view type) {
    JSON json = JSON::parse(message, nullptr, false);
    if (!json.is_object() || JSONExtensions::GetString(json, "type") != type) {
        return std::nullopt;
    }
    return json;
}

std::optional<CampaignDialogReport> CloseReport(const JSON& json, const UserMessage& campaign) {
    const bool result = JSONExtensions::GetBool(json, "result");
    std::string url = JSONExtensions::GetString(json, "url").value_or("");
    // A closed dialog files "3" when its result is true and "4" when it is false, for both pages.
    const std::string actres = result ? "3" : "4";
    // The popup is compared first, so if a campaign uses one URL for both pages the close is filed
    // as the popup's. A URL that matches neither files nothing.
    if (url == campaign.popupURL) {
        return CampaignDialogReport{BussinessReport::CAMPAIGN_POPUP_PAGE, actres, std::move(url)};
    }
    if (url == campaign.url) {
        return CampaignDialogReport{BussinessReport::CAMPAIGN_LANDING_PAGE, actres, std::move(url)};
    }
    return std::nullopt;
}

std::optional<CampaignDialogReport> DeepLinkReport(const JSON& json, const UserMessage& campaign) {
    // Deep links can come from other sources as well; only those sent by the web dialog count for
    // the campaign funnel.
    if (JSONExtensions::OptString(json, "from", "") != BussinessReport::WEB_DIALOG_SOURCE) {
        return std::nullopt;
    }
    const std::string action = JSONExtensions::GetString(json, "action").value_or("");
    std::string url = JSONExtensions::GetString(json, "url").value_or("");
    const bool toLaboratory = action == AppInstance::DEEPLINK_ACTION_LABORATORY;
    // The popup can lead to two places: the laboratory files "1" and the campaign page "0". From
    // the landing page only the laboratory counts, also as "1"; other actions file nothing.
    if (url == campaign.popupURL && (toLaboratory || action == AppInstance::DEEPLINK_ACTION_CAMPAIGN)) {
        return CampaignDialogReport{BussinessReport::CAMPAIGN_POPUP_PAGE, toLaboratory ? "1" : "0", std::move(url)};
    }
    if (url == campaign.url && toLaboratory) {
        return CampaignDialogReport{BussinessReport::CAMPAIGN_LANDING_PAGE, "1", std::move(url)};
    }
    return std::nullopt;
}

// Messages come from a web page inside the host: anything malformed is
// dropped without a word.
template <typename Decide>
void FileCampaignDialogReport(BussinessReport& reporter, std::string_view message, std::string_view type,
                              Decide decide) {
    // The campaign is fetched once, so the URLs compared and the id filed belong to the same one.
    // Without a campaign the message isn't even parsed.
    const std::optional<UserMessage> campaign = CurrentAccount::Campaign();
    if (!campaign) {
        return;
    }
    std::optional<CampaignDialogReport> report;
    // Covers only parsing and deciding. Report is called after the block, so a failure while
    // filing isn't mistaken for a bad message and reaches the caller.
    try {
        const std::optional<JSON> json = ParseMessage(message, type);
        report = json ? decide(*json, *campaign) : std::nullopt;
    } catch (const std::exception&) {
        return;
    }
    if (report) {
        reporter.Report(report->code, std::move(report->actres), "", campaign->id, std::move(report->url), "", "");
    }
}

}  // namespace

BussinessReport& BussinessReport::Reporter() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static BussinessReport* reporter = new BussinessReport();
    return *reporter;
}

// The short forms turn the result into text and leave the campaign, location and a4 empty: result
// 1 is sent as a2 "1".
void BussinessReport::Report(std::int32_t act, std::int32_t result) { Report(act, result, ""); }

void BussinessReport::Report(std::int32_t act, std::int32_t result, std::string ext) {
    Report(act, std::to_string(result), std::move(ext), "", "", "", "");
}

void BussinessReport::Report(std::int32_t act, std::string actres, std::string ext, std::string campaignID,
                             std::string loc, std::string a4, std::string /*productId: not part of the query*/) {
    // Taken once, so the device fields of one report come from the same snapshot. The network type
    // is asked separately, as it isn't part of what is used from the snapshot.
    const ReportDeviceInfo device = ReportDeviceInfo::Current();
    URLBuilder url(ReportManager::AnalyticsUrl(BUSSINESS_REPORT_PATH));
    url.AppendParameter("a1", act)
        .AppendParameter("a2", actres)
        .AppendParameter("a3", ext)
        .AppendParameter("a4", a4)
        .AppendParameter("a27", device.mobileOperator)
        .AppendParameter("r1", ReportManager::REPORT_CLIENT)
        .AppendParameter("r3", AppInstance::Uid())
        .AppendParameter("r2", AppInstance::SessionId())
        .AppendParameter("r17", CurrentAccount::PolicyIdentifier())
        .AppendParameter("r10", device.manufacturer)
        .AppendParameter("r11", device.model)
        .AppendParameter("r4", BridgeUtils::CurrentNetworkType())
        .AppendParameter("r13", device.oaid)
        .AppendParameter("r7", "")
        .AppendParameter("r12", AppInstance::ChannelId())
        .AppendParameter("r15", AppInstance::AppName())
        .AppendParameter("r16", AppInstance::AppVersion())
        .AppendParameter("r6", "")
        .AppendParameter("r9", device.webUserAgent)
        .AppendParameter("r8", loc)
        .AppendParameter("r18", campaignID)
        .AppendParameter("r19", AppInstance::IsFirstUser() ? 1 : 0)
        .AppendParameter("r20", AppInstance::CurrentTimestampInMillseconds())
        .AppendParameter("r5", CurrentAccount::UserId())
        .AppendParameter("r100", GuideSceneDataManager::Manager().SceneDataId())
        .AppendParameter("r101", "")
        .AppendParameter("r102", AppInstance::SubChannelId())
        .AppendParameter("s1", "1");
    ReportManager::SendReport(url.ToString(), "bussiness report");
}

// For events that end a request: ReportManager turns the exception into both the result code and
// the detail text, so callers don't choose codes themselves.
void BussinessReport::ReportRequestResult(std::int32_t act, const std::exception_ptr& failure) {
    ReportManager::RequestResultTexts result = ReportManager::RequestResult(failure);
    Report(act, std::move(result.actres), std::move(result.ext), "", "", "", "");
}

// In this group of yes-or-no events 0 stands for yes and 1 for no, the reverse of a plain bool
// conversion.
void BussinessReport::Startup(bool success) { Report(STARTUP, success ? 0 : 1); }
void BussinessReport::ShowStartupPrivacy(bool show) { Report(SHOW_STARTUP_PRIVACY, show ? 0 : 1); }
void BussinessReport::StartupPrivacyResult(bool granted) { Report(STARTUP_PRIVACY_RESULT, granted ? 0 : 1); }
void BussinessReport::DecideShowSlide(bool show) { Report(DECIDE_SHOW_SLIDE, show ? 0 : 1); }

void BussinessReport::SlideShowResult(std::int32_t result, std::int32_t updatePercent, std::int64_t updateTime) {
    // Two numbers share the one ext field: 80 percent and a time of 1500 become "80_1500".
    Report(SLIDE_SHOW_RESULT, result, std::to_string(updatePercent) + "_" + std::to_string(updateTime));
}

void BussinessReport::GetVerifyCode(std::int32_t result) { Report(GET_VERIFY_CODE, result); }
void BussinessReport::SetupUserResult(std::int32_t result) { Report(SETUP_USER_RESULT, result); }
void BussinessReport::UserHomeAction(std::int32_t result) { Report(USER_HOME_ACTION, result); }
void BussinessReport::SliceShowComplete() { Report(SLICE_SHOW_COMPLETE, 0); }
// Shares ENTER_APP with the method below, so their codes must stay distinct: 0 manual and 3
// automatic here, 6 resources ready and 7 not ready there.
void BussinessReport::TryEnterApp(bool automatic) { Report(ENTER_APP, automatic ? 3 : 0); }
void BussinessReport::ResourceStatusWhenEnterApp(bool resourceReady) { Report(ENTER_APP, resourceReady ? 6 : 7); }
// Codes 0 and 1 tell whether the dialog was shown, and 2 and 3 carry the user's answer under the
// same event number.
void BussinessReport::ShowLoginPrivacyDialog(bool success) { Report(LOGIN_PRIVACY, success ? 0 : 1); }
void BussinessReport::LoginPrivacyResult(bool granted) { Report(LOGIN_PRIVACY, granted ? 2 : 3); }
void BussinessReport::ShowStartupGuideScene(bool success) { Report(SHOW_STARTUP_GUIDE_SCENE, success ? 0 : 1); }
void BussinessReport::Logout() { Report(SCENE_MATERIAL, 0); }

void BussinessReport::SceneMateialAction(std::int32_t result, std::string_view, std::int32_t index) {
    // The zero-based index goes into a4 counted from one, so 0 is sent as "1" and 4 as "5". An
    // index of -1 means no item and sends an empty a4. The text argument isn't sent.
    Report(SCENE_MATERIAL, std::to_string(result), "", "", "", index == -1 ? "" : std::to_string(index + 1), "");
}

// All login steps share LOGIN_ACTION and are told apart by the result code, 1 to 10 in the methods
// below. The kind of login travels in a4, so the same code can be counted for each kind.
void BussinessReport::ReportLoginAction(bool easyLogin, std::int32_t result, std::string ext) {
    Report(LOGIN_ACTION, std::to_string(result), std::move(ext), "", "", easyLogin ? EASY_LOGIN_KIND : OTHER_LOGIN_KIND,
           "");
}

// A null exception_ptr means success. Showing the login files 1 or 2, and the login itself files 3
// or 4, with the even code for failure in both.
void BussinessReport::ShowLoginResult(bool easyLogin, const std::exception_ptr& failure) {
    ReportLoginAction(easyLogin, failure ? 2 : 1, ErrorExtensions::RequestFailInternalMessage(failure));
}

void BussinessReport::LoginResult(bool easyLogin, const std::exception_ptr& failure) {
    ReportLoginAction(easyLogin, failure ? 4 : 3, ErrorExtensions::RequestFailInternalMessage(failure));
}

// Steps that belong to one kind of login fix the flag themselves: this one is filed as easy login,
// while the check box, privacy link and button clicks below are filed as the other kind.
void BussinessReport::SwicthToPhoneLogin() { ReportLoginAction(true, 5, ""); }
void BussinessReport::ClickGrantPrivacyCheckBox(float) { ReportLoginAction(false, 6, ""); }
void BussinessReport::LoginPrivacyAlreadyChecked(bool easyLogin) { ReportLoginAction(easyLogin, 7, ""); }
void BussinessReport::LoginCancel(bool easyLogin) { ReportLoginAction(easyLogin, 8, ""); }
void BussinessReport::LoginClickPrivacy() { ReportLoginAction(false, 9, ""); }
void BussinessReport::LoginClickButton() { ReportLoginAction(false, 10, ""); }

// This method and the next differ only in the message type they accept and the function that picks
// the codes. A message of the wrong type is dropped, so passing one to the wrong method files
// nothing.
void BussinessReport::CampaigWebDialogResult(std::string_view message) {
    FileCampaignDialogReport(*this, message, BridgeUtils::BRIDGET_MESSAGE_TYPE_CLOSE_DIALOG, CloseReport);
}

void BussinessReport::CampaigWebDialogDeepLinkResult(std::string_view message) {
    FileCampaignDialogReport(*this, message, BridgeUtils::BRIDGE_MESSAGE_TYPE_DEEPLINK, DeepLinkReport);
}

}  // namespace ktplox
