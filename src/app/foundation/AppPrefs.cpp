/*
 * Turns typed preference calls into entries of the engine's default PreferenceStore. Texts and
 * 32-bit integers go straight to the store under the prefixed name, while booleans and 64-bit
 * integers are converted to text and pass through GetString and PutString, which add the prefix,
 * so they must hand over the bare name.
 */
#include "app/foundation/AppPrefs.h"

#include <charconv>

#include "engine/io/PreferenceStore.h"

namespace ktplox {
namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Default(); }

}  // namespace

std::string AppPrefs::GetName(std::string_view name) { return PREFIX + std::string(name); }

std::string AppPrefs::GetString(std::string_view name, std::string_view defaultValue) {
    return Store().GetString(GetName(name), defaultValue);
}

void AppPrefs::PutString(std::string_view name, std::string_view value) { Store().SetString(GetName(name), value); }

bool AppPrefs::GetBoolean(std::string_view name, bool defaultValue) {
    const std::string text = GetString(name, "");
    return text.empty() ? defaultValue : text == "1";
}

void AppPrefs::PutBoolean(std::string_view name, bool value) { PutString(name, value ? "1" : "0"); }

std::int32_t AppPrefs::GetInt(std::string_view name, std::int32_t defaultValue) {
    return Store().GetInt(GetName(name), defaultValue);
}

void AppPrefs::PutInt(std::string_view name, std::int32_t value) { Store().SetInt(GetName(name), value); }

std::int64_t AppPrefs::GetLong(std::string_view name, std::int64_t defaultValue) {
    const std::string text = GetString(name, "");
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it can't use, so next must also reach the end:
    // "12ab" yields 12 but leaves next at 'a' and gives the default.
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return text.empty() || error != std::errc() || next != end ? defaultValue : value;
}

void AppPrefs::PutLong(std::string_view name, std::int64_t value) { PutString(name, std::to_string(value)); }

}  // namespace ktplox
