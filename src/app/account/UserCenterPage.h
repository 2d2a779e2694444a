#pragma once

#include "app/account/AvatarLoader.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {

// The service hall: the user's avatar, the privacy statement and the user
// agreement, the about page, and phone binding while no phone is bound.
class UserCenterPage : public BasePageController {
public:
    static constexpr const char* TITLE = "服务大厅";

    engine::Ref<engine::ui::Image> avatarImage;
    engine::Ref<engine::ui::Button> bindPhoneButton;
    engine::Prefab aboutUSPageTemplate;
    engine::Prefab bindPhonePageTemplate;

    void ShowPrivacy();
    void ShowPermission();
    void ShowAboutUS();
    void ShowBindPhonePage();

protected:
    void Start() override;
    void OnEnable() override;

private:
    // Offered while the user's phone is not bound (always in the editor);
    // never without a user, who could not bind one.
    void UpdateBindPhoneButton();

    AvatarLoader _avatar{AvatarLoader::Missing::KeepPicture};
};

}  // namespace ktplox
