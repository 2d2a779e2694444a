/*
 * Reads URLs through libcurl's URL API, so a check on the result agrees with what the client would
 * request. Parse loads the URL into a handle that frees itself, pulls the parts out through Part
 * and lowers the case of scheme and host, which IsLoopback relies on for its plain comparisons.
 * WithoutQuery and QueryParameters work on the raw text instead and never fail on a malformed URL.
 */
#include "engine/net/UrlParts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <arpa/inet.h>

#include <curl/curl.h>

namespace engine::net {
namespace {

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// curl_url_get allocates the text, so it is copied and freed here. A part the URL lacks comes back
// as an error code and becomes nullopt.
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

// Plus signs must go before the percent codes: "a%2Bb+c" gives "a+b c", while the other order
// would turn the decoded plus into a space too. The returned length is used because %00 may decode
// to a zero byte.
std::string FormDecode(std::string text) {
    std::replace(text.begin(), text.end(), '+', ' ');
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length);
    if (!decoded) {
        return {};
    }
    std::string value(decoded, static_cast<std::size_t>(length));
    curl_free(decoded);
    return value;
}

}  // namespace

std::optional<UrlParts> UrlParts::Parse(const std::string& url, const std::string& base) {
    ParsedUrl parsed(curl_url(), &curl_url_cleanup);
    // The base goes in first: setting a relative reference on a handle that already holds a URL
    // resolves it against that URL.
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

std::vector<std::pair<std::string, std::string>> QueryParameters(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> parameters;
    const std::size_t start = url.find('?');
    if (start == std::string::npos) {
        return parameters;
    }
    // For "a?x=1#f" start is 1 and the "#" at 5, so 3 characters are taken. Without a "#" the
    // length is huge and substr stops at the end.
    const std::string query = url.substr(start + 1, url.find('#', start) - start - 1);
    std::size_t begin = 0;
    // The last pair sets end to query.size(), so begin passes it and the loop ends. Empty pairs,
    // as in "a=1&&b", are skipped.
    while (begin <= query.size()) {
        const std::size_t end = std::min(query.find('&', begin), query.size());
        const std::string pair = query.substr(begin, end - begin);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            parameters.emplace_back(FormDecode(pair.substr(0, equals)),
                                    equals == std::string::npos ? std::string() : FormDecode(pair.substr(equals + 1)));
        }
        begin = end + 1;
    }
    return parameters;
}

}  // namespace engine::net
