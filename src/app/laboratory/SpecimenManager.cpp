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
#include "app/foundation/FormatText.h"
#include "app/laboratory/SpecimenListData.h"
#include "app/teaching/QAManager.h"
#include "engine/core/Delay.h"
#include "engine/core/Log.h"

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

// A load that got its list ends loaded whatever the question service does.
void InitializeQuestions() {
    try {
        QAManager::Manager().Initialize();
    } catch (...) {
        AppLogger::Default().Error(
            FormatText("initialize qa failed: {0}", engine::Log::DescribeException(std::current_exception())));
    }
}

std::int64_t NextCachingPause(std::int64_t pauseMs) {
    return pauseMs == 0 ? SpecimenManager::CACHE_RETRY_FIRST_PAUSE_MS
                        : std::min(pauseMs * 2, SpecimenManager::CACHE_RETRY_LONGEST_PAUSE_MS);
}

engine::Task<void> ResumeAfter(engine::TaskCompletionSource<> resume, std::int64_t ms) {
    auto pause = engine::Delay(ms);
    co_await pause;
    resume.SetResult();
}

}  // namespace

SpecimenManager& SpecimenManager::Manager() {
    static SpecimenManager manager;
    return manager;
}

void SpecimenManager::ResetForTests() {
    SpecimenManager& manager = Manager();
    {
        std::lock_guard lock(manager._mutex);
        manager._isLoaded = false;
        manager._stories.clear();
    }
    manager._loadedUserId.clear();
    manager._loadedSpecimenList.clear();
    manager._currentSpecimen = nullptr;
    manager._loading = {};
    manager._loadingUserId.clear();
    manager._cache.reset();
    manager._sliceCache.reset();
    manager._cacheTasks.clear();
    manager._isCaching = false;
    manager._cachingResume.reset();
    manager.onCurrentSpecimentChanged.Clear();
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
        _currentSpecimen = nullptr;
        SetLoaded(false);
        _loadedSpecimenList.clear();
        {
            std::lock_guard lock(_mutex);
            _stories.clear();
        }
        std::vector<Specimen> specimens = co_await SpecimenListData::RequestAsync(user);
        AppLogger::Default().Verbose("loaded speciments: [" + Describe(specimens) + "]");
        if (specimens.empty()) {
            co_return;
        }
        _loadedSpecimenList = std::move(specimens);
        // Only another user's list replaces a loaded one, and that user
        // starts on the first specimen even where the lists share an id.
        _currentSpecimen = _loadedSpecimenList.front();
        onCurrentSpecimentChanged.Invoke(_currentSpecimen);
        PreCache();
        InitializeQuestions();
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

bool SpecimenManager::IsLoadedFor(std::string_view userId) const { return IsLoaded() && _loadedUserId == userId; }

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

engine::Task<void> SpecimenManager::PreCache() {
    try {
        const Specimen specimen = _currentSpecimen;
        if (!specimen) {
            co_return;
        }
        AddCacheTask(specimen);
        auto slicing = LoadSliceImageAsync(specimen->sliceImageURL);
        co_await slicing;
    } catch (...) {
        AppLogger::Default().Error(
            FormatText("pre cache failed: {0}", engine::Log::DescribeException(std::current_exception())));
    }
}

void SpecimenManager::AddCacheTask(const Specimen& specimen) {
    if (!_cache || IsCached(specimen)) {
        return;
    }
    std::erase(_cacheTasks, specimen->ID);
    _cacheTasks.push_back(specimen->ID);
    AppLogger::Default().VerboseFormat("add cache task: {0}, tasks count: {1}", specimen->ToString(),
                                       _cacheTasks.size());
    if (!_isCaching) {
        DoCaching();
    } else if (_cachingResume) {
        // A page waiting for its icon must not wait behind one that keeps
        // failing. Taken out first: the worker resumes inside this call.
        std::exchange(_cachingResume, std::nullopt)->SetResult();
    }
}

engine::Task<void> SpecimenManager::DoCaching() {
    if (_isCaching) {
        co_return;
    }
    _isCaching = true;
    std::int64_t pauseMs = 0;
    while (!_cacheTasks.empty()) {
        const std::string id = _cacheTasks.back();
        _cacheTasks.pop_back();
        const Specimen specimen = QuerySpecimenById(id);
        if (!specimen) {
            continue;
        }
        AppLogger::Default().VerboseFormat("start cache task: {0}", specimen->ToString());
        auto caching = _cache->CacheFile(specimen->smallIconURL);
        const bool cached = (co_await caching).has_value();
        AppLogger::Default().VerboseFormat("finish cache task: {0}, small icon: {1}, task count: {2}",
                                           specimen->ToString(), cached, _cacheTasks.size());
        if (cached) {
            pauseMs = 0;
            continue;
        }
        const std::size_t behind = std::min(_cacheTasks.size(), CACHE_RETRY_DEPTH);
        _cacheTasks.insert(_cacheTasks.end() - static_cast<std::ptrdiff_t>(behind), id);
        // A server that refuses the icon would otherwise be asked again at once, for ever.
        pauseMs = NextCachingPause(pauseMs);
        auto pause = PauseCaching(pauseMs);
        co_await pause;
    }
    _isCaching = false;
}

engine::Task<void> SpecimenManager::PauseCaching(std::int64_t ms) {
    const engine::TaskCompletionSource<> resume;
    _cachingResume = resume;
    ResumeAfter(resume, ms);
    auto resumed = resume.GetTask();
    co_await resumed;
    _cachingResume.reset();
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

std::vector<SpecimenManager::Story> SpecimenManager::Stories() const {
    std::lock_guard lock(_mutex);
    return _stories;
}

std::vector<SpecimenManager::Story> SpecimenManager::CurrentSpecimenStories() const {
    return _currentSpecimen ? QueryStories(_currentSpecimen) : std::vector<Story>{};
}

std::vector<SpecimenManager::Story> SpecimenManager::QueryStories(const Specimen& specimen) const {
    return QueryStories(specimen->stories);
}

std::vector<SpecimenManager::Story> SpecimenManager::QueryStories(const std::vector<std::string>& storyIds) const {
    std::lock_guard lock(_mutex);
    std::vector<Story> found;
    for (const std::string& id : storyIds) {
        const auto story =
            std::find_if(_stories.begin(), _stories.end(), [&id](const Story& each) { return each->ID() == id; });
        if (story != _stories.end()) {
            found.push_back(*story);
        }
    }
    return found;
}

}  // namespace ktplox
