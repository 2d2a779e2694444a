#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The configuration of the platform and the app: assets/settings.json, with
// each setting overridable by the environment variable KTPLOX_<NAME> (the
// name upper-cased, other characters than letters and digits as "_"), and by
// Set from code, which wins over both. The file is read on first use; a
// missing or malformed file is logged once and every getter then answers its
// environment value or default. Safe from any thread.
class Settings {
public:
    // The packaged assets directory: $KTPLOX_ASSETS_DIR when set, else the
    // directory the build was configured with.
    static std::filesystem::path AssetsDir();

    // True when the setting has a value from any source.
    static bool Has(std::string_view name);

    // Typed reads; the default stands for a missing value and for one that
    // does not convert (a Warning is logged once for the latter).
    // Texts from the environment convert: integers as decimal text, booleans
    // as 1/0, true/false, yes/no, on/off, lists as a JSON array of texts or
    // as comma-separated items.
    static std::string GetString(std::string_view name, std::string_view fallback = "");
    static std::int64_t GetInt(std::string_view name, std::int64_t fallback = 0);
    static bool GetBool(std::string_view name, bool fallback = false);
    static std::vector<std::string> GetList(std::string_view name, std::vector<std::string> fallback = {});

    // Sets a value for this process, above the file and the environment.
    static void Set(std::string_view name, nlohmann::json value);
    // Forgets a value given to Set, so the environment and the file apply again.
    static void Unset(std::string_view name);
    // Forgets every value given to Set and the file as read, which the next
    // read loads again (from AssetsDir as it is then).
    static void Reset();

    // "KTPLOX_" + the name upper-cased.
    static std::string EnvironmentName(std::string_view name);
};

}  // namespace engine
