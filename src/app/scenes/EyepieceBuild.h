#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/media/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"

namespace ktplox {
class EyepieceController;
}
namespace engine::scene3d {
class Camera;
}

// The eyepiece: the rig filmed into the slice texture, and the UI panel that
// shows that texture.
namespace ktplox::scenes {

struct EyepieceRig {
    engine::Node* root = nullptr;
    engine::scene3d::Camera* camera = nullptr;
    EyepieceController* eyepiece = nullptr;
};

struct SlicePanel {
    engine::Node* panel = nullptr;
    engine::ui::RawImage* image = nullptr;
    engine::ui::Button* reloadButton = nullptr;
};

// Where the rig stands: far from the microscope, so no other camera sees it
// and its camera sees nothing else.
inline constexpr float EYEPIECE_RIG_X = 1000.0f;

// "EyepieceRig" at the scene's root: "EyepieceCamera" (orthographic, size
// 2.5, black, filming into sliceTexture, with the eyepiece controller and the
// slice blur), "SliceSprite", "SliceMask" (a circle 1 unit across, scale 5)
// and "SliceLight" (intensity 1.8).
EyepieceRig BuildEyepieceRig(std::shared_ptr<engine::RenderTexture> sliceTexture);

// "SlicePanel" (tag "GuideSlice") under parent: "SliceRenderTarget" →
// "Mask" (round, as large as the target) → "SliceTargetImage" showing
// sliceTexture, and the hidden "ReloadSliceImageButton". Both builders take
// a null texture where the observatory room makes it when it starts.
SlicePanel BuildSlicePanel(engine::Node* parent, const std::shared_ptr<engine::RenderTexture>& sliceTexture);

}  // namespace ktplox::scenes
