#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// How a text is laid out: its font and size, and the box it is laid out for.
// With wrap set and a box width above 0, lines break to fit that width; line
// feeds always break.
struct TextGenerationSettings {
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool wrap = true;
    glm::vec2 generationExtents{0.0f, 0.0f};

    bool operator==(const TextGenerationSettings&) const = default;
};

// The size a text needs: its widest line, its total height and its lines.
// An empty text needs nothing and has no line.
struct TextMetrics {
    float width = 0.0f;
    float height = 0.0f;
    int lineCount = 0;
};

// Measures texts for layout. The app installs the font measurer; tests
// install a fixed-advance measurer. Main thread.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    virtual TextMetrics Measure(std::string_view content, const TextGenerationSettings& settings) const = 0;

    // The installed measurer; a fixed-advance one until another is installed.
    static const TextMeasurer& Current();
    // Null restores the fixed-advance default.
    static void Install(std::shared_ptr<const TextMeasurer> measurer);
    // Moves at every Install, so a size measured before can tell that the
    // measurer that gave it may be gone (a new one can reuse its address).
    static std::uint64_t InstallCount();
};

}  // namespace engine
