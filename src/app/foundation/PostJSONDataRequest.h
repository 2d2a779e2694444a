#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/JSONExtensions.h"
#include "app/foundation/PostDataRequest.h"
#include "app/foundation/RequestBodies.h"

namespace ktplox {

// A request whose body is a JSON object; members keep the order of their
// first insertion.
template <typename T>
class PostJSONDataRequest : public PostDataRequest<T> {
public:
    explicit PostJSONDataRequest(std::string_view subPath, JSON parameters = JSON::object())
        : PostDataRequest<T>(subPath), _parameters(std::move(parameters)) {}

    // A member set again keeps its place and takes the new value.
    PostJSONDataRequest& Add(std::string_view name, JSON value) {
        _parameters[std::string(name)] = std::move(value);
        return *this;
    }

    const JSON& Parameters() const { return _parameters; }

    HttpContent CreatePostContent() const override { return RequestBodies::JSONContent(_parameters); }
    std::string ToString() const override { return RequestBodies::DescribeJSON(this->url, _parameters); }

private:
    JSON _parameters;
};

}  // namespace ktplox
