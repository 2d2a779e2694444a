#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

// The parts of an absolute URL that decide where it leads, as the HTTP
// client's own parser reads them, so a check made on them holds for the
// request too.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without port
    bool hasUserInfo = false;
    // As written, still percent-encoded, without query or fragment; "/" when
    // the URL names no path.
    std::string path;

    // None for a malformed URL or one of a scheme the client does not know.
    // With a base, a relative reference (a redirect's Location) is read
    // against it.
    static std::optional<UrlParts> Parse(const std::string& url, const std::string& base = {});

    // "localhost", 127.0.0.0/8 or ::1: this machine.
    bool IsLoopback() const;
};

// The URL without its query and fragment, for log lines: queries carry ids
// and signatures.
std::string WithoutQuery(const std::string& url);

// The query's name=value pairs in order, form-decoded ("+" a space, %XX a
// byte), of any address with a "?", whatever its scheme; a pair without
// "=" has an empty value. Empty without a query.
std::vector<std::pair<std::string, std::string>> QueryParameters(const std::string& url);

}  // namespace engine::net
