#include "engine/ui/PangoTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <pango/pangocairo.h>

namespace engine {
namespace {

float WrapWidth(const TextGenerationSettings& settings) {
    return settings.wrap && settings.generationExtents.x > 0.0f ? settings.generationExtents.x : 0.0f;
}

bool IsBold(FontStyle style) { return style == FontStyle::Bold || style == FontStyle::BoldAndItalic; }
bool IsItalic(FontStyle style) { return style == FontStyle::Italic || style == FontStyle::BoldAndItalic; }

}  // namespace

struct PangoTextMeasurer::Pango {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* font = nullptr;
    std::string family;

    Pango() {
        // A font map of our own, so its font caches go with the measurer
        // (the thread's default one is never freed) and our font options
        // touch no one else's context.
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        layout = pango_layout_new(context);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        font = pango_font_description_new();
    }

    ~Pango() {
        pango_font_description_free(font);
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    Pango(const Pango&) = delete;
    Pango& operator=(const Pango&) = delete;

    void SetFont(const TextGenerationSettings& settings) {
        std::string_view wanted = settings.font.empty() ? std::string_view(DEFAULT_FONT) : settings.font;
        if (wanted != family) {
            family = wanted;
            pango_font_description_set_family(font, family.c_str());
        }
        // Pango refuses sizes below 0 (a text of size 0 measures nothing).
        int pixels = std::max(settings.fontSize, 0);
        pango_font_description_set_absolute_size(font, static_cast<double>(pixels) * PANGO_SCALE);
        pango_font_description_set_weight(font, IsBold(settings.fontStyle) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(font, IsItalic(settings.fontStyle) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // A no-op when nothing changed since the last text.
        pango_layout_set_font_description(layout, font);
    }

    void SetText(std::string_view content) {
        auto length = static_cast<gssize>(content.size());
        if (g_utf8_validate_len(content.data(), content.size(), nullptr)) {
            pango_layout_set_text(layout, content.data(), static_cast<int>(length));
            return;
        }
        // Texts come from outside too; broken bytes show as replacement characters.
        gchar* valid = g_utf8_make_valid(content.data(), length);
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
};

PangoTextMeasurer::PangoTextMeasurer() : _pango(std::make_unique<Pango>()) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

TextMetrics PangoTextMeasurer::Measure(std::string_view content, const TextGenerationSettings& settings) const {
    if (content.empty()) {
        return {};
    }
    float wrapWidth = WrapWidth(settings);
    if (wrapWidth > 0.0f) {
        // A text as wide as the box or narrower lays out the same wrapped
        // or not; layouts ask for both, its width first.
        auto natural = _cache.Find(content, settings, 0.0f);
        if (natural && natural->width <= wrapWidth) {
            return *natural;
        }
    }
    if (auto known = _cache.Find(content, settings, wrapWidth)) {
        return *known;
    }
    TextMetrics measured = Layout(content, settings, wrapWidth);
    _cache.Store(content, settings, wrapWidth, measured);
    return measured;
}

TextMetrics PangoTextMeasurer::Layout(std::string_view content, const TextGenerationSettings& settings,
                                      float wrapWidth) const {
    _pango->SetFont(settings);
    // Rounded up, so a box exactly as wide as the text does not break its last word.
    int width = wrapWidth > 0.0f ? static_cast<int>(std::ceil(wrapWidth * PANGO_SCALE)) : -1;
    pango_layout_set_width(_pango->layout, width);
    _pango->SetText(content);
    PangoRectangle logical;
    pango_layout_get_extents(_pango->layout, nullptr, &logical);
    TextMetrics metrics;
    metrics.width = static_cast<float>(pango_units_to_double(logical.width));
    metrics.height = static_cast<float>(pango_units_to_double(logical.height)) * settings.lineSpacing;
    metrics.lineCount = pango_layout_get_line_count(_pango->layout);
    return metrics;
}

}  // namespace engine
