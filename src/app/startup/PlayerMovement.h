#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine::scene3d {
class Animator;
class Rigidbody;
}  // namespace engine::scene3d

namespace ktplox {

class WidgetsController;

// The start-up room's character: a tap on the microscope sends it walking
// there; once arrived it takes no more taps. It stands still while a page
// covers the room.
class PlayerMovement : public engine::Component {
public:
    enum class PlayMode { OwnActivities = 0, MovingToMicroscape = 1, MicroscapeSliceShown = 2 };

    static constexpr float ARRIVAL_DISTANCE = 0.02f;
    static constexpr const char* WALKING_PARAMETER = "IsWalking";

    // Set in the scene.
    std::vector<engine::Ref<engine::Node>> enterLabObjects;
    engine::Ref<engine::Node> microscapePosition;
    engine::Ref<engine::Node> userCamera;
    engine::Ref<WidgetsController> widgetsController;
    float rotateSpeed = 1.0f;  // radians per second
    float walkSpeed = 1.0f;    // room units per second

    void TouchMicroscope();
    void MovePlayer();
    void SwitchToObservatoryMode();

    PlayMode playMode() const { return m_PlayMode; }

protected:
    void Start() override;
    void Update() override;

private:
    bool IsMicroscope(const engine::Node& node) const;
    void HandleTap();

    glm::vec3 m_TargetPosition{0.0f};
    PlayMode m_PlayMode = PlayMode::OwnActivities;
    engine::scene3d::Rigidbody* _body = nullptr;
    engine::scene3d::Animator* _animator = nullptr;
};

}  // namespace ktplox
