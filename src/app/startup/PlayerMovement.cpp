/*
 * Walks the character towards m_TargetPosition a little each frame and tracks the visit in
 * m_PlayMode. Update handles taps before movement, so a tap on the microscope sets the target and
 * the walk begins in the same frame. Arrival switches to the last mode, and since taps are handled
 * only in OwnActivities, neither later mode reacts to them.
 */
#include "app/startup/PlayerMovement.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "app/startup/StartupGuideController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Math3D.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/scene3d/Rigidbody.h"

namespace ktplox {
namespace {

// Serves both as the shortest offset that is normalised and as the smallest difference in facing
// that causes a turn.
constexpr float SAME_DIRECTION = 0.00001f;

}  // namespace

void PlayerMovement::Start() {
    _body = node().GetComponent<engine::scene3d::Rigidbody>();
    _animator = node().GetComponent<engine::scene3d::Animator>();
    // Without this the target would be the origin and the character would walk there unasked.
    m_TargetPosition = node().transform().position();
    if (userCamera) {
        userCamera->SetActive(true);
    }
}

void PlayerMovement::Update() {
    if (widgetsController && widgetsController->IsShowing()) {
        return;
    }
    if (!enterLabObjects.empty() && m_PlayMode == PlayMode::OwnActivities) {
        HandleTap();
    }
    MovePlayer();
}

// Only a left button release counts, and the first one that hits a listed object ends the search.
void PlayerMovement::HandleTap() {
    engine::scene3d::Camera* camera = engine::scene3d::Camera::main();
    if (!camera) {
        return;
    }
    for (const engine::PointerInput& pointer : engine::Input::PointerEvents()) {
        if (pointer.kind != engine::PointerInput::Kind::Up || pointer.button != engine::PointerButton::Left) {
            continue;
        }
        const auto hit = engine::scene3d::Physics::Raycast(camera->ScreenPointToRay(pointer.position));
        if (hit && IsMicroscope(hit->node())) {
            TouchMicroscope();
            return;
        }
    }
}

// Compares node identity, so a hit on a child node counts only if that child is listed itself.
bool PlayerMovement::IsMicroscope(const engine::Node& node) const {
    return std::any_of(enterLabObjects.begin(), enterLabObjects.end(),
                       [&](const engine::Ref<engine::Node>& object) { return object.Get() == &node; });
}

// Without a microscapePosition the target stays as it was; a character already standing on it
// arrives in the next MovePlayer.
void PlayerMovement::TouchMicroscope() {
    StartupGuideController::MarkStartupGuideComplete();
    engine::Log::Info("touch to microscape");
    if (microscapePosition) {
        m_TargetPosition = microscapePosition->transform().position();
    }
    m_PlayMode = PlayMode::MovingToMicroscape;
}

void PlayerMovement::MovePlayer() {
    const glm::vec3 position = node().transform().position();
    const float distance = glm::distance(position, m_TargetPosition);
    // Inside the arrival distance the target moves to the character, which stops where it is
    // instead of closing the last gap.
    if (distance <= ARRIVAL_DISTANCE) {
        m_TargetPosition = position;
    } else {
        const glm::vec3 offset = m_TargetPosition - position;
        const float length = glm::length(offset);
        const glm::vec3 direction = length > SAME_DIRECTION ? offset / length : glm::vec3(0.0f);
        const glm::vec3 facing = node().transform().forward();
        if (_body && glm::length(facing - direction) >= SAME_DIRECTION) {
            const glm::vec3 turned =
                engine::Math3D::RotateTowards(facing, direction, rotateSpeed * engine::Time::deltaTime(), 0.0f);
            _body->MoveRotation(engine::Math3D::LookRotation(turned));
        }
        if (_body) {
            // The step is capped by the remaining distance to avoid overshooting: at speed 1, a
            // 0.05 second frame with 0.03 left moves 0.03. Walking does not wait for the turn to
            // finish.
            _body->MovePosition(position + direction * std::min(walkSpeed * engine::Time::deltaTime(), distance));
        }
    }
    // The position is read again because the move above may have changed it.
    if (m_PlayMode == PlayMode::MovingToMicroscape &&
        glm::distance(node().transform().position(), m_TargetPosition) <= ARRIVAL_DISTANCE) {
        SwitchToObservatoryMode();
    }
    if (_animator) {
        // Uses the distance from before the move, so the frame of the last step still counts as
        // walking.
        _animator->SetBool(WALKING_PARAMETER, distance > ARRIVAL_DISTANCE);
    }
}

void PlayerMovement::SwitchToObservatoryMode() {
    StartupGuideController::MarkStartupGuideComplete();
    m_PlayMode = PlayMode::MicroscapeSliceShown;
    m_TargetPosition = node().transform().position();
}

}  // namespace ktplox
