#include "app/foundation/ReportManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/DataRequestException.h"
#include "ReportTestServer.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* ACTION_PATH = "/action/talmorith";
constexpr const char* ERROR_PATH = "/action/tovuerror";

// A failure kind the request layer does not know, made from one it does.
class ProxyRefusedException : public HttpFailException {
public:
    // The 407 has to come back as the reported text, which shows that a derived kind is handled
    // like its base and not as an unknown failure.
    ProxyRefusedException() : HttpFailException(407) {}
};

class ReportManagerTest : public ReportTestServer {
protected:
    ReportManager& manager = ReportManager::Manager();

    // The action report of a device whose user has not agreed yet and
    // nobody logged in, filed for 1002 without texts.
    static Pairs ActionReportBeforeConsent() {
        // Read once because the same id is expected in two pairs, a6 and r2.
        const std::string session = AppInstance::SessionId();
        // Order and repeats count here: r11 occurs twice, which a map could not hold. With()
        // changes only the first pair of a name, so the second r11 stays empty in every table
        // derived from this one.
        return {{"a0", "android"}, {"a1", "1002"}, {"a2", ""}, {"a3", ""}, {"a4", ""}, {"a6", session},
                {"a7", ""}, {"a8", ""}, {"a9", ""}, {"a10", "0"}, {"a11", "4"}, {"a12", "1"}, {"a13", UID},
                {"a23", ""}, {"a27", ""}, {"a62", ""}, {"a63", ""}, {"a64", ""}, {"a65", ""}, {"a66", ""},
                {"a67", ""}, {"a68", ""}, {"r1", "android"}, {"r2", session}, {"r3", UID}, {"r4", "4"},
                {"r5", ""}, {"r6", ""}, {"r7", ""}, {"r8", ""}, {"r9", ""}, {"r10", ""}, {"r11", ""},
                {"r11", ""}, {"r12", "1000"}, {"r13", ""}, {"r14", ""}, {"r15", "tovu"}, {"r16", "2.3.4"},
                {"r17", "11"}, {"r18", "rom-9"}, {"r19", ""}, {"r20", ""}, {"r21", ""}, {"r24", ""},
                {"r25", ""}, {"r26", ""}, {"r27", ""}, {"r28", ""}, {"r29", "1"}, {"r35", ""},
                {"r53", "1700000000123"}, {"r100", ""}, {"r101", ""}, {"r102", "sub 7"}, {"r103", ""},
                {"r104", ""}, {"s1", "1"}};
    }

    // Returns what has arrived even when the count is wrong, since EXPECT does not leave the
    // function. Callers sort the reports by a field instead of relying on their order of arrival.
    std::vector<Pairs> AllReports(const std::string& path, std::size_t count) {
        EXPECT_TRUE(WaitForRequests(path, count));
        EXPECT_FALSE(WaitForRequests(path, count + 1, std::chrono::milliseconds(300))) << "more reports than expected";
        std::vector<Pairs> reports;
        for (const auto& request : server->RequestsTo(path)) {
            reports.emplace_back(request.query.begin(), request.query.end());
        }
        return reports;
    }
};

TEST_F(ReportManagerTest, ActionReportSendsTheFixedPairsAndDeviceDataOnlyAfterConsent) {
    manager.ReportAction(ReportManager::Action::Login);
    ExpectPairs(OnlyReport(ACTION_PATH), ActionReportBeforeConsent());
    // An empty value in the report would not prove that the host was left alone, so the calls
    // themselves are counted.
    for (const char* deviceCall : {"getOAID", "getMobileOperator", "getWebUserAgent", "MODEL", "MANUFACTURER",
                                   "BRAND", "PRODUCT"}) {
        EXPECT_EQ(scriptedHost->CountOf(deviceCall), 0u) << deviceCall << " asked before consent";
    }

    // Without this the first report would still be recorded, and OnlyReport would complain about
    // two.
    server->ClearRequests();
    Agree();
    AppPrefs::PutString(AppInstance::LOGIN_TYPE_KEY, "2");
    // Gives a23 its value; the base table has it empty. Likewise backgroundTime below shows up as
    // a10.
    AppInstance::UpdatePageChanceId();
    manager.backgroundTime = 12;
    // The number and the text travel as a2 and a3, while the action itself becomes 1036 in a1.
    manager.ReportAction(ReportManager::Action::QuitLab, 3, "退出 lab");
    ExpectPairs(OnlyReport(ACTION_PATH),
                With(ActionReportBeforeConsent(),
                     {{"a1", "1036"}, {"a2", "3"}, {"a3", "退出 lab"}, {"a7", "oaid-1"}, {"a10", "12"},
                      {"a23", AppInstance::PageChanceId()}, {"a27", "中国移动"}, {"a68", "2"},
                      {"r9", "Mozilla/5.0 (Linux; Android 11)"}, {"r10", "Xiaomi"}, {"r11", "M2012K11AC"},
                      {"r13", "oaid-1"}, {"r19", "Redmi"}, {"r20", "Xiaomi"}, {"r21", "alioth"}}));
    // The parsed pairs hide how the values were escaped, so the raw query is checked too: a space
    // becomes "+", and UTF-8 bytes become lower-case percent codes, as in %e9%80%80 for the first
    // character.
    const std::string raw = server->RequestsTo(ACTION_PATH).front().rawQuery;
    EXPECT_THAT(raw, HasSubstr("&a3=%e9%80%80%e5%87%ba+lab&"));
    EXPECT_THAT(raw, HasSubstr("&r11=M2012K11AC&r11=&r12=1000&"));
    EXPECT_THAT(raw, HasSubstr("&r102=sub+7&"));
}

TEST_F(ReportManagerTest, ReportsOfALoggedInUserCarryItsIdAndPolicyIdentifier) {
    Agree();
    const std::string userId = LogIn("13800000123");

    manager.ReportAction(ReportManager::Action::QuitLab);
    // The login files action reports of its own, hence the choice by a1. Against the base table,
    // being logged in turns a12 from 1 to 2 and fills r5 with the user id and r27 with 123.
    ExpectPairs(OnlyReportWith(ACTION_PATH, "a1", "1036"), With(ActionReportBeforeConsent(),
                             {{"a1", "1036"}, {"a7", "oaid-1"}, {"a12", "2"}, {"a27", "中国移动"}, {"a68", "1"},
                              {"r5", userId}, {"r9", "Mozilla/5.0 (Linux; Android 11)"}, {"r10", "Xiaomi"},
                              {"r11", "M2012K11AC"}, {"r13", "oaid-1"}, {"r19", "Redmi"}, {"r20", "Xiaomi"},
                              {"r21", "alioth"}, {"r27", "123"}}));

    manager.SendError("boom");
    EXPECT_EQ(Value(OnlyReportWith(ERROR_PATH, "a4", "boom"), "r5"), userId);
}

TEST_F(ReportManagerTest, ErrorReportSendsTheWholeTextInItsFourteenPairs) {
    const std::string error = "boom\r\nat line 1\nat line 2 显微镜";
    manager.SendError(error);
    // Names are not shared between the two report types: r20 is the clock here but the
    // manufacturer in an action report, and r15 is the app name here but "tovu" there. That is why
    // this table is written out and not derived from the other.
    const Pairs beforeConsent = {{"a4", error}, {"a5", "1"}, {"r3", UID}, {"r4", ""}, {"r5", ""},
                                 {"r7", ""}, {"r10", ""}, {"r11", ""}, {"r12", "1000"}, {"r13", ""},
                                 {"r15", "显微镜"}, {"r16", "2.3.4"}, {"r20", "1700000000123"}, {"s1", "1"}};
    ExpectPairs(OnlyReport(ERROR_PATH), beforeConsent);

    server->ClearRequests();
    Agree();
    manager.SendError(error);
    ExpectPairs(OnlyReport(ERROR_PATH),
                With(beforeConsent, {{"r10", "Xiaomi"}, {"r11", "M2012K11AC"}, {"r13", "oaid-1"}}));
}

// One failure with the result that RequestResult must give for it, used by both the mapping and
// the masking test.
struct FailureCase {
    const char* name;
    // A null pointer stands for success.
    std::exception_ptr failure;
    const char* actres;
    // Owns its text because some rows compute it, for example from what() or a byte count.
    std::string ext;
};

TEST_F(ReportManagerTest, RequestFailuresMapToTheirResultTexts) {
    // A null failure gives 1, an empty answer 2, invalid JSON 3 and a refused code 4; the
    // remaining kinds share 0 and are told apart by ext alone. Content that parses is written out
    // again compactly, so "[1, 2]" is reported as "[1,2]".
    const FailureCase cases[] = {
        {"none", nullptr, "1", ""},
        {"empty answer", std::make_exception_ptr(DataRequestEmptyContentException()), "2", ""},
        {"invalid JSON", std::make_exception_ptr(DataRequestInvalidJSONException("[1, 2]")), "3", "[1,2]"},
        {"refused code", std::make_exception_ptr(DataRequestInvalidCodeException(120050012, "x")), "4", "120050012"},
        {"failure status", std::make_exception_ptr(HttpFailException(404)), "0", "404"},
        {"derived from a failure status", std::make_exception_ptr(ProxyRefusedException()), "0", "407"},
        {"undecipherable", std::make_exception_ptr(DecryptDataFailException()),
         "0", DecryptDataFailException().what()},
        {"anything else", std::make_exception_ptr(std::runtime_error("socket closed")), "0", "socket closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ReportManager::RequestResult(c.failure);
        EXPECT_EQ(result.actres, c.actres);
        EXPECT_EQ(result.ext, c.ext);
    }

    // Carries the same mapping into a report: actres goes to a2 and ext to a3.
    manager.LoginResult(std::make_exception_ptr(HttpFailException(404)));
    const Pairs report = OnlyReport(ACTION_PATH);
    EXPECT_EQ(Value(report, "a1"), "2006");
    EXPECT_EQ(Value(report, "a2"), "0");
    EXPECT_EQ(Value(report, "a3"), "404");
}

TEST_F(ReportManagerTest, ReceivedContentOfAnInvalidAnswerIsMaskedAndCut) {
    // The closing braces are left out on purpose. Text that does not parse has no fields to mask,
    // so only its size may be reported.
    const std::string broken = R"({"code":2000,"data":{"accessToken":{"token":"A-SECRET")";
    std::string longList = "[";
    // Gives 1 + 3000 * 2 + 2 = 6003 characters, which must exceed the limit for the cut to be
    // tested. The text is already compact, so the expected value is simply its beginning.
    for (int i = 0; i < 3000; ++i) {
        longList += "1,";
    }
    longList += "1]";
    const FailureCase cases[] = {
        {"list with a credential", std::make_exception_ptr(DataRequestInvalidJSONException(R"([{"token":"T-1","n":1}])")),
         "3", R"([{"token":"******","n":1}])"},
        {"text that does not parse", std::make_exception_ptr(DataRequestInvalidJSONException(broken)), "3",
         "(not JSON, " + std::to_string(broken.size()) + " bytes)"},
        {"long list", std::make_exception_ptr(DataRequestInvalidJSONException(longList)), "3",
         longList.substr(0, ReportManager::MAX_REPORTED_CONTENT_UNITS)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ReportManager::RequestResult(c.failure);
        EXPECT_EQ(result.actres, c.actres);
        EXPECT_EQ(result.ext, c.ext);
    }

    // A login answer that deciphers but broke on the way.
    Reply reply = Reply::Raw(broken);
    // Makes the answer decipher properly, so the login fails on the JSON with result 3. An
    // undecipherable answer would give 0 and never reach the masking.
    reply.enciphered = true;
    server->Script("/talmorith/login", reply);
    Finish(UserManager::Manager().LoginAsync("13800000123", "123456"));
    const Pairs report = OnlyReportWith(ACTION_PATH, "a1", "2006");
    EXPECT_EQ(Value(report, "a2"), "3");
    EXPECT_THAT(Value(report, "a3"), Not(HasSubstr("A-SECRET")));
    // Looks through everything the server received, so the token must not slip out through another
    // kind of report either.
    for (const auto& request : server->Requests()) {
        EXPECT_THAT(request.rawQuery, Not(HasSubstr("A-SECRET")));
    }
}

TEST_F(ReportManagerTest, LoginFunnelSendsItsStepsAndNothingForAnOfferWithoutFailure) {
    // Sends nothing, which is why the six calls here yield five reports.
    manager.ShowLoginResult(nullptr);
    manager.ShowLoginResult(std::make_exception_ptr(std::runtime_error("no carrier")));
    manager.DoLoginAction();
    manager.LoginCancel();
    manager.DoLoginResult("2");
    manager.DoLoginResult("3", std::make_exception_ptr(HttpFailException(502)));

    std::map<std::string, Pairs> byResult;
    for (auto& report : AllReports(ACTION_PATH, 5)) {
        EXPECT_EQ(Value(report, "a1"), "5001");
        // Keyed by a2, the step of the funnel. Two reports with the same step would collapse into
        // one entry, which the size check below catches.
        byResult[Value(report, "a2")] = report;
    }
    ASSERT_EQ(byResult.size(), 5u);
    // Unlike the ext of RequestResult, this text puts the exception's type name before its
    // message.
    EXPECT_EQ(Value(byResult["1"], "a3"), "std::runtime_error: no carrier");
    EXPECT_EQ(Value(byResult["2"], "a3"), "");
    EXPECT_EQ(Value(byResult["3"], "a3"), "");
    EXPECT_EQ(Value(byResult["4"], "a3"), "");
    EXPECT_EQ(Value(byResult["4"], "a4"), "2");
    EXPECT_THAT(Value(byResult["5"], "a3"), StartsWith("ktplox::HttpFailException: "));
    EXPECT_EQ(Value(byResult["5"], "a4"), "3");
}

TEST_F(ReportManagerTest, HeartbeatFollowsEveryThreeHundredSecondsOfFrames) {
    // The threshold is met at exactly 300, and 299.5 + 0.5 is exact in float. Had the spare 100 s
    // been carried over, 299.5 would already have fired in the foreground, and the results would
    // hold no 0.
    manager.SceneUpdate(false, 299.0f);
    manager.SceneUpdate(false, 1.0f);     // 300: the first heartbeat
    manager.SceneUpdate(false, 400.0f);   // one heartbeat; the 100 s beyond are dropped
    manager.SceneUpdate(false, 299.5f);
    manager.SceneUpdate(true, 0.5f);      // completed in the background
    manager.SceneUpdate(true, 299.0f);

    // The foreground heartbeats send 1 and the background one 0. A multiset keeps both equal
    // values and ignores the order of arrival.
    std::multiset<std::string> results;
    for (const auto& report : AllReports(ACTION_PATH, 3)) {
        EXPECT_EQ(Value(report, "a1"), "1030");
        results.insert(Value(report, "a2"));
    }
    EXPECT_EQ(results, (std::multiset<std::string>{"0", "1", "1"}));
}

TEST_F(ReportManagerTest, TheAppStateFilesItsPageAndReferrerActions) {
    AppLogger::Default().SetLogEnable(true);
    scriptedHost->SetText("readClipboardText", "utm_source=store&utm_campaign=spring");
    AppInstance::OpenPrivacyWeb();
    AppInstance::OpenPermissionWeb();
    AppInstance::ReportInstallReferrer();

    std::map<std::string, Pairs> byAction;
    for (auto& report : AllReports(ACTION_PATH, 3)) {
        byAction[Value(report, "a1")] = report;
    }
    EXPECT_EQ(byAction.count("1027"), 1u);
    EXPECT_EQ(byAction.count("1028"), 1u);
    // The text contains "&" and "=", so getting it back whole also shows that it was escaped
    // inside the query.
    EXPECT_EQ(Value(byAction["1000"], "a3"), "utm_source=store&utm_campaign=spring");
    // Waits until the sending has been logged; before that, the missing referrer text below would
    // prove nothing. Frames of zero seconds keep game time still.
    ASSERT_TRUE(loop.RunUntil([&] { return LoggedText().find("send report") != std::string::npos; }, ANSWER_WAIT, 0.0));
    EXPECT_THAT(LoggedText(), Not(HasSubstr("utm_campaign")));

    server->ClearRequests();
    scriptedHost->SetText("readClipboardText", "utm_source=store only");
    AppInstance::ReportInstallReferrer();
    // A report that must not come can only be watched for, so this costs the full 300 ms.
    EXPECT_FALSE(WaitForRequests(ACTION_PATH, 1, std::chrono::milliseconds(300)));
}

TEST_F(ReportManagerTest, AFailedReportIsOnlyLogged) {
    AppLogger::Default().SetLogEnable(true);
    server->Script(ACTION_PATH, Reply::Status(500));
    manager.ReportAction(ReportManager::Action::Startup);
    ASSERT_TRUE(WaitForRequests(ACTION_PATH, 1));
    const std::string url = ReportManager::AnalyticsUrl(ACTION_PATH);
    ASSERT_TRUE(loop.RunUntil([&] { return LoggedText().find(" failed: ") != std::string::npos; }, ANSWER_WAIT, 0.0));
    // The log names the address and the kind of failure but none of the query pairs.
    EXPECT_THAT(LoggedText(), HasSubstr("send report " + url + " failed: InternalServerError"));
    EXPECT_THAT(LoggedText(), Not(HasSubstr("a0=android")));
    // Counted after the failure was logged: the report is not sent a second time.
    EXPECT_EQ(server->RequestsTo(ACTION_PATH).size(), 1u);
}

TEST_F(ReportManagerTest, WithoutAnAnalyticsHostNothingIsSentAndThatIsSaidOnce) {
    engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, "");
    manager.ReportAction(ReportManager::Action::Startup);
    manager.SendError("boom");
    // Watches requests to any path, as an action and an error report were both asked for.
    EXPECT_FALSE(loop.RunUntil([&] { return !server->Requests().empty(); }, std::chrono::milliseconds(300), 0.0));
    const std::string logged = LoggedText();
    const std::string notice = "analytics host not configured";
    // Has to come before the comparison below: if the notice were absent, find and rfind would
    // both give npos and count as equal.
    ASSERT_THAT(logged, HasSubstr(notice));
    EXPECT_EQ(logged.find(notice), logged.rfind(notice));
}

}  // namespace
}  // namespace ktplox
