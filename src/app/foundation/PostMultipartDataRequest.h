#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/FormDataPart.h"
#include "app/foundation/PostDataRequest.h"
#include "app/foundation/RequestBodies.h"

namespace ktplox {

// A multipart/form-data request (the photo upload); parts go out in the
// order added.
template <typename T>
class PostMultipartDataRequest : public PostDataRequest<T> {
public:
    explicit PostMultipartDataRequest(std::string_view subPath) : PostDataRequest<T>(subPath) {}

    // A text part; a call with an empty name adds nothing.
    PostMultipartDataRequest& Add(std::string_view name, std::string_view text) {
        return Append(name, text, FormDataPart::PartType::StringValue);
    }

    // A file part, read when a body is built; an empty name adds nothing.
    PostMultipartDataRequest& AddFile(std::string_view name, std::string_view filePath) {
        return Append(name, filePath, FormDataPart::PartType::File);
    }

    const std::vector<FormDataPart>& Parts() const { return _parties; }

    HttpContent CreatePostContent() const override { return RequestBodies::MultipartContent(_parties); }
    std::string ToString() const override { return RequestBodies::DescribeMultipart(this->url, _parties); }

private:
    PostMultipartDataRequest& Append(std::string_view name, std::string_view value, FormDataPart::PartType type) {
        if (!name.empty()) {
            _parties.emplace_back(std::string(name), std::string(value), type);
        }
        return *this;
    }

    std::vector<FormDataPart> _parties;
};

}  // namespace ktplox
