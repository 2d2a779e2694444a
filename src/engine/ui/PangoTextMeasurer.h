#pragma once

#include <memory>

#include "engine/ui/TextMeasurer.h"
#include "engine/ui/TextMetricsCache.h"

namespace engine {

// Measures texts with pango. The font is the settings' family (DEFAULT_FONT
// when empty) at fontSize pixels (negative counts as 0), bold and italic as
// the style says, without hinting and with unrounded glyph positions, so
// sizes do not snap to the pixel grid; text drawn with the same options fits
// its box. With wrap set and a box width above 0, lines break at word
// boundaries, inside a word only where a word alone is too wide; line feeds
// always break. The width is the widest line's logical width; the height is
// the logical height of all lines (each line's ascent plus descent) times
// lineSpacing, so 1 is the font's own line height. Measurements are cached
// (TextMetricsCache). One pango layout is reused for every text: main
// thread only.
class PangoTextMeasurer final : public TextMeasurer {
public:
    static constexpr const char* DEFAULT_FONT = "WenQuanYi Micro Hei";

    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    TextMetrics Measure(std::string_view content, const TextGenerationSettings& settings) const override;

private:
    struct Pango;

    TextMetrics Layout(std::string_view content, const TextGenerationSettings& settings, float wrapWidth) const;

    std::unique_ptr<Pango> _pango;
    mutable TextMetricsCache _cache;
};

}  // namespace engine
