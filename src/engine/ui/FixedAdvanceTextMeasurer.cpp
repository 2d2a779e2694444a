/*
 * Walks the text once by code point, keeping the width of the current line and of the widest line
 * so far.
 */
#include "engine/ui/FixedAdvanceTextMeasurer.h"

#include <algorithm>

#include "engine/core/Text.h"

namespace engine {

TextMetrics FixedAdvanceTextMeasurer::Measure(std::string_view content, const TextGenerationSettings& settings) const {
    if (content.empty()) {
        return {};
    }
    float charWidth = _advance * static_cast<float>(settings.fontSize);
    float limit = settings.generationExtents.x;
    bool wraps = settings.wrap && limit > 0.0f;
    TextMetrics metrics;
    metrics.lineCount = 1;
    float line = 0.0f;
    for (std::size_t at = 0; at < content.size();) {
        std::string_view character = CharacterAt(content, at);
        at += character.size();
        if (character == "\n") {
            ++metrics.lineCount;
            line = 0.0f;
            continue;
        }
        // A line that is still empty takes its character even when that is wider than the limit,
        // so no blank lines appear. With characters 10 wide and a limit of 25, the third would
        // reach 30 and opens line two.
        if (wraps && line > 0.0f && line + charWidth > limit) {
            ++metrics.lineCount;
            line = 0.0f;
        }
        line += charWidth;
        metrics.width = std::max(metrics.width, line);
    }
    metrics.height = static_cast<float>(metrics.lineCount) * static_cast<float>(settings.fontSize) * settings.lineSpacing;
    return metrics;
}

}  // namespace engine
