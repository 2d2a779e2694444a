#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/foundation/BaseData.h"
#include "engine/net/HttpClient.h"

namespace ktplox {

// The body of one POST: its content type and its bytes.
struct HttpContent {
    std::string contentType;
    engine::net::Bytes bytes;
};

// What reading an answer needs to know of its request.
struct ResponseFormat {
    std::string url;
    bool needDecrypt = true;
    BaseData::ResponseJSONDataType dataType = BaseData::ResponseJSONDataType::Object;
    std::string dataName = "data";
};

// The part of a request description that does not depend on its result type.
class PostDataRequestBase {
public:
    static constexpr const char* BASE_PATH = "/talmorith";
    static constexpr std::int32_t DEFAULT_MAX_REQUEST_TIMES = 3;
    static constexpr const char* API_HOST_SETTING = "api_host";
    static constexpr const char* TEST_API_HOST_SETTING = "test_api_host";

    // The API's base: the "api_host" setting followed by the base path. A
    // host that is plain http and not on this machine counts as none.
    static std::string BaseUrl();
    // The base used while the test API switch is on: "test_api_host" + base
    // path, with the same rule.
    static std::string TestBaseUrl();

    virtual ~PostDataRequestBase() = default;

    // The request's text form, for log lines only; credentials are masked.
    virtual std::string ToString() const = 0;
    // A new body for one send.
    virtual HttpContent CreatePostContent() const = 0;

    ResponseFormat Format() const;

    std::string url;
    bool responseNeedDecrypt = true;
    BaseData::ResponseJSONDataType responseJSONDataType = BaseData::ResponseJSONDataType::Object;
    // An empty name means "data".
    std::string responseJSONDataName = "data";
    // Transport attempts; values below 1 count as 1.
    std::int32_t maxRequestTimes = DEFAULT_MAX_REQUEST_TIMES;

protected:
    // The base is chosen now: a request built before the test switch changes keeps its URL.
    explicit PostDataRequestBase(std::string_view subPath);
    PostDataRequestBase(const PostDataRequestBase&) = default;
    PostDataRequestBase& operator=(const PostDataRequestBase&) = default;
};

// A typed POST to the API: T is BaseData itself, or a record constructible
// from the answer's data member (a JSON object, or an array when the request
// says Array).
template <typename T>
class PostDataRequest : public PostDataRequestBase {
public:
    using ResultType = T;

protected:
    using PostDataRequestBase::PostDataRequestBase;
};

}  // namespace ktplox
