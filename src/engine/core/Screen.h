#pragma once

#include "engine/core/Rect.h"

namespace engine {

// What the display reports: its size and density, and the part of it that
// is not covered by notches or rounded corners. The window (or a test) sets
// these; everything else reads them on the main thread.
class Screen {
public:
    static int Width();
    static int Height();
    // Dots per inch; 0 when the platform cannot tell.
    static float Dpi();
    // The whole screen until a safe area is set. In screen pixels, with y the
    // inset below the top edge, so the inset above the bottom edge is
    // screen height - y - height.
    static Rect SafeArea();

    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(const Rect& area);
    // The whole screen again, as before any SetSafeArea (a display without cut-outs).
    static void ClearSafeArea();
};

}  // namespace engine
