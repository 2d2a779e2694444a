#pragma once

#include <optional>
#include <string>

namespace engine::net {

// The parts of an absolute URL that decide where it leads, as the HTTP
// client's own parser reads them, so a check made on them holds for the
// request too.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without port
    bool hasUserInfo = false;

    // None for a malformed URL or one of a scheme the client does not know.
    static std::optional<UrlParts> Parse(const std::string& url);
};

}  // namespace engine::net
