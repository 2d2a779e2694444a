/*
 * Each request is a coroutine that adds its URL to a shared list, polls the inner cache for a
 * slot, then removes an entry and passes the URL on. Files already cached skip the list.
 */
#include "app/foundation/QueueCacheManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Delay.h"

namespace ktplox {

QueueCacheManager::QueueCacheManager(std::string rootDir, bool encrypted, std::int32_t maxDownloadingTaskLimit)
    : _manager(std::move(rootDir), encrypted, maxDownloadingTaskLimit) {}

bool QueueCacheManager::IsWaiting(const std::string& url) const {
    return std::find(_tasks.begin(), _tasks.end(), url) != _tasks.end();
}

engine::Task<std::shared_ptr<engine::Sprite>> QueueCacheManager::CacheSprite(std::string url) {
    if (_manager.IsCached(url)) {
        auto serving = _manager.CacheSprite(url);
        co_return co_await serving;
    }
    _tasks.push_back(url);
    while (!_manager.IsDownloadable()) {
        auto pause = engine::Delay(CacheManager::POLL_INTERVAL_MS);
        co_await pause;
        // IsWaiting comes first because back() on an empty list is undefined. With A, B and C
        // waiting and no slot free, C leaves at its next poll.
        if (!IsWaiting(url) || _tasks.back() == url) {
            break;
        }
    }
    // Looked up again because other requests may have changed the list during the pauses.
    const auto entry = std::find(_tasks.begin(), _tasks.end(), url);
    if (entry == _tasks.end()) {
        co_return nullptr;
    }
    _tasks.erase(entry);
    auto loading = _manager.CacheSprite(url);
    co_return co_await loading;
}

}  // namespace ktplox
