#pragma once

#include "engine/core/Prefab.h"

// The resource pack's templates, laid out for the reference canvas of
// 1080 x 1920.
namespace ktplox::scenes {

// "UpdateResourceDialog": the extension pack's message, its progress bar with
// the percentage marker and the one button; hidden until the scene shows it.
engine::Prefab UpdateResourceDialogTemplate();

}  // namespace ktplox::scenes
