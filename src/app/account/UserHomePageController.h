#pragma once

#include <memory>
#include <string>

#include "app/account/AvatarLoader.h"
#include "app/startup/StartupPages.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ktplox {

class UserInfo;

// The home page a logged-in user comes back to from the laboratory: title,
// nickname and avatar, the way back into the laboratory, logout, and once
// per process the campaign popup in a web-view dialog, whose messages come
// back to this page's node. Its owner sets onLogoutClick: end the login
// and open a login page.
class UserHomePageController : public BasePageController, public IUserHomePage {
public:
    static constexpr const char* ON_DEEP_LINK_MESSAGE = "OnDeepLinkMessage";
    static constexpr const char* ON_WEB_VIEW_DIALOG_RESULT = "OnWebViewDialogResult";
    static constexpr const char* HANDLE_DEEP_LINK_MESSAGE = "HandleDeepLinkMessage";

    engine::Ref<engine::ui::Text> nicknameText;
    engine::Ref<engine::ui::Image> avatarImage;
    void OnEnterAppClick();
    void OnLogoutButtonClick();
    void OnDeepLinkMessage(const std::string& text);
    void OnWebViewDialogResult(const std::string& text);
    void UpdateUserInfo(const std::shared_ptr<UserInfo>& user);

    // The popup shows once per process; for tests, which run many.
    static void ResetUserMessageShown() { _isUserMessageShown = false; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowUserMessage();

    static inline bool _isUserMessageShown = false;

    AvatarLoader _avatar{AvatarLoader::Missing::KeepPicture};
    engine::Event<std::shared_ptr<UserInfo>>::Subscription _userInfoUpdate = 0;
};

}  // namespace ktplox
