/*
 * Collects encoded query pairs in one string and joins them to the base address only in ToString,
 * so more pairs can be appended after the text was taken. Only values go through FormEncode; a
 * name is appended as given and must already be fit for a query.
 */
#include "app/foundation/URLBuilder.h"

#include <utility>

namespace ktplox {
namespace {

// The servers decode with the rules of HTML forms, which keep these marks
// as they are; libcurl's escaping follows RFC 3986 instead ("~" kept, "!" encoded).
bool IsKept(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
        case '!': case '(': case ')': case '*': case '-': case '.': case '_':
            return true;
        default:
            return false;
    }
}

}  // namespace

URLBuilder::URLBuilder(std::string baseUrl) : _baseUrl(std::move(baseUrl)) {}

URLBuilder& URLBuilder::AppendParameter(std::string_view name, std::string_view text) {
    if (name.empty()) {
        return *this;
    }
    if (!_query.empty()) {
        _query += '&';
    }
    _query.append(name);
    _query += '=';
    _query += FormEncode(text);
    return *this;
}

// The minus sign is among the kept marks, so -5 is sent as "-5".
URLBuilder& URLBuilder::AppendParameter(std::string_view name, std::int64_t value) {
    return AppendParameter(name, std::to_string(value));
}

std::string URLBuilder::ToString() const { return _query.empty() ? _baseUrl : _baseUrl + "?" + _query; }

std::string URLBuilder::FormEncode(std::string_view text) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed, and a negative value would index outside the digit table
        // below. As unsigned, the byte 0xE6 splits into 14 and 6 and gives "%e6".
        const auto c = static_cast<unsigned char>(ch);
        if (IsKept(c)) {
            encoded += ch;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += HEX_DIGITS[c >> 4];
            encoded += HEX_DIGITS[c & 0x0f];
        }
    }
    return encoded;
}

}  // namespace ktplox
