// A POST round trip to a loopback server through engine::net::HttpClient
// (worker thread, multi handle, completion on the main thread) against a
// bare libcurl easy handle posting the same body on the calling thread.
// BM_HttpClientPost spins on the main-thread queue to show the client's own
// cost; BM_HttpClientPostThroughTheLoop waits as the app does, in the real
// frame loop at 30 frames a second (and unpaced, 0, for comparison).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/net/HttpClient.h"

namespace {

// Shared by all three benchmarks, both as the size sent and as the length by which an echoed
// answer is accepted.
constexpr std::size_t BODY_SIZE = 1024;

// An HTTP server on its own thread that sends each posted body back unchanged. When the
// constructor returns, the port is known and the server is running, so callers can use Url() at
// once.
class EchoServer {
public:
    EchoServer() {
        // Raises the number of requests allowed on one connection far beyond what a run sends, so
        // that reconnecting does not enter the timings.
        _server.set_keep_alive_max_count(1 << 30);
        // The server writes headers and body apart; without this Nagle holds the body for the delayed ACK.
        _server.set_tcp_nodelay(true);
        _server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "application/octet-stream");
        });
        // Binding happens before the thread starts, so _port is set before anyone can read it, and
        // the system picks a free port.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~EchoServer() {
        // Stopping makes listen_after_bind return, which lets the join finish; destroying a thread
        // still joinable would end the process.
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/echo"; }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
};

// Started on first use and kept until the process exits. The benchmarks ask for its address before
// their timed loops, so the start is not measured.
EchoServer& Server() {
    static EchoServer server;
    return server;
}

const std::string& Body() {
    static const std::string body(BODY_SIZE, 'k');
    return body;
}

void BM_HttpClientPost(benchmark::State& state) {
    // This thread plays the main thread here, since it is the one that drains the queue below.
    engine::MainThread::BindToCurrentThread();
    engine::net::HttpClient client;
    engine::net::HttpRequest request;
    request.method = engine::net::HttpMethod::Post;
    request.url = Server().Url();
    request.headers = {{"Content-Type", "application/octet-stream"}};
    request.body.assign(Body().begin(), Body().end());
    for (auto _ : state) {
        auto task = client.Send(request);
        // No frame loop runs here, so the completion arrives only if this loop drains the queue
        // itself. Yielding gives the client's worker and the server a chance to run.
        while (!task.IsCompleted()) {
            engine::MainThread::RunPending();
            std::this_thread::yield();
        }
        if (task.Result().body.size() != BODY_SIZE) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Much of the work happens on other threads, so wall time is the meaningful figure, not this
// thread's CPU time.
BENCHMARK(BM_HttpClientPost)->UseRealTime();

void BM_HttpClientPostThroughTheLoop(benchmark::State& state) {
    engine::net::HttpClient client;
    engine::net::HttpRequest request;
    request.method = engine::net::HttpMethod::Post;
    request.url = Server().Url();
    request.headers = {{"Content-Type", "application/octet-stream"}};
    request.body.assign(Body().begin(), Body().end());
    bool answered = false;
    // The coroutine reads its captures through this lambda object, so the lambda must outlive
    // every call; naming it at function scope ensures that.
    auto roundTrip = [&]() -> engine::Task<void> {
        auto sending = client.Send(request);
        const engine::net::HttpResponse response = co_await std::move(sending);
        // Set before Quit, because the timed loop reads it as soon as Run returns.
        answered = response.body.size() == BODY_SIZE;
        engine::Application::Quit();
    };
    engine::Task<void> running;
    for (auto _ : state) {
        answered = false;
        engine::Application::SetTargetFrameRate(static_cast<int>(state.range(0)));
        // Queued before Run so that the request is sent from inside the frame loop. At 30 frames a
        // second a frame lasts about 33 ms, so waiting for frames can outweigh the loopback
        // exchange itself.
        engine::MainThread::Post([&] { running = roundTrip(); });
        engine::Application::Run();
        if (!answered) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpClientPostThroughTheLoop)->ArgName("fps")->Arg(30)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The write callback of libcurl. It may be called several times for one answer, hence the append,
// and returning anything but the full byte count would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void BM_CurlEasyPost(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    // The Expect entry without a value removes the header libcurl may add by itself, whose wait
    // for a 100 Continue would be timed too. The handle only refers to this list, so it must live
    // through the transfers.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, "Content-Type: application/octet-stream"), "Expect:"),
        &curl_slist_free_all);
    const std::string url = Server().Url();
    std::string answer;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy the body; Body() is static, so the pointer stays valid.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, Body().data());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body().size()));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer);
    for (auto _ : state) {
        // Collect only appends, so without this the second answer would measure 2048 bytes and
        // fail the check. The handle is reused, which lets libcurl keep its connection open.
        answer.clear();
        if (curl_easy_perform(easy.get()) != CURLE_OK || answer.size() != BODY_SIZE) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlEasyPost)->UseRealTime();

}  // namespace
