#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"

namespace engine::ui {

// The root of a UI tree. A root canvas covers the screen; its scale factor
// maps reference units to screen pixels. A nested canvas reports the scale
// factor of its root canvas. Canvases with a higher sorting order are on top.
// The render mode of a root canvas says where it is: over the whole screen
// (overlay), over its camera's viewport (screen space camera, drawn after
// that camera's picture; without a camera it is an overlay), or in the 3-D
// scene (world space): a rect of its own size in its node's XY plane, drawn
// as a quad by the cameras and hit by rays through the event camera.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The camera of a screen space camera canvas, and the camera whose rays
    // hit a world space canvas (the main camera when null).
    Ref<scene3d::Camera> worldCamera;

    // The root canvas's area in its tree's "screen" space: screen pixels for
    // the screen space modes, and for a world space canvas its own plane in
    // canvas units with the origin at the rect's lower-left corner.
    Rect pixelRect() const;
    // The camera whose rays reach a world space canvas; null when none.
    scene3d::Camera* eventCamera() const;

    float scaleFactor() const;
    void SetScaleFactor(float value);

    int sortingOrder = 0;
    // A nested canvas that sorts by its own sortingOrder among the root
    // canvases instead of drawing in its parent's tree order.
    bool overrideSorting = false;

    // The enabled root canvases on active nodes of the loaded scenes, in the
    // order they are drawn: by sortingOrder, ties in scene order.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

    bool isRootCanvas() const;
    // The root canvas of this canvas's tree (itself for a root canvas).
    const Canvas& rootCanvas() const;

protected:
    void Awake() override;
    // A root canvas lays out its tree here, after every Update of the frame
    // and before the LateUpdate of anything below it.
    void LateUpdate() override;

private:
    float _scaleFactor = 1.0f;
};

}  // namespace engine::ui
