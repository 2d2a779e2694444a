#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/account/ChoiceAvatarPageController.h"
#include "app/account/UserInfo.h"
#include "app/startup/SpriteResource.h"
#include "app/startup/StartupPages.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace ktplox {

// The profile every account needs before the laboratory: a nickname (typed
// or drawn from two packaged seed lists), one of four areas and an avatar of
// the resource pack, saved on the server when one of them changed;
// onSetupFinish follows a save, or comes at once when nothing changed.
class SetupUserInfoPageController : public BasePageController, public ISetupUserInfoPage {
public:
    // UTF-16 code units.
    static constexpr std::size_t NICKNAME_LIMITS = 10;
    static constexpr std::array<const char*, 4> AREA_LIST = {"创世星一区", "创世星二区", "未来星一区", "未来星二区"};

    engine::Ref<engine::ui::InputField> nicknameInputField;
    // Starts without options: the page adds the areas and reads the choice by position.
    engine::Ref<engine::ui::Dropdown> areaDropDown;
    engine::Ref<engine::ui::Image> avatarImage;
    engine::Prefab choiceAvatarPageTemplate;
    // Packaged texts, one seed a line.
    std::string nicknameSeedsFile;
    std::string nicknamePrefixSeedsFile;
    // A uniformly drawn index below the count; replaceable so a draw can be replayed.
    std::function<std::int32_t(std::int32_t count)> randomIndex = DefaultRandomIndex;

    // The confirm control.
    void UpdateUserInfo();
    // Finishes without saving.
    void ShowNext();
    void OnGenerateNicknameButtonClick();
    void ShowChoiceAvatarPage();
    void OnSelectAvatar(const SpriteResource& spriteResource);

    std::string GenerateNickname();
    // A random seed other than the one at lastIndex (when there are two or
    // more), with its index; ("", lastIndex) for no seeds.
    std::pair<std::string, std::int32_t> RandomSelectSeed(const std::vector<std::string>& seeds,
                                                          std::int32_t lastIndex) const;
    // The packaged text's lines, trimmed, without the empty ones.
    static void ReadSeeds(std::vector<std::string>& seeds, const std::string& seedFile);

protected:
    void Start() override;

private:
    static std::int32_t DefaultRandomIndex(std::int32_t count);

    void OnNicknameEdited(const std::string& nickname);
    engine::Task<void> ResolveAvatar(std::string avatarId);
    engine::Task<std::optional<SpriteResource>> DefaultAvatar();
    void ShowAvatar(SpriteResource avatar);
    std::string SelectedArea() const;
    engine::Task<void> Save(std::string nickname, std::string avatarId, std::string area);

    std::shared_ptr<UserInfo> _user;
    std::optional<SpriteResource> _avatarSprite;
    // The user picked an avatar, which the one resolved at start must not replace.
    bool _isAvatarPicked = false;
    engine::Ref<ChoiceAvatarPageController> _choiceAvatarPageController;
    engine::Event<const SpriteResource&>::Subscription _selectAvatarSubscription = 0;
    std::vector<std::string> _nicknameSeedList;
    std::int32_t _lastNicknameIndex = -1;
    std::vector<std::string> _nicknamePrefixSeedList;
    std::int32_t _lastPrefixIndex = -1;
    std::string _prevNickName;
};

}  // namespace ktplox
