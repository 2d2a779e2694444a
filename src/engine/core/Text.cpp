/*
 * Walks UTF-8 text while counting in UTF-16 units, and escapes control characters. Next decodes
 * and validates one character; counting and cutting step through the text with it, so they agree
 * on where characters begin and on how broken bytes count. EscapeControlCharacters works on raw
 * bytes instead and does not validate.
 */
#include "engine/core/Text.h"

#include <cstdio>
#include <limits>

namespace engine {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// One character of the text: its bytes and its UTF-16 length.
struct Character {
    std::size_t bytes;
    std::size_t units;
    bool valid;
};

// Needs at below text.size(). The lead byte gives the length and its own payload bits, then each
// following byte adds six: E2 82 AC becomes 0x20AC, three bytes and one unit. A failed check
// consumes just one byte, so decoding picks up again at the very next one.
Character Next(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {1, 1, true};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return {1, 1, false};
    }
    if (at + length > text.size()) {
        return {1, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {1, 1, false};
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
    // the Unicode range, and surrogates, which UTF-8 may not encode.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {1, 1, false};
    }
    return {length, codePoint >= 0x10000 ? 2u : 1u, true};
}

}  // namespace

std::string_view CharacterAt(std::string_view text, std::size_t at) { return text.substr(at, Next(text, at).bytes); }

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        auto character = Next(text, at);
        units += character.units;
        at += character.bytes;
    }
    return units;
}

std::string Utf16Substring(std::string_view text, std::size_t start, std::size_t length) {
    // Saturates, since a huge length meaning "to the end" would wrap around to an end before
    // start.
    const std::size_t end = length > std::numeric_limits<std::size_t>::max() - start ? std::numeric_limits<std::size_t>::max()
                                                                                       : start + length;
    std::string result;
    std::size_t unit = 0;
    for (std::size_t at = 0; at < text.size() && unit < end;) {
        auto character = Next(text, at);
        // A character is kept only if all its units fit. Cutting "a", U+1F600, "b" to 2 units
        // keeps "a"; the pair would span units 1 to 3, so it is dropped, and unit moves on to 3,
        // which ends the loop.
        if (unit >= start && unit + character.units <= end) {
            result += character.valid ? text.substr(at, character.bytes) : REPLACEMENT;
        }
        unit += character.units;
        at += character.bytes;
    }
    return result;
}

std::string Utf16Cut(std::string_view text, std::size_t maxUnits) { return Utf16Substring(text, 0, maxUnits); }

std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Zero after the last byte, so a C2 at the very end is not taken for a C1 control.
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0u;
        // C1 controls are U+0080 to U+009F, encoded C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && next >= 0x80 && next <= 0x9F;
        if (!c1 && byte >= 0x20 && byte != 0x7F) {
            escaped += text[at];
            continue;
        }
        const unsigned codePoint = c1 ? next : byte;
        // Skips the second byte of a C1 pair; the loop's own step passes the first.
        at += c1 ? 1 : 0;
        switch (codePoint) {
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default: {
                // Code points here stay at or below 0x9F, so the escape is six characters plus the
                // terminator.
                char unit[8];
                std::snprintf(unit, sizeof unit, "\\u%04x", codePoint);
                escaped += unit;
            }
        }
    }
    return escaped;
}

}  // namespace engine
