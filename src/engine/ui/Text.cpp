/*
 * Holds a text and passes the component's font fields to the installed measurer as settings.
 * Nothing measured is kept here, so each preferred size reflects the current fields.
 */
#include "engine/ui/Text.h"

#include "engine/core/ChangeCounter.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Text::SetText(std::string text) {
    // Setting the same text again does not count as a change.
    if (text != _text) {
        _text = std::move(text);
        ChangeCounter::Bump();
    }
}

TextGenerationSettings Text::GetGenerationSettings(glm::vec2 extents) const {
    TextGenerationSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    settings.fontStyle = fontStyle;
    settings.lineSpacing = lineSpacing;
    settings.wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    settings.generationExtents = extents;
    return settings;
}

TextMetrics Text::Measure(std::string_view content, glm::vec2 extents) const {
    return TextMeasurer::Current().Measure(content, GetGenerationSettings(extents));
}

// A zero width turns wrapping off even when horizontalOverflow is Wrap.
float Text::preferredWidth() const { return Measure(_text, {0.0f, 0.0f}).width; }

float Text::preferredHeight() const {
    // Depends on the rect's current width, so settle that before asking for the height.
    return Measure(_text, {RectTransform::Of(node()).size().x, 0.0f}).height;
}

}  // namespace engine::ui
