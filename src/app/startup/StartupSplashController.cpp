/*
 * Start finds the image once and sizes it; in the editor, Update repeats the sizing every frame.
 * The size starts as the safe area, grows along one axis until it has the picture's aspect, and is
 * then converted from screen pixels to canvas units.
 */
#include "app/startup/StartupSplashController.h"

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace ktplox {

void StartupSplashController::Start() {
    _splashImage = UINodeExtensions::FindChildComponent<engine::ui::Image>(&node(), SPLASH_IMAGE_NODE_NAME);
    UpdateSplashImageSize();
}

// The editor's window may be resized at any time.
void StartupSplashController::Update() {
    if (engine::Application::Platform() == engine::RuntimePlatform::Editor) {
        UpdateSplashImageSize();
    }
}

void StartupSplashController::UpdateSplashImageSize() {
    engine::ui::Image* image = _splashImage.Get();
    if (!image) {
        return;
    }
    const engine::Rect safeArea = engine::Screen::SafeArea();
    float width = safeArea.width;
    float height = safeArea.height;
    const auto& sprite = image->sprite;
    // Both heights are divisors below. Without a usable picture the image simply takes the safe
    // area's size.
    if (sprite && sprite->Texture() && sprite->Texture()->Height() > 0 && height > 0) {
        const float textureAspect =
            static_cast<float>(sprite->Texture()->Width()) / static_cast<float>(sprite->Texture()->Height());
        const float safeAspect = width / height;
        if (!UINodeUtils::Approximately(safeAspect, textureAspect)) {
            // One side is kept and the other grows, so nothing is left uncovered. For a square
            // picture, a 1080 x 1920 area gives 1920 x 1920, and a 2000 x 1000 area gives 2000 x
            // 2000.
            if (safeAspect < textureAspect) {
                width = height * textureAspect;
            } else {
                height = width / textureAspect;
            }
        }
    }
    const engine::ui::Canvas* canvas = UINodeExtensions::FindUIRootCanvas(&node());
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // At a scale factor of 2, a width of 1920 pixels becomes 960 canvas units.
    if (!UINodeUtils::Approximately(scale, 1.0f) && scale > 0) {
        width /= scale;
        height /= scale;
    }
    UINodeExtensions::SetUIElementSize(&image->node(), width, height);
}

}  // namespace ktplox
