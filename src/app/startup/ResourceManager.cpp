#include "app/startup/ResourceManager.h"

#include <filesystem>

#include "app/foundation/AppInstance.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/FileUtils.h"

namespace ktplox {

std::unique_ptr<ResourceManager>& ResourceManager::Instance() {
    static std::unique_ptr<ResourceManager> instance;
    return instance;
}

ResourceManager& ResourceManager::Manager() {
    if (!Instance()) {
        ResetManager();
    }
    return *Instance();
}

void ResourceManager::ResetManager() { Instance().reset(new ResourceManager()); }

void ResourceManager::Initialize() {
    if (_isInitialized) {
        return;
    }
    _resourceDir = (std::filesystem::path(AppInstance::DataDir()) / DataLayout::BUILDIN_RESOURCE_DIR /
                    DataLayout::RESOURCE_DIR)
                       .string();
    _isInitialized = true;
}

engine::Task<std::shared_ptr<engine::Sprite>> ResourceManager::LoadAvatarAsync(std::string id) const {
    if (!_isInitialized) {
        co_return nullptr;
    }
    auto loading = FileUtils::LoadSpriteAsync((std::filesystem::path(_resourceDir) / AVATAR_DIR).string(), std::move(id));
    co_return co_await loading;
}

}  // namespace ktplox
