/*
 * Builds copies of JSON fit for the log, walking objects and arrays recursively and judging each
 * member by its name and by where the JSON came from. The input is left unchanged.
 */
#include "app/foundation/LogMasking.h"

#include <array>

namespace ktplox {

namespace {

constexpr std::array<std::string_view, 4> CREDENTIAL_NAMES = {"token", "accessToken", "refreshToken", "verifyCode"};
constexpr std::string_view REQUEST_CODE_NAME = "code";
constexpr std::string_view WX_AUTH_CODE_NAME = "wx_auth_code";

}  // namespace

bool LogMasking::IsCredential(std::string_view name, Source source) {
    for (std::string_view credential : CREDENTIAL_NAMES) {
        if (name == credential) {
            return true;
        }
    }
    // Only names whose meaning depends on the source get this far; the table above applies to all
    // sources.
    switch (source) {
    case Source::RequestBody:
        return name == REQUEST_CODE_NAME;
    case Source::HostMessage:
        return name == REQUEST_CODE_NAME || name == WX_AUTH_CODE_NAME;
    case Source::Answer:
        break;
    }
    return false;
}

JSON LogMasking::Masked(const JSON& value, Source source) {
    if (value.is_array()) {
        JSON masked = JSON::array();
        for (const JSON& element : value) {
            masked.push_back(Masked(element, source));
        }
        return masked;
    }
    if (!value.is_object()) {
        return value;
    }
    JSON masked = JSON::object();
    for (const auto& [name, member] : value.items()) {
        // The name is judged before descending, so a credential that holds an object is hidden
        // whole: {"token": {"a": 1}} becomes {"token": "******"}.
        masked[name] = IsCredential(name, source) ? JSON(MASK) : Masked(member, source);
    }
    return masked;
}

std::string LogMasking::MaskedText(const JSON& value, Source source) {
    // With the replace handler, invalid UTF-8 turns into replacement characters; the default
    // handler would throw and lose the log line.
    return Masked(value, source).dump(-1, ' ', false, JSON::error_handler_t::replace);
}

std::string LogMasking::DescribeAnswer(const JSON& parsed, std::size_t length) {
    if (parsed.is_discarded()) {
        return "(not JSON, " + std::to_string(length) + " bytes)";
    }
    return MaskedText(parsed, Source::Answer);
}

}  // namespace ktplox
