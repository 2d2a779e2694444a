#pragma once

#include "engine/net/Transfer.h"

namespace engine::net {

// A request whose whole answer is kept in memory (HttpClient::Send).
class RequestTransfer : public Transfer {
public:
    RequestTransfer(const TransferSetup& setup, HttpMethod method, Bytes body);

    Task<HttpResponse> GetTask() const { return _completion.GetTask(); }
    void Complete(CURLcode code) override;

protected:
    std::size_t OnBody(const char* data, std::size_t size) override;

private:
    Bytes _requestBody;  // libcurl reads it in place while the transfer runs
    HttpResponse _response;
    TaskCompletionSource<HttpResponse> _completion;
};

}  // namespace engine::net
