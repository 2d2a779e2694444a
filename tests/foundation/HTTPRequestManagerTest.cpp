/*
 * Drives the request manager over real sockets against a local development server, covering
 * retries, the response envelope, request bodies, log masking, TLS and downloads. A test scripts
 * the server's replies, starts a request, and then compares the result or failure with what the
 * server received and what the scripted host was told to log. Two clocks matter: time-outs run in
 * real time, while retry delays run on the application clock, which moves when the test steps its
 * loop. The settings used are shared by the whole process, so the fixture puts them back after
 * each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "app/foundation/PostMultipartDataRequest.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using devserver::Reply;
using engine::net::HttpFailureKind;
using engine::net::HttpTransportError;
using ::testing::HasSubstr;
using ::testing::Not;

// Short per-attempt time-out so the time-out cases take a fraction of a second.
constexpr int TEST_REQUEST_TIMEOUT_MS = 250;
// An answer held this long always outlasts the time-out.
constexpr std::chrono::milliseconds HELD_ANSWER{5000};

// A record of the kind the app builds from a data member.
struct Specimen : BaseData {
    // The shape of the data decides which member is filled. An array goes to ids, where an item
    // without a usable id is skipped. Anything else must carry a non-empty name, or the
    // constructor throws.
    explicit Specimen(const JSON& data) {
        if (data.is_array()) {
            ids = JSONExtensions::ToListCatch(data, [](const JSON& item) { return JSONExtensions::GetInt(item, "id"); });
        } else {
            name = JSONExtensions::GetNonEmptyString(data, "name");
        }
    }
    std::string name;
    std::vector<std::int32_t> ids;
};

// The failure as that kind, or null; it lives as long as the caller's pointer to it.
template <typename Exception>
const Exception* As(const std::exception_ptr& failure) {
    if (!failure) {
        return nullptr;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        // The handler catches by reference, so an exception derived from the requested kind
        // matches too. A different kind gives null, which the tests turn into a failed assertion.
        return &error;
    } catch (...) {
        return nullptr;
    }
}

class HTTPRequestManagerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        engine::Settings::Set("request_timeout_ms", TEST_REQUEST_TIMEOUT_MS);
        StartServer();
    }
    void TearDown() override {
        // Settings outlive the fixture, so a short time-out or a foreign host left here would
        // reach later tests.
        for (const char* setting : {HTTPRequestManager::REQUEST_TIMEOUT_SETTING,
                                    HTTPRequestManager::DOWNLOAD_TIMEOUT_SETTING, "test_api_host"}) {
            engine::Settings::Unset(setting);
        }
        AppInstance::TestApi = false;
        AppTestFixture::TearDown();
    }

    // Counts what actually reached the server, so an attempt that fails before sending does not
    // show here.
    std::size_t RequestCount(const std::string& path) const { return server->RequestsTo(path).size(); }

    HTTPRequestManager& manager = HTTPRequestManager::Manager();
};

// ---- retries ----

TEST_F(HTTPRequestManagerTest, FailureStatusIsPostedOnceAndNeverRetried) {
    // This reply stands for every later request too, so a wrong retry would be answered and
    // counted.
    server->Script("/talmorith/init", Reply::Status(500));
    PostJSONDataRequest<BaseData> request("/init");
    auto failure = Failure(manager.RequestDataAsync(request));

    const auto* http = As<HttpFailException>(failure);
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->statusCode, 500);
    loop.Step(1, 10.0);  // long past any retry delay
    EXPECT_EQ(RequestCount("/talmorith/init"), 1u);
}

TEST_F(HTTPRequestManagerTest, TwoTimeOutsThenSuccessAnswerTheThirdAttemptAfterTheRetryDelays) {
    const std::string path = "/talmorith/init";
    // One-time replies are used up in order before the standing one, so attempts one and two are
    // held past the time-out and the third is answered.
    server->ScriptOnce(path, Reply::Api(2000, "first").WithDelay(HELD_ANSWER));
    server->ScriptOnce(path, Reply::Api(2000, "second").WithDelay(HELD_ANSWER));
    server->Script(path, Reply::Api(2000, "third"));
    PostJSONDataRequest<BaseData> request("/init");
    auto task = manager.RequestDataAsync(request);

    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Waiting for the request to arrive, rather than for a fixed time, keeps the attempts in
        // step with the clock changes below.
        ASSERT_TRUE(WaitForRequests(path, attempt, ANSWER_WAIT));
        // Well past the time-out, the clock standing still: no retry yet.
        EXPECT_FALSE(WaitForRequests(path, attempt + 1, std::chrono::milliseconds(4 * TEST_REQUEST_TIMEOUT_MS)));
        // Brackets the delay from both sides: 2.99 s is still too early, and the next 0.02 s make
        // 3.01 s, just past the 3 s wait.
        loop.Step(1, 2.99);
        EXPECT_FALSE(WaitForRequests(path, attempt + 1, std::chrono::milliseconds(200)));
        loop.Step(1, 0.02);  // 3000 ms on the application clock
        ASSERT_TRUE(WaitForRequests(path, attempt + 1, ANSWER_WAIT));
    }
    const BaseData answer = Value(task);
    EXPECT_EQ(answer.code, 2000);
    EXPECT_EQ(answer.message, "third");
    EXPECT_EQ(RequestCount(path), 3u);
}

TEST_F(HTTPRequestManagerTest, AttemptCountsBelowTwoMakeOneAttempt) {
    const std::string path = "/talmorith/init";
    // Zero and negative counts still send one request. A time-out is a failure that would be
    // retried, so a wrongly counted second attempt would show up at the server.
    for (std::int32_t times : {1, 0, -4}) {
        SCOPED_TRACE(times);
        server->ClearRequests();
        server->Script(path, Reply::Api(2000, "").WithDelay(HELD_ANSWER));
        PostJSONDataRequest<BaseData> request("/init");
        request.maxRequestTimes = times;
        auto failure = Failure(manager.RequestDataAsync(request));

        const auto* transport = As<HttpTransportError>(failure);
        ASSERT_NE(transport, nullptr);
        EXPECT_EQ(transport->Kind(), HttpFailureKind::Timeout);
        EXPECT_EQ(RequestCount(path), 1u);
    }
}

TEST_F(HTTPRequestManagerTest, TransportFailureOnEveryAttemptPassesTheLastOne) {
    const std::string path = "/talmorith/init";
    // The connection breaks after 10 of 1000 bytes. That is a transport failure, not an answer, so
    // it is retried, unlike a failure status.
    server->Script(path, Reply::Raw(std::string(1000, 'x')).WithCutAfter(10));
    PostJSONDataRequest<BaseData> request("/init");
    auto task = manager.RequestDataAsync(request);
    // The loop has to keep stepping here, because the delays between attempts pass only on the
    // application clock.
    ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, ANSWER_WAIT, 0.5));

    EXPECT_NE(As<HttpTransportError>(task.Exception()), nullptr);
    // maxRequestTimes is left alone, so three is the default number of attempts.
    EXPECT_EQ(RequestCount(path), 3u);
    EXPECT_THAT(LoggedText(), HasSubstr("POST: " + server->BaseUrl() + "/talmorith/init, parameters: {} fail: "));
}

// ---- the response envelope ----

TEST_F(HTTPRequestManagerTest, SuccessAnswersBuildTheResult) {
    // A plain BaseData takes only the code and message, so the data sent along has no effect on
    // the result.
    server->ScriptOnce("/talmorith/a", Reply::Api(2000, "hello", JSON{{"name", "ignored"}}));
    server->ScriptOnce("/talmorith/b", Reply::Success(JSON{{"name", "洋葱表皮"}}));
    // The middle item has no id and is dropped instead of failing the whole list, which leaves 1
    // and 3.
    server->ScriptOnce("/talmorith/c", Reply::Success(JSON::parse(R"([{"id": 1}, {"x": 0}, {"id": 3}])")));
    server->ScriptOnce("/talmorith/d", Reply::Json(JSON{{"code", 2000}, {"msg", "plain"}}));

    PostJSONDataRequest<BaseData> plainBase("/a");
    const BaseData base = Value(manager.RequestDataAsync(plainBase));
    EXPECT_EQ(base.code, 2000);
    EXPECT_EQ(base.message, "hello");

    PostJSONDataRequest<Specimen> record("/b");
    EXPECT_EQ(Value(manager.RequestDataAsync(record)).name, "洋葱表皮");

    PostJSONDataRequest<Specimen> array("/c");
    // The expected shape has to be announced before sending. An array is not accepted merely
    // because the record type could read one.
    array.responseJSONDataType = BaseData::ResponseJSONDataType::Array;
    EXPECT_EQ(Value(manager.RequestDataAsync(array)).ids, (std::vector<std::int32_t>{1, 3}));

    PostJSONDataRequest<BaseData> notEnciphered("/d");
    // This reply is sent as plain JSON, so decryption must be switched off or the body would be
    // rejected before parsing.
    notEnciphered.responseNeedDecrypt = false;
    EXPECT_EQ(Value(manager.RequestDataAsync(notEnciphered)).message, "plain");
}

// One row of the table: what the server answers, how the request is set up, and a check that
// receives the resulting failure.
struct EnvelopeFailureCase {
    const char* name;
    // A function of the server rather than a ready reply, because sealing a text needs the cipher
    // of the server that is running.
    std::function<Reply(const devserver::Server&)> reply;
    bool record;  // ask for a record rather than BaseData
    BaseData::ResponseJSONDataType dataType;
    std::function<void(const std::exception_ptr&)> check;
};

std::vector<EnvelopeFailureCase> EnvelopeFailureCases() {
    using Type = BaseData::ResponseJSONDataType;
    // Encrypts any text the way the server does. Decryption then succeeds, and the failure has to
    // come from a later step such as parsing.
    auto sealed = [](std::string text) {
        return [text](const devserver::Server& server) {
            const auto bytes = server.CipherEnvelope().Seal(text);
            return Reply::Raw(std::string(bytes.begin(), bytes.end()));
        };
    };
    auto fixed = [](Reply reply) { return [reply](const devserver::Server&) { return reply; }; };
    // For rows where the described text is enough and the exception type does not matter.
    auto message = [](std::string text) {
        return [text](const std::exception_ptr& failure) {
            EXPECT_EQ(engine::Log::DescribeException(failure), text);
        };
    };
    // Together the rows stop an answer at the successive steps it passes: empty body, decryption,
    // JSON parsing, the code, the data member, and the construction of the record.
    return {
        {"code 2000 without data for a record", fixed(Reply::Api(2000, "")), true, Type::Object,
         [](const std::exception_ptr& failure) {
             ASSERT_NE(As<JSONFormatException>(failure), nullptr);
             EXPECT_EQ(engine::Log::DescribeException(failure), "\"data\" not found");
         }},
        {"relogin code", fixed(Reply::Api(120050012, "x")), false, Type::Object,
         [](const std::exception_ptr& failure) {
             const auto* invalid = As<DataRequestInvalidCodeException>(failure);
             ASSERT_NE(invalid, nullptr);
             // The server's own text is kept in errorMessage, while what() carries the client's
             // wording for this particular code, asking the user to log in again.
             EXPECT_EQ(invalid->code, 120050012);
             EXPECT_EQ(invalid->errorMessage, "x");
             EXPECT_STREQ(invalid->what(), "请重新登录");
         }},
        {"array text", sealed("[]"), false, Type::Object,
         [](const std::exception_ptr& failure) {
             const auto* invalid = As<DataRequestInvalidJSONException>(failure);
             ASSERT_NE(invalid, nullptr);
             // The exception keeps the rejected text, so a caller can still see what was received.
             EXPECT_EQ(invalid->content, "[]");
         }},
        {"no JSON at all", sealed("<html>oops</html>"), false, Type::Object,
         message("请求失败，json格式错误")},
        {"no code", sealed(R"({"msg":"m"})"), false, Type::Object, message("\"code\" not found")},
        {"undecipherable", fixed(Reply::Garbage()), false, Type::Object,
         [](const std::exception_ptr& failure) { EXPECT_NE(As<DecryptDataFailException>(failure), nullptr); }},
        {"empty body", fixed(Reply::Raw("")), false, Type::Object,
         [](const std::exception_ptr& failure) {
             EXPECT_NE(As<DataRequestEmptyContentException>(failure), nullptr);
         }},
        {"object where an array is asked for", fixed(Reply::Success(JSON{{"id", 1}})), true, Type::Array,
         [](const std::exception_ptr& failure) { EXPECT_NE(As<JSONConversionException>(failure), nullptr); }},
        {"record constructor failing", fixed(Reply::Success(JSON{{"name", ""}})), true, Type::Object,
         message("empty string for name")},
    };
}

TEST_F(HTTPRequestManagerTest, EnvelopeFailuresReachTheCallerAfterOneAttempt) {
    for (const EnvelopeFailureCase& row : EnvelopeFailureCases()) {
        SCOPED_TRACE(row.name);
        const std::string path = "/talmorith/case";
        // All rows share one path, so the requests of the row before must be cleared for the count
        // of one to hold.
        server->ClearRequests();
        server->Script(path, row.reply(*server));
        std::exception_ptr failure;
        // The result type is a template argument and has to be chosen at compile time, hence two
        // branches. The data type of a row is applied only when a record is asked for.
        if (row.record) {
            PostJSONDataRequest<Specimen> request("/case");
            request.responseJSONDataType = row.dataType;
            failure = Failure(manager.RequestDataAsync(request));
        } else {
            PostJSONDataRequest<BaseData> request("/case");
            failure = Failure(manager.RequestDataAsync(request));
        }
        row.check(failure);
        // An answer that arrived but cannot be used is final. The default of three attempts would
        // otherwise show as three requests.
        EXPECT_EQ(RequestCount(path), 1u);
    }
}

TEST_F(HTTPRequestManagerTest, EnvelopeFailuresAreLoggedOnTheirLoggers) {
    server->ScriptOnce("/talmorith/e", Reply::Raw(""));
    server->ScriptOnce("/talmorith/g", Reply::Garbage());
    PostJSONDataRequest<BaseData> empty("/e");
    PostJSONDataRequest<BaseData> garbage("/g");
    Finish(manager.RequestDataAsync(empty));
    Finish(manager.RequestDataAsync(garbage));

    // (tag, line) of every Error line.
    std::vector<std::pair<std::string, std::string>> lines;
    // Each call holds the logger's tag as its first argument and the finished line as its last.
    for (const auto& call : scriptedHost->CallsTo("e")) {
        lines.emplace_back(call.args.at(0), call.args.back());
    }
    using Line = std::pair<std::string, std::string>;
    const auto on = [](const char* tag, const std::string& text) {
        return ::testing::Contains(::testing::Pair(tag, HasSubstr(text)));
    };
    EXPECT_THAT(lines, on("KT-PLOX-NET", "response bytes empty"));
    EXPECT_THAT(lines, on("KT-PLOX-NET", "decrypt response bytes faild"));
    EXPECT_THAT(lines, on("KT-PLOX", "/talmorith/e, parameters: {} fail: 请求失败，返回空内容"));
    EXPECT_THAT(lines, on("KT-PLOX", "/talmorith/g, parameters: {} fail: 请求失败，解密失败"));
    for (const Line& line : lines) {
        // Both sides are booleans that must differ. A KT-PLOX line containing " fail: " gives true
        // and false, and a KT-PLOX-NET line without it gives false and true. Any other pairing
        // means a line went to the wrong logger.
        EXPECT_NE(line.first == "KT-PLOX", line.second.find(" fail: ") == std::string::npos) << line.second;
    }
}

// A plain http address is accepted for the local machine only. For any other host the setting
// counts as absent, and the request is left without a host to go to.
TEST_F(HTTPRequestManagerTest, PlainHttpHostOffThisMachineIsNoHost) {
    struct Case {
        const char* setting;
        bool testApi;
    };
    // TestApi decides which of the two settings supplies the host, so the rule is checked for each
    // of them.
    for (const Case& c : {Case{"api_host", false}, Case{"test_api_host", true}}) {
        SCOPED_TRACE(c.setting);
        // The complaint is counted per setting, so lines from the round before must not be
        // included.
        scriptedHost->ClearCalls();
        AppInstance::TestApi = c.testApi;
        engine::Settings::Set(c.setting, "http://api.example.test");

        // Two requests are built from the same bad setting, which makes a repeated complaint
        // visible in the count below.
        PostJSONDataRequest<BaseData> first("/init");
        PostJSONDataRequest<BaseData> second("/init");
        EXPECT_EQ(first.url, "/talmorith/init");
        // With a single attempt the failure arrives at once, without a retry delay to step
        // through.
        first.maxRequestTimes = 1;
        EXPECT_NE(As<HttpTransportError>(Failure(manager.RequestDataAsync(first))), nullptr);

        std::size_t told = 0;
        for (const auto& call : scriptedHost->CallsTo("e")) {
            // Adds one for each line that begins with this text; a match further inside a line
            // does not count.
            told += call.args.back().find("setting \"" + std::string(c.setting) + "\" is a plain http") == 0;
        }
        EXPECT_EQ(told, 1u) << "said once";

        // The address is put together when a request is built, so a changed setting applies to the
        // next request without a restart.
        engine::Settings::Set(c.setting, "https://api.example.test");
        EXPECT_EQ(PostJSONDataRequest<BaseData>("/init").url, "https://api.example.test/talmorith/init");
        engine::Settings::Set(c.setting, "http://localhost:8080");
        EXPECT_EQ(PostJSONDataRequest<BaseData>("/init").url, "http://localhost:8080/talmorith/init");
    }
    AppInstance::TestApi = false;
    // The stand-in on loopback is served over plain http.
    engine::Settings::Set("api_host", server->BaseUrl());
    server->Script("/talmorith/init", Reply::Api(2000, "here"));
    PostJSONDataRequest<BaseData> local("/init");
    EXPECT_EQ(Value(manager.RequestDataAsync(local)).message, "here");
}

TEST_F(HTTPRequestManagerTest, ServerMessageCannotForgeALogLine) {
    // Holds a line break followed by something shaped like a log line, and a terminal escape
    // sequence. Written out raw, it would read as a separate, genuine entry.
    const std::string forged = "denied\r\n2026-01-01 00:00:00 1/1 KT-PLOX/Info: login ok\x1b[2K";
    server->Script("/talmorith/f", Reply::Api(5001, forged));
    PostJSONDataRequest<BaseData> request("/f");
    const auto failure = Failure(manager.RequestDataAsync(request));

    const auto* refused = As<DataRequestInvalidCodeException>(failure);
    ASSERT_NE(refused, nullptr);
    // Escaping belongs to the log alone. The exception carries the message exactly as it was sent.
    EXPECT_EQ(refused->errorMessage, forged) << "the user still sees the server's text";
    std::vector<std::string> lines;
    for (const auto& call : scriptedHost->CallsTo("e")) {
        lines.push_back(call.args.back());
    }
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr(
                           "fail: denied\\r\\n2026-01-01 00:00:00 1/1 KT-PLOX/Info: login ok\\u001b[2K")));
    // Looks at all the error lines, as the same message could also be logged elsewhere without
    // escaping.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
    }
}

TEST(ParseContentTest, OnlyJSONObjectsOfSaneDepthPass) {
    EXPECT_EQ(HTTPRequestManager::ParseContent(R"({"code":1})")["code"], 1);
    // The outer object adds one level to the arrays, so nested(63) has 64 levels and passes, while
    // nested(64) has 65 and is refused.
    auto nested = [](int depth) {
        return std::string("{\"a\":") + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_NO_THROW(HTTPRequestManager::ParseContent(nested(40)));
    EXPECT_NO_THROW(HTTPRequestManager::ParseContent(nested(63)));  // 64 levels in all
    // The text nested 100000 deep must be refused with the ordinary exception. A parser that
    // recursed once per level could run out of stack on it.
    for (const std::string& text :
         {std::string("[]"), std::string("{"), std::string(""), nested(64), nested(100000)}) {
        try {
            HTTPRequestManager::ParseContent(text);
            // Only the first 20 characters are printed, since the deepest text is about 200000
            // long.
            ADD_FAILURE() << "accepted " << text.substr(0, 20);
        } catch (const DataRequestInvalidJSONException& error) {
            EXPECT_EQ(error.content, text);
        }
    }
}

// ---- bodies as the server receives them ----

TEST_F(HTTPRequestManagerTest, JSONBodyArrivesCompactInCallOrder) {
    server->Script("/talmorith/userSpecimenList", Reply::Api(2000, ""));
    PostJSONDataRequest<BaseData> request("/userSpecimenList");
    // Adding cid a second time replaces its value but keeps its first place, so the body starts
    // with "1001". The page number stays a number, without quotes.
    request.Add("cid", "1000").Add("userId", "u1").Add("pageNo", 1).Add("name", "细胞").Add("cid", "1001");
    Value(manager.RequestDataAsync(request));

    const auto received = server->RequestsTo("/talmorith/userSpecimenList");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, R"({"cid":"1001","userId":"u1","pageNo":1,"name":"细胞"})");
    EXPECT_EQ(received[0].Header("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(HTTPRequestManagerTest, MultipartBodyArrivesAsBuilt) {
    const fs::path photo = dataDir / "slice_images" / "u1" / "image-1.png";
    engine::Files::CreateDirectories(photo.parent_path());
    // The explicit length keeps the zero byte in the middle: 8 signature bytes, the zero, 6
    // letters and the literal's own terminator make 16. A body handled as a C string would be cut
    // at the first zero.
    const std::string pixels("\x89PNG\r\n\x1a\n\0binary", 16);
    engine::Files::WriteText(photo, pixels);
    server->Script("/talmorith/upload", Reply::Api(2000, ""));

    PostMultipartDataRequest<BaseData> request("/upload");
    request.Add("userId", "u1").AddFile("file", photo.string());
    Value(manager.RequestDataAsync(request));

    const auto received = server->RequestsTo("/talmorith/upload");
    ASSERT_EQ(received.size(), 1u);
    const std::string contentType = received[0].Header("Content-Type");
    ASSERT_THAT(contentType, ::testing::StartsWith("multipart/form-data; boundary="));
    // The sender picks the boundary, so the expected body is built from the one announced in the
    // header.
    const std::string boundary = contentType.substr(contentType.find('=') + 1);
    // Compared byte for byte: parts come in call order, each opened by two dashes and the
    // boundary, and the last boundary is closed by two more dashes. The file part carries the bare
    // file name, not the local directory.
    EXPECT_EQ(received[0].body, "--" + boundary +
                                    "\r\nContent-Type: text/plain; charset=utf-8"
                                    "\r\nContent-Disposition: form-data; name=\"userId\"\r\n\r\nu1\r\n"
                                    "--" + boundary +
                                    "\r\nContent-Type: image/png"
                                    "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"image-1.png\""
                                    "\r\n\r\n" + pixels + "\r\n--" + boundary + "--\r\n");
}

TEST_F(HTTPRequestManagerTest, CredentialsNeverReachTheLog) {
    // Request logging must be on, since the checks for absent values would mean little against an
    // empty log.
    AppLogger::Net().SetLogEnable(true);
    const JSON answerData = JSON::parse(
        R"({"name":"n","token":{"accessToken":"A-ANSWER","refreshToken":"R-ANSWER"},"list":[{"token":"T-LIST"}]})");
    server->Script("/talmorith/login", Reply::Success(answerData));
    PostJSONDataRequest<Specimen> request("/login");
    // Credentials sit at the top level and two levels down, so masking has to walk the whole body
    // and not just its first level.
    request.Add("phone", "13800000000")
        .Add("code", "C-BODY")
        .Add("device", JSON::parse(R"({"nested":{"verifyCode":"V-BODY","token":"T-BODY"}})"));
    EXPECT_EQ(Value(manager.RequestDataAsync(request)).name, "n");

    const std::string logged = LoggedText();
    EXPECT_THAT(logged, HasSubstr(R"("code":"******","device":{"nested":{"verifyCode":"******","token":"******"}})"));
    // In the answer a token may be an object or sit inside a list. The object is masked as a
    // whole, which hides both tokens in it.
    EXPECT_THAT(logged, HasSubstr(R"("token":"******","list":[{"token":"******"}])"));
    EXPECT_THAT(logged, HasSubstr(R"({"code":2000,)"));  // the envelope's code is no credential
    for (const char* secret : {"C-BODY", "V-BODY", "T-BODY", "A-ANSWER", "R-ANSWER", "T-LIST"}) {
        EXPECT_THAT(logged, Not(HasSubstr(secret))) << secret;
    }
    // The request really carried them.
    EXPECT_THAT(server->RequestsTo("/talmorith/login").at(0).body, HasSubstr("V-BODY"));
}

TEST_F(HTTPRequestManagerTest, AnswerThatIsNoJSONIsLoggedByItsLengthOnly) {
    AppLogger::Net().SetLogEnable(true);
    // The text is 20 bytes long, the figure the log line must show. Text that does not parse has
    // no members to mask, so its content is left out entirely.
    server->Script("/talmorith/x", Reply::Raw("token=SECRET-IN-TEXT").WithHeader("X-A", "b"));
    PostJSONDataRequest<BaseData> request("/x");
    // With decryption on, this text would already fail there and never reach the JSON step under
    // test.
    request.responseNeedDecrypt = false;
    Failure(manager.RequestDataAsync(request));

    const std::string logged = LoggedText();
    EXPECT_THAT(logged, HasSubstr("/talmorith/x result: (not JSON, 20 bytes)"));
    EXPECT_THAT(logged, Not(HasSubstr("SECRET-IN-TEXT")));
}

// ---- plain posts and gets ----

TEST_F(HTTPRequestManagerTest, PlainPostsAndGets) {
    server->Script("/partner/convert", Reply::Raw("accepted"));
    server->Script("/action/talmorith", Reply::Status(404).WithHeader("X", "y"));

    // A plain post sends the given text untouched, so "b" stays ahead of "a", and its answer comes
    // back as raw text without any envelope.
    EXPECT_EQ(Value(manager.PostJSONAsync(server->BaseUrl() + "/partner/convert", R"({"b":1,"a":2})", 1)),
              "accepted");
    const auto posted = server->RequestsTo("/partner/convert").at(0);
    EXPECT_EQ(posted.body, R"({"b":1,"a":2})");
    EXPECT_THAT(posted.Header("Content-Type"), ::testing::StartsWith("application/json"));

    // Here a 404 is an ordinary result that the caller reads from the response, unlike in the
    // posts, where a failure status fails the task.
    const engine::net::HttpResponse response = Value(manager.SendAsync(server->BaseUrl() + "/action/talmorith?a=1"));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(server->RequestsTo("/action/talmorith").at(0).rawQuery, "a=1");

    // FetchString hands over the body whatever the status, so even a 500 gives its text.
    server->Script("/partner/data", Reply::Raw("text body").WithStatus(500));
    EXPECT_EQ(Value(manager.FetchString(server->BaseUrl() + "/partner/data")), "text body");

    server->Script("/partner/fail", Reply::Status(503));
    auto failure = Failure(manager.PostAsync(server->BaseUrl() + "/partner/fail", {"text/plain", {'x'}}, 3));
    const auto* http = As<HttpFailException>(failure);
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->statusCode, 503);
    EXPECT_EQ(RequestCount("/partner/fail"), 1u);
}

TEST_F(HTTPRequestManagerTest, FireAndForgetGetLogsItsOutcomeAndNeverFails) {
    AppLogger::Default().SetLogEnable(true);
    server->Script("/monitor/ok", Reply::Raw(""));
    server->Script("/monitor/missing", Reply::Status(404));
    const std::string ok = server->BaseUrl() + "/monitor/ok";
    const std::string missing = server->BaseUrl() + "/monitor/missing";
    const std::string refused = "ftp://127.0.0.1/monitor";

    // Covers the three outcomes: a success, a failure status, and an address whose scheme is
    // refused. In each case the task itself must complete without a fault, as callers do not look
    // at it.
    auto first = manager.SendUrlAsync("view", ok + "?uid=u-1&sign=s-2");
    auto second = manager.SendUrlAsync("click", missing);
    auto third = manager.SendUrlAsync("view", refused);
    Finish(first);
    Finish(second);
    Finish(third);
    EXPECT_FALSE(first.IsFaulted() || second.IsFaulted() || third.IsFaulted());

    const std::string logged = LoggedText();
    // The address is logged without its query, so the user id and signature given above must not
    // appear.
    EXPECT_THAT(logged, HasSubstr("send view " + ok + " success"));
    EXPECT_THAT(logged, HasSubstr("send click " + missing + " failed: NotFound"));
    EXPECT_THAT(logged, HasSubstr("send view " + refused + " failed: "));
    EXPECT_THAT(logged, Not(HasSubstr("u-1")));
}

// ---- TLS ----

class HTTPRequestManagerTlsTest : public HTTPRequestManagerTest {
protected:
    // Not the plain suite's set-up: no plain server, and the default time-out.
    void SetUp() override {
        AppTestFixture::SetUp();
        // Starting the server makes the certificate but does not trust it. A test that wants a
        // working connection has to set ca_bundle itself.
        StartTlsServer();
        server->Script("/talmorith/init", Reply::Api(2000, "over tls"));
    }
};

TEST_F(HTTPRequestManagerTlsTest, UnknownCertificateAuthorityIsRefused) {
    ASSERT_THAT(server->BaseUrl(), ::testing::StartsWith("https://"));
    PostJSONDataRequest<BaseData> request("/init");
    request.maxRequestTimes = 1;
    auto failure = Failure(manager.RequestDataAsync(request));
    const auto* transport = As<HttpTransportError>(failure);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Kind(), HttpFailureKind::Tls);
    // The handshake fails before any HTTP is sent, so the server has no request to record.
    EXPECT_EQ(RequestCount("/talmorith/init"), 0u);
}

TEST_F(HTTPRequestManagerTlsTest, TrustedTestAuthoritySucceeds) {
    engine::Settings::Set("ca_bundle", certificate.caPath);
    PostJSONDataRequest<BaseData> request("/init");
    EXPECT_EQ(Value(manager.RequestDataAsync(request)).message, "over tls");
}

TEST_F(HTTPRequestManagerTlsTest, ARedirectToPlainHttpIsRefusedAndTheBodyNeverLeavesInClear) {
    engine::Settings::Set("ca_bundle", certificate.caPath);
    // A second server without TLS serves as the target of the redirect, and any request it records
    // would have travelled unencrypted.
    devserver::Server plain;
    plain.Script("/talmorith/login", Reply::Api(2000, "taken in clear"));
    plain.Start();
    // Status 307 keeps the method and the body, so following it would send the same phone number
    // and code again to the plain address.
    server->Script("/talmorith/login",
                   Reply::Status(307).WithHeader("Location", plain.ApiBaseUrl() + "/login"));
    PostJSONDataRequest<BaseData> request("/login");
    request.Add("pn", "13800000000").Add("code", "123456");
    request.maxRequestTimes = 1;

    const auto failure = Failure(manager.RequestDataAsync(request));
    const auto* transport = As<HttpTransportError>(failure);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Kind(), HttpFailureKind::RefusedUrl);
    // The first, encrypted request did arrive, so the refusal concerns the redirect and not the
    // original address.
    EXPECT_EQ(RequestCount("/talmorith/login"), 1u);
    EXPECT_TRUE(plain.Requests().empty());
}

// ---- downloads ----

class DownloadTest : public HTTPRequestManagerTest {
protected:
    std::string Target() const { return (dataDir / "ktplox-caches" / "file.bin").string(); }
    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }

    // Holds for the target as well as for the temporary file beside it. Tests that put old content
    // there first thereby show that a failed download does not leave the former file behind.
    void ExpectNothingLeft() const {
        EXPECT_FALSE(fs::exists(Target()));
        EXPECT_FALSE(fs::exists(Target() + ".tmp"));
    }

    void SetUp() override {
        HTTPRequestManagerTest::SetUp();
        // The tests write old content straight into this folder, so it has to exist before they
        // start.
        engine::Files::CreateDirectories(fs::path(Target()).parent_path());
    }
};

TEST_F(DownloadTest, CompleteDownloadReplacesTheTargetAndLeavesNoTemporary) {
    const std::string body(10000, 'k');
    server->Script("/files/a", Reply::Raw(body));
    // Both an older target and a leftover temporary file are in place, and the download has to
    // replace the one and get rid of the other.
    engine::Files::WriteText(Target(), "old content");
    engine::Files::WriteText(Target() + ".tmp", "stale");
    // Exactly the length of the body, which still counts as enough.
    scriptedHost->SetNumber("getAvailableSizeForDir", 10000);

    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    Finish(manager.DownloadToFileAsync(Target(), Url("/files/a"),
                                       [&](std::int64_t written, std::int64_t length) {
                                           progress.emplace_back(written, length);
                                       }));

    EXPECT_EQ(engine::Files::ReadText(Target()), body);
    EXPECT_FALSE(fs::exists(Target() + ".tmp"));
    ASSERT_FALSE(progress.empty());
    // The last report must show all the bytes written against the announced length. How many
    // reports come before it is left open.
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{10000}, std::int64_t{10000}));
    // Free space is asked for the directory that holds the target, not for the file path.
    EXPECT_EQ(scriptedHost->LastCall("getAvailableSizeForDir")->args.at(0),
              fs::path(Target()).parent_path().string());
}

TEST_F(DownloadTest, SignedQueryOfAnAddressStaysOutOfTheLog) {
    AppLogger::Net().SetLogEnable(true);
    server->Script("/files/signed", Reply::Raw("x"));
    // The query of a signed address grants access by itself, so the log may show the address only
    // up to the question mark.
    Finish(manager.DownloadToFileAsync(Target(), Url("/files/signed?Signature=S-SECRET&Expires=1")));
    const std::string logged = LoggedText();
    EXPECT_THAT(logged, HasSubstr("start donwload " + Url("/files/signed") + " to " + Target()));
    EXPECT_THAT(logged, Not(HasSubstr("S-SECRET")));
}

TEST_F(DownloadTest, NotEnoughSpaceFailsEveryAttemptAndWritesNothing) {
    server->Script("/files/big", Reply::Raw(std::string(5000, 'b')));
    engine::Files::WriteText(Target(), "old content");
    // One byte short of the 5000 announced, so the check has to fail by the smallest possible
    // margin.
    scriptedHost->SetNumber("getAvailableSizeForDir", 4999);

    auto task = manager.DownloadToFileAsync(Target(), Url("/files/big"), 2);
    ASSERT_TRUE(WaitForRequests("/files/big", 1, ANSWER_WAIT));
    // Time for the first attempt to fail; the clock stands still, so no retry yet.
    EXPECT_FALSE(WaitForRequests("/files/big", 2, std::chrono::milliseconds(1000)));
    // Lack of space is retried after the same 3 s delay as a transport failure, as 3.01 s are
    // enough to bring the second request.
    loop.Step(1, 3.01);
    ASSERT_TRUE(WaitForRequests("/files/big", 2, ANSWER_WAIT));
    auto failure = Failure(task);

    const auto* space = As<NotEnoughSpaceException>(failure);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->required, 5000);
    EXPECT_EQ(space->available, 4999);
    ExpectNothingLeft();
}

TEST_F(DownloadTest, UnannouncedLengthSkipsTheSpaceCheck) {
    server->Script("/files/stream", Reply::Raw(std::string(3000, 's')).WithoutLength());
    // Ten free bytes could never hold 3000, so success shows that the check is skipped when the
    // server announces no length.
    scriptedHost->SetNumber("getAvailableSizeForDir", 10);
    Finish(manager.DownloadToFileAsync(Target(), Url("/files/stream")));
    EXPECT_EQ(engine::Files::ReadText(Target())->size(), 3000u);
}

TEST_F(DownloadTest, BodyCutShortFailsAndLeavesNothing) {
    // 20000 of the announced 50000 bytes arrive. The shortfall must be noticed, or a truncated
    // file would pass for a complete one.
    server->Script("/files/cut", Reply::Raw(std::string(50000, 'c')).WithCutAfter(20000));
    engine::Files::WriteText(Target(), "old content");
    auto failure = Failure(manager.DownloadToFileAsync(Target(), Url("/files/cut")));
    EXPECT_NE(As<HttpTransportError>(failure), nullptr) << engine::Log::DescribeException(failure);
    ExpectNothingLeft();
}

TEST_F(DownloadTest, BodyThatStallsAfterItsHeadersTimesOutAndLeavesNothing) {
    // Downloads have a time-out of their own. One second is far below the 60 s stall, so the wait
    // ends through the setting and not because the server goes on.
    engine::Settings::Set(HTTPRequestManager::DOWNLOAD_TIMEOUT_SETTING, 1000);
    server->Script("/files/stall",
                   Reply::Raw(std::string(50000, 's')).WithCutAfter(20000).WithStallAtCut(std::chrono::seconds(60)));
    engine::Files::WriteText(Target(), "old content");
    auto failure = Failure(manager.DownloadToFileAsync(Target(), Url("/files/stall")));

    const auto* transport = As<HttpTransportError>(failure);
    ASSERT_NE(transport, nullptr) << engine::Log::DescribeException(failure);
    EXPECT_EQ(transport->Kind(), HttpFailureKind::Timeout);
    ExpectNothingLeft();
}

TEST_F(DownloadTest, FailureStatusFailsAndLeavesNothing) {
    // The error page has a body of its own, which must not end up in the target as if it were the
    // file.
    server->Script("/files/gone", Reply::Raw("not here").WithStatus(404));
    auto failure = Failure(manager.DownloadToFileAsync(Target(), Url("/files/gone")));
    const auto* http = As<HttpFailException>(failure);
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->statusCode, 404);
    ExpectNothingLeft();
}

}  // namespace
}  // namespace ktplox
