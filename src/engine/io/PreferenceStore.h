#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The persistent key-value store of texts and 32-bit integers. Its content
// is one JSON object in a file (texts as strings, integers as numbers), read
// on first use. Every change is written to the file at once, atomically, so
// nothing set is lost when the process ends without Save. A change whose
// write fails is kept in memory and logged as an Error; the next change or
// Save writes it again. A read of a key under the other type answers the
// default. Keys and texts are UTF-8 (std::invalid_argument otherwise).
// Safe from any thread.
class PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "preferences.json";

    // The store of the app: FILE_NAME in the data directory as it is at the
    // first call (the process keeps that file; tests reset it).
    static PreferenceStore& Default();
    // Tests only: the next Default() opens the data directory as it is then.
    static void ResetForTests();

    explicit PreferenceStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return _file; }

    std::string GetString(std::string_view key, std::string_view fallback = "");
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0);
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes what an earlier failed write left unsaved. Throws IOException
    // when the file cannot be written.
    void Save();

private:
    using Value = std::variant<std::string, std::int32_t>;

    void LoadOnce();
    void Change(std::string_view key, std::optional<Value> value);
    void WriteOrLog();
    void WriteLocked();

    std::filesystem::path _file;
    // Recursive: a log listener that reads preferences runs inside our log calls.
    std::recursive_mutex _mutex;
    bool _loaded = false;
    bool _dirty = false;
    std::map<std::string, Value, std::less<>> _values;
};

}  // namespace engine
