#include "devserver/Server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/io/Settings.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace devserver {
namespace {

using nlohmann::ordered_json;

const std::string INIT_PATH = "/talmorith/init";
// A body the init endpoint accepts. The refusal test sends the same fields without ver, so a field
// added to the endpoint's required set has to be added here too.
const std::string INIT_BODY = R"({"cid":"1000","client":"aphone","devId":"0123abcd","ver":"1.0.0"})";

class ServerTest : public ::testing::Test {
protected:
    // Declared before server and therefore destroyed after it, so the process state is put back
    // only once the server is gone.
    engine::testing::ProcessStateGuard processState;
    void SetUp() override {
        server = Started();
    }

    // Reads an enciphered answer the way a client would, through the envelope.
    ordered_json OpenAnswer(const std::string& body) const {
        const std::optional<Bytes> plain = server->CipherEnvelope().Open(engine::crypto::AsBytes(body));
        EXPECT_TRUE(plain.has_value());
        // A failed expectation does not end the helper, so an unopened answer becomes a null
        // value. The last argument turns off parse exceptions: malformed JSON gives a discarded
        // value instead of throwing here.
        return plain ? ordered_json::parse(plain->begin(), plain->end(), nullptr, false) : ordered_json();
    }

    // An exception from Start destroys the new server and passes on to the caller, which the bad
    // certificate case depends on.
    std::unique_ptr<Server> Started(ServerOptions options = {}) {
        auto started = std::make_unique<Server>(std::move(options));
        started->Start();
        return started;
    }

    // Each call makes a new client, so requests sent through it share no connection or settings
    // such as time-outs.
    httplib::Client Client() const { return httplib::Client(server->BaseUrl()); }

    httplib::Result PostInit(const std::string& body = INIT_BODY) {
        return Client().Post(INIT_PATH.c_str(), body, "application/json; charset=utf-8");
    }

    std::unique_ptr<Server> server;
};

TEST_F(ServerTest, InitAnswersTheStartupDataInTheCipherEnvelope) {
    const httplib::Result result = PostInit();

    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    const ordered_json answer = OpenAnswer(result->body);
    // The ordered JSON type keeps the fields as they arrived, so comparing the text checks their
    // order as well as their values.
    EXPECT_EQ(answer.dump(), R"({"code":2000,"msg":"","data":{"ip":"127.0.0.1","oaidFlag":0,"privacy":{"ver":"1.0.0","url":")" +
                                 server->BaseUrl() + R"(/privacy.html"}}})");
    EXPECT_EQ(Client().Get("/privacy.html")->status, 200);
}

TEST_F(ServerTest, InitRefusesABodyWithoutTheClientFields) {
    // The bodies are no JSON at all, JSON that is not an object, and an object that lacks only
    // ver.
    for (const std::string body : {"", "[]", R"({"cid":"1000","client":"aphone","devId":"0123abcd"})"}) {
        const httplib::Result result = PostInit(body);
        // The refusal is a code inside the envelope, so the HTTP exchange itself must still
        // succeed.
        ASSERT_TRUE(result);
        EXPECT_EQ(OpenAnswer(result->body)["code"], INVALID_PARAMETERS_CODE) << body;
    }
}

TEST_F(ServerTest, ScriptedPathsAnswerWhatTheTestSet) {
    // Held in a variable so the body it was made with can be compared with the answer, whatever
    // bytes it contains.
    const Reply garbage = Reply::Garbage(16);
    const std::tuple<const char*, Reply, int, std::string> cases[] = {
        {"/raw", Reply::Raw("plain text", "text/plain"), 200, "plain text"},
        {"/status", Reply::Status(503), 503, ""},
        {"/garbage", garbage, 200, garbage.body},
        {"/json", Reply::Json({{"code", 2000}, {"msg", "ok"}}), 200, R"({"code":2000,"msg":"ok"})"},
        {"/not-found-body", Reply::Raw("gone").WithStatus(404), 404, "gone"},
    };
    for (const auto& [path, reply, status, body] : cases) {
        server->Script(path, reply);
        const httplib::Result result = Client().Post(path, "", "text/plain");
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, status) << path;
        EXPECT_EQ(result->body, body) << path;
    }
}

TEST_F(ServerTest, ScriptedEnvelopeCodeReplacesTheEndpointsAnswer) {
    server->Script(INIT_PATH, Reply::Api(120050012, "x"));
    // The scripted code is still sealed like a real answer, and without data given the data field
    // is left out altogether.
    EXPECT_EQ(OpenAnswer(PostInit()->body).dump(), R"({"code":120050012,"msg":"x"})");
}

TEST_F(ServerTest, QueuedRepliesGoFirstThenTheStandingScriptThenTheEndpoint) {
    // Each queued reply serves one request, giving 500 and then 502. The standing 418 answers any
    // number after that, and clearing the scripts brings the endpoint's own 2000 back.
    server->ScriptOnce(INIT_PATH, Reply::Status(500));
    server->ScriptOnce(INIT_PATH, Reply::Status(502));
    server->Script(INIT_PATH, Reply::Status(418));

    EXPECT_EQ(PostInit()->status, 500);
    EXPECT_EQ(PostInit()->status, 502);
    EXPECT_EQ(PostInit()->status, 418);
    EXPECT_EQ(PostInit()->status, 418);
    server->ClearScripts();
    EXPECT_EQ(OpenAnswer(PostInit()->body)["code"], 2000);
}

TEST_F(ServerTest, UnknownPathsAndFailingHandlersAnswerAnErrorStatus) {
    server->Handle("GET", "/boom", [](const RecordedRequest&) -> Reply { throw std::runtime_error("handler fault"); });

    EXPECT_EQ(Client().Get("/nowhere")->status, 404);
    EXPECT_EQ(Client().Get(INIT_PATH.c_str())->status, 404);  // the endpoint takes POST only
    EXPECT_EQ(Client().Get("/boom")->status, 500);
    // Requests without a route and the one whose handler threw are recorded too.
    EXPECT_EQ(server->Requests().size(), 3u);
}

TEST_F(ServerTest, RecordsEveryRequestWithQueryOrderHeadersAndExactBody) {
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    const std::string binary("\x00\x01\xff{\"a\":1}\r\n", 11);
    httplib::Client client = Client();
    ASSERT_TRUE(client.Get("/action/talmorith?b=2&a=1&a=3&sp=x%20y&empty=", {{"X-Test", "yes"}}));
    ASSERT_TRUE(client.Post(INIT_PATH.c_str(), binary, "application/octet-stream"));
    const httplib::MultipartFormDataItems parts = {
        {"userId", "42", "", "text/plain; charset=utf-8"},
        {"image", std::string("\x89PNG\0data", 9), "photo.png", "image/png"},
    };
    ASSERT_TRUE(client.Post("/talmorith/upload", parts));

    const std::vector<RecordedRequest> requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    const RecordedRequest& get = requests[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, "/action/talmorith");
    EXPECT_EQ(get.rawQuery, "b=2&a=1&a=3&sp=x%20y&empty=");
    // The raw query stays exactly as sent, while this list is decoded, keeps the order and holds a
    // once for each time it was sent.
    EXPECT_EQ(get.query, (NameValues{{"b", "2"}, {"a", "1"}, {"a", "3"}, {"sp", "x y"}, {"empty", ""}}));
    // For a repeated name the first value wins, here 1 and not 3.
    EXPECT_EQ(get.QueryValue("a"), "1");
    // A name that was not sent gives nullopt, which differs from empty, sent with an empty value.
    EXPECT_EQ(get.QueryValue("missing"), std::nullopt);
    // Sent as X-Test and asked for in lower case: header lookup ignores case.
    EXPECT_EQ(get.Header("x-test"), "yes");
    EXPECT_EQ(get.remoteAddress, "127.0.0.1");

    EXPECT_EQ(requests[1].body, binary);
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/octet-stream");

    const RecordedRequest& upload = requests[2];
    EXPECT_NE(upload.Header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
    // The client picks the boundary, so the body cannot be compared as a whole. The positions of
    // the part names show that both parts arrived and in which order.
    const std::size_t text = upload.body.find("name=\"userId\"");
    const std::size_t file = upload.body.find("name=\"image\"; filename=\"photo.png\"");
    ASSERT_NE(text, std::string::npos);
    ASSERT_NE(file, std::string::npos);
    EXPECT_LT(text, file);
    EXPECT_NE(upload.body.find(std::string("\x89PNG\0data", 9)), std::string::npos);

    EXPECT_EQ(server->RequestsTo(INIT_PATH).size(), 1u);
    server->ClearRequests();
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ServerTest, DelayedReplyOutlastsTheClientsTimeout) {
    // The delay is far longer than the read time-out below, so the client gives up first even on a
    // slow machine.
    server->Script("/slow", Reply::Raw("late").WithDelay(std::chrono::seconds(30)));
    httplib::Client client = Client();
    client.set_read_timeout(std::chrono::milliseconds(200));

    const httplib::Result result = client.Get("/slow");

    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), httplib::Error::Read);
    // The request is recorded before its delay has passed, so it counts although no answer was
    // delivered.
    EXPECT_EQ(server->RequestsTo("/slow").size(), 1u);
    server->Stop();  // must cut the held reply short instead of waiting it out
    EXPECT_FALSE(server->IsRunning());
}

// What a transfer showed on its way, kept apart from the client's result because that holds no
// response when the transfer fails.
struct Download {
    bool complete = false;
    std::string contentLength;
    std::string transferEncoding;
    std::string body;
};

// The response callback stores the framing headers before the body arrives, and the content
// callback gathers each piece. Returning true from both lets the transfer go on. If the connection
// breaks, complete is false but the headers and the bytes received so far remain.
Download Fetch(httplib::Client client, const char* path) {
    Download download;
    download.complete = client.Get(
        path,
        [&](const httplib::Response& response) {
            download.contentLength = response.get_header_value("Content-Length");
            download.transferEncoding = response.get_header_value("Transfer-Encoding");
            return true;
        },
        [&](const char* data, std::size_t size) {
            download.body.append(data, size);
            return true;
        }) != nullptr;
    return download;
}

TEST_F(ServerTest, ServesAFileWithItsLength) {
    TempDir dir;
    const std::string content(100000, 'k');
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before Reply::File opens it.
    std::ofstream(dir / "pack.zip", std::ios::binary) << content;
    server->Script("/files/pack.zip", Reply::File((dir / "pack.zip").string(), "application/zip"));

    const Download download = Fetch(Client(), "/files/pack.zip");

    ASSERT_TRUE(download.complete);
    EXPECT_EQ(download.contentLength, "100000");
    EXPECT_EQ(download.body, content);
    // A missing file is reported when the reply is made, not when a client asks for it.
    EXPECT_THROW(Reply::File((dir / "missing").string()), std::runtime_error);
}

TEST_F(ServerTest, CutShortDownloadAnnouncesTheWholeLengthAndDropsTheConnection) {
    // The header promises 1000 bytes but 100 are sent, so the client can tell the download is
    // incomplete.
    server->Script("/files/cut.bin", Reply::Raw(std::string(1000, 'x')).WithCutAfter(100));

    const Download download = Fetch(Client(), "/files/cut.bin");

    EXPECT_FALSE(download.complete);
    EXPECT_EQ(download.contentLength, "1000");
    EXPECT_EQ(download.body, std::string(100, 'x'));
}

TEST_F(ServerTest, DownloadWithoutLengthIsChunked) {
    server->Script("/files/open.bin", Reply::Raw(std::string(5000, 'y')).WithoutLength());

    const Download download = Fetch(Client(), "/files/open.bin");

    ASSERT_TRUE(download.complete);
    // An absent header reads as an empty string, so this shows that no length was announced.
    EXPECT_EQ(download.contentLength, "");
    EXPECT_EQ(download.transferEncoding, "chunked");
    EXPECT_EQ(download.body, std::string(5000, 'y'));
}

TEST_F(ServerTest, ServesHttpsWithTheTestCertificate) {
    TempDir dir;
    const TestCertificate certificate = TestCertificate::Create(dir.Path().string());
    ServerOptions options;
    options.certPath = certificate.certPath;
    options.keyPath = certificate.keyPath;
    // Replaces the plain server from SetUp, so that BaseUrl and the envelope used by OpenAnswer
    // belong to the TLS one.
    server = Started(options);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    ASSERT_EQ(server->BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << server->BaseUrl();

    httplib::Client trusting(server->BaseUrl());
    trusting.set_ca_cert_path(certificate.caPath);
    trusting.enable_server_certificate_verification(true);
    const httplib::Result result = trusting.Post(INIT_PATH.c_str(), INIT_BODY, "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(OpenAnswer(result->body)["code"], 2000);

    // This client verifies as well but is not given the test authority, so the connection must
    // fail before any HTTP answer.
    httplib::Client untrusting(server->BaseUrl());
    untrusting.enable_server_certificate_verification(true);
    EXPECT_EQ(untrusting.Get("/privacy.html").error(), httplib::Error::SSLServerVerification);
}

TEST_F(ServerTest, LifecycleFaultsAreReported) {
    EXPECT_THROW(server->Start(), std::logic_error);
    server->Stop();
    // Stopping a stopped server is allowed, so cleanup code may call Stop without checking first.
    server->Stop();

    ServerOptions badCertificate;
    badCertificate.certPath = "/nonexistent/cert.pem";
    badCertificate.keyPath = "/nonexistent/key.pem";
    EXPECT_THROW(Started(badCertificate), std::runtime_error);

    engine::Settings::Set(KEY_TEXT_SETTING, "");
    EXPECT_THROW(Server(), std::runtime_error);
}

}  // namespace
}  // namespace devserver
