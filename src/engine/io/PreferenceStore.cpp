/*
 * Keeps preferences in a map in memory and mirrors each change to a JSON file. Public calls take
 * the store's lock, and those that need the values load the file first if that has not happened
 * yet. Setters and deletions change the map, mark it dirty and write the whole map out; the mark
 * is cleared after a successful write, so a failed one is retried by the next change or by Save.
 */
#include "engine/io/PreferenceStore.h"

#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

using nlohmann::json;

// Tells whether a JSON number fits the store's integer type: 2147483647 does, 2147483648 does not.
bool IsInt32(const json& value) {
    if (!value.is_number_integer()) {
        return false;
    }
    // Large unsigned values are compared unsigned, because reading 18446744073709551615 as int64
    // would turn it into -1.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    }
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

// Serialises the text on its own, since dump() throws on invalid UTF-8. Checking before the text
// is stored matters: once in the map, it would make each later write of the whole store throw.
void RequireUtf8(std::string_view text) {
    try {
        (void)json(text).dump();
    } catch (const json::type_error&) {
        throw std::invalid_argument("preference text is not valid UTF-8");
    }
}

}  // namespace

namespace {

std::mutex defaultStoreMutex;
std::unique_ptr<PreferenceStore> defaultStore;

}  // namespace

// The reference stays valid until ResetForTests destroys the store. If the data directory cannot
// be created, the exception leaves defaultStore empty and the next call tries again.
PreferenceStore& PreferenceStore::Default() {
    std::lock_guard lock(defaultStoreMutex);
    if (!defaultStore) {
        defaultStore = std::make_unique<PreferenceStore>(DataDirectory::Path() / FILE_NAME);
    }
    return *defaultStore;
}

void PreferenceStore::ResetForTests() {
    std::lock_guard lock(defaultStoreMutex);
    defaultStore.reset();
}

PreferenceStore::PreferenceStore(std::filesystem::path file) : _file(std::move(file)) {}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(_mutex);
    LoadOnce();
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::string>(it->second)) {
        return std::string(fallback);
    }
    return std::get<std::string>(it->second);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) {
    std::lock_guard lock(_mutex);
    LoadOnce();
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::int32_t>(it->second)) {
        return fallback;
    }
    return std::get<std::int32_t>(it->second);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    RequireUtf8(key);
    RequireUtf8(value);
    Change(key, Value(std::string(value)));
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    RequireUtf8(key);
    Change(key, Value(value));
}

bool PreferenceStore::HasKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    LoadOnce();
    return _values.find(key) != _values.end();
}

// No UTF-8 check is needed: an invalid key cannot have been stored, so deleting it finds nothing.
void PreferenceStore::DeleteKey(std::string_view key) { Change(key, std::nullopt); }

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    LoadOnce();
    if (!_values.empty()) {
        _values.clear();
        _dirty = true;
    }
    WriteOrLog();
}

void PreferenceStore::Save() {
    std::lock_guard lock(_mutex);
    // No load is needed here, because _dirty is set just by methods that have already loaded the
    // file.
    if (_dirty) {
        WriteLocked();
    }
}

void PreferenceStore::LoadOnce() {
    if (_loaded) {
        return;
    }
    // Set before the work, so a log listener that reads preferences during the warning below does
    // not start a second load.
    _loaded = true;
    std::optional<std::string> text = Files::ReadText(_file);
    if (!text) {
        return;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so takes the branch below.
    json content = json::parse(*text, nullptr, false);
    if (!content.is_object()) {
        // Atomic writes make this a damaged disk or a foreign file; the store
        // starts empty and the next change replaces it.
        Log::Warning("preferences file is not a JSON object, starting empty: \"" + _file.string() + "\"");
        return;
    }
    // Other kinds of value, such as 1.5 or true, are not taken into the map, so the next write
    // leaves them out of the file.
    for (auto& [key, value] : content.items()) {
        if (value.is_string()) {
            _values.emplace(key, value.get<std::string>());
        } else if (IsInt32(value)) {
            _values.emplace(key, value.get<std::int32_t>());
        }
    }
}

// Sets the key, or deletes it when value is nullopt. Storing an equal value or deleting a missing
// key does not mark the store dirty, but the call still ends in WriteOrLog, which retries an
// earlier failed write.
void PreferenceStore::Change(std::string_view key, std::optional<Value> value) {
    std::lock_guard lock(_mutex);
    LoadOnce();
    auto it = _values.find(key);
    if (!value) {
        if (it != _values.end()) {
            _values.erase(it);
            _dirty = true;
        }
    } else if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(*value));
        _dirty = true;
    } else if (it->second != *value) {
        it->second = std::move(*value);
        _dirty = true;
    }
    WriteOrLog();
}

void PreferenceStore::WriteOrLog() {
    if (!_dirty) {
        return;
    }
    try {
        WriteLocked();
    } catch (const IOException& e) {
        Log::Error(std::string("preferences not saved: ") + e.what());
    }
}

// The caller must hold _mutex and have loaded the file, or the write would replace stored
// preferences with an incomplete map.
void PreferenceStore::WriteLocked() {
    json content = json::object();
    for (const auto& entry : _values) {
        std::visit([&content, &entry](const auto& v) { content[entry.first] = v; }, entry.second);
    }
    AtomicFile(_file).Write(content.dump(1, '\t'));
    // Reached just when Write did not throw, so a failure leaves the store dirty.
    _dirty = false;
}

}  // namespace engine
