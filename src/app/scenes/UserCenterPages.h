#pragma once

#include "engine/core/Prefab.h"

// The templates of the logged-in user's pages, laid out for the reference
// canvas of 1080 x 1920. Each page has its "TopBar" ("Text", "Back") and a
// loading overlay.
namespace ktplox::scenes {

// "UserHomePage": nickname, avatar, enter the laboratory, logout.
engine::Prefab UserHomePageTemplate();
// "UserCenterPage": avatar, the two agreements, the about page, phone binding.
engine::Prefab UserCenterPageTemplate();
// "AboutUSPage": the version, the agreements, the hidden identifier panel.
engine::Prefab AboutUSPageTemplate();
// "AccountSettingsPage": avatar, manage account, logout with its
// confirmation box, log-off with its question; the profile editor is the
// given template.
engine::Prefab AccountSettingsPageTemplate(engine::Prefab setupUserPageTemplate);
// "LogoffPage": the log-off verification (phone, code, log-off, cancel).
engine::Prefab LogoffPageTemplate();
// "UserLoginPage": the same page for a phone login, with the consent tick,
// the agreement links and the consent dialog.
engine::Prefab UserLoginPageTemplate();
// "BindPhonePage": phone entry, the code panel with six digit cells, the
// dialog for a number bound to another account.
engine::Prefab BindPhonePageTemplate();

}  // namespace ktplox::scenes
