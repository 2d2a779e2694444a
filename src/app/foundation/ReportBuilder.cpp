/*
 * Turns one action report into a single GET address and hands it to ReportManager for sending.
 * Url() gathers device, run, user and network values at the moment of the call and writes them,
 * with the report's own four fields, as query pairs. Nothing is cached here, so two calls on one
 * object can give different addresses, if only because the timestamp moves on.
 */
#include "app/foundation/ReportBuilder.h"

#include "app/account/CurrentAccount.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/ReportDeviceInfo.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/URLBuilder.h"
#include "app/startup/GuideSceneDataManager.h"

namespace ktplox {
namespace {

constexpr const char* REPORT_PRODUCT = "tovu";

}  // namespace

// The result reflects login and privacy consent as they stand now. Before consent the device
// fields are empty, but their pairs are appended all the same.
std::string ReportBuilder::Url() const {
    const ReportDeviceInfo device = ReportDeviceInfo::Current();
    // Each of these three values goes into two pairs, so it is read once to make them agree: a6
    // with r2, a13 with r3, a11 with r4.
    const std::string sessionId = AppInstance::SessionId();
    const std::string uid = AppInstance::Uid();
    const std::int64_t networkType = BridgeUtils::CurrentNetworkType();
    URLBuilder url(ReportManager::AnalyticsUrl(ReportManager::ACTION_REPORT_PATH));
    // Every pair is appended unconditionally, with an empty text where there is no value, so the
    // order does not depend on state. A logged-in user gives a12=2, anyone else a12=1; r29 is 1
    // for a first user, otherwise 0.
    url.AppendParameter("a0", ReportManager::REPORT_CLIENT)
        .AppendParameter("a1", act)
        .AppendParameter("a2", actres)
        .AppendParameter("a3", ext)
        .AppendParameter("a4", a4)
        .AppendParameter("a6", sessionId)
        .AppendParameter("a7", device.oaid)
        .AppendParameter("a8", "")
        .AppendParameter("a9", "")
        .AppendParameter("a10", ReportManager::Manager().backgroundTime)
        .AppendParameter("a11", networkType)
        .AppendParameter("a12", CurrentAccount::IsLoggedIn() ? 2 : 1)
        .AppendParameter("a13", uid)
        .AppendParameter("a23", AppInstance::PageChanceId())
        .AppendParameter("a27", device.mobileOperator)
        .AppendParameter("a62", "")
        .AppendParameter("a63", "")
        .AppendParameter("a64", "")
        .AppendParameter("a65", "")
        .AppendParameter("a66", "")
        .AppendParameter("a67", "")
        .AppendParameter("a68", AppInstance::LoginType())
        .AppendParameter("r1", ReportManager::REPORT_CLIENT)
        .AppendParameter("r2", sessionId)
        .AppendParameter("r3", uid)
        .AppendParameter("r4", networkType)
        .AppendParameter("r5", CurrentAccount::UserId())
        .AppendParameter("r6", "")
        .AppendParameter("r7", "")
        .AppendParameter("r8", "")
        .AppendParameter("r9", device.webUserAgent)
        .AppendParameter("r10", device.manufacturer)
        .AppendParameter("r11", device.model)
        // The servers read the second r11 as a field of its own.
        .AppendParameter("r11", "")
        .AppendParameter("r12", AppInstance::ChannelId())
        .AppendParameter("r13", device.oaid)
        .AppendParameter("r14", "")
        .AppendParameter("r15", REPORT_PRODUCT)
        .AppendParameter("r16", AppInstance::AppVersion())
        .AppendParameter("r17", BridgeUtils::OSVersion())
        .AppendParameter("r18", BridgeUtils::RomVersion())
        .AppendParameter("r19", device.brand)
        .AppendParameter("r20", device.manufacturer)
        .AppendParameter("r21", device.product)
        .AppendParameter("r24", "")
        .AppendParameter("r25", "")
        .AppendParameter("r26", "")
        .AppendParameter("r27", CurrentAccount::PolicyIdentifier())
        .AppendParameter("r28", "")
        .AppendParameter("r29", AppInstance::IsFirstUser() ? 1 : 0)
        .AppendParameter("r35", "")
        .AppendParameter("r53", AppInstance::CurrentTimestampInMillseconds())
        .AppendParameter("r100", GuideSceneDataManager::Manager().SceneDataId())
        .AppendParameter("r101", "")
        .AppendParameter("r102", AppInstance::SubChannelId())
        .AppendParameter("r103", "")
        .AppendParameter("r104", "")
        .AppendParameter("s1", 1);
    return url.ToString();
}

// Builds the address even when no analytics host is set; SendReport then drops it.
void ReportBuilder::Report() const { ReportManager::SendReport(Url()); }

}  // namespace ktplox
