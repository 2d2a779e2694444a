/*
 * Installs the packaged archive into the data directory and looks up pictures, texts and sounds in
 * the unpacked tree. Initialize sets the paths that everything else builds on, so it has to run
 * before LoadAsync and before the lookups. LoadAsync tests for the archive at its final place and,
 * when it is absent, has the asset written under a staged name, unpacked and then renamed. The
 * lookups read the disk on each call and do not wait for LoadAsync, so the caller orders the two.
 */
#include "app/startup/ResourceManager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FileUtils.h"
#include "engine/core/Workers.h"
#include "engine/io/Assets.h"
#include "engine/io/Files.h"
#include "engine/io/IOException.h"
#include "engine/io/PathSafety.h"
#include "engine/io/ZipArchive.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;

// Where the archive waits while it is unpacked; moved onto "resource.zip" after.
constexpr const char* STAGED_ARCHIVE_SUFFIX = ".part";

// Holds the one instance inside a function, so it is built on first use whatever the order of
// static initialization. The pointer is null until ResetManager fills it.
std::unique_ptr<ResourceManager>& Instance() {
    static std::unique_ptr<ResourceManager> instance;
    return instance;
}

std::string Join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Zeros alone leave an empty string, so "000" counts as the shortest number and sorts before "1",
// while "007" becomes "7".
std::string WithoutLeadingZeros(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// Digit ids by their numbers ("2" before "10"), before any other id, which
// go by their bytes.
bool AvatarIdLess(const std::string& a, const std::string& b) {
    const bool aDigits = IsDigits(a);
    const bool bDigits = IsDigits(b);
    if (aDigits != bDigits) {
        return aDigits;
    }
    if (!aDigits) {
        return a < b;
    }
    // Numbers are compared as text, so an id of any length cannot overflow an integer. Without
    // leading zeros the longer text is the larger number: "2" goes before "10" because 1 < 2
    // characters. At equal length the byte order is the numeric order. "02" and "2" are equal
    // here, neither less than the other.
    const std::string aNumber = WithoutLeadingZeros(a);
    const std::string bNumber = WithoutLeadingZeros(b);
    return aNumber.size() != bNumber.size() ? aNumber.size() < bNumber.size() : aNumber < bNumber;
}

// Lists plain names without their directory and skips subdirectories. The order is whatever the
// file system gives, so callers that need an order must sort.
std::vector<std::string> FileNamesIn(const std::string& dir) {
    if (!engine::Files::IsDirectory(dir)) {
        throw engine::IOException("directory not found: \"" + dir + "\"");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

}  // namespace

ResourceManager& ResourceManager::Manager() {
    if (!Instance()) {
        ResetManager();
    }
    return *Instance();
}

// Uses new because the constructor is private and out of reach for std::make_unique. The old
// instance is destroyed here, so a reference obtained from Manager() earlier must not be used
// afterwards.
void ResourceManager::ResetManager() { Instance().reset(new ResourceManager()); }

void ResourceManager::Initialize() {
    if (_isInitialized) {
        return;
    }
    _rootDir = Join(AppInstance::DataDir(), DataLayout::BUILDIN_RESOURCE_DIR);
    _resourceArchiveFile = Join(_rootDir, DataLayout::RESOURCE_ZIP_FILE);
    _resourceDir = Join(_rootDir, DataLayout::RESOURCE_DIR);
    _isInitialized = true;
}

// Stretches the download's share of the overall progress to a full scale and clamps both ends.
// With a share of 80, an overall 40 gives 40 * 100 / 80 = 50, and 79 gives 98 because the division
// rounds down.
std::int32_t ResourceManager::DownloadingPercent() const {
    if (_updatingPercent <= 0) {
        return 0;
    }
    if (_updatingPercent >= DOWNLOAD_RESOURCE_FINISH_PROCESS) {
        return 100;
    }
    return _updatingPercent * 100 / DOWNLOAD_RESOURCE_FINISH_PROCESS;
}

engine::Task<void> ResourceManager::LoadAsync() {
    AppLogger::Default().Verbose("start load resource");
    try {
        // Thrown inside the try block, so calling too early ends in the log like any other failure
        // and does not reach the caller.
        if (!_isInitialized) {
            throw std::logic_error("resource manager not initialized");
        }
        if (!CheckExistsResouce()) {
            auto extracting = ExtraBulidinResourceAsync();
            co_await extracting;
        }
    } catch (...) {
        AppLogger::Default().Error("load resource fail: " +
                                   ErrorExtensions::RequestFailInternalMessage(std::current_exception()));
    }
}

bool ResourceManager::CheckExistsResouce() const {
    AppLogger::Default().Verbose("check exists resource");
    // Only the archive is tested, not the unpacked tree, which is why the archive may get its
    // final name only as the last step of the installation.
    return engine::Files::Exists(_resourceArchiveFile);
}

std::string ResourceManager::StagedArchiveFile() const { return _resourceArchiveFile + STAGED_ARCHIVE_SUFFIX; }

engine::Task<void> ResourceManager::ExtraBulidinResourceAsync() {
    AppLogger::Default().Info("extra build in resource");
    if (engine::Files::Exists(_resourceArchiveFile)) {
        co_return;
    }
    // Read before anything is created on disk, so a missing asset leaves the data directory as it
    // was.
    std::optional<std::vector<std::uint8_t>> archive = engine::Assets::ReadBytes(BUILDIN_RESOURCE_ASSET);
    if (!archive) {
        throw engine::IOException(std::string("packaged asset missing: \"") + BUILDIN_RESOURCE_ASSET + "\"");
    }
    FileUtils::CreateDirectoryOrThrow(_rootDir);
    const std::string staged = StagedArchiveFile();
    // The worker owns its data: the path is copied and the bytes are moved in, which also avoids a
    // second copy of the whole archive in memory.
    auto writing = engine::RunOnWorker(
        [staged, bytes = std::move(*archive)] { engine::Files::WriteBytes(staged, bytes); });
    co_await writing;

    try {
        auto unzipping = UnzipResourceAsync(staged);
        co_await unzipping;
    } catch (...) {
        // Nothing of a failed unpack stays, so the next start tries again.
        FileUtils::DeleteDirectory(_resourceDir);
        FileUtils::DeleteFile(staged);
        throw;
    }
    // This rename marks the pack as installed. A process that stops before it leaves at most the
    // staged file and a partial tree, and CheckExistsResouce looks at neither, so the next start
    // unpacks again.
    fs::rename(staged, _resourceArchiveFile);
}

engine::Task<void> ResourceManager::UnzipResourceAsync(std::string archiveFile) {
    AppLogger::Default().Info("start unzip resource file");
    // Clears what an interrupted unpack may have left, so old files cannot mix with the new ones.
    FileUtils::DeleteDirectory(_resourceDir);
    FileUtils::CreateDirectoryOrThrow(_resourceDir);
    // Both paths are captured by value, so the worker does not touch the manager's members while
    // the main thread may be using them.
    auto extracting = engine::RunOnWorker([archiveFile, dir = _resourceDir] {
        engine::ZipArchive::Open(archiveFile)->ExtractAll(dir);
    });
    co_await extracting;
    AppLogger::Default().Info("unzip resource success");
}

std::string ResourceManager::AvatarResourceDir() const { return Join(_resourceDir, AVATAR_DIR); }

std::string ResourceManager::StoryDir(const std::string& storyId) const {
    // The id becomes a folder name, so it is checked before it is joined to the path. The empty
    // result tells the callers to stop without touching the disk.
    if (!_isInitialized || !engine::IsSafePathComponent(storyId)) {
        return "";
    }
    return Join(Join(_resourceDir, STORIES_DIR), storyId);
}

std::shared_ptr<engine::Texture2D> ResourceManager::LoadStoryImage(const std::string& storyId,
                                                                   std::int32_t index) const {
    const std::string dir = StoryDir(storyId);
    return dir.empty() ? nullptr : FileUtils::LoadImage(dir, "image_" + std::to_string(index));
}

std::string ResourceManager::LoadStoryText(const std::string& storyId, std::int32_t index) const {
    const std::string dir = StoryDir(storyId);
    if (dir.empty()) {
        return "";
    }
    // A missing file and an empty one look the same to the caller.
    return engine::Files::ReadText(Join(dir, "text_" + std::to_string(index) + ".txt")).value_or("");
}

std::vector<std::string> ResourceManager::GetStorySoundFileList(const std::string& storyId,
                                                                std::int32_t fileCount) const {
    const std::string dir = StoryDir(storyId);
    if (dir.empty() || fileCount < 0) {
        return {};
    }
    std::vector<std::string> candidates;
    // For a count of 0 the loop below does not run, leaving the single unnumbered name as the only
    // candidate.
    if (fileCount == 0) {
        candidates.push_back(Join(dir, "sound.wav"));
    }
    for (std::int32_t i = 1; i <= fileCount; ++i) {
        candidates.push_back(Join(dir, "sound_" + std::to_string(i) + ".wav"));
    }
    // Gaps are closed up: with a count of 3 and no "sound_2.wav", the list holds sound 1 and sound
    // 3. A position in the list therefore does not tell the number in the file name.
    std::erase_if(candidates, [](const std::string& path) {
        return !engine::Files::Exists(path) || engine::Files::IsDirectory(path);
    });
    return candidates;
}

engine::Task<std::shared_ptr<engine::Sprite>> ResourceManager::LoadAvatarAsync(std::string id) const {
    if (!_isInitialized) {
        co_return nullptr;
    }
    auto loading = FileUtils::LoadSpriteAsync(AvatarResourceDir(), std::move(id));
    co_return co_await loading;
}

engine::Task<std::vector<SpriteResource>> ResourceManager::LoadAllAvatarsAsync() const {
    const std::string dir = AvatarResourceDir();
    // The names are collected completely before the first suspension, so no directory iterator
    // stays open while pictures load.
    const std::vector<std::string> names = FileNamesIn(_isInitialized ? dir : "");
    std::vector<SpriteResource> avatars;
    for (const std::string& name : names) {
        // The loader is given an id without extension, so "12.png" is asked for as "12". Files
        // that yield no sprite are left out of the result without an error.
        std::string id = fs::path(name).stem().string();
        auto loading = FileUtils::LoadSpriteAsync(dir, id);
        std::shared_ptr<engine::Sprite> sprite = co_await loading;
        if (sprite) {
            avatars.push_back(SpriteResource{std::move(id), std::move(sprite)});
        }
    }
    std::stable_sort(avatars.begin(), avatars.end(),
                     [](const SpriteResource& a, const SpriteResource& b) { return AvatarIdLess(a.id, b.id); });
    co_return avatars;
}

}  // namespace ktplox
