#include "app/laboratory/SpecimenManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/account/UserInfo.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/laboratory/SpecimenListData.h"

namespace ktplox {
namespace {

std::string UserIdOf(const std::shared_ptr<UserInfo>& user) { return user ? user->UserId : std::string(); }

std::string Describe(const std::vector<SpecimenManager::Specimen>& specimens) {
    std::string text;
    for (const auto& specimen : specimens) {
        text += (text.empty() ? "" : ",") + specimen->ToString();
    }
    return text;
}

}  // namespace

SpecimenManager& SpecimenManager::Manager() {
    static SpecimenManager manager;
    return manager;
}

void SpecimenManager::Initialize() {
    const std::string dir = (std::filesystem::path(AppInstance::DataDir()) / DataLayout::SPECIMEN_RES_DIR).string();
    if (!_cache) {
        _cache = std::make_unique<CacheManager>(dir, true, CACHE_MAX_DOWNLOADS);
    }
    if (!_sliceCache) {
        _sliceCache = std::make_unique<QueueCacheManager>(dir, true, CACHE_MAX_DOWNLOADS);
    }
}

engine::Task<void> SpecimenManager::LoadAsync(std::shared_ptr<UserInfo> user) {
    const std::string userId = UserIdOf(user);
    if (_loading.IsValid() && !_loading.IsCompleted()) {
        return userId == _loadingUserId ? _loading : LoadAfter(_loading, std::move(user));
    }
    if (IsLoaded() && (!user || userId == _loadedUserId)) {
        return engine::CompletedTask();
    }
    _loadingUserId = userId;
    _loading = Load(std::move(user));
    return _loading;
}

engine::Task<void> SpecimenManager::LoadAfter(engine::Task<void> running, std::shared_ptr<UserInfo> user) {
    co_await running;
    co_await LoadAsync(std::move(user));
}

engine::Task<void> SpecimenManager::Load(std::shared_ptr<UserInfo> user) {
    try {
        AppLogger::Default().Verbose("start load specimen");
        if (UserIdOf(user) != _loadedUserId) {
            // Another user's pictures stay out of memory once their list is gone.
            DecodedTextureCache::Shared().Clear();
        }
        const Specimen previous = std::exchange(_currentSpecimen, nullptr);
        SetLoaded(false);
        _loadedSpecimenList.clear();
        std::vector<Specimen> specimens = co_await SpecimenListData::RequestAsync(user);
        AppLogger::Default().Verbose("loaded speciments: [" + Describe(specimens) + "]");
        if (specimens.empty()) {
            co_return;
        }
        _loadedSpecimenList = std::move(specimens);
        if (Specimen same = previous ? QuerySpecimenById(previous->ID) : nullptr) {
            _currentSpecimen = std::move(same);
        } else {
            _currentSpecimen = _loadedSpecimenList.front();
            onCurrentSpecimentChanged.Invoke(_currentSpecimen);
        }
        _loadedUserId = UserIdOf(user);
        SetLoaded(true);
    } catch (...) {
        AppLogger::Default().Error(FormatText("load specimen failed: {0}",
                                              ErrorExtensions::RequestFailInternalMessage(std::current_exception())));
    }
}

bool SpecimenManager::IsLoaded() const {
    std::lock_guard lock(_mutex);
    return _isLoaded;
}

void SpecimenManager::SetLoaded(bool loaded) {
    std::lock_guard lock(_mutex);
    _isLoaded = loaded;
}

bool SpecimenManager::SwitchSpecimen(const Specimen& specimen, bool force) {
    if (_currentSpecimen && _currentSpecimen->ID == specimen->ID) {
        return true;
    }
    if (!force && !UserManager::Manager().CurrentUser()) {
        return false;
    }
    _currentSpecimen = specimen;
    onCurrentSpecimentChanged.Invoke(_currentSpecimen);
    return true;
}

bool SpecimenManager::SwitchSpecimenById(std::string_view id) {
    const Specimen specimen = QuerySpecimenById(id);
    return specimen && SwitchSpecimen(specimen, false);
}

void SpecimenManager::ResetCurrentSpecimen() {
    if (IsLoaded() && !_loadedSpecimenList.empty()) {
        SwitchSpecimen(_loadedSpecimenList.front(), true);
    }
}

SpecimenManager::Specimen SpecimenManager::QuerySpecimenById(std::string_view id) const {
    const auto found = std::find_if(_loadedSpecimenList.begin(), _loadedSpecimenList.end(),
                                    [id](const Specimen& specimen) { return specimen->ID == id; });
    return found == _loadedSpecimenList.end() ? nullptr : *found;
}

bool SpecimenManager::IsCached(const Specimen& specimen) const {
    return _cache && _cache->IsCached(specimen->smallIconURL);
}

engine::Task<std::shared_ptr<engine::Sprite>> SpecimenManager::LoadImageAsync(std::string url) {
    return _cache ? _cache->CacheSprite(std::move(url)) : engine::FromResult<std::shared_ptr<engine::Sprite>>(nullptr);
}

engine::Task<std::shared_ptr<engine::Sprite>> SpecimenManager::LoadSliceImageAsync(std::string url) {
    return _sliceCache ? _sliceCache->CacheSprite(std::move(url))
                       : engine::FromResult<std::shared_ptr<engine::Sprite>>(nullptr);
}

}  // namespace ktplox
