#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/net/HttpClient.h"
#include "support/TestCertificate.h"

namespace engine::net::testing {

// A cpp-httplib server on 127.0.0.1 with a free port, on its own thread for
// one test. Add routes through Routes() before Start.
class LocalServer {
public:
    LocalServer() : _server(std::make_unique<httplib::Server>()), _scheme("http") {}
    explicit LocalServer(const TestCertificate& certificate)
        : _server(std::make_unique<httplib::SSLServer>(certificate.certPath.c_str(), certificate.keyPath.c_str())),
          _scheme("https") {}

    ~LocalServer() {
        if (_thread.joinable()) {
            _server->stop();
            _thread.join();
        }
    }

    httplib::Server& Routes() { return *_server; }

    void Start() {
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0) {
            throw std::runtime_error("the test server could not bind");
        }
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // stop() is only heard once the accept loop runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }

    int Port() const { return _port; }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return _scheme + "://" + host + ":" + std::to_string(_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::string _scheme;
    int _port = 0;
    std::thread _thread;
};

// Holds server handlers back until the test opens it. Open it before the
// server stops, and keep it alive until the server has stopped.
class Gate {
public:
    void Open() {
        if (!_opened) {
            _opened = true;
            _promise.set_value();
        }
    }
    void Wait() const { _future.wait_for(std::chrono::seconds(10)); }

private:
    std::promise<void> _promise;
    std::shared_future<void> _future = _promise.get_future().share();
    bool _opened = false;
};

// Pumps the main-thread queue until the task completes or the wall-clock limit passes.
template <typename T>
T Await(const Task<T>& task, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
        MainThread::RunPending();
        std::this_thread::yield();
    }
    if (!task.IsCompleted()) {
        throw std::runtime_error("the task did not complete in time");
    }
    return task.Result();
}

// The transport failure the task ended with; a test failure when it ended otherwise.
template <typename T>
std::optional<HttpTransportError> TransportFailure(const Task<T>& task) {
    try {
        Await(task);
        ADD_FAILURE() << "the task succeeded";
    } catch (const HttpTransportError& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected failure: " << error.what();
    }
    return std::nullopt;
}

}  // namespace engine::net::testing
