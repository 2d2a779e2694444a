#pragma once

#include "app/startup/SpriteResource.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/ScrollRect.h"

namespace ktplox {

// Every avatar of the resource pack in a grid of three a row; a tap closes
// the page and hands that avatar to the opener.
class ChoiceAvatarPageController : public BasePageController {
public:
    static constexpr int AVATARS_PER_ROW = 3;
    static constexpr const char* LOAD_AVATARS_FAILED_TOAST = "头像加载失败，请稍后再试";

    engine::Ref<engine::ui::ScrollRect> avatarListView;
    // One row that lays out its cells.
    engine::Prefab avatarRowTemplate;
    // One clickable cell, the picture on its descendant "Mask"/"Image".
    engine::Prefab avatarSpriteTemplate;
    // Heard once, after the page has left the stack.
    engine::Event<const SpriteResource&> onSelectAvatar;

    // The close control.
    void CloseDialog();

protected:
    void Start() override;

private:
    engine::Task<void> FillAvatarList();
    void AddAvatarCell(engine::Node& row, const SpriteResource& avatar);
    void SelectAvatar(const SpriteResource& avatar);

    bool _isAvatarSelected = false;
};

}  // namespace ktplox
