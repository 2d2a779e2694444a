#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devserver/AccountEndpoints.h"
#include "devserver/CampaignEndpoints.h"
#include "devserver/Envelope.h"
#include "devserver/RecordedRequest.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/StartupEndpoints.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace devserver {

// Every API path lives under this base.
inline constexpr std::string_view API_BASE_PATH = "/talmorith";

// The setting that holds the envelope key text shared with the app.
inline constexpr const char* KEY_TEXT_SETTING = "cipher_key_text";

struct ServerOptions {
    // The envelope key text; empty takes the setting KEY_TEXT_SETTING.
    std::string keyText;
    // Both set: serve HTTPS with this PEM certificate and private key.
    std::string certPath;
    std::string keyPath;
    // 0 picks a free port.
    int port = 0;
    StartupData startup;
    AccountOptions accounts;
    CampaignOptions campaign;
    AdOptions ads;
};

// The stand-in for the maker's API on 127.0.0.1. It answers the standard
// endpoints, lets a test script any path, and records every request.
// Requests are served on the server's own threads. Start and Stop belong to
// the owner's thread; scripting, handlers and the record are thread-safe.
class Server {
public:
    using Handler = Router::Handler;

    // Throws std::runtime_error when no envelope key text is given or configured.
    explicit Server(ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Throws std::runtime_error when the certificate or key does not load or
    // the port cannot be bound, std::logic_error when already running.
    void Start();
    // Cuts held delays short, closes the listener and waits for the server
    // threads. Harmless when not running.
    void Stop();
    bool IsRunning() const;

    int Port() const;
    std::string Address() const;     // "127.0.0.1:PORT"
    std::string BaseUrl() const;     // "http://127.0.0.1:PORT" or "https://..."
    std::string ApiBaseUrl() const;  // BaseUrl() + "/talmorith"

    // Endpoint registry: later groups add their paths here.
    void Handle(const std::string& method, const std::string& path, Handler handler);

    // Scripts answer a path for any method ahead of its endpoint: Script for
    // every request until cleared, ScriptOnce for the next request only
    // (queued ones go first, in order).
    void Script(const std::string& path, Reply reply);
    void ScriptOnce(const std::string& path, Reply reply);
    void ClearScripts();

    // Every request received, in order of arrival (recorded before it is answered).
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
    void ClearRequests();

    const Envelope& CipherEnvelope() const { return _envelope; }
    const ServerOptions& Options() const { return _options; }

private:
    bool UsesTls() const;
    void Serve(const httplib::Request& request, std::string body, httplib::Response& response);
    void Send(Reply reply, httplib::Response& response);
    void Hold(std::chrono::milliseconds delay);

    ServerOptions _options;
    Envelope _envelope;
    Router _router;

    mutable std::mutex _requestsMutex;
    std::vector<RecordedRequest> _requests;

    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    bool _stopping = false;

    std::unique_ptr<httplib::Server> _http;
    std::thread _thread;
    std::atomic<int> _port{0};
};

}  // namespace devserver
