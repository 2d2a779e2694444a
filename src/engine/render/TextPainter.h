#pragma once

#include "engine/render/DrawList.h"
#include "engine/ui/PangoTextLayout.h"

typedef struct _cairo cairo_t;

namespace engine::render {

// Paints texts with cairo exactly as the pango measurer laid them out (the
// same PangoTextLayout options, the same wrap width), placed in their box by
// the alignment. Lines are lineSpacing times their own height apart, so the
// lines take the height the measurer reported. A truncating text leaves out
// the lines that do not fit in its box. Main thread.
class TextPainter {
public:
    void Paint(cairo_t* cr, const TextDraw& text);

private:
    PangoTextLayout _layout;
};

}  // namespace engine::render
