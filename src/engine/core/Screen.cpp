#include "engine/core/Screen.h"

#include <optional>

#include "engine/core/ChangeCounter.h"

namespace engine {
namespace {

// A phone held upright at the canvas reference size, until the window says otherwise.
int width = 1080;
int height = 1920;
float dpi = 0;
std::optional<Rect> safeArea;

}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }
float Screen::Dpi() { return dpi; }

Rect Screen::SafeArea() {
    return safeArea.value_or(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
}

void Screen::SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    ChangeCounter::Bump();
}

void Screen::SetDpi(float newDpi) { dpi = newDpi; }

void Screen::SetSafeArea(const Rect& area) {
    safeArea = area;
    ChangeCounter::Bump();
}

void Screen::ClearSafeArea() {
    safeArea.reset();
    ChangeCounter::Bump();
}

}  // namespace engine
