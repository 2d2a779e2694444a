#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it, kept for the test's assertions and
// handed to endpoint handlers.
struct RecordedRequest {
    std::string method;
    std::string path;      // decoded, without the query
    std::string rawQuery;  // the text after "?", undecoded ("" when none)
    NameValues query;      // decoded pairs in the order they were sent
    NameValues headers;    // as received; the transport keeps them sorted by name
    std::string body;      // the exact body bytes (multipart bodies included)
    std::string remoteAddress;

    // The first value of a header (names compare case-insensitively), "" when absent.
    std::string Header(std::string_view name) const;
    // The first value of a query parameter, none when absent.
    std::optional<std::string> QueryValue(std::string_view name) const;
    // The body as a JSON object keeping member order; none when it is not one.
    std::optional<nlohmann::ordered_json> JsonBody() const;
};

}  // namespace devserver
