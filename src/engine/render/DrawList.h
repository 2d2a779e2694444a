#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Rect.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::render {

// A box in frame pixels, origin at the frame's top-left corner, y down.
struct PixelBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const PixelBox&) const = default;
};

// The colours below are the drawn colours: the graphic's colour, its tint
// and the canvas groups' alpha multiplied.

// An Image: its sprite (none: the colour alone) in the box that
// preserve-aspect left of its rect.
struct ImageDraw {
    PixelBox box;
    ui::Color color;
    std::shared_ptr<Sprite> sprite;
    ui::Image::Type type = ui::Image::Type::Simple;
    ui::Image::FillMethod fillMethod = ui::Image::FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Frame pixels per sprite pixel, for the sliced borders and the tiles.
    glm::vec2 pixelsPerSpritePixel{1.0f, 1.0f};

    bool operator==(const ImageDraw&) const = default;
};

// A RawImage: the uvRect part of its texture (none: the colour alone).
struct RawImageDraw {
    PixelBox box;
    ui::Color color;
    std::shared_ptr<Texture2D> texture;
    Rect uvRect;

    bool operator==(const RawImageDraw&) const = default;
};

// A Text, laid out in the canvas's units (settings, size) and drawn
// pixelsPerUnit larger.
struct TextDraw {
    PixelBox box;
    ui::Color color;
    std::string text;
    TextGenerationSettings settings;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool truncate = true;
    glm::vec2 size{0.0f, 0.0f};
    glm::vec2 pixelsPerUnit{1.0f, 1.0f};

    bool operator==(const TextDraw&) const = default;
};

// What follows, up to the matching MaskEnd, is clipped to the box and,
// with a shape, by the alpha of the shape's sprite.
struct MaskBegin {
    PixelBox clip;
    std::optional<ImageDraw> shape;

    bool operator==(const MaskBegin&) const = default;
};

struct MaskEnd {
    bool operator==(const MaskEnd&) const = default;
};

using DrawCommand = std::variant<ImageDraw, RawImageDraw, TextDraw, MaskBegin, MaskEnd>;

// The canvases of a frame as drawing commands, bottom first. Two frames
// with equal lists (and no texture content changed) look the same.
using DrawList = std::vector<DrawCommand>;

}  // namespace engine::render
