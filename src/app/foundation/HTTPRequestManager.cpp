/*
 * Carries the app's POSTs, GETs and file downloads over one shared client and checks the answers
 * to API calls. For a typed request, RequestContentAsync fetches the bytes, then ReadEnvelope
 * deciphers, parses and checks them before the header's templates build the result. POSTs and
 * downloads each have their own retry loop with different rules about what is worth repeating,
 * while GETs get a single attempt. Downloads write to a temporary file that takes its final name
 * only after the transfer is complete.
 */
#include "app/foundation/HTTPRequestManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/foundation/AppInstance.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/HttpStatusName.h"
#include "app/foundation/LogMasking.h"
#include "app/foundation/RequestBodies.h"
#include "engine/core/Delay.h"
#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/net/UrlParts.h"

namespace ktplox {

// Tasks are named before they are awaited: GCC 12 destroys the temporaries
// of a co_await operand twice.
namespace {

using engine::crypto::ByteView;
using engine::crypto::Bytes;

// Answers nest a few levels; anything deeper is refused before the log or a
// record constructor walks it recursively.
constexpr int MAX_ANSWER_DEPTH = 64;

// Thrown by the parser callback to abandon a parse midway; ParseAnswer catches it, so callers
// never see it.
class TooDeep : public std::runtime_error {
public:
    TooDeep() : std::runtime_error("JSON nested too deep") {}
};

}  // namespace

JSON HTTPRequestManager::ParseAnswer(std::string_view text) {
    try {
        return JSON::parse(
            text,
            // depth counts the containers around the one being opened.
            [](int depth, JSON::parse_event_t event, JSON&) {
                const bool opens =
                    event == JSON::parse_event_t::object_start || event == JSON::parse_event_t::array_start;
                // The outermost container has depth 0, so 64 nested levels pass and the 65th is
                // refused.
                if (opens && depth >= MAX_ANSWER_DEPTH) {
                    throw TooDeep();
                }
                return true;
            },
            false);
    } catch (const TooDeep&) {
        // The parser's no-exceptions flag covers syntax errors only, not what the callback throws.
        // Both cases thus end in the same discarded value, and callers need one check.
        return JSON(JSON::value_t::discarded);
    }
}

namespace {

JSON RequireObject(JSON parsed, std::string_view text) {
    // A discarded value is not an object either, so broken JSON, arrays and bare numbers all fail
    // here with the original text.
    if (!parsed.is_object()) {
        throw DataRequestInvalidJSONException(std::string(text));
    }
    return parsed;
}

// The view borrows the bytes and must not outlive them; ToText makes the owning copy.
std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string ToText(const Bytes& bytes) {
    return std::string(AsText(bytes));
}

// Copies the url and body instead of moving them, so the retry loop can build a new request from
// the same content for each attempt.
engine::net::HttpRequest PostRequest(const std::string& url, const HttpContent& content,
                                     std::chrono::milliseconds timeout) {
    engine::net::HttpRequest request;
    request.method = engine::net::HttpMethod::Post;
    request.url = url;
    request.headers = {{"Content-Type", content.contentType}};
    request.body = content.bytes;
    request.timeout = timeout;
    return request;
}

}  // namespace

HTTPRequestManager& HTTPRequestManager::Manager() {
    static HTTPRequestManager manager;
    return manager;
}

HTTPRequestManager::HTTPRequestManager() : _httpClient(AppInstance::CreateHttpClientHandler()) {}

std::int64_t HTTPRequestManager::RequestTimeoutMs() {
    return TimeoutMs(REQUEST_TIMEOUT_SETTING, DEFAULT_REQUEST_TIMEOUT_MS);
}

std::int64_t HTTPRequestManager::DownloadTimeoutMs() { return TimeoutMs(DOWNLOAD_TIMEOUT_SETTING, DOWNLOAD_TIMEOUT_MS); }

std::int64_t HTTPRequestManager::TimeoutMs(const char* setting, std::int64_t fallback) {
    const std::int64_t timeout = engine::Settings::GetInt(setting, fallback);
    // Zero and negative settings count as unset: 0 for the request time-out gives 10000 ms.
    return timeout > 0 ? timeout : fallback;
}

// Shared by RequestDataAsync, for failures before the task exists, and Typed, for those while
// awaiting or parsing. Each failure passes through just one of them, which keeps it to one log
// entry.
void HTTPRequestManager::LogFailure(const std::string& requestText, const std::exception_ptr& failure) {
    AppLogger::Default().Error(requestText + " fail: " + engine::Log::DescribeException(failure));
}

engine::Task<Bytes> HTTPRequestManager::RequestContentAsync(std::string url, HttpContent content,
                                                            std::int32_t maxRequestTimes) {
    // Zero or a negative count still means one attempt.
    const std::int32_t attempts = std::max<std::int32_t>(1, maxRequestTimes);
    const std::chrono::milliseconds timeout(RequestTimeoutMs());
    for (std::int32_t attempt = 1;; ++attempt) {
        try {
            auto sending = _httpClient.Send(PostRequest(url, content, timeout));
            engine::net::HttpResponse response = co_await std::move(sending);
            if (!response.IsSuccess()) {
                throw HttpFailException(response.status);
            }
            co_return std::move(response.body);
        } catch (const engine::net::HttpTransportError&) {
            // With three attempts, the first two failures each lead to a pause and the third
            // leaves here with its original exception.
            if (attempt >= attempts) {
                throw;
            }
        }
        // A co_await is not allowed inside a catch handler, so the pause has to come after it.
        auto pause = engine::Delay(RETRY_DELAY_MS);
        co_await pause;
    }
}

engine::Task<std::string> HTTPRequestManager::PostAsync(std::string url, HttpContent content,
                                                        std::int32_t maxRequestTimes) {
    auto posting = RequestContentAsync(std::move(url), std::move(content), maxRequestTimes);
    co_return ToText(co_await posting);
}

engine::Task<std::string> HTTPRequestManager::PostJSONAsync(std::string url, std::string jsonContent,
                                                            std::int32_t maxRequestTimes) {
    HttpContent content{RequestBodies::JSON_CONTENT_TYPE, Bytes(jsonContent.begin(), jsonContent.end())};
    return PostAsync(std::move(url), std::move(content), maxRequestTimes);
}

JSON HTTPRequestManager::ParseContent(std::string_view text) {
    return RequireObject(ParseAnswer(text), text);
}

HTTPRequestManager::Envelope HTTPRequestManager::ReadEnvelope(const ResponseFormat& format, ByteView bytes) {
    if (bytes.empty()) {
        AppLogger::Net().Error("response bytes empty");
        throw DataRequestEmptyContentException();
    }
    // Must live as long as the function: after deciphering, bytes and then text are views into
    // this buffer.
    Bytes plain;
    if (format.needDecrypt) {
        plain = CryptoUtils::Decrypt(bytes);
        // An empty result is how a failed decryption shows itself here.
        if (plain.empty()) {
            AppLogger::Net().Error("decrypt response bytes faild");
            throw DecryptDataFailException();
        }
        bytes = plain;
    }
    const std::string_view text = AsText(bytes);
    // Parsed without the object check first, so that the masked description is logged even for an
    // answer that RequireObject then refuses.
    JSON parsed = ParseAnswer(text);
    AppLogger::Net().Verbose("post " + format.url + " result: " + LogMasking::DescribeAnswer(parsed, text.size()));
    JSON object = RequireObject(std::move(parsed), text);
    // Read before the code is checked, because the exception for a failing code carries it too.
    std::string message = JSONExtensions::OptString(object, "msg", "").value_or("");
    const std::int32_t code = JSONExtensions::GetInt(object, "code");
    if (code != BaseData::SUCCESS_CODE) {
        throw DataRequestInvalidCodeException(code, std::move(message));
    }
    return {std::move(message), std::move(object)};
}

engine::Task<engine::net::HttpResponse> HTTPRequestManager::SendAsync(std::string url) {
    engine::net::HttpRequest request;
    request.url = std::move(url);
    request.timeout = std::chrono::milliseconds(RequestTimeoutMs());
    return _httpClient.Send(std::move(request));
}

engine::Task<void> HTTPRequestManager::SendUrlAsync(std::string label, std::string url) {
    // Queries carry ids, error texts and signatures: the log gets the address without them.
    const std::string logged = engine::net::WithoutQuery(url);
    std::string outcome;
    try {
        // The url is moved away here, so the loggable form has to be taken before this point.
        auto sending = SendAsync(std::move(url));
        const engine::net::HttpResponse response = co_await std::move(sending);
        if (response.IsSuccess()) {
            AppLogger::Default().Verbose("send " + label + " " + logged + " success");
            co_return;
        }
        // A bad status and an exception both end up as text in outcome and share the log line
        // below; nothing is rethrown.
        outcome = HttpStatusName(response.status);
    } catch (...) {
        outcome = engine::Log::DescribeException(std::current_exception());
    }
    AppLogger::Default().VerboseFormat("send {0} {1} failed: {2}", label, logged, outcome);
}

engine::Task<Bytes> HTTPRequestManager::FetchData(std::string url) {
    auto sending = SendAsync(std::move(url));
    // An error page comes back just like data; a caller that must tell them apart needs SendAsync
    // and its status.
    co_return (co_await sending).body;
}

engine::Task<std::string> HTTPRequestManager::FetchString(std::string url) {
    auto fetching = FetchData(std::move(url));
    co_return ToText(co_await fetching);
}

engine::Task<void> HTTPRequestManager::DownloadToFileAsync(std::string path, std::string url,
                                                           std::int32_t maxRequestTimes, ProgressCallback progress) {
    const std::int32_t attempts = std::max<std::int32_t>(1, maxRequestTimes);
    for (std::int32_t attempt = 1;; ++attempt) {
        try {
            // Passes copies, since a later attempt needs the same values. Nothing is resumed: each
            // attempt deletes both files and starts over.
            auto downloading = DownloadToFileAsync(path, url, progress);
            co_await downloading;
            co_return;
        } catch (const std::exception&) {
            if (attempt >= attempts) {
                throw;
            }
        }
        auto pause = engine::Delay(RETRY_DELAY_MS);
        co_await pause;
    }
}

engine::Task<void> HTTPRequestManager::DownloadToFileAsync(std::string path, std::string url,
                                                           ProgressCallback progress) {
    AppLogger::Net().Verbose("start donwload " + engine::net::WithoutQuery(url) + " to " + path);
    const std::string temporary = path + DataLayout::DOWNLOAD_SUFFIX;
    std::exception_ptr failure;
    try {
        // The old file goes first, so after a failure nobody can mistake it for the new download.
        FileUtils::DeleteFile(path);
        FileUtils::DeleteFile(temporary);
        // Made absolute because a bare name such as "a.zip" has an empty parent path, which would
        // leave no directory to check for space.
        const std::string directory = std::filesystem::absolute(path).parent_path().string();
        engine::net::DownloadCallbacks callbacks;
        // Before the first byte is written: a body that cannot fit never starts.
        callbacks.onHeaders = [directory](std::int64_t length) {
            // Throws when the body would not fit; a length below 1 passes unchecked.
            FileUtils::CheckAvailableSpace(directory, length);
            return true;
        };
        callbacks.onProgress = std::move(progress);
        auto downloading = _httpClient.Download(url, temporary, std::chrono::milliseconds(DownloadTimeoutMs()),
                                                std::move(callbacks));
        const engine::net::DownloadResult result = co_await std::move(downloading);
        if (!result.IsComplete()) {
            throw HttpFailException(result.status);
        }
        std::error_code error;
        // The temporary name is path plus a suffix, so both lie in the same directory and the move
        // needs no copying of the content.
        std::filesystem::rename(temporary, path, error);
        if (error) {
            throw engine::IOException("cannot move the download into place at \"" + path + "\": " + error.message());
        }
        co_return;
    } catch (...) {
        // Kept so that the cleanup below runs before the caller sees the failure; success has
        // already returned and skips it.
        failure = std::current_exception();
    }
    std::error_code ignored;
    // An error from the removal is dropped, otherwise it would replace the failure that matters.
    std::filesystem::remove(temporary, ignored);
    std::rethrow_exception(failure);
}

}  // namespace ktplox
