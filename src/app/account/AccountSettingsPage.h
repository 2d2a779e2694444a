#pragma once

#include <memory>

#include "app/account/AvatarLoader.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/MessageBoxController.h"
#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace ktplox {

class UserInfo;

// The account's settings: the profile editor, logout after a confirmation
// box, and log-off (deleting the account) after a question and an SMS-code
// check. Both ways out end in the start-up scene.
class AccountSettingsPage : public BasePageController {
public:
    static constexpr const char* TITLE = "移民局";

    engine::Ref<engine::ui::Image> avatarImage;
    engine::Prefab setupUserPageTemplate;
    // Its own button hides it; its confirm control runs DoLogout.
    engine::Ref<engine::Node> logoutConfirmBox;
    engine::Ref<MessageBoxController> messageBox;
    engine::Prefab logoffPageTemplate;

    void ShowSetupUser();
    void Logout();
    void DoLogout();
    void Logoff();
    void OnUserInfoUpdate(const std::shared_ptr<UserInfo>& user);
    void HideLogoutConfirmBox();
    void OnLogoffMessageBoxClick(bool logoff);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RefreshAvatar();
    // Once: a second way out while the start-up scene loads does nothing.
    void LeaveForStartupScene(bool logoff);

    AvatarLoader _avatar{AvatarLoader::Missing::ClearPicture};
    engine::Event<std::shared_ptr<UserInfo>>::Subscription _userInfoUpdate = 0;
    engine::Event<bool>::Subscription _logoffAnswer = 0;
    bool _isLeaving = false;
};

}  // namespace ktplox
