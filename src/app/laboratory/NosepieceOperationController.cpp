/*
 * Switches between the objective cameras by one index, which also picks the scale times. Start,
 * reset and stepping all go through SelectCameraAt, so the index and the cameras change together.
 * Start fills the camera list before the first selection because SelectCameraAt walks that list.
 */
#include "app/laboratory/NosepieceOperationController.h"

#include <string>

#include "app/laboratory/SpecimenManager.h"
#include "engine/core/Log.h"

namespace ktplox {

void NosepieceOperationController::Start() {
    _cameraList = {cameraFor4, cameraFor10, cameraFor40, cameraFor100};
    SelectCameraAt(0);
}

void NosepieceOperationController::ResetNosepiece() {
    engine::Log::Info("Reset Nosepiece");
    SelectCameraAt(0);
}

void NosepieceOperationController::SwitchNosepiece(bool left) {
    // Stepping wraps at both ends: from index 3 left gives 4, which becomes 0, and from 0 the
    // other way gives -1, which becomes 3.
    int index = _currentCameraIndex + (left ? 1 : -1);
    if (index < 0) {
        index = OBJECTIVE_COUNT - 1;
    } else if (index >= OBJECTIVE_COUNT) {
        index = 0;
    }
    SelectCameraAt(index);
}

void NosepieceOperationController::SelectCameraAt(int index) {
    if (index < 0 || index >= OBJECTIVE_COUNT) {
        return;
    }
    _currentCameraIndex = index;
    for (std::size_t position = 0; position < _cameraList.size(); ++position) {
        engine::scene3d::Camera* camera = _cameraList[position].Get();
        if (!camera) {
            // A camera that is not set is logged and passed over, so the remaining ones are still
            // switched.
            engine::Log::Error("nosepiece objective camera " + std::to_string(position) + " is not set");
            continue;
        }
        bool selected = static_cast<int>(position) == index;
        camera->SetEnabled(selected);
        camera->node().SetActive(selected);
    }
    engine::Log::Info("switch nosepiece scale times: " + std::to_string(CurrentScaleTimes()));
    if (const auto& specimen = SpecimenManager::Manager().CurrentSpecimen()) {
        engine::Log::Info("current specimen scale times: " + std::to_string(specimen->imageScale));
    }
}

}  // namespace ktplox
