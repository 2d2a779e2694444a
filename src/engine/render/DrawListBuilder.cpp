/*
 * Walks UI trees and flattens their graphics and masks into a list of drawing commands. Build and
 * BuildCanvas choose the canvases; BuildFrom empties the list, stores the frame height and starts
 * Visit at each canvas with the Placement of its node. Visit goes depth first and derives each
 * child's Placement from its parent's. Placements count y upwards, and ToFrame turns them into
 * top-down pixels with _frameHeight, which must therefore be set before any visit.
 */
#include "engine/render/DrawListBuilder.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine::render {
namespace {

// Null both when the component is missing and when it is disabled, so callers need one test.
template <typename T>
const T* Enabled(const Node& node) {
    const T* component = node.GetComponent<T>();
    return component && component->enabled() ? component : nullptr;
}

// Shrinks the box to the sprite's aspect ratio, keeping the rect's pivot in place.
PixelBox PreserveAspect(PixelBox box, const Sprite& sprite, glm::vec2 pivot) {
    const Rect& pixels = sprite.TextureRect();
    // An empty sprite or box has no usable ratio and would lead to a division by zero, so the box
    // stays as it is.
    if (pixels.width <= 0 || pixels.height <= 0 || box.width <= 0 || box.height <= 0) {
        return box;
    }
    float aspect = pixels.width / pixels.height;
    // A 300 by 100 box with a 200 by 100 sprite has ratio 3 against 2: the width drops to 200, and
    // with pivot.x 0.5 the box moves right by 50.
    if (box.width / box.height > aspect) {
        float width = box.height * aspect;
        box.x += (box.width - width) * pivot.x;
        box.width = width;
    } else {
        float height = box.width / aspect;
        box.y += (box.height - height) * (1.0f - pivot.y);  // the pivot counts from the bottom
        box.height = height;
    }
    return box;
}

}  // namespace

void DrawListBuilder::Build(DrawList& list) {
    auto canvases = ui::Canvas::SortedCanvases();
    // The cameras draw those, as quads of the scene.
    std::erase_if(canvases, [](const ui::Canvas* canvas) {
        return canvas->rootCanvas().renderMode == ui::Canvas::RenderMode::WorldSpace;
    });
    BuildFrom(canvases, static_cast<float>(Screen::Height()), list);
}

void DrawListBuilder::BuildCanvas(ui::Canvas& canvas, float height, DrawList& list) {
    auto canvases = ui::Canvas::SortedCanvases();
    // Nested canvases that share this root stay in the list, since those that sort apart are
    // skipped by Visit and need a turn of their own.
    std::erase_if(canvases, [&](const ui::Canvas* other) { return &other->rootCanvas() != &canvas; });
    BuildFrom(canvases, height, list);
}

void DrawListBuilder::BuildFrom(const std::vector<ui::Canvas*>& canvases, float height, DrawList& list) {
    list.clear();
    _frameHeight = height;
    for (ui::Canvas* canvas : canvases) {
        Node& root = canvas->node();
        // Passing true marks the canvas whose turn it is; otherwise Visit would skip one that
        // sorts apart.
        Visit(root, PlacementOf(root), true, list);
    }
}

// Gathers the node's ancestors, then comes down from the topmost one with a RectTransform,
// applying Child at each step. A nested canvas thus gets the same placement as if Visit had
// reached it from above.
DrawListBuilder::Placement DrawListBuilder::PlacementOf(const Node& node) {
    std::vector<const Node*> chain;
    for (const Node* up = &node; up; up = up->parent()) {
        chain.push_back(up);
    }
    // From the top of the UI tree: its lower-left corner is its canvas area's origin.
    auto top = chain.rbegin();
    while (top != chain.rend() && !ui::RectTransform::Find(*top)) {
        ++top;
    }
    Placement placement;
    if (top == chain.rend()) {
        return placement;
    }
    const auto& rect = *ui::RectTransform::Find(*top);
    const auto* canvas = (*top)->GetComponent<ui::Canvas>();
    // A world space canvas is drawn at one pixel per unit, so its scale factor is left out.
    bool world = canvas && canvas->renderMode == ui::Canvas::RenderMode::WorldSpace;
    float scale = canvas && !world ? canvas->scaleFactor() : 1.0f;
    Rect area = canvas ? canvas->pixelRect() : Rect{};
    placement.rect = rect.rect();
    placement.pixelsPerUnit = {scale, scale};
    // The origin is the pivot's point, not the corner. With the area at 0,0, a rect of
    // -400,-300,800,600 and scale 2, it lies at 800,600, which puts the lower-left corner back at
    // 0,0.
    placement.origin = glm::vec2(area.x, area.y) - glm::vec2(placement.rect.x, placement.rect.y) * scale;
    placement.grouped = (*top)->GetComponent<ui::CanvasGroup>() != nullptr;
    for (auto below = top + 1; below != chain.rend(); ++below) {
        placement = Child(placement, **below);
    }
    return placement;
}

DrawListBuilder::Placement DrawListBuilder::Child(const Placement& parent, const Node& child) {
    const auto* rect = ui::RectTransform::Find(&child);
    Placement placement = parent;
    placement.grouped = parent.grouped || child.GetComponent<ui::CanvasGroup>();
    // A node without a RectTransform draws nothing itself but passes its parent's placement on to
    // its children.
    if (!rect) {
        return placement;
    }
    glm::vec2 size = rect->SizeIn({parent.rect.width, parent.rect.height});
    glm::vec2 pivot = rect->PivotIn(parent.rect);
    placement.rect = {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
    // The pivot is placed with the parent's scale, as the child's own scale only resizes what lies
    // around its pivot. From origin 100,100 at 2 pixels per unit, a pivot at 30,10 lands on
    // 160,120.
    placement.origin = parent.origin + pivot * parent.pixelsPerUnit;
    placement.pixelsPerUnit = parent.pixelsPerUnit * glm::vec2(child.transform().localScale());
    return placement;
}

void DrawListBuilder::Visit(Node& node, const Placement& placement, bool canvasRoot, DrawList& out) {
    if (!node.activeInHierarchy()) {
        return;
    }
    if (auto* canvas = node.GetComponent<ui::Canvas>(); canvas && !canvasRoot) {
        // A canvas that sorts apart is drawn in its own turn.
        if (!canvas->enabled() || canvas->sortsApart()) {
            return;
        }
    }
    bool placed = ui::RectTransform::Find(&node) != nullptr;
    const auto* mask = placed ? Enabled<ui::Mask>(node) : nullptr;
    const auto* graphic = placed ? Enabled<ui::Graphic>(node) : nullptr;
    // The mask's own graphic comes before MaskBegin, so it is not clipped by itself. With
    // showMaskGraphic off it is left out but still gives the mask its shape below.
    if (graphic && (!mask || mask->showMaskGraphic)) {
        AddGraphic(*graphic, placement, out);
    }
    if (mask) {
        MaskBegin begin{ToFrame(placement), std::nullopt};
        // The cast of a null graphic is null, so a mask without an enabled image that has a sprite
        // clips to its box alone.
        if (const auto* image = dynamic_cast<const ui::Image*>(graphic); image && image->activeSprite()) {
            // White keeps the graphic's colour and alpha out of the mask; a faint graphic still
            // masks at its sprite's full alpha.
            begin.shape = MakeImage(*image, placement, ui::Color::White());
        }
        out.push_back(std::move(begin));
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.GetChild(i);
        if (child.activeInHierarchy()) {
            Visit(child, Child(placement, child), false, out);
        }
    }
    if (mask) {
        out.push_back(MaskEnd{});
    }
}

void DrawListBuilder::AddGraphic(const ui::Graphic& graphic, const Placement& placement, DrawList& out) const {
    ui::Color color = graphic.DrawnColor();
    // The groups' alpha is asked for only where a group was met on the way down, which spares the
    // call for other graphics.
    if (placement.grouped) {
        color.a *= ui::CanvasGroup::EffectiveAlpha(graphic.node());
    }
    if (color.a <= 0.0f) {
        return;
    }
    if (const auto* image = dynamic_cast<const ui::Image*>(&graphic)) {
        out.push_back(MakeImage(*image, placement, color));
    } else if (const auto* raw = dynamic_cast<const ui::RawImage*>(&graphic)) {
        out.push_back(RawImageDraw{ToFrame(placement), color, raw->texture, raw->uvRect});
    } else if (const auto* text = dynamic_cast<const ui::Text*>(&graphic)) {
        if (text->text().empty()) {
            return;
        }
        // The layout size stays in canvas units while the box is in frame pixels; pixelsPerUnit
        // links the two.
        glm::vec2 size{placement.rect.width, placement.rect.height};
        out.push_back(TextDraw{ToFrame(placement), color, text->text(), text->GetGenerationSettings(size),
                               text->alignment, text->verticalOverflow == ui::Text::VerticalOverflow::Truncate,
                               size, placement.pixelsPerUnit});
    }
}

ImageDraw DrawListBuilder::MakeImage(const ui::Image& image, const Placement& placement, ui::Color color) const {
    ImageDraw draw;
    draw.box = ToFrame(placement);
    draw.color = color;
    draw.sprite = image.activeSprite();
    draw.type = image.type;
    draw.fillMethod = image.fillMethod;
    draw.fillAmount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    draw.fillOrigin = image.fillOrigin;
    draw.fillClockwise = image.fillClockwise;
    if (draw.sprite) {
        bool keepsAspect = image.type == ui::Image::Type::Simple || image.type == ui::Image::Type::Filled;
        if (image.preserveAspect && keepsAspect) {
            // Find is used without a null test because Visit only takes graphics from nodes that
            // have a RectTransform.
            draw.box = PreserveAspect(draw.box, *draw.sprite, ui::RectTransform::Find(&image.node())->pivot);
        }
        // A sprite at the default pixels per unit shows one pixel per canvas unit.
        draw.pixelsPerSpritePixel =
            placement.pixelsPerUnit * (Sprite::DEFAULT_PIXELS_PER_UNIT / draw.sprite->PixelsPerUnit());
    }
    return draw;
}

PixelBox DrawListBuilder::ToFrame(const Placement& placement) const {
    const Rect& rect = placement.rect;
    glm::vec2 a = placement.origin + glm::vec2(rect.x, rect.y) * placement.pixelsPerUnit;
    glm::vec2 b = placement.origin + glm::vec2(rect.x + rect.width, rect.y + rect.height) * placement.pixelsPerUnit;
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative; the mirroring itself is not kept.
    glm::vec2 low = glm::min(a, b);
    glm::vec2 high = glm::max(a, b);
    // The upper edge becomes y: in a frame 600 high, a box reaching up to 500 starts 100 pixels
    // from the top.
    return {low.x, _frameHeight - high.y, high.x - low.x, high.y - low.y};
}

}  // namespace engine::render
