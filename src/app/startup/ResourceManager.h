#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/DownladingInfo.h"
#include "app/startup/IResourcePack.h"
#include "app/startup/SpriteResource.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace ktplox {

// The resource pack carried in the package (the asset BuildinResource.zip):
// avatars under "avatar/" and story material under "stories/<id>/". The first
// start writes it into the data directory as "buildin_resource/resource.zip"
// and unpacks it into "buildin_resource/resource"; pages then look files up
// in that tree. The pack has no download source, so the update model stays
// finished with no progress. Main thread; only the unpacking and the file
// writes run on workers.
class ResourceManager : public IResourcePack {
public:
    // The share of the 0..100 progress that belongs to downloading; the
    // rest is unpacking.
    static constexpr std::int32_t DOWNLOAD_RESOURCE_FINISH_PROCESS = 80;
    static constexpr const char* BUILDIN_RESOURCE_ASSET = "BuildinResource.zip";
    static constexpr const char* AVATAR_DIR = "avatar";
    static constexpr const char* STORIES_DIR = "stories";

    static ResourceManager& Manager();
    // Replaces the process's instance with a fresh one, as at start-up. For
    // tests, which run many starts in one process.
    static void ResetManager();

    // Sets the paths under the data directory; later calls do nothing.
    void Initialize() override;
    // Makes sure the pack is unpacked. Never fails: failures are logged.
    engine::Task<void> LoadAsync() override;
    // The update dialog's download; there is nothing to download.
    void UpdateResouceAsync() {}

    // "image_<index>" (.png, else .jpg) of the story; null when missing or
    // not a picture.
    std::shared_ptr<engine::Texture2D> LoadStoryImage(const std::string& storyId, std::int32_t index) const;
    // "text_<index>.txt" of the story; "" when missing.
    std::string LoadStoryText(const std::string& storyId, std::int32_t index) const;
    // The story's sound files that exist, in order: "sound.wav" for a count
    // of 0, else "sound_1.wav" to "sound_<count>.wav"; none for a negative count.
    std::vector<std::string> GetStorySoundFileList(const std::string& storyId, std::int32_t fileCount) const;
    // Null when the pack has no picture of that id.
    engine::Task<std::shared_ptr<engine::Sprite>> LoadAvatarAsync(std::string id) const;
    // Every avatar picture, ids in natural numeric order (ids are digits).
    // Fails when the avatar directory does not exist.
    engine::Task<std::vector<SpriteResource>> LoadAllAvatarsAsync() const;

    const std::string& ResourceDir() const { return _resourceDir; }
    UpdateStatus Status() const override { return _status; }
    bool IsDownloadingAndUpdating() const { return _isDownloadingAndUpdating; }
    std::int64_t StartUpdateTime() const override { return _startUpdateTime; }
    std::int32_t UpdatingPercent() const { return _updatingPercent; }
    const std::optional<DownladingInfo>& CurrentDownloadingInfo() const { return _currentDownloadingInfo; }

    bool IsUpdateFinish() const override { return _status == UpdateStatus::UpdateFinish; }
    bool IsUpdateFail() const { return _status == UpdateStatus::UpdateFail; }
    bool IsUpdating() const { return _status == UpdateStatus::Updating; }
    // The download's own 0..100 scale.
    std::int32_t DownloadingPercent() const override;

    // When a download begins, and when it ends (with its failure, or none).
    engine::Event<> startUpdateResource;
    engine::Event<std::exception_ptr> updateResourceComplete;

private:
    ResourceManager() = default;

    std::string AvatarResourceDir() const;
    // The story's folder, or "" for an id that cannot name one.
    std::string StoryDir(const std::string& storyId) const;

    // The pack counts as installed once its archive is in place; the archive
    // is moved there only after a complete unpack, so a failed or
    // interrupted first start is repeated on the next one.
    bool CheckExistsResouce() const;
    engine::Task<void> ExtraBulidinResourceAsync();
    engine::Task<void> UnzipResourceAsync(std::string archiveFile);
    std::string StagedArchiveFile() const;

    bool _isInitialized = false;
    std::string _rootDir;
    std::string _resourceArchiveFile;
    std::string _resourceDir;
    UpdateStatus _status = UpdateStatus::UpdateFinish;
    bool _isDownloadingAndUpdating = false;
    std::int64_t _startUpdateTime = 0;
    std::int32_t _updatingPercent = 0;
    std::optional<DownladingInfo> _currentDownloadingInfo;
};

}  // namespace ktplox
