/*
 * Caches text sizes in two maps under a byte string built from the content and its settings. Find
 * looks in the recent map, then in the older one, and Store retires the recent map once it is
 * full.
 */
#include "engine/ui/TextMetricsCache.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace engine {
namespace {

template <typename T>
void AppendBytes(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

}  // namespace

const std::string& TextMetricsCache::Key(std::string_view content, const TextGenerationSettings& settings,
                                         float wrapWidth) {
    // Fixed-size fields first and the font's length, so no two settings
    // and contents make the same key.
    _key.clear();
    AppendBytes(_key, settings.fontSize);
    AppendBytes(_key, settings.fontStyle);
    AppendBytes(_key, settings.lineSpacing);
    AppendBytes(_key, wrapWidth);
    // Without the length, font "ab" with content "c" and font "a" with content "bc" would give the
    // same key.
    AppendBytes(_key, static_cast<std::uint32_t>(settings.font.size()));
    _key.append(settings.font);
    _key.append(content);
    return _key;
}

std::optional<TextMetrics> TextMetricsCache::Find(std::string_view content, const TextGenerationSettings& settings,
                                                  float wrapWidth) {
    const std::string& key = Key(content, settings, wrapWidth);
    if (auto found = _recent.find(key); found != _recent.end()) {
        return found->second;
    }
    auto old = _older.find(key);
    if (old == _older.end()) {
        return std::nullopt;
    }
    // Copied before extract, which invalidates the iterator. Moving the node itself avoids copying
    // its key string.
    TextMetrics metrics = old->second;
    _recent.insert(_older.extract(old));
    return metrics;
}

void TextMetricsCache::Store(std::string_view content, const TextGenerationSettings& settings, float wrapWidth,
                             const TextMetrics& metrics) {
    if (_recent.size() >= _capacity) {
        _older = std::move(_recent);
        // A moved-from map has an unspecified content, so it is emptied explicitly.
        _recent.clear();
    }
    _recent.insert_or_assign(Key(content, settings, wrapWidth), metrics);
}

}  // namespace engine
