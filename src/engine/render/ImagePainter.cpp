/*
 * Draws one image at a time into a cairo context by turning it into a surface, a source rectangle
 * and a target box. Both Paint overloads fall back to a plain coloured box when the image has no
 * picture, and otherwise ask the shared TextureSurfaceCache for the surface. Simple, filled and
 * sliced images go through PaintPart to PaintRegion, raw images go straight to PaintRegion, and
 * tiled images build a repeating pattern of their own. The patterned paths all end in
 * PaintPatternInBox.
 */
#include "engine/render/ImagePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cairo.h>

namespace engine::render {
namespace {

void FillBox(cairo_t* cr, const PixelBox& box, const ui::Color& color) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
}

// Paints the pattern over the box at the given opacity.
void PaintPatternInBox(cairo_t* cr, cairo_pattern_t* pattern, const PixelBox& box, float alpha) {
    // The save and restore confine the source and the box clip to this call, so a fill clip set by
    // the caller stays in force for it.
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    if (alpha >= 1.0f) {
        cairo_fill(cr);
    } else {
        // cairo_fill takes no opacity, so a translucent pattern is painted through a clip of the
        // box instead.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

// Maps the source rect of the surface (pixels, y down) onto the box; outside
// the surface its edge pixels continue.
void PaintRegion(cairo_t* cr, cairo_surface_t* surface, const Rect& source, const PixelBox& box, float alpha) {
    // Empty boxes and sources leave before the divisions below; PaintSliced relies on this for
    // parts squeezed to nothing.
    if (box.width <= 0 || box.height <= 0 || source.width <= 0 || source.height <= 0) {
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // A cairo pattern matrix maps from the canvas to the pattern, so the scale is source pixels
    // per box pixel. For a box at x 100, 200 wide, and a source at x 10, 50 wide, the scale is
    // 0.25 and the offset 10 - 25 = -15, which sends 100 to 10 and 300 to 60.
    double scaleX = source.width / box.width;
    double scaleY = source.height / box.height;
    cairo_matrix_t toSource;
    cairo_matrix_init(&toSource, scaleX, 0, 0, scaleY, source.x - box.x * scaleX, source.y - box.y * scaleY);
    cairo_pattern_set_matrix(pattern, &toSource);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    PaintPatternInBox(cr, pattern, box, alpha);
    cairo_pattern_destroy(pattern);
}

// The same for a part of a sprite sheet: filtering never reaches past the
// part, so a stretched slice or sprite does not bleed its neighbours in.
void PaintPart(cairo_t* cr, cairo_surface_t* surface, const Rect& part, const PixelBox& box, float alpha) {
    if (part.width <= 0 || part.height <= 0) {
        return;
    }
    // The sub-surface turns the part's border into a surface edge, so the padding in PaintRegion
    // repeats the part's own edge pixels. Its coordinates start at 0, hence the source rect passed
    // on.
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, part.x, part.y, part.width, part.height);
    PaintRegion(cr, piece, {0, 0, part.width, part.height}, box, alpha);
    cairo_surface_destroy(piece);
}

// The angle (y down, so growing angles turn clockwise) a radial fill starts at.
double RadialStart(int origin) {
    constexpr double pi = std::numbers::pi;
    switch (origin) {
        case 1: return 0.0;        // right
        case 2: return -pi / 2.0;  // top
        case 3: return pi;         // left
        default: return pi / 2.0;  // bottom
    }
}

}  // namespace

void ImagePainter::Paint(cairo_t* cr, const ImageDraw& image) {
    if (image.type == ui::Image::Type::Filled && image.fillAmount <= 0.0f) {
        return;
    }
    cairo_save(cr);
    // The clip has to be in place before anything is painted and lasts until the restore below. It
    // also cuts the plain box of an image without a sprite.
    if (image.type == ui::Image::Type::Filled) {
        ClipToFill(cr, image);
    }
    if (!image.sprite) {
        FillBox(cr, image.box, image.color);
    } else {
        cairo_surface_t* surface = _surfaces.Surface(image.sprite->Texture(), image.color);
        switch (image.type) {
            case ui::Image::Type::Sliced: PaintSliced(cr, surface, image); break;
            case ui::Image::Type::Tiled: PaintTiled(cr, surface, image); break;
            case ui::Image::Type::Simple:
            case ui::Image::Type::Filled:
                PaintPart(cr, surface, image.sprite->TextureRect(), image.box, image.color.a);
                break;
        }
    }
    cairo_restore(cr);
}

void ImagePainter::Paint(cairo_t* cr, const RawImageDraw& image) {
    if (!image.texture) {
        FillBox(cr, image.box, image.color);
        return;
    }
    cairo_surface_t* surface = _surfaces.Surface(image.texture, image.color);
    auto width = static_cast<float>(image.texture->Width());
    auto height = static_cast<float>(image.texture->Height());
    // uv counts from the bottom; texture rows from the top.
    const Rect& uv = image.uvRect;
    // With uv y 0 and height 0.25 on a texture 100 rows high, the source starts at row 75 and
    // spans 25 rows, the bottom quarter.
    Rect source{uv.x * width, (1.0f - uv.y - uv.height) * height, uv.width * width, uv.height * height};
    PaintRegion(cr, surface, source, image.box, image.color.a);
}

// Narrows the clip to the filled share and leaves the painting itself alone, so the picture is
// uncovered rather than squeezed. It must run between a save and a restore, because further clips
// can only shrink the area.
void ImagePainter::ClipToFill(cairo_t* cr, const ImageDraw& image) {
    const PixelBox& box = image.box;
    float amount = image.fillAmount;
    switch (image.fillMethod) {
        case ui::Image::FillMethod::Horizontal: {
            float width = box.width * amount;
            // Origin 1 fills from the right, any other from the left: a box at x 10, 200 wide,
            // filled to 0.25 gets a clip 50 wide at x 160 or at x 10.
            float x = image.fillOrigin == 1 ? box.x + box.width - width : box.x;
            cairo_rectangle(cr, x, box.y, width, box.height);
            break;
        }
        case ui::Image::FillMethod::Vertical: {
            float height = box.height * amount;
            float y = image.fillOrigin == 1 ? box.y : box.y + box.height - height;
            cairo_rectangle(cr, box.x, y, box.width, height);
            break;
        }
        case ui::Image::FillMethod::Radial360: {
            if (amount >= 1.0f) {
                return;
            }
            double centerX = box.x + box.width / 2.0;
            double centerY = box.y + box.height / 2.0;
            // The full diagonal is twice the distance from the centre to a corner, so the arc
            // stays outside the box and only the wedge's straight edges are seen.
            double radius = std::hypot(box.width, box.height);
            double start = RadialStart(image.fillOrigin);
            // A quarter turned clockwise from the top runs from -pi / 2 to 0 and uncovers the
            // upper right quarter.
            double sweep = amount * 2.0 * std::numbers::pi;
            cairo_move_to(cr, centerX, centerY);
            if (image.fillClockwise) {
                cairo_arc(cr, centerX, centerY, radius, start, start + sweep);
            } else {
                cairo_arc_negative(cr, centerX, centerY, radius, start, start - sweep);
            }
            cairo_close_path(cr);
            break;
        }
    }
    cairo_clip(cr);
}

// Cuts sprite and box into three columns and three rows and stretches each of the nine sprite
// parts into its counterpart. The source cuts stay in sprite pixels, so shrinking the borders
// below changes only their size on screen.
void ImagePainter::PaintSliced(cairo_t* cr, cairo_surface_t* surface, const ImageDraw& image) {
    const Rect& source = image.sprite->TextureRect();
    const PixelBox& box = image.box;
    glm::vec4 border = image.sprite->Border();  // left, bottom, right, top
    float left = border.x * image.pixelsPerSpritePixel.x;
    float right = border.z * image.pixelsPerSpritePixel.x;
    float bottom = border.y * image.pixelsPerSpritePixel.y;
    float top = border.w * image.pixelsPerSpritePixel.y;
    // Borders wider or taller than the box share what there is.
    if (left + right > box.width) {
        // Two borders of 80 in a box 100 wide get the share 0.625 and become 50 each, which leaves
        // the middle column empty.
        float share = box.width / (left + right);
        left *= share;
        right *= share;
    }
    if (top + bottom > box.height) {
        float share = box.height / (top + bottom);
        top *= share;
        bottom *= share;
    }
    const float sourceX[4] = {source.x, source.x + border.x, source.x + source.width - border.z,
                              source.x + source.width};
    const float sourceY[4] = {source.y, source.y + border.w, source.y + source.height - border.y,
                              source.y + source.height};
    // The seams between the nine parts fall on whole pixels: two parts that
    // each half cover a pixel would let the background show through there.
    const float boxX[4] = {box.x, std::round(box.x + left), std::round(box.x + box.width - right), box.x + box.width};
    const float boxY[4] = {box.y, std::round(box.y + top), std::round(box.y + box.height - bottom),
                           box.y + box.height};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect part{sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                      sourceY[row + 1] - sourceY[row]};
            PixelBox target{boxX[column], boxY[row], boxX[column + 1] - boxX[column], boxY[row + 1] - boxY[row]};
            PaintPart(cr, surface, part, target, image.color.a);
        }
    }
}

void ImagePainter::PaintTiled(cairo_t* cr, cairo_surface_t* surface, const ImageDraw& image) {
    const Rect& source = image.sprite->TextureRect();
    const PixelBox& box = image.box;
    glm::vec2 scale = image.pixelsPerSpritePixel;
    if (source.width <= 0 || source.height <= 0 || scale.x <= 0 || scale.y <= 0) {
        return;
    }
    cairo_surface_t* tile = cairo_surface_create_for_rectangle(surface, source.x, source.y, source.width,
                                                               source.height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    // Whole tiles start at the lower-left corner.
    cairo_matrix_t toTile;
    // The vertical offset puts the tile's last row on the box's bottom edge. With scale 2, a tile
    // 16 high and a box from y 10 to 110, the offset is 16 - 55 = -39, so y 110 maps to 16 and y
    // 78, one tile higher, to 0.
    cairo_matrix_init(&toTile, 1.0 / scale.x, 0, 0, 1.0 / scale.y, -box.x / scale.x,
                      source.height - (box.y + box.height) / scale.y);
    cairo_pattern_set_matrix(pattern, &toTile);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    PaintPatternInBox(cr, pattern, box, image.color.a);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

}  // namespace engine::render
