/*
 * Checks a request, turns it and the client's options into a TransferSetup, and hands the
 * resulting transfer to the client's worker. Send and Download take the same path: check the URL,
 * fill the setup, create the transfer, take its task, add it to the worker. Whatever is thrown on
 * the way comes back as a failed task, so callers handle one kind of failure.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include "engine/io/Settings.h"
#include "engine/net/CurlWorker.h"
#include "engine/net/DownloadTransfer.h"
#include "engine/net/RequestTransfer.h"

namespace engine::net {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values, which a plain char above 127 may have.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Checked before anything is sent; libcurl's protocol limits stand behind
// this for redirects.
void CheckUrl(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    // With no flags set, libcurl does not guess a missing scheme, so "example.com/a" is refused
    // here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        throw HttpTransportError(HttpFailureKind::RefusedUrl, "the URL is malformed or of an unsupported scheme");
    }
    char* scheme = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    // Copied before curl_free releases the original; a scheme that could not be read becomes empty
    // and is refused below.
    const std::string schemeText = scheme ? scheme : "";
    curl_free(scheme);
    if (schemeText != "http" && schemeText != "https") {
        throw HttpTransportError(HttpFailureKind::RefusedUrl, "only http and https URLs are fetched");
    }
}

// A limit below 1 stands for the default.
std::int64_t SizeLimit(const char* setting, std::int64_t fallback) {
    const std::int64_t limit = Settings::GetInt(setting, fallback);
    return limit > 0 ? limit : fallback;
}

// Call it inside a catch block only, where current_exception has something to hold.
template <typename T>
Task<T> Failed() {
    return Task<T>::FromException(std::current_exception());
}

}  // namespace

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (EqualsIgnoringCase(header.name, name)) {
            return header.value;
        }
    }
    return std::nullopt;
}

const char* HttpFailureKindName(HttpFailureKind kind) {
    switch (kind) {
        case HttpFailureKind::Timeout:
            return "timeout";
        case HttpFailureKind::Connect:
            return "connect";
        case HttpFailureKind::Tls:
            return "tls";
        case HttpFailureKind::RefusedUrl:
            return "refused url";
        case HttpFailureKind::TooLarge:
            return "too large";
        case HttpFailureKind::Other:
            break;
    }
    return "other";
}

HttpTransportError::HttpTransportError(HttpFailureKind kind, const std::string& message)
    : std::runtime_error(message), _kind(kind) {}

HttpClient::HttpClient(HttpClientOptions options)
    : _options(std::move(options)), _worker(std::make_shared<CurlWorker>()) {}

int HttpClient::TransfersInFlight() { return Transfer::LiveCount(); }

HttpClient::~HttpClient() = default;

Task<HttpResponse> HttpClient::Send(HttpRequest request) {
    try {
        CheckUrl(request.url);
        TransferSetup setup;
        setup.url = std::move(request.url);
        setup.headers = std::move(request.headers);
        // A value set on the request wins over the client's option, also when it is false.
        setup.followRedirects = request.followRedirects.value_or(_options.followRedirects);
        setup.acceptCompressed = request.acceptCompressed.value_or(_options.decompress);
        setup.proxy = _options.proxy;
        setup.timeout = request.timeout;
        // Read for each request, so a changed setting applies from the next one on.
        setup.bodyLimit = SizeLimit(MAX_ANSWER_BYTES_SETTING, DEFAULT_MAX_ANSWER_BYTES);
        auto transfer = std::make_shared<RequestTransfer>(setup, request.method, std::move(request.body));
        // Taken before the transfer is moved into the worker, since the pointer is empty
        // afterwards.
        auto task = transfer->GetTask();
        _worker->Add(std::move(transfer));
        return task;
    } catch (...) {
        return Failed<HttpResponse>();
    }
}

Task<DownloadResult> HttpClient::Download(std::string url, std::filesystem::path targetPath,
                                          std::chrono::milliseconds timeout, DownloadCallbacks callbacks) {
    try {
        CheckUrl(url);
        // Files are kept as sent, so no compression is asked for.
        TransferSetup setup;
        setup.url = std::move(url);
        setup.followRedirects = _options.followRedirects;
        setup.proxy = _options.proxy;
        // Goes to headersTimeout rather than timeout, which would cut off a large download that is
        // still making progress.
        setup.headersTimeout = timeout;
        setup.bodyLimit = SizeLimit(MAX_DOWNLOAD_BYTES_SETTING, DEFAULT_MAX_DOWNLOAD_BYTES);
        // Lifts the loopback restriction for downloads that start on http; one that starts on
        // https is still not followed to http.
        setup.httpRedirectsAnywhere = true;
        auto transfer = std::make_shared<DownloadTransfer>(setup, std::move(targetPath), std::move(callbacks));
        auto task = transfer->GetTask();
        _worker->Add(std::move(transfer));
        return task;
    } catch (...) {
        return Failed<DownloadResult>();
    }
}

}  // namespace engine::net
