/*
 * Each Load takes the next generation number before it waits, and sets the image afterwards only
 * if no newer Load has started on this loader meanwhile.
 */
#include "app/account/AvatarLoader.h"

#include <memory>

#include "app/startup/ResourceManager.h"

namespace ktplox {

engine::Task<void> AvatarLoader::Load(engine::Ref<engine::ui::Image> image, std::string avatarId) {
    const std::uint64_t generation = ++_generation;
    auto loading = ResourceManager::Manager().LoadAvatarAsync(std::move(avatarId));
    std::shared_ptr<engine::Sprite> picture = co_await loading;
    if (generation != _generation || !image || (!picture && _missing == Missing::KeepPicture)) {
        co_return;
    }
    image->sprite = std::move(picture);
}

}  // namespace ktplox
