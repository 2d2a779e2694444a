#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::ui {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A text drawn in its node's rect and measured through the installed
// TextMeasurer.
class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;

    const std::string& text() const { return _text; }
    void SetText(std::string text);

    // The settings for laying the text out in a box of the given extents.
    TextGenerationSettings GetGenerationSettings(glm::vec2 extents) const;

    // The width the text needs on one line per line feed (extents 0, 0).
    float preferredWidth() const;
    // The height the text needs when wrapped at its rect's width.
    float preferredHeight() const;

    TextMetrics Measure(std::string_view content, glm::vec2 extents) const;

private:
    std::string _text;
};

}  // namespace engine::ui
