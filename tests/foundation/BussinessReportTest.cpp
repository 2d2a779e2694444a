/*
 * Checks the query pairs that BussinessReport sends, using requests received by a test server. A
 * test sets consent, login or campaign state, calls a reporter operation and compares the pairs
 * that arrive at the report path. Funnel reports are compared in full before and after consent,
 * and named operations by their four leading codes. Campaign dialog messages are sent in one batch
 * and matched afterwards by campaign id, because some of them must produce no report.
 */
#include "app/foundation/BussinessReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/account/UserMessage.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/DataRequestException.h"
#include "ReportTestServer.h"

namespace ktplox {
namespace {

constexpr const char* BUSSINESS_PATH = "/action/bussiness";
// Popup and landing addresses differ, so the reported page code shows which of the two a message
// matched.
constexpr const char* POPUP = "https://web.example.test/popup?id=7";
constexpr const char* LANDING = "https://web.example.test/landing";

class BussinessReportTest : public ReportTestServer {
protected:
    // A reference to the reporter handed out by Reporter(), so the tests work on that object
    // instead of building their own.
    BussinessReport& reporter = BussinessReport::Reporter();

    // Baseline for full comparisons: later states list only the pairs that differ from it. The
    // session id is read at the time of the call, so it has to be built in the same session as the
    // report.
    static Pairs FunnelReportBeforeConsent() {
        return {{"a1", "1000"},   {"a2", "0"},    {"a3", ""},      {"a4", ""},
                {"a27", ""},      {"r1", "android"}, {"r3", UID}, {"r2", AppInstance::SessionId()},
                {"r17", ""},      {"r10", ""},    {"r11", ""},     {"r4", "4"},
                {"r13", ""},      {"r7", ""},     {"r12", "1000"}, {"r15", "显微镜"},
                {"r16", "2.3.4"}, {"r6", ""},     {"r9", ""},      {"r8", ""},
                {"r18", ""},      {"r19", "1"},   {"r20", "1700000000123"}, {"r5", ""},
                {"r100", ""},     {"r101", ""},   {"r102", "sub 7"}, {"s1", "1"}};
    }

    // The reports that arrived, each by its campaign id, after a short look for more.
    std::map<std::string, Pairs> ReportsByCampaign(std::size_t count) {
        EXPECT_TRUE(WaitForRequests(BUSSINESS_PATH, count));
        // Absence can only be shown by waiting: after the expected reports have arrived, one more
        // within 300 milliseconds fails the test.
        EXPECT_FALSE(WaitForRequests(BUSSINESS_PATH, count + 1, std::chrono::milliseconds(300)));
        std::map<std::string, Pairs> reports;
        for (const auto& request : server->RequestsTo(BUSSINESS_PATH)) {
            Pairs pairs(request.query.begin(), request.query.end());
            // Keyed by the campaign id in r18. Two reports with the same id would collapse into
            // one entry, and it is the request count above that reveals them.
            reports[Value(pairs, "r18")] = pairs;
        }
        return reports;
    }
};

TEST_F(BussinessReportTest, FunnelReportSendsTheFixedPairsAndDeviceDataOnlyAfterConsent) {
    reporter.Startup(true);
    ExpectPairs(OnlyReport(BUSSINESS_PATH), FunnelReportBeforeConsent());
    // Empty device pairs are not enough: before consent the host must not even be asked for the
    // identifier or the model.
    EXPECT_EQ(scriptedHost->CountOf("getOAID"), 0u);
    EXPECT_EQ(scriptedHost->CountOf("MODEL"), 0u);

    // The first report would otherwise still be there when the second one is expected to be alone.
    server->ClearRequests();
    Agree();
    reporter.Startup(false);
    // Consent fills in the operator, brand, model, identifier and web user agent. The change of a2
    // from "0" to "1" comes from the other argument to Startup.
    ExpectPairs(OnlyReport(BUSSINESS_PATH),
                With(FunnelReportBeforeConsent(), {{"a2", "1"},
                                                   {"a27", "中国移动"},
                                                   {"r10", "Xiaomi"},
                                                   {"r11", "M2012K11AC"},
                                                   {"r13", "oaid-1"},
                                                   {"r9", "Mozilla/5.0 (Linux; Android 11)"}}));
}

TEST_F(BussinessReportTest, FunnelReportOfALoggedInUserCarriesItsIdAndPolicyIdentifier) {
    Agree();
    // The returned id is kept because the report must carry the same value in r5.
    const std::string userId = LogIn("13800000123");

    reporter.Startup(false);
    // Picks the report by its a1 code, since requests are not cleared after the login and others
    // may be at the same path.
    ExpectPairs(OnlyReportWith(BUSSINESS_PATH, "a1", "1000"),
                With(FunnelReportBeforeConsent(), {{"a2", "1"},
                                                   {"a27", "中国移动"},
                                                   {"r10", "Xiaomi"},
                                                   {"r11", "M2012K11AC"},
                                                   {"r13", "oaid-1"},
                                                   {"r9", "Mozilla/5.0 (Linux; Android 11)"},
                                                   {"r17", "123"},
                                                   {"r5", userId}}));
}

struct FunnelCase {
    const char* name;
    std::function<void(BussinessReport&)> file;
    const char* a1;
    const char* a2;
    // Owns its text, unlike the neighbouring pointers: one row takes it from what() of a temporary
    // exception, and a bare pointer would dangle once that temporary is gone.
    std::string a3;
    const char* a4;
};

TEST_F(BussinessReportTest, NamedOperationsFileTheirCodes) {
    // Positions are reported counting from one, so index 0 gives "1", and -1 stands for no index
    // and gives empty text. The slide figures 50 and 12 are joined as "50_12". A failed phone
    // login sends the exception's message, whereas a failed campaign request sends just the
    // status, "404".
    const FunnelCase cases[] = {
        {"material tapped, no index", [](auto& r) { r.SceneMateialAction(3, "m-1", -1); }, "1037", "3", "", ""},
        {"material shown, first", [](auto& r) { r.SceneMateialAction(1, "m-1", 0); }, "1037", "1", "", "1"},
        {"slides result", [](auto& r) { r.SlideShowResult(2, 50, 12); }, "1006", "2", "50_12", ""},
        {"one-tap login done", [](auto& r) { r.LoginResult(true); }, "1028", "3", "", "1"},
        {"phone login failed",
         [](auto& r) { r.LoginResult(false, std::make_exception_ptr(HttpFailException(500))); }, "1028", "4",
         HttpFailException(500).what(), "2"},
        {"resource not ready", [](auto& r) { r.ResourceStatusWhenEnterApp(false); }, "1019", "7", "", ""},
        {"campaign request failed",
         [](auto& r) { r.ReportRequestResult(2001, std::make_exception_ptr(HttpFailException(404))); }, "2001",
         "0", "404", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one report, so those of earlier rows must go first.
        server->ClearRequests();
        c.file(reporter);
        const Pairs report = OnlyReport(BUSSINESS_PATH);
        EXPECT_EQ(Value(report, "a1"), c.a1);
        EXPECT_EQ(Value(report, "a2"), c.a2);
        EXPECT_EQ(Value(report, "a3"), c.a3);
        EXPECT_EQ(Value(report, "a4"), c.a4);
    }
}

struct DialogCase {
    const char* name;
    // Each case has a campaign of its own, so its report is found by the id.
    UserMessage campaign;
    // Chooses which of the two dialog handlers gets the message, independent of the type named
    // inside it. That allows a row to send a deep link to the close handler.
    bool deepLink;
    std::string message;
    // Empty when the message must be ignored without a report.
    std::optional<std::pair<const char*, const char*>> expected;  // a1, a2
};

std::string Close(bool result, const std::string& url) {
    return JSON{{"type", "close-dialog"}, {"result", result}, {"url", url}}.dump();
}

std::string DeepLink(const std::string& action, const std::string& url, bool fromDialog = true) {
    JSON message{{"type", "deeplink"}, {"action", action}, {"url", url}};
    // Leaving out "from" builds a deep link that does not claim to come from the web dialog, which
    // must not be reported.
    if (fromDialog) {
        message["from"] = "web-dialog";
    }
    return message.dump();
}

TEST_F(BussinessReportTest, CampaignDialogMessagesReportTheirPage) {
    auto campaign = [](const char* id) { return UserMessage(id, POPUP, LANDING); };
    // The address picks a1: popup gives "1012", landing "1013", any other page no report. When
    // both addresses are equal the popup wins. For a close, a2 is "3" for a true result and "4"
    // for a false one; for a link, "0" means campaign and "1" lab. A campaign link on the landing
    // page, text that is not JSON and a close without its result are all ignored.
    const DialogCase cases[] = {
        {"close on the popup", campaign("c1"), false, Close(true, POPUP), {{"1012", "3"}}},
        {"close on the landing page", campaign("c2"), false, Close(false, LANDING), {{"1013", "4"}}},
        {"close on another page", campaign("c3"), false, Close(true, "https://web.example.test/other"), {}},
        {"popup and landing the same", UserMessage("c4", LANDING, LANDING), false, Close(true, LANDING),
         {{"1012", "3"}}},
        {"campaign link on the popup", campaign("c5"), true, DeepLink("campaign", POPUP), {{"1012", "0"}}},
        {"lab link on the popup", campaign("c6"), true, DeepLink("lab", POPUP), {{"1012", "1"}}},
        {"lab link on the landing page", campaign("c7"), true, DeepLink("lab", LANDING), {{"1013", "1"}}},
        {"campaign link on the landing page", campaign("c8"), true, DeepLink("campaign", LANDING), {}},
        {"deep link without from", campaign("c9"), true, DeepLink("lab", POPUP, false), {}},
        {"deep link sent as a close", campaign("c10"), false, DeepLink("lab", POPUP), {}},
        {"not JSON", campaign("c11"), false, "close-dialog " + std::string(POPUP), {}},
        {"close without its result", campaign("c12"), false, JSON{{"type", "close-dialog"}, {"url", POPUP}}.dump(),
         {}},
    };
    std::size_t expectedReports = 0;
    for (const auto& c : cases) {
        // Must be set before the handler runs, as the message does not name its campaign. A report
        // that picked up the id too late would be filed under a following row.
        AppInstance::TestCampaign = c.campaign;
        if (c.deepLink) {
            reporter.CampaigWebDialogDeepLinkResult(c.message);
        } else {
            reporter.CampaigWebDialogResult(c.message);
        }
        expectedReports += c.expected ? 1 : 0;
    }
    AppInstance::TestCampaign.reset();
    // A valid close message with no current campaign. It is left out of the expected count, so a
    // report for it would be caught as one too many.
    reporter.CampaigWebDialogResult(Close(true, POPUP));

    // Collecting once after all rows means the wait for surplus reports is paid a single time, not
    // per row.
    const auto reports = ReportsByCampaign(expectedReports);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = reports.find(c.campaign.id);
        // Checks both directions, a missing report and an unwanted one, and stops before an absent
        // entry could be dereferenced.
        ASSERT_EQ(report != reports.end(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(Value(report->second, "a1"), c.expected->first);
            EXPECT_EQ(Value(report->second, "a2"), c.expected->second);
            // The page address from the message must arrive unaltered in r8, including the popup's
            // own query part.
            EXPECT_EQ(Value(report->second, "r8"), JSON::parse(c.message).at("url").get<std::string>());
        }
    }
}

}  // namespace
}  // namespace ktplox
