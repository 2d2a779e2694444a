#pragma once

#include <memory>

#include "app/startup/GuideSceneDataManager.h"
#include "engine/core/Event.h"

namespace ktplox {

class UserInfo;

// What the start-up scene's controller sets on the pages it opens. Each is
// implemented by the controller component on the page template's root.

// The phone and SMS-code login page.
class ILoginPage {
public:
    virtual ~ILoginPage() = default;
    // After a successful login, with the user.
    engine::Event<std::shared_ptr<UserInfo>> onLoginFinish;
};

// The profile setup page.
class ISetupUserInfoPage {
public:
    virtual ~ISetupUserInfoPage() = default;
    engine::Event<> onSetupFinish;
};

// The user home page.
class IUserHomePage {
public:
    virtual ~IUserHomePage() = default;
    engine::Event<> onLogoutClick;
};

// The campaign page.
class ICampaignPage {
public:
    virtual ~ICampaignPage() = default;
    // The campaign to play; set right after the page is made.
    std::shared_ptr<GuideSceneDataManager::SceneData> SceneData;
    // The sequence has played out.
    engine::Event<> onSceneComplete;
    // Covers the page while a login started from it runs.
    virtual void SetForegroundMaskShow(bool show) = 0;
};

}  // namespace ktplox
