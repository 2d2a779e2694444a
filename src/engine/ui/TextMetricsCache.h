#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/TextMeasurer.h"

namespace engine {

// Recent measurements by content, font settings and wrap width (0 = no
// wrapping), so texts laid out frame after frame are measured once. Two
// generations of at most `capacity` entries each: a hit in the older one
// moves the entry to the newer; when the newer is full it becomes the
// older, and what was older is dropped. Texts in use stay, old ones age out.
class TextMetricsCache {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 2048;

    explicit TextMetricsCache(std::size_t capacity = DEFAULT_CAPACITY) : _capacity(capacity) {}

    std::optional<TextMetrics> Find(std::string_view content, const TextGenerationSettings& settings,
                                    float wrapWidth);
    void Store(std::string_view content, const TextGenerationSettings& settings, float wrapWidth,
               const TextMetrics& metrics);

private:
    using Map = std::unordered_map<std::string, TextMetrics>;

    // Builds the key in a buffer kept between calls, so a hit allocates nothing.
    const std::string& Key(std::string_view content, const TextGenerationSettings& settings, float wrapWidth);

    std::size_t _capacity;
    std::string _key;
    Map _recent;
    Map _older;
};

}  // namespace engine
