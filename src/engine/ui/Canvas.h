#pragma once

#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

// The root of a UI tree. A root canvas covers the screen; its scale factor
// maps reference units to screen pixels. A nested canvas reports the scale
// factor of its root canvas. A root canvas, and a nested one that overrides
// sorting, draws its tree apart from the canvas around it: canvases with a
// higher sorting order are on top, and of equal orders the later one in the
// tree. A nested canvas without override sorting is drawn with its parent's.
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

    bool overrideSorting = false;
    int sortingOrder = 0;
    bool isRootCanvas() const;
    // The root canvas of this canvas's tree (itself for a root canvas).
    const Canvas& rootCanvas() const;
    // True for a root canvas and a nested one that overrides sorting.
    bool sortsApart() const { return overrideSorting || isRootCanvas(); }

    // The enabled canvases on active nodes of the loaded scenes that sort
    // apart, lowest first: the order they are drawn and the reverse of the
    // order they take pointer input. A disabled canvas hides its tree.
    static std::vector<Canvas*> SortedCanvases();
    // Calls visit for each active node drawn with this canvas, in pre-order
    // (each over the ones before it): its own node and its descendants,
    // without the trees of nested canvases that sort apart or are disabled.
    void ForEachDrawnNode(const std::function<void(Node&)>& visit);

protected:
    void Awake() override;
    // A root canvas lays out its tree here, after every Update of the frame
    // and before the LateUpdate of anything below it, unless nothing the
    // layout reads changed since a layout that moved nothing.
    void LateUpdate() override;

private:
    float _scaleFactor = 1.0f;
    LayoutRebuilder _layout;
};

}  // namespace engine::ui
