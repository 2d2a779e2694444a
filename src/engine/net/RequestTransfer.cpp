#include "engine/net/RequestTransfer.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::net {

RequestTransfer::RequestTransfer(const TransferSetup& setup, HttpMethod method, Bytes body)
    : Transfer(setup), _requestBody(std::move(body)) {
    if (method == HttpMethod::Post) {
        curl_easy_setopt(Easy(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_requestBody.size()));
        // An empty vector may have no storage, and a null body would make libcurl read from stdin.
        static const std::uint8_t EMPTY_BODY[1] = {};
        curl_easy_setopt(Easy(), CURLOPT_POSTFIELDS, _requestBody.empty() ? EMPTY_BODY : _requestBody.data());
    }
}

// Counted as handed over, after decompression, so a small compressed answer
// cannot grow past the limit in memory.
std::size_t RequestTransfer::OnBody(const char* data, std::size_t size) {
    if (static_cast<std::int64_t>(_response.body.size() + size) > BodyLimit()) {
        return StopAsTooLarge();
    }
    _response.body.insert(_response.body.end(), data, data + size);
    return size;
}

void RequestTransfer::Complete(CURLcode code) {
    if (code != CURLE_OK) {
        const auto error = TransportErrorFor(code);
        Log::Console(std::string("http request failed: ") + HttpFailureKindName(error.Kind()));
        MainThread::Post([completion = _completion, error] { completion.SetException(std::make_exception_ptr(error)); });
        return;
    }
    _response.status = Status();
    _response.headers = TakeHeaders();
    MainThread::Post([completion = _completion, response = std::move(_response)]() mutable {
        completion.SetResult(std::move(response));
    });
}

}  // namespace engine::net
