#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ktplox {

// Member order matters for request bodies and files, so the app uses the
// order-keeping object model everywhere.
using JSON = nlohmann::ordered_json;

// Every failure of the member access below; records built from server data
// let it abort their constructor (and with it the request that brought the
// data).
class JSONException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A required member is missing, or a required text is empty. The message
// is exactly what logs and analytics show: "\"code\" not found".
class JSONFormatException : public JSONException {
public:
    using JSONException::JSONException;
};

// A value of the wrong kind: an object or array expected and something else
// found, or a value the conversion below rejects.
class JSONConversionException : public JSONException {
public:
    using JSONException::JSONException;
};

// Member access with one vocabulary for every record constructor.
//
// A member is present when the object has it, whatever its value: an explicit
// null counts as present. Values convert the same way in every getter:
//   text     <- text as is; number and boolean as their JSON text ("12", "1.0",
//               "true"); null gives none; object or array fail.
//   integers <- integer numbers in range; floating numbers only when they are
//               whole (12.0 -> 12, 12.7 fails); texts holding a decimal integer
//               ("12"; "12.5" and " 12" fail); booleans, null and the rest fail.
//   float    <- any number; texts holding a decimal number ("12.5"); values
//               beyond the float range, booleans, null and the rest fail.
//   boolean  <- booleans; numbers (zero is false); the texts "true" and
//               "false" in any letter case; null and the rest fail.
class JSONExtensions {
public:
    // Required members: a missing member fails with "\"<name>\" not found".
    static const JSON& RequireValue(const JSON& object, std::string_view name);
    static const JSON& GetObject(const JSON& object, std::string_view name);
    static const JSON& GetArray(const JSON& object, std::string_view name);
    static std::optional<std::string> GetString(const JSON& object, std::string_view name);
    // Also fails with "empty string for <name>" on null or "".
    static std::string GetNonEmptyString(const JSON& object, std::string_view name);
    static std::int32_t GetInt(const JSON& object, std::string_view name);
    static std::int64_t GetLong(const JSON& object, std::string_view name);
    static float GetFloat(const JSON& object, std::string_view name);
    static bool GetBool(const JSON& object, std::string_view name);

    // Optional members: absent gives the default (none for the forms without
    // one); present members convert as above.
    static bool ContainsNotNull(const JSON& object, std::string_view name);
    static const JSON* OptObject(const JSON& object, std::string_view name);
    static const JSON* OptArray(const JSON& object, std::string_view name);
    static std::optional<std::string> OptString(const JSON& object, std::string_view name);
    static std::optional<std::string> OptString(const JSON& object, std::string_view name,
                                                std::string_view defaultText);
    static std::int32_t OptInt(const JSON& object, std::string_view name, std::int32_t defaultValue);
    static std::int64_t OptLong(const JSON& object, std::string_view name, std::int64_t defaultValue);
    static float OptFloat(const JSON& object, std::string_view name, float defaultValue);
    static bool OptBool(const JSON& object, std::string_view name, bool defaultValue);

    // One text per element in order; nulls are left out, an object or array
    // fails the whole call.
    static std::vector<std::string> ToStringList(const JSON& array);

    // The converter's results in element order. Every element must be an
    // object (anything else fails the whole call); an element whose
    // conversion throws is skipped without a word.
    template <typename Converter>
    static auto ToListCatch(const JSON& array, Converter&& converter) {
        return ToListCatchWithIndex(array, [&](std::size_t, const JSON& element) { return converter(element); });
    }

    // As ToListCatch; the converter also gets the element's position, and
    // skipped elements still use theirs up.
    template <typename Converter>
    static auto ToListCatchWithIndex(const JSON& array, Converter&& converter) {
        using Result = std::decay_t<decltype(converter(std::size_t{}, array))>;
        RequireArray(array);
        std::vector<Result> results;
        for (std::size_t index = 0; index < array.size(); ++index) {
            const JSON& element = array[index];
            RequireObjectElement(element, index);
            try {
                results.push_back(converter(index, element));
            } catch (const std::exception&) {
                // A bad record costs only itself.
            }
        }
        return results;
    }

    // The conversions of the table above; name only goes into the failure text.
    static std::optional<std::string> ToText(const JSON& value, std::string_view name);
    static std::int64_t ToLong(const JSON& value, std::string_view name);
    static std::int32_t ToInt(const JSON& value, std::string_view name);
    static float ToFloat(const JSON& value, std::string_view name);
    static bool ToBool(const JSON& value, std::string_view name);

private:
    static const JSON* Find(const JSON& object, std::string_view name);
    static void RequireArray(const JSON& array);
    static void RequireObjectElement(const JSON& element, std::size_t index);
};

}  // namespace ktplox
