/*
 * Reads members out of parsed JSON with strict conversions, so data of the wrong shape ends in an
 * exception and not in a quietly wrong value. Required getters go through RequireValue and
 * optional ones through Find; scalar getters of both families then share the same conversions, so
 * a present member behaves alike in either. A missing member raises JSONFormatException, an
 * unusable value JSONConversionException. No state is kept, and returned references and pointers
 * lead into the caller's document.
 */
#include "app/foundation/JSONExtensions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ktplox {

namespace {

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The message names the JSON type found but not the value: "count" cannot be read as an integer
// from string. Being noreturn lets ToBool end on this call without a return.
[[noreturn]] void ThrowConversion(std::string_view name, const JSON& value, std::string_view wanted) {
    throw JSONConversionException(Quoted(name) + " cannot be read as " + std::string(wanted) + " from " +
                                  value.type_name());
}

// The whole text must be the number: no blanks, no trailing characters.
template <typename Number>
std::optional<Number> ParseWhole(const std::string& text) {
    Number number{};
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but no plus, so "-5" parses and "+5" fails. Reading "12.5"
    // as an integer succeeds with 12 and stops at the dot, which is why stop is compared with end.
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int64_t> WholeNumber(double value) {
    // 2^63 is exactly representable; anything at or beyond it overflows.
    constexpr double LIMIT = 9223372036854775808.0;
    // Casting a double outside the target range is undefined, so the range is checked first. The
    // two bounds differ because -2^63 fits an int64 and 2^63 does not.
    if (!std::isfinite(value) || std::trunc(value) != value || value >= LIMIT || value < -LIMIT) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<float> InFloatRange(double value) {
    // 1e39 is finite as a double but too large for a float. The texts "inf" and "nan", which
    // from_chars accepts, are also stopped here.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

}  // namespace

const JSON* JSONExtensions::Find(const JSON& object, std::string_view name) {
    // Even an optional lookup fails when the container is not an object, so a malformed parent is
    // not mistaken for an absent member.
    if (!object.is_object()) {
        throw JSONConversionException("cannot look up " + Quoted(name) + " in " + object.type_name());
    }
    auto found = object.find(name);
    // The pointer holds only while the object lives and is not changed.
    return found == object.end() ? nullptr : &*found;
}

const JSON& JSONExtensions::RequireValue(const JSON& object, std::string_view name) {
    const JSON* value = Find(object, name);
    if (value == nullptr) {
        throw JSONFormatException(Quoted(name) + " not found");
    }
    return *value;
}

const JSON& JSONExtensions::GetObject(const JSON& object, std::string_view name) {
    const JSON& value = RequireValue(object, name);
    if (!value.is_object()) {
        ThrowConversion(name, value, "an object");
    }
    return value;
}

const JSON& JSONExtensions::GetArray(const JSON& object, std::string_view name) {
    const JSON& value = RequireValue(object, name);
    if (!value.is_array()) {
        ThrowConversion(name, value, "an array");
    }
    return value;
}

std::optional<std::string> JSONExtensions::GetString(const JSON& object, std::string_view name) {
    return ToText(RequireValue(object, name), name);
}

std::string JSONExtensions::GetNonEmptyString(const JSON& object, std::string_view name) {
    std::optional<std::string> text = GetString(object, name);
    // Null arrives as none and "" as an empty text; both are refused, while a text of blanks
    // passes.
    if (!text || text->empty()) {
        throw JSONFormatException("empty string for " + std::string(name));
    }
    return *text;
}

std::int32_t JSONExtensions::GetInt(const JSON& object, std::string_view name) {
    return ToInt(RequireValue(object, name), name);
}

std::int64_t JSONExtensions::GetLong(const JSON& object, std::string_view name) {
    return ToLong(RequireValue(object, name), name);
}

float JSONExtensions::GetFloat(const JSON& object, std::string_view name) {
    return ToFloat(RequireValue(object, name), name);
}

bool JSONExtensions::GetBool(const JSON& object, std::string_view name) {
    return ToBool(RequireValue(object, name), name);
}

bool JSONExtensions::ContainsNotNull(const JSON& object, std::string_view name) {
    return Find(object, name) != nullptr;
}

const JSON* JSONExtensions::OptObject(const JSON& object, std::string_view name) {
    // Only absence gives nullptr; a present null or other kind throws from GetObject.
    return Find(object, name) ? &GetObject(object, name) : nullptr;
}

const JSON* JSONExtensions::OptArray(const JSON& object, std::string_view name) {
    return Find(object, name) ? &GetArray(object, name) : nullptr;
}

std::optional<std::string> JSONExtensions::OptString(const JSON& object, std::string_view name) {
    const JSON* value = Find(object, name);
    return value ? ToText(*value, name) : std::nullopt;
}

std::optional<std::string> JSONExtensions::OptString(const JSON& object, std::string_view name,
                                                     std::string_view defaultText) {
    const JSON* value = Find(object, name);
    // The default stands in only for an absent member. An explicit null still gives none, so
    // callers who need a text must handle that too.
    return value ? ToText(*value, name) : std::optional<std::string>(defaultText);
}

std::int32_t JSONExtensions::OptInt(const JSON& object, std::string_view name, std::int32_t defaultValue) {
    const JSON* value = Find(object, name);
    return value ? ToInt(*value, name) : defaultValue;
}

std::int64_t JSONExtensions::OptLong(const JSON& object, std::string_view name, std::int64_t defaultValue) {
    const JSON* value = Find(object, name);
    return value ? ToLong(*value, name) : defaultValue;
}

float JSONExtensions::OptFloat(const JSON& object, std::string_view name, float defaultValue) {
    const JSON* value = Find(object, name);
    return value ? ToFloat(*value, name) : defaultValue;
}

bool JSONExtensions::OptBool(const JSON& object, std::string_view name, bool defaultValue) {
    const JSON* value = Find(object, name);
    return value ? ToBool(*value, name) : defaultValue;
}

std::vector<std::string> JSONExtensions::ToStringList(const JSON& array) {
    // Checked up front because a null has size 0 and would otherwise pass as an empty list.
    RequireArray(array);
    std::vector<std::string> texts;
    for (std::size_t index = 0; index < array.size(); ++index) {
        // The position serves as the name, so a bad third element is reported as "[2]". The array
        // ["a", null, 3] gives "a" and "3".
        if (auto text = ToText(array[index], "[" + std::to_string(index) + "]")) {
            texts.push_back(std::move(*text));
        }
    }
    return texts;
}

void JSONExtensions::RequireArray(const JSON& array) {
    if (!array.is_array()) {
        ThrowConversion("list", array, "an array");
    }
}

// ToListCatchWithIndex calls this outside its try block, so the exception ends the whole list and
// not just one element.
void JSONExtensions::RequireObjectElement(const JSON& element, std::size_t index) {
    if (!element.is_object()) {
        ThrowConversion("[" + std::to_string(index) + "]", element, "an object");
    }
}

std::optional<std::string> JSONExtensions::ToText(const JSON& value, std::string_view name) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_structured() || value.is_binary()) {
        ThrowConversion(name, value, "text");
    }
    // Strings must be handled before this point, since dump would put quotes around them.
    return value.dump();
}

std::int64_t JSONExtensions::ToLong(const JSON& value, std::string_view name) {
    std::optional<std::int64_t> number;
    // This test must come first: is_number_integer is also true for unsigned values, and reading
    // one above 2^63 - 1 as signed would wrap. Such a value leaves number empty and fails below.
    if (value.is_number_unsigned()) {
        auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            number = static_cast<std::int64_t>(unsignedValue);
        }
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        number = WholeNumber(value.get<double>());
    } else if (value.is_string()) {
        number = ParseWhole<std::int64_t>(value.get_ref<const std::string&>());
    }
    if (!number) {
        ThrowConversion(name, value, "an integer");
    }
    return *number;
}

std::int32_t JSONExtensions::ToInt(const JSON& value, std::string_view name) {
    std::int64_t number = ToLong(value, name);
    // Going through 64 bits makes overflow visible: 2147483648 is read whole and refused here
    // instead of wrapping to a negative number.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        ThrowConversion(name, value, "a 32-bit integer");
    }
    return static_cast<std::int32_t>(number);
}

float JSONExtensions::ToFloat(const JSON& value, std::string_view name) {
    std::optional<float> number;
    if (value.is_number()) {
        number = InFloatRange(value.get<double>());
    } else if (value.is_string()) {
        if (auto parsed = ParseWhole<double>(value.get_ref<const std::string&>())) {
            number = InFloatRange(*parsed);
        }
    }
    if (!number) {
        ThrowConversion(name, value, "a number");
    }
    return *number;
}

bool JSONExtensions::ToBool(const JSON& value, std::string_view name) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        // 2, -1 and 0.5 are all true, whereas the text "1" is refused below.
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        const std::string text = Lowercase(value.get<std::string>());
        if (text == "true" || text == "false") {
            return text == "true";
        }
    }
    ThrowConversion(name, value, "a boolean");
}

}  // namespace ktplox
