/*
 * Loads the pack's avatars once at the start, lays them out as rows of tappable cells and hands
 * the first one tapped to the listeners. FillAvatarList builds the rows after the load,
 * AddAvatarCell fills each cell and binds it to SelectAvatar, and SelectAvatar pops the page
 * before it tells anyone. A failed load leaves the list empty and shows a toast.
 */
#include "app/account/ChoiceAvatarPageController.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/ReportManager.h"
#include "app/startup/ResourceManager.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/ui/Image.h"

namespace ktplox {

void ChoiceAvatarPageController::Start() {
    BasePageController::Start();
    StartTask(FillAvatarList());
    ReportManager::Manager().ReportAction(ReportManager::Action::ChoiceAvatar);
}

void ChoiceAvatarPageController::CloseDialog() { Popup(); }

engine::Task<void> ChoiceAvatarPageController::FillAvatarList() {
    if (!avatarListView || !avatarListView->content || !avatarRowTemplate.IsValid()) {
        co_return;
    }
    std::vector<SpriteResource> avatars;
    try {
        auto loading = ResourceManager::Manager().LoadAllAvatarsAsync();
        avatars = co_await loading;
    } catch (...) {
        AppLogger::Default().Error("load avatars failed: " +
                                   ErrorExtensions::RequestFailInternalMessage(std::current_exception()));
        BridgeUtils::ShowToast(LOAD_AVATARS_FAILED_TOAST);
        co_return;
    }
    // Looked up again, since the view or its content may have gone while the load was awaited.
    engine::Node* content = avatarListView ? avatarListView->content.Get() : nullptr;
    if (!content) {
        co_return;
    }
    for (std::size_t first = 0; first < avatars.size(); first += AVATARS_PER_ROW) {
        engine::Node* row = engine::Instantiate(avatarRowTemplate, content);
        // Ends a short last row with the list: seven avatars give rows of indices 0 to 2, 3 to 5
        // and 6 alone.
        const std::size_t end = std::min(avatars.size(), first + AVATARS_PER_ROW);
        for (std::size_t i = first; i < end; ++i) {
            AddAvatarCell(*row, avatars[i]);
        }
    }
}

void ChoiceAvatarPageController::AddAvatarCell(engine::Node& row, const SpriteResource& avatar) {
    if (!avatarSpriteTemplate.IsValid()) {
        return;
    }
    engine::Node* cell = engine::Instantiate(avatarSpriteTemplate, &row);
    auto* picture = UINodeExtensions::FindChildComponent<engine::ui::Image>(cell, "Mask", "Image");
    if (!picture) {
        // Without the image the row would keep a cell that shows and selects nothing, so the cell
        // is dropped again.
        engine::Destroy(cell);
        return;
    }
    picture->sprite = avatar.sprite;
    // The avatar is captured by value because the vector it comes from ends with FillAvatarList,
    // before the tap.
    UINodeUtils::UpdateButton(cell, std::nullopt, [this, avatar] { SelectAvatar(avatar); });
}

void ChoiceAvatarPageController::SelectAvatar(const SpriteResource& avatar) {
    // A second tap in the same frame would deliver a second avatar.
    if (_isAvatarSelected) {
        return;
    }
    _isAvatarSelected = true;
    // Taken before the pop, which destroys this page and the tapped cell.
    const SpriteResource chosen = avatar;
    const engine::Event<const SpriteResource&> listeners = onSelectAvatar;
    Popup();
    listeners.Invoke(chosen);
}

}  // namespace ktplox
