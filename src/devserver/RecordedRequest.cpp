/*
 * Looks up headers, query values and the JSON body in a stored request. Nothing is cached, so a
 * lookup scans or parses again on each call.
 */
#include "devserver/RecordedRequest.h"

#include <algorithm>
#include <cctype>

namespace devserver {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so a prefix does not match. The casts matter
    // because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
    const auto found = std::find_if(headers.begin(), headers.end(),
                                    [&](const auto& header) { return EqualsIgnoringCase(header.first, name); });
    return found != headers.end() ? found->second : std::string();
}

std::optional<std::string> RecordedRequest::QueryValue(std::string_view name) const {
    // Unlike header names, query names must match in case.
    const auto found = std::find_if(query.begin(), query.end(), [&](const auto& pair) { return pair.first == name; });
    if (found == query.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<nlohmann::ordered_json> RecordedRequest::JsonBody() const {
    // With exceptions off, broken text gives a discarded value, which the object test rejects too.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    return json;
}

}  // namespace devserver
