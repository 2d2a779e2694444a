#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace engine::ui {

// The root of a UI tree. A root canvas covers the screen; its scale factor
// maps reference units to screen pixels. A nested canvas reports the scale
// factor of its root canvas. Canvases with a higher sorting order are on top.
class Canvas : public Component {
public:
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
