/*
 * Draws one laid-out text line by line through cairo. The text's anchor is split into a horizontal
 * and a vertical part, which place the whole block in its box; each line is then positioned from
 * its own pango extents, with vertical distances stretched by the line spacing. Pango reports
 * integer units, so measures go through Units before they meet the box's doubles.
 */
#include "engine/render/TextPainter.h"

#include <pango/pangocairo.h>

namespace engine::render {
namespace {

// Tolerance for boxes sized from measurements that went through floats.
constexpr double FIT_SLACK = 0.01;

enum class Along { Start, Middle, End };

Along Horizontal(ui::TextAnchor anchor) {
    switch (anchor) {
        case ui::TextAnchor::UpperCenter:
        case ui::TextAnchor::MiddleCenter:
        case ui::TextAnchor::LowerCenter: return Along::Middle;
        case ui::TextAnchor::UpperRight:
        case ui::TextAnchor::MiddleRight:
        case ui::TextAnchor::LowerRight: return Along::End;
        default: return Along::Start;
    }
}

Along Vertical(ui::TextAnchor anchor) {
    switch (anchor) {
        case ui::TextAnchor::MiddleLeft:
        case ui::TextAnchor::MiddleCenter:
        case ui::TextAnchor::MiddleRight: return Along::Middle;
        case ui::TextAnchor::LowerLeft:
        case ui::TextAnchor::LowerCenter:
        case ui::TextAnchor::LowerRight: return Along::End;
        default: return Along::Start;
    }
}

PangoTextLayout::Alignment LineAlignment(Along along) {
    switch (along) {
        case Along::Middle: return PangoTextLayout::Alignment::Center;
        case Along::End: return PangoTextLayout::Alignment::Right;
        case Along::Start: break;
    }
    return PangoTextLayout::Alignment::Left;
}

// Where content of the given extent starts in a box of the given extent.
double Place(Along along, double box, double content) {
    // Content larger than the box starts before it: box 100 and content 140 give -20 for Middle
    // and -40 for End.
    switch (along) {
        case Along::Middle: return (box - content) / 2.0;
        case Along::End: return box - content;
        case Along::Start: break;
    }
    return 0.0;
}

double Units(int pango) { return pango_units_to_double(pango); }

}  // namespace

void TextPainter::Paint(cairo_t* cr, const TextDraw& text) {
    Along horizontal = Horizontal(text.alignment);
    PangoLayout* layout = _layout.Prepare(text.text, text.settings, LineAlignment(horizontal));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double spacing = text.settings.lineSpacing;
    // The logical rectangle may not start at x 0 in the layout, so its own offset is taken out
    // before line offsets are added.
    double left = Place(horizontal, text.size.x, Units(logical.width)) - Units(logical.x);
    double top = Place(Vertical(text.alignment), text.size.y, Units(logical.height) * spacing);

    cairo_save(cr);
    cairo_translate(cr, text.box.x, text.box.y);
    // From here on positions are in text units, the same as text.size; only the box origin above
    // is given before scaling.
    cairo_scale(cr, text.pixelsPerUnit.x, text.pixelsPerUnit.y);
    cairo_set_source_rgba(cr, text.color.r, text.color.g, text.color.b, text.color.a);
    PangoLayoutIter* line = pango_layout_get_iter(layout);
    do {
        PangoRectangle extent;
        pango_layout_iter_get_line_extents(line, nullptr, &extent);
        double lineTop = top + Units(extent.y) * spacing;
        // Lines can overflow at either end: three lines of 20 centred in a box of 50 start at -5,
        // so the first and third are left out.
        bool fits = lineTop >= -FIT_SLACK && lineTop + Units(extent.height) * spacing <= text.size.y + FIT_SLACK;
        if (text.truncate && !fits) {
            // In a do-while loop this jumps to the condition, so the iterator still advances.
            continue;
        }
        // Pango counts the baseline from the layout's top; made relative to its line it stays
        // unscaled, so extra spacing falls below the text.
        double baseline = Units(pango_layout_iter_get_baseline(line) - extent.y);
        cairo_move_to(cr, left + Units(extent.x), lineTop + baseline);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(line));
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
    cairo_restore(cr);
}

}  // namespace engine::render
