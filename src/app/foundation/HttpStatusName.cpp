/*
 * Turns a status number into log text by scanning a constant table from front to back, and falls
 * back to the decimal digits when no row matches. The table is fixed at compile time and never
 * written, so threads can share it without a lock.
 */
#include "app/foundation/HttpStatusName.h"

#include <array>
#include <utility>

namespace ktplox {

namespace {

// The one table of status names used in log lines.
constexpr std::array<std::pair<std::int32_t, const char*>, 47> STATUS_NAMES = {{
    {100, "Continue"},
    {101, "SwitchingProtocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "NonAuthoritativeInformation"},
    {204, "NoContent"},
    {205, "ResetContent"},
    {206, "PartialContent"},
    {300, "Ambiguous"},
    {301, "Moved"},
    {302, "Redirect"},
    {303, "RedirectMethod"},
    {304, "NotModified"},
    {305, "UseProxy"},
    {307, "RedirectKeepVerb"},
    {308, "PermanentRedirect"},
    {400, "BadRequest"},
    {401, "Unauthorized"},
    {402, "PaymentRequired"},
    {403, "Forbidden"},
    {404, "NotFound"},
    {405, "MethodNotAllowed"},
    {406, "NotAcceptable"},
    {407, "ProxyAuthenticationRequired"},
    {408, "RequestTimeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "LengthRequired"},
    {412, "PreconditionFailed"},
    {413, "RequestEntityTooLarge"},
    {414, "RequestUriTooLong"},
    {415, "UnsupportedMediaType"},
    {416, "RequestedRangeNotSatisfiable"},
    {417, "ExpectationFailed"},
    {421, "MisdirectedRequest"},
    {422, "UnprocessableEntity"},
    {426, "UpgradeRequired"},
    {428, "PreconditionRequired"},
    {429, "TooManyRequests"},
    {431, "RequestHeaderFieldsTooLarge"},
    {500, "InternalServerError"},
    {501, "NotImplemented"},
    {502, "BadGateway"},
    {503, "ServiceUnavailable"},
    {504, "GatewayTimeout"},
    {505, "HttpVersionNotSupported"},
}};

}  // namespace

std::string HttpStatusName(std::int32_t status) {
    // The scan does not rely on the rows being in order, and the first match wins. The array size
    // has to match the number of rows: a larger one would leave {0, nullptr} entries at the end,
    // and status 0 would then build a string from a null pointer.
    for (const auto& [code, name] : STATUS_NAMES) {
        if (code == status) {
            return name;
        }
    }
    // 418 has no row, so it comes back as "418".
    return std::to_string(status);
}

}  // namespace ktplox
