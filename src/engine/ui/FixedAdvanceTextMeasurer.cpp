#include "engine/ui/FixedAdvanceTextMeasurer.h"

#include <algorithm>

namespace engine {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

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
    for (char byte : content) {
        if (IsContinuationByte(byte)) {
            continue;
        }
        if (byte == '\n') {
            ++metrics.lineCount;
            line = 0.0f;
            continue;
        }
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
