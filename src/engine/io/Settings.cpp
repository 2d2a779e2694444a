/*
 * Answers typed settings from three layers: values set in code win over environment variables, and
 * these win over settings.json in the assets directory. A getter asks the single shared store for
 * the raw JSON value, then a converter for the wanted type either accepts it or makes the getter
 * return the fallback. The file is read on the first lookup and kept until Reset, whereas the
 * environment is consulted on each lookup that no override answers. One mutex guards the store,
 * and messages are logged after it is released.
 */
#include "engine/io/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

#ifndef KTPLOX_ASSETS_DIR
// Used when the build defines no directory; being relative, it depends on the working directory.
#define KTPLOX_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

using nlohmann::json;

constexpr const char* SETTINGS_FILE = "settings.json";

// Holds the parsed file, the overrides and the names already complained about. Its mutex is not
// recursive, so code that runs under it must not call back into the store.
class SettingsStore {
public:
    static SettingsStore& Instance() {
        static SettingsStore store;
        return store;
    }

    // Returns a copy, so the caller can convert the value without the lock.
    std::optional<json> Find(std::string_view name) {
        std::string problem;
        std::optional<json> value;
        {
            std::lock_guard lock(_mutex);
            problem = LoadOnce();
            value = FindLocked(name);
        }
        // Logged outside the lock: a log listener may read a setting itself and would otherwise
        // block on the same mutex.
        if (!problem.empty()) {
            Log::Error(problem);
        }
        return value;
    }

    void Set(std::string_view name, json value) {
        std::lock_guard lock(_mutex);
        _overrides.insert_or_assign(std::string(name), std::move(value));
    }

    void Unset(std::string_view name) {
        std::lock_guard lock(_mutex);
        if (auto it = _overrides.find(name); it != _overrides.end()) {
            _overrides.erase(it);
        }
    }

    // Forgets the complaints too, so a value that is still bad is logged again. The file is read
    // anew by the next lookup, not here.
    void Reset() {
        std::lock_guard lock(_mutex);
        _loaded = false;
        _file = json::object();
        _overrides.clear();
        _complained.clear();
    }

    // True the first time a name is reported, so a bad value is logged once.
    bool FirstComplaint(std::string_view name) {
        std::lock_guard lock(_mutex);
        return _complained.emplace(name).second;
    }

private:
    // The message to log when the file could not be used, once.
    std::string LoadOnce() {
        if (_loaded) {
            return {};
        }
        // Set even if loading fails below, so a missing file is reported once and not looked for
        // again until Reset.
        _loaded = true;
        std::filesystem::path path = Settings::AssetsDir() / SETTINGS_FILE;
        std::optional<std::string> text = Files::ReadText(path);
        if (!text) {
            return "settings file missing: \"" + path.string() + "\"";
        }
        json parsed = json::parse(*text, nullptr, false);
        if (!parsed.is_object()) {
            return "settings file is not a JSON object: \"" + path.string() + "\"";
        }
        _file = std::move(parsed);
        return {};
    }

    std::optional<json> FindLocked(std::string_view name) const {
        if (auto it = _overrides.find(name); it != _overrides.end()) {
            return it->second;
        }
        // Environment values arrive as JSON strings whatever their meaning, which is why the
        // converters below also accept text.
        if (const char* environment = std::getenv(Settings::EnvironmentName(name).c_str())) {
            return json(environment);
        }
        // A null in the file counts as not set.
        if (auto it = _file.find(name); it != _file.end() && !it->is_null()) {
            return *it;
        }
        return std::nullopt;
    }

    std::mutex _mutex;
    bool _loaded = false;
    json _file = json::object();
    std::map<std::string, json, std::less<>> _overrides;
    std::set<std::string, std::less<>> _complained;
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // The cast to unsigned char is required: tolower is undefined for negative char values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Numbers and booleans become their JSON text, so 8080 gives "8080" and true gives "true". Arrays,
// objects and null do not convert.
std::optional<std::string> ToString(const json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) {
        return value.dump();
    }
    return std::nullopt;
}

std::optional<std::int64_t> ToInt(const json& value) {
    // An unsigned value above INT64_MAX would wrap to a negative number, so it is refused.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)) {
        return value.get<std::int64_t>();
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string& text = value.get_ref<const std::string&>();
    std::int64_t result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be consumed: "42" converts, while "42x", " 42" and "+42" do not. A
    // number too large for 64 bits sets error.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return result;
}

std::optional<bool> ToBool(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    // Only 0 and 1 stand for booleans; 2 is treated as a wrong type instead of as true.
    if (value.is_number_integer() && (value == 0 || value == 1)) {
        return value == 1;
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string text = Lower(Trim(value.get_ref<const std::string&>()));
    if (text == "1" || text == "true" || text == "yes" || text == "on") {
        return true;
    }
    if (text == "0" || text == "false" || text == "no" || text == "off") {
        return false;
    }
    return std::nullopt;
}

// One item that is not a string refuses the whole list, so a caller never gets a shortened one.
std::optional<std::vector<std::string>> ArrayOfStrings(const json& value) {
    std::vector<std::string> items;
    for (const json& item : value) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

// Blank pieces are dropped: "a, b,,c" gives a, b and c, and an empty text gives an empty list.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string item = Trim(text.substr(0, comma));
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
        // Without a further comma the rest becomes empty, which ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return items;
}

std::optional<std::vector<std::string>> ToList(const json& value) {
    if (value.is_array()) {
        return ArrayOfStrings(value);
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string& text = value.get_ref<const std::string&>();
    // Text that opens with a bracket is taken as JSON, the form to use for items that contain
    // commas. If it does not parse, it is refused instead of being split at its commas.
    if (Trim(text).starts_with('[')) {
        json parsed = json::parse(text, nullptr, false);
        return parsed.is_array() ? ArrayOfStrings(parsed) : std::nullopt;
    }
    return SplitCommas(text);
}

bool IsEmptyText(const json& value) { return value.is_string() && value.get_ref<const std::string&>().empty(); }

// The setting converted, else the fallback. An empty text (an environment
// variable set to nothing) gives the fallback where it has no meaning of its
// own; anything else that does not convert is logged once.
template <typename T, typename Convert>
T Get(std::string_view name, T fallback, Convert convert, bool emptyIsFallback) {
    std::optional<json> value = SettingsStore::Instance().Find(name);
    // Only a truly empty text is covered here; one made of spaces goes on to the converter.
    if (!value || (emptyIsFallback && IsEmptyText(*value))) {
        return fallback;
    }
    if (std::optional<T> converted = convert(*value)) {
        return *converted;
    }
    // Complaints are kept by name alone, so reading one bad setting as two types still logs a
    // single warning.
    if (SettingsStore::Instance().FirstComplaint(name)) {
        Log::Warning("setting \"" + std::string(name) + "\" has a value of the wrong type; using its default");
    }
    return fallback;
}

}  // namespace

std::filesystem::path Settings::AssetsDir() {
    // Read straight from the environment, not through the store: LoadOnce calls this while holding
    // the store's mutex, and a lookup there would lock it again.
    const char* overridden = std::getenv("KTPLOX_ASSETS_DIR");
    return overridden && *overridden ? std::filesystem::path(overridden) : std::filesystem::path(KTPLOX_ASSETS_DIR);
}

// True also for a value of the wrong type, for which the typed getters still return their
// fallback.
bool Settings::Has(std::string_view name) { return SettingsStore::Instance().Find(name).has_value(); }

std::string Settings::GetString(std::string_view name, std::string_view fallback) {
    // An empty text is a valid string, so it is returned as it is and does not give the fallback.
    return Get<std::string>(name, std::string(fallback), ToString, false);
}

std::int64_t Settings::GetInt(std::string_view name, std::int64_t fallback) {
    return Get<std::int64_t>(name, fallback, ToInt, true);
}

bool Settings::GetBool(std::string_view name, bool fallback) { return Get<bool>(name, fallback, ToBool, true); }

std::vector<std::string> Settings::GetList(std::string_view name, std::vector<std::string> fallback) {
    // Here an empty text means an empty list, which lets an environment variable clear a list that
    // the file sets.
    return Get<std::vector<std::string>>(name, std::move(fallback), ToList, false);
}

void Settings::Set(std::string_view name, nlohmann::json value) {
    SettingsStore::Instance().Set(name, std::move(value));
}

void Settings::Unset(std::string_view name) { SettingsStore::Instance().Unset(name); }

void Settings::Reset() { SettingsStore::Instance().Reset(); }

// Builds the variable name by upper-casing letters and replacing anything but letters and digits
// with "_": "data_dir" becomes KTPLOX_DATA_DIR. Names that differ just in case or punctuation,
// such as "a.b" and "a-b", share one variable.
std::string Settings::EnvironmentName(std::string_view name) {
    std::string environment = "KTPLOX_";
    for (char c : name) {
        environment += std::isalnum(static_cast<unsigned char>(c))
                           ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                           : '_';
    }
    return environment;
}

}  // namespace engine
