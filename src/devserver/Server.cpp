/*
 * Runs an HTTP or HTTPS listener on the loopback address and passes each request through Serve,
 * which records it, asks the router for a reply and hands that to Send. Send waits out the delay,
 * seals the body if asked and picks plain, cut-short or chunked delivery. The request record and
 * the stop flag are shared between threads, each under its own mutex. Start binds the port before
 * its thread begins listening, and Stop wakes held replies before it joins that thread.
 */
#include "devserver/Server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>

#include "devserver/Endpoints.h"
#include "engine/core/Log.h"
#include "engine/io/Settings.h"

namespace devserver {
namespace {

constexpr const char* HOST = "127.0.0.1";

// The transport parses multipart bodies itself and then offers no raw bytes,
// yet tests check uploads byte for byte. Before routing, the multipart
// content type is hidden behind this mark so the body is read raw; the
// record shows the header as it came.
constexpr std::string_view RAW_BODY_MARK = "devserver-raw;";

httplib::Server::HandlerResponse HideMultipart(const httplib::Request& request, httplib::Response&) {
    // The transport owns the request as a mutable object; it hands it out const.
    auto& headers = const_cast<httplib::Headers&>(request.headers);
    // The search from position 0 is a prefix test. "multipart/form-data; boundary=x" becomes
    // "devserver-raw;multipart/form-data; boundary=x", which the transport no longer takes for
    // multipart.
    if (const auto type = headers.find("Content-Type");
        type != headers.end() && type->second.rfind("multipart/form-data", 0) == 0) {
        type->second.insert(0, RAW_BODY_MARK);
    }
    // Unhandled lets the request go on to the routes; Handled would end it here.
    return httplib::Server::HandlerResponse::Unhandled;
}

// Undoes HideMultipart for the record; values without the mark come back unchanged.
std::string Unmarked(const std::string& value) {
    return value.rfind(RAW_BODY_MARK, 0) == 0 ? value.substr(RAW_BODY_MARK.size()) : value;
}

NameValues ParseQuery(const std::string& rawQuery) {
    NameValues pairs;
    if (rawQuery.empty()) {
        return pairs;
    }
    httplib::detail::split(rawQuery.data(), rawQuery.data() + rawQuery.size(), '&', [&](const char* begin, const char* end) {
        const std::string pair(begin, end);
        const std::size_t equals = pair.find('=');
        // Splits at the first "=" only: "a=b=c" gives "a" and "b=c". Without one, substr takes the
        // whole text as the name and the value is empty.
        const std::string name = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        // Decoding comes after the split, so an escaped "&" or "=" stays part of its name or
        // value. The true flag turns "+" into a space.
        pairs.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
    });
    return pairs;
}

RecordedRequest Record(const httplib::Request& request, std::string body) {
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    // The query is cut from the raw target because rawQuery must stay undecoded, while path is
    // already decoded.
    if (const std::size_t mark = request.target.find('?'); mark != std::string::npos) {
        record.rawQuery = request.target.substr(mark + 1);
    }
    record.query = ParseQuery(record.rawQuery);
    for (const auto& [name, value] : request.headers) {
        record.headers.emplace_back(name, Unmarked(value));
    }
    record.body = std::move(body);
    record.remoteAddress = request.remote_addr;
    return record;
}

std::unique_ptr<httplib::Server> MakeTransport(const ServerOptions& options, bool tls) {
    if (tls) {
        return std::make_unique<httplib::SSLServer>(options.certPath.c_str(), options.keyPath.c_str());
    }
    return std::make_unique<httplib::Server>();
}

// Sends the first `end` bytes of body; a body cut short ends by failing the
// provider, which makes the transport drop the connection mid-answer, after
// holding it open for the reply's stall.
void SetStreamedContent(httplib::Response& response, std::string body, const Reply& reply,
                        std::function<void(std::chrono::milliseconds)> hold) {
    // The transport calls the provider after this function has returned, so the lambdas share
    // ownership of the body.
    auto shared = std::make_shared<const std::string>(std::move(body));
    // Without a cut, or with one past the end, this is the whole size. A 10-byte body cut after 4
    // announces 10 and sends 4.
    const std::size_t end = std::min(shared->size(), reply.cutAfter.value_or(std::numeric_limits<std::size_t>::max()));
    const auto cutShort = [hold = std::move(hold), stall = reply.stallAtCut] {
        hold(stall);
        return false;
    };
    if (reply.announceLength) {
        response.set_content_provider(shared->size(), reply.contentType,
                                      [shared, end, cutShort](std::size_t offset, std::size_t length,
                                                              httplib::DataSink& sink) {
                                          // Reached only when the cut lies below the announced
                                          // size; otherwise the transport has all its bytes and
                                          // stops asking.
                                          if (offset >= end) {
                                              return cutShort();
                                          }
                                          return sink.write(shared->data() + offset, std::min(length, end - offset));
                                      });
        return;
    }
    // Chunked transfer announces no size, so end alone cannot tell a finished body from a cut one.
    // With a cut set, the closing chunk is withheld even if the whole body went out.
    const bool cut = reply.cutAfter.has_value();
    response.set_chunked_content_provider(reply.contentType, [shared, end, cut, cutShort](std::size_t offset,
                                                                                          httplib::DataSink& sink) {
        if (offset < end) {
            return sink.write(shared->data() + offset, end - offset);
        }
        if (cut) {
            return cutShort();
        }
        // Sends the closing chunk; without it the client would go on waiting for more data.
        sink.done();
        return true;
    });
}

// Fills in the key text before the envelope is built from it; a key text given in the options wins
// over the setting.
ServerOptions WithKeyText(ServerOptions options) {
    if (options.keyText.empty()) {
        options.keyText = engine::Settings::GetString(KEY_TEXT_SETTING);
    }
    // An empty key text would still make a key, one the app does not share.
    if (options.keyText.empty()) {
        throw std::runtime_error(std::string("the dev server needs the envelope key text (setting \"") +
                                 KEY_TEXT_SETTING + "\")");
    }
    return options;
}

}  // namespace

// Members are initialized in the order they are declared, so _options must stay declared before
// _envelope, which reads the completed key text from it. The endpoints are added in the body, when
// the router exists.
Server::Server(ServerOptions options) : _options(WithKeyText(std::move(options))), _envelope(_options.keyText) {
    AddStandardEndpoints(*this);
}

Server::~Server() {
    Stop();
}

// Both paths are needed; with only one set, the server speaks plain HTTP.
bool Server::UsesTls() const {
    return !_options.certPath.empty() && !_options.keyPath.empty();
}

void Server::Start() {
    if (_http) {
        throw std::logic_error("the dev server is already running");
    }
    // Kept in a local until the port is bound, so a throw below leaves _http null and Start can be
    // tried again.
    std::unique_ptr<httplib::Server> http = MakeTransport(_options, UsesTls());
    if (!http->is_valid()) {
        throw std::runtime_error("the dev server cannot load its TLS certificate or key");
    }
    // GET has no content reader, so its body is whatever the transport has already stored in the
    // request.
    const auto plain = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, request.body, response);
    };
    // Reading the body raw keeps multipart uploads byte for byte as sent.
    const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        });
        Serve(request, std::move(body), response);
    };
    // One request per connection: the transport's stop() waits out idle
    // keep-alive connections (seconds each), which would stall every test's teardown.
    http->set_keep_alive_max_count(1);
    http->set_pre_routing_handler(HideMultipart);
    http->Get(".*", plain);
    http->Post(".*", reading);
    http->Put(".*", reading);
    http->Patch(".*", reading);
    http->Delete(".*", reading);

    // Both ways of binding end in one value, with -1 for failure. Port 0 lets the system choose,
    // and the chosen number is what Port() reports.
    const int port = _options.port == 0 ? http->bind_to_any_port(HOST)
                                        : (http->bind_to_port(HOST, _options.port) ? _options.port : -1);
    if (port < 0) {
        throw std::runtime_error("the dev server cannot listen on " + std::string(HOST) + ":" +
                                 std::to_string(_options.port));
    }
    {
        // A previous Stop left the flag set; unless it is cleared before requests arrive, Hold
        // would skip every delay after a restart.
        std::lock_guard lock(_stopMutex);
        _stopping = false;
    }
    _port = port;
    _http = std::move(http);
    // Tells the wait below that listening has ended. If the loop fails at once, is_running() may
    // never be seen as true, and the wait would spin forever without this flag.
    auto listening = std::make_shared<std::atomic<bool>>(true);
    _thread = std::thread([http = _http.get(), listening] {
        http->listen_after_bind();
        *listening = false;
    });
    // The transport ignores stop() until its loop runs, so Stop() right after
    // Start() could otherwise hang.
    while (*listening && !_http->is_running()) {
        std::this_thread::yield();
    }
}

void Server::Stop() {
    if (!_http) {
        return;
    }
    {
        // Changing the flag under the mutex closes the gap between a holder's check and its sleep,
        // in which the wake-up could be missed.
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    // Held replies are woken first, as the join would otherwise last until their delays ran out.
    _stopSignal.notify_all();
    _http->stop();
    _thread.join();
    // Only now has the listening thread let go of the pointer. An empty _http also marks the
    // server as stopped, so Start may run again.
    _http.reset();
}

bool Server::IsRunning() const {
    return _http && _http->is_running();
}

// 0 before the first Start; after Stop it still gives the last port used.
int Server::Port() const {
    return _port;
}

std::string Server::Address() const {
    return std::string(HOST) + ":" + std::to_string(_port);
}

std::string Server::BaseUrl() const {
    return (UsesTls() ? "https://" : "http://") + Address();
}

std::string Server::ApiBaseUrl() const {
    return BaseUrl() + std::string(API_BASE_PATH);
}

void Server::Handle(const std::string& method, const std::string& path, Handler handler) {
    _router.Handle(method, path, std::move(handler));
}

void Server::Script(const std::string& path, Reply reply) {
    _router.Script(path, std::move(reply));
}

void Server::ScriptOnce(const std::string& path, Reply reply) {
    _router.ScriptOnce(path, std::move(reply));
}

void Server::ClearScripts() {
    _router.ClearScripts();
}

// Returns a copy made under the lock, so a test can go through it while new requests arrive.
std::vector<RecordedRequest> Server::Requests() const {
    std::lock_guard lock(_requestsMutex);
    return _requests;
}

std::vector<RecordedRequest> Server::RequestsTo(std::string_view path) const {
    std::lock_guard lock(_requestsMutex);
    std::vector<RecordedRequest> matching;
    std::copy_if(_requests.begin(), _requests.end(), std::back_inserter(matching),
                 [path](const RecordedRequest& request) { return request.path == path; });
    return matching;
}

void Server::ClearRequests() {
    std::lock_guard lock(_requestsMutex);
    _requests.clear();
}

void Server::Serve(const httplib::Request& request, std::string body, httplib::Response& response) {
    RecordedRequest record = Record(request, std::move(body));
    {
        std::lock_guard lock(_requestsMutex);
        // A copy goes into the record, and the local one is used from here on without the lock:
        // another request may make the vector reallocate, and ClearRequests may empty it.
        _requests.push_back(record);
    }
    Reply reply;
    try {
        // A throwing handler becomes a 500 with a console line, so the client still gets an answer
        // and the request stays in the record.
        reply = _router.Route(record);
    } catch (const std::exception& error) {
        engine::Log::Console("ktplox-devserver: " + record.method + " " + record.path + " failed: " + error.what());
        reply = Reply::Status(500);
    }
    Send(std::move(reply), response);
}

void Server::Send(Reply reply, httplib::Response& response) {
    // Runs on the thread serving this request with no record or router lock held, so other
    // requests can go on being answered.
    Hold(reply.delay);
    std::string body = std::move(reply.body);
    // Sealing comes before any cut, so cutAfter counts bytes of the envelope, not of the plain
    // JSON.
    if (reply.enciphered) {
        const Bytes sealed = _envelope.Seal(body);
        body.assign(sealed.begin(), sealed.end());
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    // Only a whole body with a known length goes out directly; a cut or an unannounced length
    // needs the streaming provider.
    if (reply.announceLength && !reply.cutAfter) {
        response.set_content(body, reply.contentType);
        return;
    }
    SetStreamedContent(response, std::move(body), reply, [this](std::chrono::milliseconds stall) { Hold(stall); });
}

void Server::Hold(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        return;
    }
    std::unique_lock lock(_stopMutex);
    // Sleeps for the delay or until Stop sets the flag, whichever comes first. The predicate
    // guards against spurious wake-ups and returns at once when the server is already stopping.
    // The mutex is released while waiting, so several replies can be held together.
    _stopSignal.wait_for(lock, delay, [this] { return _stopping; });
}

}  // namespace devserver
