#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace ktplox {

// Texts the app may one day show in other languages, fetched by key with the
// Chinese default. No string table is loaded, so every lookup answers its
// default; the keys and defaults the callers pass are what users see.
class LocalizationManager {
public:
    // The single service, created on first use.
    static LocalizationManager& Manager();
    // Tests only: the service as first made, not initialised.
    static void ResetForTests();

    // Called once by the start-up initialisation; there is nothing to load.
    void Initialize();
    bool IsInitialized() const;

    // The table's text for the key, else defaultText.
    std::string GetString(std::string_view key, std::string_view defaultText) const;

private:
    LocalizationManager() = default;

    bool _initialized = false;
    std::unordered_map<std::string, std::string> _stringTable;
};

}  // namespace ktplox
