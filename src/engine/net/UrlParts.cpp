#include "engine/net/UrlParts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <arpa/inet.h>

#include <curl/curl.h>

namespace engine::net {
namespace {

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> Part(const ParsedUrl& parsed, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string value(text);
    curl_free(text);
    return value;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<UrlParts> UrlParts::Parse(const std::string& url, const std::string& base) {
    ParsedUrl parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || (!base.empty() && curl_url_set(parsed.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = Part(parsed, CURLUPART_SCHEME);
    const std::optional<std::string> host = Part(parsed, CURLUPART_HOST);
    if (!scheme || !host) {
        return std::nullopt;
    }
    return UrlParts{Lower(*scheme), Lower(*host),
                    Part(parsed, CURLUPART_USER).has_value() || Part(parsed, CURLUPART_PASSWORD).has_value(),
                    Part(parsed, CURLUPART_PATH).value_or("/")};
}

bool UrlParts::IsLoopback() const {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return (ntohl(address.s_addr) >> 24) == 127;
    }
    return host == "localhost" || host == "[::1]";
}

std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace engine::net
