#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "engine/net/HttpClient.h"

namespace engine::net {

class CurlWorker;

// What every transfer is set up with.
struct TransferSetup {
    std::string url;
    HttpHeaders headers;
    bool followRedirects = true;
    bool acceptCompressed = false;
    HttpProxy proxy;
    // Whole exchange (Send); zero means no limit.
    std::chrono::milliseconds timeout{0};
    // Downloads: the answer's headers must arrive, and the body may pause, no longer than this.
    std::chrono::milliseconds headersTimeout{0};
    // Bytes of body the transfer may take (how they are counted is the transfer's own).
    std::int64_t bodyLimit = 0;
    // A transfer that started on http may be redirected to http anywhere,
    // not only to this machine.
    bool httpRedirectsAnywhere = false;
};

// One libcurl easy handle and what it has heard so far. Set up on the
// calling thread, then driven by the worker thread alone: the hooks below
// and Complete run there.
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    virtual ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Transfers made and not yet destroyed, in the whole process.
    static int LiveCount();

    CURL* Easy() const { return _easy; }
    void AttachTo(std::weak_ptr<CurlWorker> worker) { _worker = std::move(worker); }

    // The deadline of the final answer's headers while they are awaited.
    std::optional<std::chrono::steady_clock::time_point> PendingHeadersDeadline() const;

    // The transfer has ended: CURLE_OK, libcurl's failure, or the worker's
    // own verdict (time-out, shutdown). Called once.
    virtual void Complete(CURLcode code) = 0;

protected:
    explicit Transfer(const TransferSetup& setup);

    // Body bytes of the final answer; answer like a libcurl write callback.
    virtual std::size_t OnBody(const char* data, std::size_t size) = 0;

    int Status() const;
    std::int64_t ContentLength() const;
    std::int64_t BodyLimit() const { return _bodyLimit; }
    // Ends the transfer from OnBody as TooLarge; answer what it answers.
    std::size_t StopAsTooLarge();
    HttpHeaders TakeHeaders() { return std::move(_headers); }
    // Asks the worker to resume a transfer paused from OnBody.
    void RequestResume();

    // The failure a transfer that ended with code stands for.
    HttpTransportError TransportErrorFor(CURLcode code) const;

private:
    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* self);
    // False when the line ended the transfer.
    bool OnHeaderLine(std::string_view line);
    bool MayRedirectTo(const std::string& location) const;
    std::string RedirectRefusal() const;
    void ApplyCommonOptions(const TransferSetup& setup);
    void ApplyProxy(const HttpProxy& proxy);
    void ApplyHeaders(const HttpHeaders& headers);

    CURL* _easy = nullptr;
    curl_slist* _headerList = nullptr;
    std::weak_ptr<CurlWorker> _worker;
    HttpHeaders _headers;
    int _blockStatus = 0;
    bool _followRedirects = true;
    bool _startedOnHttps = false;
    bool _httpRedirectsAnywhere = false;
    std::int64_t _bodyLimit = 0;
    bool _redirectRefused = false;
    bool _tooLarge = false;
    bool _finalHeadersSeen = false;
    std::optional<std::chrono::steady_clock::time_point> _headersDeadline;
};

}  // namespace engine::net
