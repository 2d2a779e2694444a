#pragma once

#include <string>
#include <vector>

#include "app/foundation/FormDataPart.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/PostDataRequest.h"

namespace ktplox {

// Builds and describes the bodies of the request kinds.
class RequestBodies {
public:
    static constexpr const char* JSON_CONTENT_TYPE = "application/json; charset=utf-8";
    static constexpr const char* TEXT_PART_CONTENT_TYPE = "text/plain; charset=utf-8";
    static constexpr const char* FILE_PART_CONTENT_TYPE = "image/png";

    // Compact UTF-8 JSON: no blanks; texts escape only quotes, backslashes
    // and control characters.
    static HttpContent JSONContent(const JSON& parameters);

    // multipart/form-data with a fresh GUID as boundary; file parts are read
    // now (a file that cannot be read fails the call).
    static HttpContent MultipartContent(const std::vector<FormDataPart>& parts);

    // "POST: <url>, parameters: <body>" with credentials masked.
    static std::string DescribeJSON(const std::string& url, const JSON& parameters);
    static std::string DescribeMultipart(const std::string& url, const std::vector<FormDataPart>& parts);
};

}  // namespace ktplox
