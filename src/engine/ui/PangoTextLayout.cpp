#include "engine/ui/PangoTextLayout.h"

#include <algorithm>
#include <cmath>

#include <pango/pangocairo.h>

namespace engine {
namespace {

bool IsBold(FontStyle style) { return style == FontStyle::Bold || style == FontStyle::BoldAndItalic; }
bool IsItalic(FontStyle style) { return style == FontStyle::Italic || style == FontStyle::BoldAndItalic; }

PangoAlignment ToPango(PangoTextLayout::Alignment alignment) {
    switch (alignment) {
        case PangoTextLayout::Alignment::Center: return PANGO_ALIGN_CENTER;
        case PangoTextLayout::Alignment::Right: return PANGO_ALIGN_RIGHT;
        case PangoTextLayout::Alignment::Left: break;
    }
    return PANGO_ALIGN_LEFT;
}

}  // namespace

PangoTextLayout::PangoTextLayout() {
    // A font map of our own, so its font caches go with this object (the
    // thread's default one is never freed) and our font options touch no
    // one else's context.
    _fontMap = pango_cairo_font_map_new();
    _context = pango_font_map_create_context(_fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(_context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(_context, FALSE);
    _layout = pango_layout_new(_context);
    pango_layout_set_wrap(_layout, PANGO_WRAP_WORD_CHAR);
    _font = pango_font_description_new();
}

PangoTextLayout::~PangoTextLayout() {
    pango_font_description_free(_font);
    g_object_unref(_layout);
    g_object_unref(_context);
    g_object_unref(_fontMap);
}

float PangoTextLayout::WrapWidth(const TextGenerationSettings& settings) {
    return settings.wrap && settings.generationExtents.x > 0.0f ? settings.generationExtents.x : 0.0f;
}

PangoLayout* PangoTextLayout::Prepare(std::string_view content, const TextGenerationSettings& settings,
                                      Alignment alignment) {
    SetFont(settings);
    float wrapWidth = WrapWidth(settings);
    // Rounded up, so a box exactly as wide as the text does not break its last word.
    int width = wrapWidth > 0.0f ? static_cast<int>(std::ceil(wrapWidth * PANGO_SCALE)) : -1;
    pango_layout_set_width(_layout, width);
    pango_layout_set_alignment(_layout, ToPango(alignment));
    SetText(content);
    return _layout;
}

void PangoTextLayout::SetFont(const TextGenerationSettings& settings) {
    std::string_view wanted = settings.font.empty() ? std::string_view(DEFAULT_FONT) : settings.font;
    if (wanted != _family) {
        _family = wanted;
        pango_font_description_set_family(_font, _family.c_str());
    }
    // Pango refuses sizes below 0 (a text of size 0 measures nothing).
    int pixels = std::max(settings.fontSize, 0);
    pango_font_description_set_absolute_size(_font, static_cast<double>(pixels) * PANGO_SCALE);
    pango_font_description_set_weight(_font, IsBold(settings.fontStyle) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(_font, IsItalic(settings.fontStyle) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A no-op when nothing changed since the last text.
    pango_layout_set_font_description(_layout, _font);
}

void PangoTextLayout::SetText(std::string_view content) {
    auto length = static_cast<gssize>(content.size());
    if (g_utf8_validate_len(content.data(), content.size(), nullptr)) {
        pango_layout_set_text(_layout, content.data(), static_cast<int>(length));
        return;
    }
    gchar* valid = g_utf8_make_valid(content.data(), length);
    pango_layout_set_text(_layout, valid, -1);
    g_free(valid);
}

}  // namespace engine
