#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

class BaseLaboratoryController;

// On the 3-D microscope model: while it is rotatable, a horizontal drag that
// starts off every collider turns it about its own vertical axis, a drag
// across the whole screen width being one full turn. Presses on the UI and
// touches while something lies over the bench are not for it. Main thread.
class MicroscopeController : public engine::Component {
public:
    // A step is taken once the pointer is this far from the last step's place,
    // so slow drags add up.
    static constexpr float ROTATE_STEP_PIXELS = 5.0f;

    // The pointer where the last step was taken (z 0); zero when idle.
    glm::vec3 lastTouchPosition{0.0f, 0.0f, 0.0f};
    // After each step of turning.
    engine::Event<> onRotating;
    // Set in the scene.
    engine::Ref<BaseLaboratoryController> laboratoryController;

    bool IsRotating() const { return _isRotating; }
    bool IsRotatable() const { return _rotatable; }
    // Also faces the model forward and ends a drag.
    void UpdateRotatable(bool rotatable);

protected:
    void Update() override;

private:
    bool IsModalUIShown() const;
    void BeginDrag();
    void StepDrag();
    void EndDrag();

    bool _rotatable = true;
    bool _isRotating = false;
};

}  // namespace ktplox
