#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/CacheManager.h"
#include "app/foundation/QueueCacheManager.h"
#include "app/laboratory/SpecimenInfo.h"
#include "app/laboratory/SpecimenStoryInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/media/Sprite.h"

namespace ktplox {

class UserInfo;

// The specimen service: the logged-in user's specimen list, loaded once per
// user and process, the current specimen with its change event, the two
// image caches (icons, slice images) over one directory, and a queue that
// fetches icons ahead of use. Main thread; the loaded flag and the stories
// may be read from any thread.
class SpecimenManager {
public:
    using Specimen = std::shared_ptr<const SpecimenInfo>;
    using Story = std::shared_ptr<const SpecimenStoryInfo>;

    // Downloads at a time of each image cache.
    static constexpr std::int32_t CACHE_MAX_DOWNLOADS = 1;
    // A failed icon goes back behind at most this many others.
    static constexpr std::size_t CACHE_RETRY_DEPTH = 9;
    // The icon worker's pause after a failed download, doubled while
    // failures follow each other, up to the longest.
    static constexpr std::int64_t CACHE_RETRY_FIRST_PAUSE_MS = 1000;
    static constexpr std::int64_t CACHE_RETRY_LONGEST_PAUSE_MS = 5000;

    static SpecimenManager& Manager();
    // Tests only: as before Initialize, with no list, no icon work and no
    // listeners. Work left unfinished must not resume afterwards (the
    // test's loop is gone).
    static void ResetForTests();

    // Called by the launch sequence before anything else reaches the
    // service: creates the icon cache and the slice cache, both enciphered
    // over "specimen_res" in the data directory, one download at a time each.
    // A later call does nothing.
    void Initialize();

    // Loads the user's list unless it is already loaded for that user (or
    // no user is given and some list is loaded). A list of another user is
    // replaced. A load under way for the same user is joined; one for
    // another user is waited for first. A loaded list's first specimen
    // becomes current with the event, raised while IsLoaded is still false;
    // then its images are fetched ahead, the question service is
    // initialised, and the list counts as loaded. Never fails: a failure is
    // logged and leaves the list empty and not loaded, so a later call tries
    // again.
    engine::Task<void> LoadAsync(std::shared_ptr<UserInfo> user);

    // A load has completed with at least one specimen.
    bool IsLoaded() const;
    // Loaded, and the list belongs to that user.
    bool IsLoadedFor(std::string_view userId) const;
    const std::vector<Specimen>& LoadedSpecimenList() const { return _loadedSpecimenList; }
    const Specimen& CurrentSpecimen() const { return _currentSpecimen; }

    // True at once, with nothing happening, when a specimen of the same id
    // is current. An unforced switch needs a logged-in user (false without
    // one). Otherwise the specimen becomes current, the event is raised, true.
    bool SwitchSpecimen(const Specimen& specimen, bool force);
    // An unforced switch to the loaded specimen with that id; false when
    // there is none.
    bool SwitchSpecimenById(std::string_view id);
    // A loaded list's first specimen becomes current (forced); nothing
    // without a loaded list.
    void ResetCurrentSpecimen();
    // The first loaded specimen with that id, or null.
    Specimen QuerySpecimenById(std::string_view id) const;

    // Queues the current specimen's icon and fetches its slice image into
    // the slice cache, dropping the picture. Never fails; nobody needs to
    // await it.
    engine::Task<void> PreCache();
    // Puts the specimen's icon on top of the icon queue (the last asked for
    // is fetched first) unless it is cached, and starts the worker when it
    // is idle, or ends its pause after a failure. Nothing before Initialize.
    void AddCacheTask(const Specimen& specimen);
    // The icon cache holds the specimen's icon; false before Initialize.
    // Throws UriFormatException for an icon address that names no file.
    bool IsCached(const Specimen& specimen) const;
    // An icon through the icon cache, a slice image through the slice
    // cache's newest-first queue; null on failure and before Initialize.
    engine::Task<std::shared_ptr<engine::Sprite>> LoadImageAsync(std::string url);
    engine::Task<std::shared_ptr<engine::Sprite>> LoadSliceImageAsync(std::string url);

    // A load empties them; nothing fills them, so every query answers none.
    std::vector<Story> Stories() const;
    // The current specimen's stories; none without one.
    std::vector<Story> CurrentSpecimenStories() const;
    std::vector<Story> QueryStories(const Specimen& specimen) const;
    // The first story of each id, in the order of the ids; unknown ids are skipped.
    std::vector<Story> QueryStories(const std::vector<std::string>& storyIds) const;

    // With the new current specimen.
    engine::Event<Specimen> onCurrentSpecimentChanged;

private:
    SpecimenManager() = default;

    engine::Task<void> LoadAfter(engine::Task<void> running, std::shared_ptr<UserInfo> user);
    engine::Task<void> Load(std::shared_ptr<UserInfo> user);
    void SetLoaded(bool loaded);
    // Fetches queued icons, newest first, until the queue is empty.
    engine::Task<void> DoCaching();
    engine::Task<void> PauseCaching(std::int64_t ms);

    mutable std::mutex _mutex;
    bool _isLoaded = false;
    // The user the loaded list belongs to.
    std::string _loadedUserId;
    std::vector<Specimen> _loadedSpecimenList;
    Specimen _currentSpecimen;
    std::vector<Story> _stories;
    engine::Task<void> _loading;
    std::string _loadingUserId;
    std::unique_ptr<CacheManager> _cache;
    std::unique_ptr<QueueCacheManager> _sliceCache;
    // Specimen ids, each at most once; the back is served first.
    std::vector<std::string> _cacheTasks;
    bool _isCaching = false;
    // Set while the icon worker pauses after a failure.
    std::optional<engine::TaskCompletionSource<>> _cachingResume;
};

}  // namespace ktplox
