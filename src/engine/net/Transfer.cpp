/*
 * Configures one libcurl easy handle and interprets what it reports, as the common base of
 * requests and downloads. The constructor sets all shared options and registers the static
 * callbacks, which lead body bytes to the subclass's OnBody and header lines to OnHeaderLine. That
 * method tracks the current answer's status and headers, refuses unwanted redirects and notes when
 * the final headers are in. A stop made here reaches libcurl as a short count, so its cause is
 * kept in a flag that TransportErrorFor reads before the libcurl code.
 */
#include "engine/net/Transfer.h"

#include <atomic>

#include <new>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/net/CurlWorker.h"
#include "engine/net/UrlParts.h"

namespace engine::net {
namespace {

// A long, because curl_easy_setopt is variadic and reads this option as one; an int would not be
// converted.
constexpr long MAX_REDIRECTS = 20;
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
constexpr const char* CA_BUNDLE_SETTING = "ca_bundle";

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The result is a view into text and lives no longer than it. Text of nothing but whitespace gives
// an empty view, which is how OnHeaderLine recognises the blank line after a header block.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no status line.
int ParseStatusLine(std::string_view line) {
    if (!line.starts_with("HTTP/")) {
        return 0;
    }
    const auto space = line.find(' ');
    // Three characters must follow the space, but no reason phrase: "HTTP/2 200" has its space at
    // 6 and a length of 10, which is just enough.
    if (space == std::string_view::npos || line.size() < space + 4) {
        return 0;
    }
    int status = 0;
    for (char digit : line.substr(space + 1, 3)) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        // For "200" status goes 2, 20, 200.
        status = status * 10 + (digit - '0');
    }
    return status;
}

// A URL that cannot be parsed counts as not https.
bool StartsOnHttps(const std::string& url) {
    const auto parts = UrlParts::Parse(url);
    return parts && parts->scheme == "https";
}

// Relaxed order is enough for its users, as the count guards no other data.
std::atomic<int>& LiveTransfers() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

Transfer::Transfer(const TransferSetup& setup)
    : _followRedirects(setup.followRedirects),
      _startedOnHttps(StartsOnHttps(setup.url)),
      _httpRedirectsAnywhere(setup.httpRedirectsAnywhere),
      _bodyLimit(setup.bodyLimit) {
    _easy = curl_easy_init();
    if (!_easy) {
        throw std::bad_alloc();
    }
    ApplyCommonOptions(setup);
    ApplyProxy(setup.proxy);
    ApplyHeaders(setup.headers);
    if (setup.headersTimeout.count() > 0) {
        // Runs from construction, so time spent before the worker starts the transfer counts too.
        _headersDeadline = std::chrono::steady_clock::now() + setup.headersTimeout;
    }
    // Counted last: the destructor takes the count back, and it does not run when a step above
    // throws.
    LiveTransfers().fetch_add(1, std::memory_order_relaxed);
}

int Transfer::LiveCount() { return LiveTransfers().load(std::memory_order_relaxed); }

Transfer::~Transfer() {
    LiveTransfers().fetch_sub(1, std::memory_order_relaxed);
    curl_easy_cleanup(_easy);
    // Freed after the handle, because libcurl uses the list in place and does not copy it.
    curl_slist_free_all(_headerList);
}

void Transfer::ApplyCommonOptions(const TransferSetup& setup) {
    // libcurl copies string options such as this one, so setup and the local CA path need not
    // outlive the call.
    curl_easy_setopt(_easy, CURLOPT_URL, setup.url.c_str());
    curl_easy_setopt(_easy, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    curl_easy_setopt(_easy, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(_easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(_easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // Read per transfer so a changed setting applies to the next request.
    const auto caBundle = Settings::GetString(CA_BUNDLE_SETTING);
    if (!caBundle.empty()) {
        curl_easy_setopt(_easy, CURLOPT_CAINFO, caBundle.c_str());
        curl_easy_setopt(_easy, CURLOPT_PROXY_CAINFO, caBundle.c_str());
    }
    curl_easy_setopt(_easy, CURLOPT_FOLLOWLOCATION, setup.followRedirects ? 1L : 0L);
    curl_easy_setopt(_easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    if (setup.acceptCompressed) {
        // Also makes libcurl decompress, so OnBody receives the unpacked bytes. Without it the
        // body arrives as the server sent it.
        curl_easy_setopt(_easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    }
    if (setup.timeout.count() > 0) {
        curl_easy_setopt(_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(setup.timeout.count()));
    }
    if (setup.headersTimeout.count() > 0) {
        // The worker enforces the wait for the headers; these bound connecting and a stalled body.
        curl_easy_setopt(_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.headersTimeout.count()));
        // Rounded up because libcurl takes whole seconds here: 1500 ms becomes 2, and 200 ms
        // becomes 1, where cutting off would give 0 and switch the stall check off.
        const auto stallSeconds = std::chrono::ceil<std::chrono::seconds>(setup.headersTimeout).count();
        // Together with the next option: a transfer averaging below 1 byte per second for that
        // long ends as a timeout.
        curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds));
    }
    curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Transfer::WriteCallback);
    curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &Transfer::HeaderCallback);
    curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);
    // Otherwise a proxy's own 200 answer to CONNECT would reach OnHeaderLine and pass for the
    // final answer, ending the wait for headers too early.
    curl_easy_setopt(_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Lets code that holds just the easy handle get back to this object through CURLINFO_PRIVATE.
    curl_easy_setopt(_easy, CURLOPT_PRIVATE, this);
}

void Transfer::ApplyProxy(const HttpProxy& proxy) {
    switch (proxy.mode) {
        case HttpProxy::Mode::None:
            // An empty proxy also keeps libcurl from reading http_proxy and friends.
            curl_easy_setopt(_easy, CURLOPT_PROXY, "");
            break;
        case HttpProxy::Mode::SystemDefault:
            // Nothing is set, which leaves libcurl to read the environment.
            break;
        case HttpProxy::Mode::Address:
            curl_easy_setopt(_easy, CURLOPT_PROXY, proxy.address.c_str());
            break;
    }
}

void Transfer::ApplyHeaders(const HttpHeaders& headers) {
    auto append = [this](const std::string& line) {
        // On failure the old list is still valid, so _headerList is replaced only after the check.
        auto* list = curl_slist_append(_headerList, line.c_str());
        if (!list) {
            throw std::bad_alloc();
        }
        _headerList = list;
    };
    for (const auto& header : headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // The server sees the caller's headers, not libcurl's defaults; and no
    // 100-continue round trip before a large body.
    for (const char* name : {"Expect", "Accept", "Content-Type"}) {
        if (!FindHeader(headers, name)) {
            // A name with a colon and no value tells libcurl to leave that header out. A header
            // the caller gave is not touched.
            append(std::string(name) + ":");
        }
    }
    curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headerList);
}

// Empty when no headers timeout was set, and again once the final headers are in, so a long body
// is not measured against it.
std::optional<std::chrono::steady_clock::time_point> Transfer::PendingHeadersDeadline() const {
    return _finalHeadersSeen ? std::nullopt : _headersDeadline;
}

// The status of the latest answer received, 0 before there is one.
int Transfer::Status() const {
    long status = 0;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

// The announced length, -1 when the server gave none. For a compressed answer it counts the
// compressed bytes, not those OnBody sees.
std::int64_t Transfer::ContentLength() const {
    curl_off_t length = -1;
    curl_easy_getinfo(_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

void Transfer::RequestResume() {
    // The worker is held weakly; once it is gone there is nothing left to resume.
    if (auto worker = _worker.lock()) {
        worker->Resume(shared_from_this());
    }
}

std::size_t Transfer::WriteCallback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->OnBody(data, size * count);
}

std::size_t Transfer::HeaderCallback(char* data, std::size_t size, std::size_t count, void* self) {
    // Any other count than the one handed over ends the transfer.
    return static_cast<Transfer*>(self)->OnHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

std::size_t Transfer::StopAsTooLarge() {
    // libcurl will report a mere write error for the 0 returned below; this flag lets
    // TransportErrorFor name the real cause.
    _tooLarge = true;
    Log::Console("http answer refused: larger than the limit of " + std::to_string(_bodyLimit) + " bytes");
    return 0;
}

// A body sent over https must not be sent again, nor an answer taken, in
// clear. Plain http stays on this machine (the embedded API stand-in),
// except for a download that started on plain http and so never had more.
bool Transfer::MayRedirectTo(const std::string& location) const {
    const char* current = nullptr;
    curl_easy_getinfo(_easy, CURLINFO_EFFECTIVE_URL, &current);
    // A Location may be relative, so the URL that sent it is passed along as the base.
    const auto target = UrlParts::Parse(location, current ? current : "");
    if (!target) {
        return true;  // libcurl refuses it as malformed or of another scheme
    }
    if (target->scheme != "http") {
        return true;
    }
    // The first URL decides, not the current hop. Started on https, plain http is refused even to
    // loopback; started on http, it is allowed to loopback, or to any host with
    // _httpRedirectsAnywhere.
    return !_startedOnHttps && (_httpRedirectsAnywhere || target->IsLoopback());
}

std::string Transfer::RedirectRefusal() const {
    return _startedOnHttps ? "an https transfer is not followed to plain http"
                           : "a plain http redirect is followed only to this machine";
}

// libcurl hands over the header lines of every answer on the way (redirects,
// interim 1xx); each status line starts a new block, so the last block is the
// final answer's.
bool Transfer::OnHeaderLine(std::string_view line) {
    if (const int status = ParseStatusLine(line)) {
        _blockStatus = status;
        // Drops the previous answer's headers, so after a 302 and a 200 only those of the 200
        // remain.
        _headers.clear();
        return true;
    }
    const auto content = Trim(line);
    if (content.empty()) {
        const auto location = FindHeader(_headers, "Location");
        // A redirect status without a Location leads nowhere and is treated as the final answer.
        const bool followed = _followRedirects && IsRedirectStatus(_blockStatus) && location;
        // Checked at the end of the header block, when Location is known and libcurl has not yet
        // sent the next request.
        if (followed && !MayRedirectTo(*location)) {
            _redirectRefused = true;
            Log::Console("http redirect refused: " + RedirectRefusal());
            return false;
        }
        // Interim answers and followed redirects leave the headers deadline running. In a sequence
        // of 100, 302 and 200 only the 200 ends it; a 404 would as well.
        if (_blockStatus >= 200 && !followed) {
            _finalHeadersSeen = true;
        }
        return true;
    }
    const auto colon = content.find(':');
    if (colon == std::string_view::npos) {
        return true;
    }
    _headers.push_back({std::string(Trim(content.substr(0, colon))), std::string(Trim(content.substr(colon + 1)))});
    return true;
}

HttpTransportError Transfer::TransportErrorFor(CURLcode code) const {
    // The two flags go first because the code for such a stop says no more than that a callback
    // failed.
    if (_redirectRefused) {
        return HttpTransportError(HttpFailureKind::RefusedUrl, RedirectRefusal());
    }
    if (_tooLarge) {
        return HttpTransportError(HttpFailureKind::TooLarge,
                                  "the answer is larger than the limit of " + std::to_string(_bodyLimit) + " bytes");
    }
    // libcurl's own texts for its codes are generic; its error buffer would name hosts, so it is not used.
    const std::string message = curl_easy_strerror(code);
    switch (code) {
        case CURLE_ABORTED_BY_CALLBACK:  // no callback aborts: this is the worker shutting down
            return HttpTransportError(HttpFailureKind::Other, "the HTTP client was closed");
        // Also covers a connection that took too long and a stalled body, so a slow connect is a
        // Timeout and not a Connect failure.
        case CURLE_OPERATION_TIMEDOUT:
            return HttpTransportError(HttpFailureKind::Timeout, message);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpTransportError(HttpFailureKind::Connect, message);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return HttpTransportError(HttpFailureKind::Tls, message);
        // A redirect to another scheme, which MayRedirectTo lets pass, ends here after libcurl has
        // refused it.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpTransportError(HttpFailureKind::RefusedUrl, message);
        // Includes a body cut short and a chain of more than MAX_REDIRECTS redirects.
        default:
            return HttpTransportError(HttpFailureKind::Other, message);
    }
}

}  // namespace engine::net
