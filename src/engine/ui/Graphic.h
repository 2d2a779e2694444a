#pragma once

#include "engine/core/Node.h"
#include "engine/ui/Color.h"

namespace engine::ui {

// Something the UI draws on its node's rect. A raycast target takes pointer
// input at its rect (a fully transparent one too). The tint is set by
// selectable transitions and multiplies the colour when drawn, so code that
// sets the colour and a button's state never overwrite each other.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    const Color& tint() const { return _tint; }
    void SetTint(const Color& tint);
    Color DrawnColor() const { return color * _tint; }

protected:
    void Awake() override;

private:
    Color _tint = Color::White();
};

}  // namespace engine::ui
