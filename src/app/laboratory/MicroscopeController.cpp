/*
 * Turns pointer input into rotation of the model, one frame at a time: a press may begin a drag,
 * held frames step it and the release ends it. _isRotating carries the drag from frame to frame
 * and lastTouchPosition holds the point the next step is measured from. UpdateRotatable clears
 * both, so a change of mode in the middle of a drag does not carry on with old values.
 */
#include "app/laboratory/MicroscopeController.h"

#include <glm/geometric.hpp>

#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/ui/EventSystem.h"

namespace ktplox {
namespace {

constexpr float FULL_TURN_DEGREES = 360.0f;

glm::vec3 PointerPosition() {
    const glm::vec2 position = engine::Input::PrimaryPointerPosition();
    return {position.x, position.y, 0.0f};
}

bool IsPressOnUI() {
    const auto* events = engine::ui::EventSystem::Current();
    return events && events->IsPointerOverUI();
}

}  // namespace

void MicroscopeController::UpdateRotatable(bool rotatable) {
    AppLogger::Default().Verbose(FormatText("update microscope rotatbale: {0}", rotatable));
    _rotatable = rotatable;
    _isRotating = false;
    // The glm constructor takes w first, so this is the identity rotation.
    node().transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    lastTouchPosition = glm::vec3(0.0f);
}

void MicroscopeController::Update() {
    if (!_rotatable || IsModalUIShown()) {
        return;
    }
    // The frame of the press just sets the starting point; turning begins on a later held frame,
    // and then only if BeginDrag accepted the press.
    if (engine::Input::GetPrimaryPointerDown()) {
        BeginDrag();
    } else if (_isRotating && engine::Input::GetPrimaryPointer()) {
        StepDrag();
    } else if (engine::Input::GetPrimaryPointerUp()) {
        EndDrag();
    }
}

bool MicroscopeController::IsModalUIShown() const {
    const BaseLaboratoryController* shell = laboratoryController.Get();
    return shell && shell->IsModalUIShown();
}

void MicroscopeController::BeginDrag() {
    // Without a camera nothing tells a press on a part from one beside the model.
    const engine::scene3d::Camera* camera = engine::scene3d::Camera::main();
    if (!camera || IsPressOnUI()) {
        return;
    }
    if (engine::scene3d::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PrimaryPointerPosition()))) {
        return;
    }
    lastTouchPosition = PointerPosition();
    _isRotating = true;
}

void MicroscopeController::StepDrag() {
    const glm::vec3 position = PointerPosition();
    const int screenWidth = engine::Screen::Width();
    // A width of zero or less would make the division below meaningless, so no step is taken then.
    if (screenWidth <= 0 || glm::distance(position, lastTouchPosition) < ROTATE_STEP_PIXELS) {
        return;
    }
    const float dx = position.x - lastTouchPosition.x;
    lastTouchPosition = position;
    // On a screen 1080 pixels wide, a move of 108 pixels to the right gives 108 * -360 / 1080, a
    // turn of -36 degrees.
    node().transform().Rotate({0.0f, dx * -FULL_TURN_DEGREES / static_cast<float>(screenWidth), 0.0f});
    onRotating.Invoke();
}

void MicroscopeController::EndDrag() {
    _isRotating = false;
    lastTouchPosition = glm::vec3(0.0f);
}

}  // namespace ktplox
