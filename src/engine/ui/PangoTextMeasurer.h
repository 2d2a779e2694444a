#pragma once

#include <memory>

#include "engine/ui/PangoTextLayout.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/TextMetricsCache.h"

namespace engine {

// Measures texts with pango, laid out by PangoTextLayout (the compositor
// draws with the same options, so drawn text fits its measured box). The
// width is the widest line's logical width; the height is the logical
// height of all lines (each line's ascent plus descent) times lineSpacing,
// so 1 is the font's own line height. Measurements are cached
// (TextMetricsCache). One pango layout is reused for every text: main
// thread only.
class PangoTextMeasurer final : public TextMeasurer {
public:
    static constexpr const char* DEFAULT_FONT = PangoTextLayout::DEFAULT_FONT;

    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    TextMetrics Measure(std::string_view content, const TextGenerationSettings& settings) const override;

private:
    TextMetrics Layout(std::string_view content, const TextGenerationSettings& settings) const;

    std::unique_ptr<PangoTextLayout> _layout;
    mutable TextMetricsCache _cache;
};

}  // namespace engine
