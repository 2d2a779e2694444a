/*
 * Fills numbered placeholders in a format string from arguments that are already text, and turns
 * floating-point numbers into text. FillPlaceholders walks the format once and asks
 * PlaceholderIndex about each unpaired opening brace. A malformed placeholder is not an error: its
 * characters are copied through.
 */
#include "app/foundation/FormatText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ktplox::detail {
namespace {

// Reads "{digits}" at position start; npos when the text there is no placeholder.
std::size_t PlaceholderIndex(std::string_view format, std::size_t start, std::size_t& end) {
    std::size_t index = 0;
    const char* first = format.data() + start + 1;
    const char* last = format.data() + format.size();
    auto [next, error] = std::from_chars(first, last, index);
    // An empty number, a non-digit or a value too large for size_t sets error, so "{}" and "{x}"
    // stay plain text.
    if (error != std::errc() || next == last || *next != '}') {
        return std::string_view::npos;
    }
    end = static_cast<std::size_t>(next - format.data()) + 1;
    return index;
}

// Plain digits for ordinary magnitudes, "1E+20" style beyond them.
template <typename T>
std::string FormatShortest(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    const T magnitude = std::fabs(value);
    // 1e14 prints as 100000000000000, but 1e15 as 1E+15; the range also keeps fixed notation well
    // within the buffer.
    const bool plain = magnitude == 0 || (magnitude >= static_cast<T>(1e-5) && magnitude < static_cast<T>(1e15));
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (!plain) {
        if (auto e = text.find('e'); e != std::string::npos) {
            text[e] = 'E';
        }
    }
    return text;
}

}  // namespace

std::string FillPlaceholders(std::string_view format, std::span<const std::string> arguments) {
    std::string text;
    text.reserve(format.size());
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        // Pairs are taken before placeholders, so "{{0}}" comes out as "{0}" without using an
        // argument.
        const bool doubled = i + 1 < format.size() && format[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            text += c;
            i += 2;
            continue;
        }
        std::size_t end = 0;
        if (c == '{') {
            const std::size_t index = PlaceholderIndex(format, i, end);
            // npos is never below the size, so this one test rejects both non-placeholders and
            // indexes without an argument. Inserted text is not scanned again.
            if (index < arguments.size()) {
                text += arguments[index];
                i = end;
                continue;
            }
        }
        text += c;
        ++i;
    }
    return text;
}

std::string FormatFloating(double value) { return FormatShortest(value); }
std::string FormatFloating(float value) { return FormatShortest(value); }

}  // namespace ktplox::detail
