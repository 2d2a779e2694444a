#pragma once

#include <array>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ktplox {

namespace detail {

std::string FillPlaceholders(std::string_view format, std::span<const std::string> arguments);
std::string FormatFloating(double value);
std::string FormatFloating(float value);

template <typename T>
inline constexpr bool NO_TEXT_FORM = false;

}  // namespace detail

// The text form an argument takes in a formatted line: booleans as "True" or
// "False", numbers in their shortest exact form, records through their
// ToString, exceptions by their message.
template <typename T>
std::string FormatArgument(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::FormatFloating(value);
    } else if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else if constexpr (std::is_base_of_v<std::exception, T>) {
        return value.what();
    } else {
        static_assert(detail::NO_TEXT_FORM<T>, "this argument has no text form");
    }
}

// Fills the numbered placeholders "{0}", "{1}", ... with the arguments.
// "{{" and "}}" stand for single braces. A placeholder without a matching
// argument stays as written: a log line must never fail.
template <typename... Args>
std::string FormatText(std::string_view format, const Args&... arguments) {
    const std::array<std::string, sizeof...(Args)> texts{FormatArgument(arguments)...};
    return detail::FillPlaceholders(format, texts);
}

}  // namespace ktplox
