#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/CacheManager.h"
#include "engine/core/Task.h"
#include "engine/media/Sprite.h"

namespace ktplox {

// A newest-first queue in front of a cache of its own, for sprites: while
// every slot is busy, the request made last goes to the cache first, so an
// image the user has just asked for overtakes older ones. A waiting request
// leaves the queue at once when it finds a slot free at a poll, or when it
// is the newest waiting one. Main thread only; must outlive its requests.
class QueueCacheManager {
public:
    // The inner cache's settings (which creates the directory).
    QueueCacheManager(std::string rootDir, bool encrypted, std::int32_t maxDownloadingTaskLimit);

    // The sprite as CacheManager::CacheSprite gives it, after its turn in
    // the queue unless the file is present; null when the request's entry
    // was taken from the queue by another. Fails with UriFormatException
    // for a URL that names no cache file.
    engine::Task<std::shared_ptr<engine::Sprite>> CacheSprite(std::string url);

    // The URLs of the waiting requests, oldest first, one entry per request.
    const std::vector<std::string>& WaitingURLs() const { return _tasks; }

private:
    bool IsWaiting(const std::string& url) const;

    CacheManager _manager;
    std::vector<std::string> _tasks;
};

}  // namespace ktplox
