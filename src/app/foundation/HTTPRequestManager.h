#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/PostDataRequest.h"
#include "engine/core/Task.h"
#include "engine/crypto/Bytes.h"
#include "engine/net/HttpClient.h"

namespace ktplox {

// The app's single HTTP client: typed API requests with the response
// envelope, plain POSTs and GETs for partners and analytics, and file
// downloads for the caches. Every operation starts on the main thread and
// resumes there.
//
// Retries: a transport failure (no connection, the per-attempt time-out, a
// broken answer) is retried after RETRY_DELAY_MS on the application clock
// up to the attempt count; a status outside 200-299 fails at once with
// HttpFailException and is never retried.
class HTTPRequestManager {
public:
    static constexpr std::int64_t RETRY_DELAY_MS = 3000;
    // Each attempt of an API call or GET may take this long, whole exchange.
    static constexpr std::int64_t DEFAULT_REQUEST_TIMEOUT_MS = 10000;
    static constexpr const char* REQUEST_TIMEOUT_SETTING = "request_timeout_ms";
    // A download may wait this long for its headers, and as long again
    // between bytes of its body.
    static constexpr std::int64_t DOWNLOAD_TIMEOUT_MS = 30000;
    static constexpr const char* DOWNLOAD_TIMEOUT_SETTING = "download_timeout_ms";

    // (bytes written so far, announced length or -1); on the main thread.
    using ProgressCallback = std::function<void(std::int64_t written, std::int64_t length)>;

    static HTTPRequestManager& Manager();

    // Posts the request's body, reads the envelope and builds T from its data
    // member. Every failure is logged once on AppLogger::Default and reaches
    // the caller unchanged. The request is read before this returns: it need
    // not outlive the call.
    template <typename T>
    engine::Task<T> RequestDataAsync(const PostDataRequest<T>& request);

    // The answer body of a POST, with retries.
    engine::Task<engine::crypto::Bytes> RequestContentAsync(std::string url, HttpContent content,
                                                            std::int32_t maxRequestTimes);
    // The same, decoded as UTF-8 text.
    engine::Task<std::string> PostAsync(std::string url, HttpContent content, std::int32_t maxRequestTimes);
    // The text goes out as "application/json", UTF-8.
    engine::Task<std::string> PostJSONAsync(std::string url, std::string jsonContent, std::int32_t maxRequestTimes);

    // The text as a JSON object; DataRequestInvalidJSONException carrying the
    // text for anything else.
    static JSON ParseContent(std::string_view text);
    // The text as any JSON value, or a discarded value when it is not JSON
    // or nests deeper than answers do.
    static JSON ParseAnswer(std::string_view text);

    // Reads an answer as the request describes it: deciphers it when asked,
    // checks the envelope's code and builds T (BaseData itself without a
    // data member).
    template <typename T>
    static T ParseResponseData(const PostDataRequest<T>& request, engine::crypto::ByteView bytes) {
        return ParseResponseData<T>(request.Format(), bytes);
    }
    template <typename T>
    static T ParseResponseData(const ResponseFormat& format, engine::crypto::ByteView bytes);

    // A GET answered whatever its status; transport failures reach the caller.
    engine::Task<engine::net::HttpResponse> SendAsync(std::string url);
    // A GET whose outcome is only logged; the task always completes normally.
    engine::Task<void> SendUrlAsync(std::string label, std::string url);
    // The body of a GET, whatever its status.
    engine::Task<engine::crypto::Bytes> FetchData(std::string url);
    engine::Task<std::string> FetchString(std::string url);

    // Downloads url to path with retries (every failure, a lack of space
    // included, is retried). path is removed first and appears only complete:
    // the body goes to path + ".tmp", which is renamed into place at the end.
    // A failed attempt leaves neither file.
    engine::Task<void> DownloadToFileAsync(std::string path, std::string url, std::int32_t maxRequestTimes,
                                           ProgressCallback progress = {});
    // One attempt.
    engine::Task<void> DownloadToFileAsync(std::string path, std::string url, ProgressCallback progress = {});

private:
    struct Envelope {
        std::string message;
        JSON object;
    };

    HTTPRequestManager();

    // Checks the answer up to its code; throws the request failure kinds.
    static Envelope ReadEnvelope(const ResponseFormat& format, engine::crypto::ByteView bytes);
    static void LogFailure(const std::string& requestText, const std::exception_ptr& failure);
    static std::int64_t RequestTimeoutMs();
    static std::int64_t DownloadTimeoutMs();
    // The positive value of the setting, else the fallback.
    static std::int64_t TimeoutMs(const char* setting, std::int64_t fallback);

    template <typename T>
    static engine::Task<T> Typed(std::string requestText, ResponseFormat format,
                                 engine::Task<engine::crypto::Bytes> content);

    engine::net::HttpClient _httpClient;
};

template <typename T>
T HTTPRequestManager::ParseResponseData(const ResponseFormat& format, engine::crypto::ByteView bytes) {
    Envelope envelope = ReadEnvelope(format, bytes);
    if constexpr (std::is_same_v<T, BaseData>) {
        return BaseData(BaseData::SUCCESS_CODE, std::move(envelope.message));
    } else {
        const JSON& data = format.dataType == BaseData::ResponseJSONDataType::Array
                               ? JSONExtensions::GetArray(envelope.object, format.dataName)
                               : JSONExtensions::GetObject(envelope.object, format.dataName);
        return T(data);
    }
}

template <typename T>
engine::Task<T> HTTPRequestManager::RequestDataAsync(const PostDataRequest<T>& request) {
    std::string requestText = request.ToString();
    AppLogger::Net().Verbose("start " + requestText);
    try {
        return Typed<T>(requestText, request.Format(),
                        RequestContentAsync(request.url, request.CreatePostContent(), request.maxRequestTimes));
    } catch (...) {
        LogFailure(requestText, std::current_exception());
        return engine::Task<T>::FromException(std::current_exception());
    }
}

template <typename T>
engine::Task<T> HTTPRequestManager::Typed(std::string requestText, ResponseFormat format,
                                          engine::Task<engine::crypto::Bytes> content) {
    try {
        const engine::crypto::Bytes bytes = co_await std::move(content);
        co_return ParseResponseData<T>(format, bytes);
    } catch (...) {
        LogFailure(requestText, std::current_exception());
        throw;
    }
}

}  // namespace ktplox
