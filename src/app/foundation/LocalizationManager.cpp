/*
 * Hands out one process-wide object that answers text lookups.
 */
#include "app/foundation/LocalizationManager.h"

namespace ktplox {

LocalizationManager& LocalizationManager::Manager() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static LocalizationManager* manager = new LocalizationManager();
    return *manager;
}

// Assigns over the existing object, so references already handed out stay valid and see the reset
// state.
void LocalizationManager::ResetForTests() { Manager() = LocalizationManager(); }

void LocalizationManager::Initialize() { _initialized = true; }
bool LocalizationManager::IsInitialized() const { return _initialized; }

std::string LocalizationManager::GetString(std::string_view key, std::string_view defaultText) const {
    const auto entry = _stringTable.find(std::string(key));
    return std::string(entry != _stringTable.end() ? std::string_view(entry->second) : defaultText);
}

}  // namespace ktplox
