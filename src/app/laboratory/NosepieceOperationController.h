#pragma once

#include <array>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/scene3d/Camera.h"

namespace ktplox {

// The nosepiece: four objective cameras of which exactly the selected one
// is enabled and shown, and the scale times of the four objectives.
class NosepieceOperationController : public engine::Component {
public:
    static constexpr int OBJECTIVE_COUNT = 4;

    // Set in the scene, every one of them.
    engine::Ref<engine::scene3d::Camera> cameraFor4;
    engine::Ref<engine::scene3d::Camera> cameraFor10;
    engine::Ref<engine::scene3d::Camera> cameraFor40;
    engine::Ref<engine::scene3d::Camera> cameraFor100;

    // "10X" and "40X" of the magnification switch.
    static int FirstScaleTimes() { return _scaleTimeList[0]; }
    static int HighScaleTimes() { return _scaleTimeList[1]; }
    int CurrentScaleTimes() const { return _scaleTimeList[static_cast<std::size_t>(_currentCameraIndex)]; }

    void ResetNosepiece();
    // The next objective (left) or the previous one, round the four.
    void SwitchNosepiece(bool left);

protected:
    void Start() override;

private:
    void SelectCameraAt(int index);

    static constexpr std::array<int, OBJECTIVE_COUNT> _scaleTimeList{80, 200, 800, 2000};

    std::vector<engine::Ref<engine::scene3d::Camera>> _cameraList;
    int _currentCameraIndex = 0;
};

}  // namespace ktplox
