/*
 * Turns a text and its settings into a width, height and line count, asking the cache before
 * pango. An empty text returns default metrics and touches neither. Results are stored under the
 * wrap width they were laid out with, 0 standing for unwrapped.
 */
#include "engine/ui/PangoTextMeasurer.h"

#include <pango/pangocairo.h>

namespace engine {

PangoTextMeasurer::PangoTextMeasurer() : _layout(std::make_unique<PangoTextLayout>()) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

TextMetrics PangoTextMeasurer::Measure(std::string_view content, const TextGenerationSettings& settings) const {
    if (content.empty()) {
        return {};
    }
    float wrapWidth = PangoTextLayout::WrapWidth(settings);
    if (wrapWidth > 0.0f) {
        // A text as wide as the box or narrower lays out the same wrapped
        // or not; layouts ask for both, its width first.
        auto natural = _cache.Find(content, settings, 0.0f);
        // With an unwrapped width of 80 on record, a box of 100 reuses it, but a box of 60 needs
        // its own entry. A missing unwrapped entry is not measured here.
        if (natural && natural->width <= wrapWidth) {
            return *natural;
        }
    }
    if (auto known = _cache.Find(content, settings, wrapWidth)) {
        return *known;
    }
    TextMetrics measured = Layout(content, settings);
    _cache.Store(content, settings, wrapWidth, measured);
    return measured;
}

TextMetrics PangoTextMeasurer::Layout(std::string_view content, const TextGenerationSettings& settings) const {
    PangoLayout* layout = _layout->Prepare(content, settings);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextMetrics metrics;
    metrics.width = static_cast<float>(pango_units_to_double(logical.width));
    // Spacing scales the whole height, so three lines of 20 at 1.5 give 90.
    metrics.height = static_cast<float>(pango_units_to_double(logical.height)) * settings.lineSpacing;
    metrics.lineCount = pango_layout_get_line_count(layout);
    return metrics;
}

}  // namespace engine
