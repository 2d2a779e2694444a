#pragma once

#include "engine/ui/TextMeasurer.h"

namespace engine {

// A measurer without fonts, for tests and for running without a display:
// every character (code point) is advance x font size wide and every line is
// font size x line spacing high. Wrapping breaks between any two characters.
class FixedAdvanceTextMeasurer final : public TextMeasurer {
public:
    explicit FixedAdvanceTextMeasurer(float advance = 1.0f) : _advance(advance) {}

    TextMetrics Measure(std::string_view content, const TextGenerationSettings& settings) const override;

private:
    float _advance;
};

}  // namespace engine
