#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "LocalServer.h"
#include "engine/io/Settings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace engine::net {
namespace {

using testing::Await;
using testing::Gate;
using testing::LocalServer;
using testing::TransportFailure;

// Members are destroyed in reverse order: the client first, then the server, which joins its
// thread, and the gate last. A handler still blocked in Wait therefore never touches a destroyed
// gate.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::BindToCurrentThread(); }
    void TearDown() override {
        // Without this, stopping the server would have to wait for a held handler until the gate's
        // own 10-second limit runs out.
        _gate.Open();
        // Runs what is still queued for the main thread while the fixture's members exist.
        MainThread::RunPending();
    }

    // Call it only after the server has started: the port in the URL is 0 until Start has bound
    // one.
    HttpRequest Get(const std::string& path) {
        HttpRequest request;
        request.url = _server.Url(path);
        return request;
    }

    Gate _gate;  // opened at tear-down, before the server stops
    LocalServer _server;
    HttpClient _client;
};

TEST_F(HttpClientTest, PostDeliversBodyAndHeadersAsGivenAndAnswersTheServersReply) {
    std::string receivedBody;
    std::vector<std::string> orderValues;
    std::string contentType;
    // Starts as true so that the check below also fails when the handler never ran.
    bool hadAccept = true;
    _server.Routes().Post("/echo", [&](const httplib::Request& request, httplib::Response& response) {
        receivedBody = request.body;
        // The header is repeated, so all its values are collected; a single lookup by name would
        // give just one of them.
        for (auto [it, end] = request.headers.equal_range("X-Order"); it != end; ++it) {
            orderValues.push_back(it->second);
        }
        contentType = request.get_header_value("Content-Type");
        hadAccept = request.has_header("Accept");
        response.set_header("X-Answer", "42");
        response.set_content("done", "text/plain");
    });
    _server.Start();

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = _server.Url("/echo");
    request.headers = {{"X-Order", "first"},
                       {"Content-Type", "application/octet-stream"},
                       {"X-Order", "second"},
                       {"X-Order", "third"}};
    // Zero bytes at both ends and a line feed inside show that the body is sent by length and not
    // treated as text.
    request.body = {0x00, 0x7b, 0xff, 0x0a, 0x00};
    const auto response = Await(_client.Send(request));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.BodyText(), "done");
    // The server set X-Answer, so the lower-case lookup also checks that header names match
    // without regard to case.
    EXPECT_EQ(response.Header("x-answer"), "42");
    // The explicit length is needed: built from the bare literal, the string would end at its
    // first zero byte and be empty.
    EXPECT_EQ(receivedBody, std::string("\x00\x7b\xff\x0a\x00", 5));
    EXPECT_EQ(orderValues, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(contentType, "application/octet-stream");
    EXPECT_FALSE(hadAccept) << "only the caller's headers are sent";
}

TEST_F(HttpClientTest, LargePostIsSentWithoutWaitingForContinue) {
    std::size_t receivedSize = 0;
    // True until the handler has looked, so a request that never arrives cannot pass as one
    // without the header.
    bool hadExpect = true;
    _server.Routes().Post("/upload", [&](const httplib::Request& request, httplib::Response& response) {
        receivedSize = request.body.size();
        hadExpect = request.has_header("Expect");
        response.set_content("ok", "text/plain");
    });
    _server.Start();

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = _server.Url("/upload");
    request.headers = {{"Content-Type", "application/octet-stream"}};
    // This is 2097152 bytes. Large bodies are where HTTP clients commonly add "Expect:
    // 100-continue" and hold the body back until the server agrees.
    request.body.assign(2 * 1024 * 1024, 0x5a);
    const auto response = Await(_client.Send(request));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(receivedSize, request.body.size());
    EXPECT_FALSE(hadExpect);
}

TEST_F(HttpClientTest, FailureStatusesAreResponses) {
    // The path picks the reply: /status/404 captures "404", which becomes both the status and the
    // end of the body text.
    _server.Routes().Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::stoi(request.matches[1]);
        response.set_content("body of " + std::string(request.matches[1]), "text/plain");
    });
    _server.Start();

    for (int status : {201, 404, 500, 503}) {
        SCOPED_TRACE(status);
        // Await rethrows a failed task's error, so reaching the checks already shows that a 404 or
        // 503 completes the task normally.
        const auto response = Await(_client.Send(Get("/status/" + std::to_string(status))));
        EXPECT_EQ(response.status, status);
        // Of the four statuses only 201 is below 300 and counts as success; the body must be
        // readable for the others too.
        EXPECT_EQ(response.IsSuccess(), status < 300);
        EXPECT_EQ(response.BodyText(), "body of " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, AnswerLaterThanTheTimeoutIsATimeoutFailureThatDoesNotNameTheUrl) {
    _server.Routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // Blocks until tear-down opens the gate, or for 10 seconds at most, far beyond the 200 ms
        // the request allows.
        _gate.Wait();
        response.set_content("late", "text/plain");
    });
    _server.Start();

    auto request = Get("/slow?token=secret");
    request.timeout = std::chrono::milliseconds(200);
    const auto failure = TransportFailure(_client.Send(request));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), HttpFailureKind::Timeout);
    // The message must repeat neither the host nor the query, since a query can carry credentials,
    // as the token here does.
    EXPECT_EQ(std::string(failure->what()).find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(std::string(failure->what()).find("secret"), std::string::npos);
}

TEST_F(HttpClientTest, ClosedPortIsAConnectFailure) {
    int closedPort = 0;
    {
        // A server is started and destroyed in this scope just to learn a port number on which
        // nothing listens afterwards.
        LocalServer gone;
        gone.Start();
        closedPort = gone.Port();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    const auto failure = TransportFailure(_client.Send(request));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), HttpFailureKind::Connect);
}

TEST_F(HttpClientTest, UrlsOtherThanHttpAndHttpsFailBeforeAnythingIsSent) {
    std::atomic<int> contacted = 0;
    // This handler runs before routes are matched, so it counts requests for paths without a route
    // as well. Unhandled lets normal processing go on.
    _server.Routes().set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
        ++contacted;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    _server.Start();
    const auto port = std::to_string(_server.Port());

    for (const auto& url : std::vector<std::string>{"file:///etc/hostname", "ftp://127.0.0.1:" + port + "/",
                                                    "gopher://127.0.0.1:" + port, "127.0.0.1:" + port + "/",
                                                    "not a url", ""}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        auto task = _client.Send(request);
        // Nothing has pumped the main-thread queue yet, so the task can only be complete if Send
        // itself finished it.
        EXPECT_TRUE(task.IsCompleted()) << "refused before reaching the worker";
        const auto failure = TransportFailure(task);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), HttpFailureKind::RefusedUrl);
    }
    EXPECT_EQ(contacted, 0);
}

TEST_F(HttpClientTest, CompressedAnswersAreDecompressedWhenAsked) {
    // A long run of one letter compresses well, and the exact length makes a body that was left
    // compressed easy to tell apart.
    const std::string text(4000, 'a');
    std::string acceptEncoding;
    _server.Routes().Get("/text", [&](const httplib::Request& request, httplib::Response& response) {
        acceptEncoding = request.get_header_value("Accept-Encoding");
        response.set_content(text, "text/plain");  // the server compresses what the client accepts
    });
    _server.Start();

    const auto compressed = Await(_client.Send(Get("/text")));
    EXPECT_NE(acceptEncoding.find("gzip"), std::string::npos);
    EXPECT_NE(acceptEncoding.find("deflate"), std::string::npos);
    // The header still names the encoding the server used, although BodyText already gives the
    // decoded text.
    EXPECT_EQ(compressed.Header("Content-Encoding"), "gzip");
    EXPECT_EQ(compressed.BodyText(), text);

    auto plainRequest = Get("/text");
    // The second request overwrites acceptEncoding, so the checks that follow describe this
    // request and not the first one.
    plainRequest.acceptCompressed = false;
    const auto plain = Await(_client.Send(plainRequest));
    EXPECT_EQ(acceptEncoding, "");
    EXPECT_FALSE(plain.Header("Content-Encoding"));
    EXPECT_EQ(plain.BodyText(), text);
}

TEST_F(HttpClientTest, RedirectsAreFollowedToHttpOnly) {
    _server.Routes().Get("/from", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/to");
    });
    _server.Routes().Get("/to", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Final", "yes");
        response.set_content("arrived", "text/plain");
    });
    _server.Routes().Get("/to-ftp", [&](const httplib::Request&, httplib::Response& response) {
        // The port is read when the route is hit, after Start has set it; at registration it is
        // still 0.
        response.set_redirect("ftp://127.0.0.1:" + std::to_string(_server.Port()) + "/x");
    });
    _server.Routes().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/hostname");
    });
    _server.Start();

    const auto followed = Await(_client.Send(Get("/from")));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.BodyText(), "arrived");
    EXPECT_EQ(followed.Header("X-Final"), "yes");
    // The first reply did carry Location, so it would show up here if the headers of both hops
    // were merged.
    EXPECT_FALSE(followed.Header("Location")) << "headers are the final answer's";

    auto notFollowing = Get("/from");
    // With following turned off, the 302 is handed to the caller as an ordinary response and its
    // target is left unvisited.
    notFollowing.followRedirects = false;
    const auto redirect = Await(_client.Send(notFollowing));
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.Header("Location"), "/to");

    // The first hop is a valid http URL, so the refusal must come from checking the redirect's
    // target, with the same kind as a bad URL given directly.
    for (const char* path : {"/to-ftp", "/to-file"}) {
        SCOPED_TRACE(path);
        const auto failure = TransportFailure(_client.Send(Get(path)));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Kind(), HttpFailureKind::RefusedUrl);
    }
}

TEST_F(HttpClientTest, ProxyOptionDecidesWhereRequestsGo) {
    _server.Routes().Get("/where", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("direct", "text/plain");
    });
    _server.Start();
    LocalServer proxy;
    // A plain HTTP request sent through a proxy names the whole URL as its target, so the pattern
    // accepts whatever arrives.
    proxy.Routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("proxy", "text/plain");
    });
    proxy.Start();
    const auto proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    engine::testing::ScopedEnvironment environment;
    environment.Set("http_proxy", "http://" + proxyAddress);
    environment.Unset("no_proxy");
    environment.Unset("NO_PROXY");

    struct Case {
        HttpProxy proxy;
        const char* answeredBy;
    };
    // http_proxy is set during all three cases. None must ignore it and reach the server,
    // SystemDefault must pick it up, and Address uses the host and port given in the option, here
    // without a scheme.
    for (const auto& [option, answeredBy] : {Case{{HttpProxy::Mode::None, ""}, "direct"},
                                             Case{{HttpProxy::Mode::SystemDefault, ""}, "proxy"},
                                             Case{{HttpProxy::Mode::Address, proxyAddress}, "proxy"}}) {
        SCOPED_TRACE(answeredBy);
        HttpClientOptions options;
        options.proxy = option;
        // The proxy choice is passed at construction, so each case needs its own client.
        HttpClient client(options);
        EXPECT_EQ(Await(client.Send(Get("/where"))).BodyText(), answeredBy);
    }
}

TEST_F(HttpClientTest, RequestsMayBeSentFromAnyThread) {
    std::atomic<int> served = 0;
    _server.Routes().Get("/count", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(++served), "text/plain");
    });
    _server.Start();

    constexpr int PER_THREAD = 8;
    // Sized up front so that each thread assigns only its own slots, 0 to 7 and 8 to 15. Appending
    // from both threads would need a lock.
    std::vector<Task<HttpResponse>> tasks(2 * PER_THREAD);
    auto sendFrom = [&](int first) {
        for (int i = first; i < first + PER_THREAD; ++i) {
            tasks[i] = _client.Send(Get("/count"));
        }
    };
    std::thread one(sendFrom, 0);
    std::thread two(sendFrom, PER_THREAD);
    // Both joins must come before the loop below, which reads the slots the threads have written.
    one.join();
    two.join();

    for (const auto& task : tasks) {
        EXPECT_EQ(Await(task).status, 200);
    }
    // Sixteen requests and a count of sixteen: none was lost and none was sent twice.
    EXPECT_EQ(served, 2 * PER_THREAD);
}

TEST_F(HttpClientTest, DestroyingTheClientEndsRequestsInFlight) {
    std::atomic<bool> arrived = false;
    _server.Routes().Get("/held", [&](const httplib::Request&, httplib::Response& response) {
        arrived = true;
        _gate.Wait();
        response.set_content("late", "text/plain");
    });
    _server.Start();

    // Declared outside the inner scope so that the task outlives the client that produced it.
    Task<HttpResponse> task;
    {
        HttpClient client;
        task = client.Send(Get("/held"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits until the handler holds the request. Leaving the scope earlier could destroy the
        // client before anything was in flight, which is a different case.
        while (!arrived && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
    // The gate is still closed, so the end of the task comes from the client's destruction and not
    // from a reply.
    const auto failure = TransportFailure(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), HttpFailureKind::Other);
}

// Declaration order matters: the certificate is created in the temporary directory, and the server
// is constructed from the certificate's files.
class HttpClientTlsTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::BindToCurrentThread(); }
    void TearDown() override { MainThread::RunPending(); }

    TempDir _dir;
    TestCertificate _certificate = TestCertificate::Create(_dir.Path().string());
    LocalServer _tlsServer{_certificate};
    HttpClient _client;  // gone before the server, so no kept-alive connection holds the server's stop
};

TEST_F(HttpClientTlsTest, ServerIsTrustedOnlyThroughTheConfiguredCaAndForItsOwnName) {
    _tlsServer.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    _tlsServer.Start();

    struct Case {
        bool trustTestCa;
        const char* host;
        bool succeeds;
    };
    // The first case fails because the test CA is not configured, the second succeeds, and the
    // third reaches the same server under a name the certificate is not accepted for, so trust in
    // the CA alone is not enough.
    for (const auto& [trustTestCa, host, succeeds] :
         {Case{false, "127.0.0.1", false}, Case{true, "127.0.0.1", true}, Case{true, "localhost", false}}) {
        SCOPED_TRACE(std::string(host) + (trustTestCa ? " with the test CA" : " with the default bundle"));
        if (trustTestCa) {
            // One client serves all the cases, so a changed ca_bundle has to take effect for
            // requests sent after the client was built.
            Settings::Set("ca_bundle", _certificate.caPath);
        } else {
            Settings::Unset("ca_bundle");
        }
        HttpRequest request;
        request.url = _tlsServer.Url("/secure", host);
        auto task = _client.Send(request);
        if (succeeds) {
            EXPECT_EQ(Await(task).BodyText(), "secret");
        } else {
            const auto failure = TransportFailure(task);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->Kind(), HttpFailureKind::Tls);
        }
    }
}

}  // namespace
}  // namespace engine::net
