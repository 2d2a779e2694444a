#pragma once

#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/media/Sprite.h"

namespace ktplox {
class MicroscopeController;
class NosepieceOperationController;
}  // namespace ktplox

// The 3-D microscope of the observatory bench and the camera that films it.
namespace ktplox::scenes {

struct MicroscopeModel {
    engine::Node* group = nullptr;
    MicroscopeController* microscope = nullptr;
    NosepieceOperationController* nosepiece = nullptr;
    // The six tappable part markers, each tagged with its part's tag.
    std::vector<engine::Node*> operatableParts;
    // The ring under a part, normal and selected.
    std::shared_ptr<engine::Sprite> circle;
    std::shared_ptr<engine::Sprite> circleSelected;
};

// "MicroscopeGroup" under parent, holding "NewMicroscope" (the turning model
// with its MicroscopeController): shaded boxes for the base, arm, stage,
// eyepiece tube and the two knobs, the nosepiece "Nosepiece" with its four
// objective cameras, and the six part markers, each with a box collider, its
// ring "OperatablePartCircle" and its named label "Sprite".
MicroscopeModel BuildMicroscopeModel(engine::Node* parent);

// "Main Camera" at the scene's root, tagged "MainCamera": it shows the
// microscope in the left half of the screen's upper part.
engine::Node* BuildMainCamera();

}  // namespace ktplox::scenes
