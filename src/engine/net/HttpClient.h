#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"

namespace engine::net {

using Bytes = std::vector<std::uint8_t>;

enum class HttpMethod { Get, Post };

struct HttpHeader {
    std::string name;
    std::string value;
};

// Sent in this order; answers keep the order the server used.
using HttpHeaders = std::vector<HttpHeader>;

// The value of the first header of that name, compared without regard to case.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;  // http or https only
    HttpHeaders headers;
    Bytes body;  // POST only
    // The whole exchange, redirects included; zero means no limit.
    std::chrono::milliseconds timeout{10000};
    // Unset: the client's options decide.
    std::optional<bool> followRedirects;
    std::optional<bool> acceptCompressed;  // gzip and deflate, decompressed on arrival
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // of the final answer, after redirects
    Bytes body;

    bool IsSuccess() const { return status >= 200 && status <= 299; }
    std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

enum class HttpFailureKind {
    Timeout,
    Connect,     // name resolution or connection
    Tls,         // handshake or certificate verification
    RefusedUrl,  // not an http/https URL, malformed, or a redirect the client does not follow
    TooLarge,    // the answer passed its size limit
    Other,       // a broken or cut-short answer and anything else
};

const char* HttpFailureKindName(HttpFailureKind kind);

// No answer was had. The message never holds the URL, a header or a body, so
// it is safe to log.
class HttpTransportError : public std::runtime_error {
public:
    HttpTransportError(HttpFailureKind kind, const std::string& message);
    HttpFailureKind Kind() const { return _kind; }

private:
    HttpFailureKind _kind;
};

struct HttpProxy {
    enum class Mode {
        None,           // connect directly, whatever the environment says
        SystemDefault,  // the proxy the environment names (http_proxy, https_proxy, no_proxy)
        Address,        // the proxy at address
    };
    Mode mode = Mode::None;
    std::string address;  // "host:port" for Mode::Address
};

struct HttpClientOptions {
    // A transfer that started on https follows https redirects only; one
    // that started on http follows http redirects to this machine, and
    // downloads anywhere. A refused redirect is a RefusedUrl failure.
    bool followRedirects = true;
    bool decompress = true;       // gzip and deflate for Send
    HttpProxy proxy;              // also for downloads
};

struct DownloadCallbacks {
    // On the main thread, once a 2xx answer's headers are in and before any
    // byte is written; contentLength is -1 when the server announced none.
    // Answering false ends the download with nothing written (refused); an
    // exception thrown here fails the download with it, nothing written.
    std::function<bool(std::int64_t contentLength)> onHeaders;
    // On the main thread after each block of at most 4096 bytes written:
    // (bytes written so far, contentLength or -1). All calls come before the
    // download's task completes.
    std::function<void(std::int64_t bytesSoFar, std::int64_t total)> onProgress;
};

struct DownloadResult {
    int status = 0;                   // of the final answer
    std::int64_t contentLength = -1;  // announced length, -1 when none
    std::int64_t bytesWritten = 0;
    bool refused = false;  // onHeaders answered false

    // The target file holds the whole answer body. Otherwise nothing was
    // written: a non-2xx answer is not saved, and a refusal leaves no file.
    bool IsComplete() const { return status >= 200 && status <= 299 && !refused; }
};

class CurlWorker;

// Asynchronous HTTP(S) on libcurl. Every request runs on one worker thread
// shared by the client's transfers; tasks complete on the main thread.
// Certificates are always verified (also the proxy's) against the bundle the
// setting "ca_bundle" names, or libcurl's default bundle when it is empty.
// Answers kept in memory may hold at most MAX_ANSWER_BYTES_SETTING bytes
// after decompression; a download without an announced length stops at
// MAX_DOWNLOAD_BYTES_SETTING. Passing a limit is a TooLarge failure.
// Send and Download may be called from any thread; destroying the client
// ends the transfers still running with a transport failure (Other).
class HttpClient {
public:
    static constexpr const char* MAX_ANSWER_BYTES_SETTING = "max_answer_bytes";
    static constexpr std::int64_t DEFAULT_MAX_ANSWER_BYTES = 16 * 1024 * 1024;
    static constexpr const char* MAX_DOWNLOAD_BYTES_SETTING = "max_download_bytes";
    static constexpr std::int64_t DEFAULT_MAX_DOWNLOAD_BYTES = 1024 * 1024 * 1024;

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();

    // Requests and downloads of every client that have not ended yet.
    static int TransfersInFlight();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Answers every HTTP status as a response; fails with HttpTransportError
    // when no answer was had (an unsupported URL fails before anything is sent).
    Task<HttpResponse> Send(HttpRequest request);

    // GET url into targetPath (created or truncated only once the answer is
    // accepted, mode 0600). timeout bounds the wait for the answer's headers
    // and any pause in the body of that length; the body as a whole has no
    // time limit, and no size limit beyond MAX_DOWNLOAD_BYTES_SETTING when
    // no length was announced.
    // Transport failures and a body cut short fail the task with
    // HttpTransportError and remove what was written; a file that cannot be
    // written fails it with std::system_error.
    Task<DownloadResult> Download(std::string url, std::filesystem::path targetPath,
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(30000),
                                  DownloadCallbacks callbacks = {});

private:
    HttpClientOptions _options;
    std::shared_ptr<CurlWorker> _worker;
};

}  // namespace engine::net
