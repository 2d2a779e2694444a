#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktplox {

// The app's only access to the preference store. Every name is stored under
// "ktplox-" + name; booleans as the texts "1" and "0", 64-bit integers as
// decimal text, texts and 32-bit integers natively. Each put is written to
// the store's file at once. Main thread.
class AppPrefs {
public:
    static constexpr const char* PREFIX = "ktplox-";

    static std::string GetName(std::string_view name);

    static std::string GetString(std::string_view name, std::string_view defaultValue);
    static void PutString(std::string_view name, std::string_view value);

    // Missing or empty: the default; "1": true; any other text: false.
    static bool GetBoolean(std::string_view name, bool defaultValue);
    static void PutBoolean(std::string_view name, bool value);

    static std::int32_t GetInt(std::string_view name, std::int32_t defaultValue);
    static void PutInt(std::string_view name, std::int32_t value);

    // Missing, empty or not a decimal 64-bit integer: the default (a bad
    // text stays stored until the next put).
    static std::int64_t GetLong(std::string_view name, std::int64_t defaultValue);
    static void PutLong(std::string_view name, std::int64_t value);
};

}  // namespace ktplox
