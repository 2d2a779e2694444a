#pragma once

#include <string>
#include <string_view>

#include "engine/ui/TextMeasurer.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace engine {

// One pango layout with the options texts are both measured and drawn
// with, so what layout measured is what the screen shows: the settings'
// family (DEFAULT_FONT when empty) at fontSize pixels (negative counts as
// 0), bold and italic as the style says, no hinting and unrounded glyph
// positions (sizes do not snap to the pixel grid), lines broken at word
// boundaries and inside a word only where a word alone is too wide, the
// wrap width rounded up to the next pango unit. Main thread only.
class PangoTextLayout {
public:
    static constexpr const char* DEFAULT_FONT = "WenQuanYi Micro Hei";

    enum class Alignment { Left, Center, Right };

    PangoTextLayout();
    ~PangoTextLayout();
    PangoTextLayout(const PangoTextLayout&) = delete;
    PangoTextLayout& operator=(const PangoTextLayout&) = delete;

    // The width lines break at: the box width when the settings wrap and it
    // is above 0, else 0 (only line feeds break).
    static float WrapWidth(const TextGenerationSettings& settings);

    // Lays the content out (broken bytes show as replacement characters);
    // the layout stays valid until the next call.
    PangoLayout* Prepare(std::string_view content, const TextGenerationSettings& settings,
                         Alignment alignment = Alignment::Left);

private:
    void SetFont(const TextGenerationSettings& settings);
    void SetText(std::string_view content);

    PangoFontMap* _fontMap = nullptr;
    PangoContext* _context = nullptr;
    PangoLayout* _layout = nullptr;
    PangoFontDescription* _font = nullptr;
    std::string _family;
};

}  // namespace engine
