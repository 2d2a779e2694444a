/*
 * Lets a user settle nickname, area and avatar, and ends by invoking onSetupFinish. Start fills
 * the controls from the current user and starts ResolveAvatar, which goes on loading while the
 * page is already in use. Nickname draws, typed edits and the avatar page then change the field,
 * _prevNickName and _avatarSprite. UpdateUserInfo gathers the values, refuses a bad nickname and
 * either finishes at once or hands over to Save, which finishes only after the server call
 * succeeded.
 */
#include "app/account/SetupUserInfoPageController.h"

#include <algorithm>
#include <exception>
#include <random>
#include <sstream>

#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/ReportManager.h"
#include "app/startup/ResourceManager.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Text.h"
#include "engine/io/Assets.h"

namespace ktplox {
namespace {

constexpr std::int32_t SETUP_SAVED = 0;
constexpr std::int32_t SETUP_NICKNAME_DRAWN = 1;
constexpr std::int32_t SETUP_NICKNAME_EDITED = 2;
constexpr std::int32_t SETUP_SAVE_FAILED = 3;

constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Works on a view, so the result points into the caller's text and lives no longer than it. Each
// pass strips runs of ASCII spaces but at most one ideographic space per end, so passes repeat
// until the size stays the same. For a space, an ideographic space (three bytes in UTF-8), a space
// and "A", the size goes 6, 2, 1, and the next pass returns "A".
std::string_view Trim(std::string_view text) {
    while (true) {
        const std::size_t before = text.size();
        while (!text.empty() && IsAsciiSpace(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && IsAsciiSpace(text.back())) {
            text.remove_suffix(1);
        }
        if (text.starts_with(IDEOGRAPHIC_SPACE)) {
            text.remove_prefix(IDEOGRAPHIC_SPACE.size());
        }
        if (text.ends_with(IDEOGRAPHIC_SPACE)) {
            text.remove_suffix(IDEOGRAPHIC_SPACE.size());
        }
        if (text.size() == before) {
            return text;
        }
    }
}

}  // namespace

// The distribution includes both bounds, hence count - 1. The count must be at least 1;
// RandomSelectSeed returns before drawing when its list is empty.
std::int32_t SetupUserInfoPageController::DefaultRandomIndex(std::int32_t count) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(0, count - 1)(generator);
}

void SetupUserInfoPageController::Start() {
    BasePageController::Start();
    _user = UserManager::Manager().CurrentUser();
    ReadSeeds(_nicknameSeedList, nicknameSeedsFile);
    ReadSeeds(_nicknamePrefixSeedList, nicknamePrefixSeedsFile);
    if (engine::ui::InputField* field = nicknameInputField.Get()) {
        field->characterLimit = static_cast<int>(NICKNAME_LIMITS);
        field->SetText(_user ? _user->Nickname : "");
        // Read back from the field, not from the user, so that OnNicknameEdited compares later
        // edits with what the field really held at the start.
        _prevNickName = field->text();
        field->onEndEdit.AddListener([this](const std::string& nickname) { OnNicknameEdited(nickname); });
    }
    if (engine::ui::Dropdown* areas = areaDropDown.Get()) {
        areas->AddOptions(std::vector<std::string>(AREA_LIST.begin(), AREA_LIST.end()));
        const auto found = std::find(AREA_LIST.begin(), AREA_LIST.end(), _user ? _user->Area : "");
        // The position in AREA_LIST is the dropdown value, so the options must be added in that
        // order and before this. An area that is not in the list, or no user, selects position 0.
        areas->SetValueWithoutNotify(found == AREA_LIST.end() ? 0 : static_cast<int>(found - AREA_LIST.begin()));
        areas->RefreshShownValue();
    }
    StartTask(ResolveAvatar(_user ? _user->AvatarId : ""));
    ReportManager::Manager().ReportAction(ReportManager::Action::UserInfo);
}

void SetupUserInfoPageController::ReadSeeds(std::vector<std::string>& seeds, const std::string& seedFile) {
    // Cleared before reading, so a failed read leaves an empty list, from which RandomSelectSeed
    // draws an empty string.
    seeds.clear();
    const std::optional<std::string> text = seedFile.empty() ? std::nullopt : engine::Assets::ReadText(seedFile);
    if (!text) {
        AppLogger::Default().Error("read nickname seeds failed: " + seedFile);
        return;
    }
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        // std::getline keeps the '\r' of a CRLF line end, which Trim takes off. The view points
        // into line, so emplace_back copies the seed before the next read overwrites it.
        const std::string_view seed = Trim(line);
        if (!seed.empty()) {
            seeds.emplace_back(seed);
        }
    }
}

// Tries the user's own avatar first and falls back to DefaultAvatar when the id is empty or its
// load gives no sprite. When that gives nothing either, the page keeps the picture it has.
engine::Task<void> SetupUserInfoPageController::ResolveAvatar(std::string avatarId) {
    AppLogger::Default().Info("user avatar id: " + avatarId);
    std::optional<SpriteResource> avatar;
    if (!avatarId.empty()) {
        auto loading = ResourceManager::Manager().LoadAvatarAsync(avatarId);
        if (std::shared_ptr<engine::Sprite> sprite = co_await loading) {
            avatar = SpriteResource{avatarId, std::move(sprite)};
        }
    }
    if (!avatar) {
        auto defaulting = DefaultAvatar();
        avatar = co_await defaulting;
    }
    if (!avatar) {
        co_return;
    }
    // Tested after the last co_await, because OnSelectAvatar can run while either load is pending;
    // a test before the loads would miss such a pick.
    if (_isAvatarPicked) {
        AppLogger::Default().Info("avatar picked meanwhile, resolved avatar dropped: " + avatar->id);
        co_return;
    }
    ShowAvatar(std::move(*avatar));
}

engine::Task<std::optional<SpriteResource>> SetupUserInfoPageController::DefaultAvatar() {
    std::vector<SpriteResource> avatars;
    try {
        auto loading = ResourceManager::Manager().LoadAllAvatarsAsync();
        avatars = co_await loading;
    } catch (...) {
        // Reported below like an empty pack.
    }
    if (avatars.empty()) {
        AppLogger::Default().Error("read avatar resource failed");
        co_return std::nullopt;
    }
    co_return std::move(avatars.front());
}

// Keeps the picture and the id to be saved in step: UpdateUserInfo takes the avatar id from
// _avatarSprite, which is set even without an image control. The image gets its sprite before the
// move empties the parameter.
void SetupUserInfoPageController::ShowAvatar(SpriteResource avatar) {
    if (engine::ui::Image* image = avatarImage.Get()) {
        image->sprite = avatar.sprite;
    }
    _avatarSprite = std::move(avatar);
}

void SetupUserInfoPageController::OnNicknameEdited(const std::string& nickname) {
    if (nickname != _prevNickName) {
        BussinessReport::Reporter().SetupUserResult(SETUP_NICKNAME_EDITED);
    }
    _prevNickName = nickname;
}

void SetupUserInfoPageController::OnGenerateNicknameButtonClick() {
    const std::string nickname = GenerateNickname();
    if (engine::ui::InputField* field = nicknameInputField.Get()) {
        field->SetText(nickname);
    }
    // Makes the drawn name the new baseline, so that leaving the field without altering it is not
    // reported as an edit.
    _prevNickName = nickname;
    BussinessReport::Reporter().SetupUserResult(SETUP_NICKNAME_DRAWN);
}

// Each list keeps its own last index, so neither half repeats in consecutive draws when its list
// has two or more seeds. The joined name is cut to the limit: a prefix of 4 units and a name of 8
// lose the last 2.
std::string SetupUserInfoPageController::GenerateNickname() {
    auto [prefix, prefixIndex] = RandomSelectSeed(_nicknamePrefixSeedList, _lastPrefixIndex);
    _lastPrefixIndex = prefixIndex;
    auto [name, nameIndex] = RandomSelectSeed(_nicknameSeedList, _lastNicknameIndex);
    _lastNicknameIndex = nameIndex;
    return engine::Utf16Cut(prefix + name, NICKNAME_LIMITS);
}

std::pair<std::string, std::int32_t> SetupUserInfoPageController::RandomSelectSeed(
    const std::vector<std::string>& seeds, std::int32_t lastIndex) const {
    const auto count = static_cast<std::int32_t>(seeds.size());
    if (count == 0) {
        return {"", lastIndex};
    }
    std::int32_t index = randomIndex(count);
    // A repeated draw moves on to the next seed and wraps at the end. With three seeds, drawing 1
    // after 1 gives 2, and drawing 2 after 2 gives 0. A single seed comes again, since 0 + 1 is
    // not below 1. The initial last index of -1 matches no valid draw.
    if (index == lastIndex) {
        index = lastIndex + 1 < count ? lastIndex + 1 : 0;
    }
    return {seeds[static_cast<std::size_t>(index)], index};
}

void SetupUserInfoPageController::ShowChoiceAvatarPage() {
    WidgetsController* stack = widgetsController.Get();
    if (!choiceAvatarPageTemplate.IsValid() || !stack) {
        return;
    }
    engine::Node* page = engine::Instantiate(choiceAvatarPageTemplate);
    auto* avatarPage = page->GetComponent<ChoiceAvatarPageController>();
    if (avatarPage) {
        _choiceAvatarPageController = avatarPage;
        _selectAvatarSubscription =
            avatarPage->onSelectAvatar.Add([this](const SpriteResource& avatar) { OnSelectAvatar(avatar); });
    }
    // The setup page stays visible beneath.
    stack->PushPage(page, true, false);
    // A page the stack did not take has no place in it, so it is destroyed here.
    if (stack->GetPageIndex(page) < 0) {
        engine::Destroy(page);
    }
}

void SetupUserInfoPageController::OnSelectAvatar(const SpriteResource& spriteResource) {
    // Unsubscribes on the first choice, so one opened avatar page delivers a single pick. The Ref
    // gives null when that page is already gone.
    if (ChoiceAvatarPageController* avatarPage = _choiceAvatarPageController.Get()) {
        avatarPage->onSelectAvatar.Remove(_selectAvatarSubscription);
    }
    AppLogger::Default().Info("choice avatar: " + spriteResource.id);
    _isAvatarPicked = true;
    ShowAvatar(spriteResource);
}

std::string SetupUserInfoPageController::SelectedArea() const {
    const engine::ui::Dropdown* areas = areaDropDown.Get();
    const int index = areas ? areas->value() : 0;
    // A value outside the list, such as -1 or 4, falls back to the first area instead of reading
    // past the array.
    return AREA_LIST[index >= 0 && static_cast<std::size_t>(index) < AREA_LIST.size() ? index : 0];
}

void SetupUserInfoPageController::UpdateUserInfo() {
    const engine::ui::InputField* field = nicknameInputField.Get();
    const std::string nickname = field ? field->text() : "";
    if (nickname.empty()) {
        BridgeUtils::ShowToast("请输入昵称");
        return;
    }
    // Counted in UTF-16 code units, where a character outside the basic plane takes two: six such
    // emoji make 12 and are refused.
    if (engine::Utf16Length(nickname) > NICKNAME_LIMITS) {
        BridgeUtils::ShowToast(FormatText("昵称长度不能超过{0}个字符", NICKNAME_LIMITS));
        return;
    }
    const std::string area = SelectedArea();
    // A pack without avatars leaves none to send.
    const std::string avatarId = _avatarSprite ? _avatarSprite->id : "";
    // Without a user everything counts as changed. A user with no avatar id yet also differs once
    // the default avatar is shown, so confirming saves that one.
    const bool changed =
        !_user || nickname != _user->Nickname || area != _user->Area || avatarId != _user->AvatarId;
    if (changed) {
        StartTask(Save(nickname, avatarId, area));
    } else {
        onSetupFinish.Invoke();
    }
}

// Takes its strings by value, since the coroutine outlives the locals of UpdateUserInfo. The
// exception is kept in failure so that success and failure pass through the same HideLoading
// before they part.
engine::Task<void> SetupUserInfoPageController::Save(std::string nickname, std::string avatarId, std::string area) {
    ShowLoading();
    std::exception_ptr failure;
    try {
        // The page has no control for the birthday, so the user's present one is sent back with
        // the edited values.
        auto saving = UserManager::Manager().UpdateUserInfoAsync(nickname, avatarId, area, _user ? _user->Birthday : "");
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // Hidden before finishing: the finish may remove this page.
    HideLoading();
    if (failure) {
        AppLogger::Default().Error("update user info failed: " + ErrorExtensions::RequestFailInternalMessage(failure));
        BussinessReport::Reporter().SetupUserResult(SETUP_SAVE_FAILED);
        BridgeUtils::ShowToast("更新用户信息失败: " + ErrorExtensions::RequestFailMessage(failure));
        co_return;
    }
    BridgeUtils::ShowToast("更新用户信息成功");
    BussinessReport::Reporter().SetupUserResult(SETUP_SAVED);
    onSetupFinish.Invoke();
}

void SetupUserInfoPageController::ShowNext() { onSetupFinish.Invoke(); }

}  // namespace ktplox
