#pragma once

#include "engine/core/Prefab.h"

// The account pages' templates, laid out for the reference canvas of
// 1080 x 1920.
namespace ktplox::scenes {

// "NewLoginPage": the phone field, the code request with its countdown, the
// consent box with the agreement links, the code panel with six digit
// cells, its own consent dialog and loading overlay.
engine::Prefab NewLoginPageTemplate();
// "SetupUserInfoPage": avatar, nickname with the random draw, area, confirm.
engine::Prefab SetupUserInfoPageTemplate();
// "ChoiceAvatarPage": the avatar grid, three a row, and its close control.
engine::Prefab ChoiceAvatarPageTemplate();
// "EasyLoginDialog": the one-tap login's consent dialog, hidden.
engine::Prefab EasyLoginDialogTemplate();

}  // namespace ktplox::scenes
