/*
 * Turns a URL into a file on disk, and on request into a texture or sprite, downloading only when
 * no non-empty file is there. CacheSprite builds on CacheImage, which builds on CacheFile; that
 * one goes through SharedDownload, where requests for one path meet in the Downloads map, and then
 * DownloadFileAsync, which waits for a slot. The map and the coroutines rely on the main thread
 * for their ordering, while the slot set has its own mutex. Failures travel up as exceptions as
 * far as CacheFile, which logs them and answers with no path.
 */
#include "app/foundation/CacheManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/CryptoExtensions.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "engine/core/Delay.h"
#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/net/UrlParts.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;

bool IsPlainExtensionCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The extension of the path's last segment, dot included. The path is still
// percent-encoded, so an encoded "/" or "." can never reach the file name.
std::string PathExtension(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the segment.
    const std::string_view segment = path.substr(path.rfind('/') + 1);
    const std::size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::string_view extension = segment.substr(dot + 1);
    // "/a/b.tar.gz" gives ".gz", while "b." (nothing after the dot) and "b.p%6Eg" (a percent sign)
    // give no extension.
    const bool plain = !extension.empty() && extension.size() <= CacheManager::MAX_EXTENSION_LENGTH &&
                       std::all_of(extension.begin(), extension.end(), IsPlainExtensionCharacter);
    return plain ? std::string(segment.substr(dot)) : std::string();
}

// IsValidURL and GetPathForURL both decide through this function, so they cannot disagree on which
// URLs name a cache file.
std::optional<engine::net::UrlParts> CacheableParts(const std::string& url) {
    std::optional<engine::net::UrlParts> parts = engine::net::UrlParts::Parse(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
        return std::nullopt;
    }
    return parts;
}

engine::crypto::Bytes ReadWhole(const std::string& path) {
    std::optional<engine::crypto::Bytes> bytes = engine::Files::ReadBytes(path);
    if (!bytes) {
        throw engine::IOException("cannot read \"" + path + "\"");
    }
    return std::move(*bytes);
}

// Worker thread. Nothing is written unless the envelope holds the body.
void Seal(const std::string& plainPath, const std::string& path) {
    const engine::crypto::Bytes sealed = CryptoUtils::Encrypt(ReadWhole(plainPath));
    // An empty result is treated as a failed encryption; throwing here keeps the write below from
    // being reached.
    if (sealed.empty()) {
        throw std::runtime_error("encipher fail for \"" + path + "\"");
    }
    engine::AtomicFile(path).Write(sealed);
}

// Main thread only. Every download asked for and not yet ended (waiting for
// a slot or holding one), by the file it writes: the specimen caches share a
// directory, and two downloads must never write one file at once.
std::unordered_map<std::string, engine::Task<void>>& Downloads() {
    static std::unordered_map<std::string, engine::Task<void>> downloads;
    return downloads;
}

// Wraps a download so that its map entry goes away on success and failure alike. The path is taken
// by value because the coroutine can outlive the caller's string.
engine::Task<void> ForgetWhenDone(std::string path, engine::Task<void> downloading) {
    std::exception_ptr failure;
    try {
        co_await downloading;
    } catch (...) {
        failure = std::current_exception();
    }
    // Before any sharer resumes, so a request made after a failure starts a new download.
    Downloads().erase(path);
    // Rethrown only after the erase, so the task still ends as failed and the awaiting CacheFile
    // reports it.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Cleaning up must not hide the outcome it follows.
void DeleteQuietly(const std::string& path) {
    try {
        FileUtils::DeleteFile(path);
    } catch (const std::exception& error) {
        AppLogger::Default().Error(error);
    }
}

}  // namespace

UriFormatException::UriFormatException() : std::invalid_argument("invalid URI: not an absolute http or https URI") {}

// Returns the holder itself by reference, so that Manager can fill it and ResetForTests can empty
// it.
std::unique_ptr<CacheManager>& CacheManager::SharedManager() {
    static std::unique_ptr<CacheManager> manager;
    return manager;
}

CacheManager& CacheManager::Manager() {
    auto& manager = SharedManager();
    if (!manager) {
        manager = std::make_unique<CacheManager>((fs::path(AppInstance::DataDir()) / DataLayout::CACHES_DIR).string(),
                                                 false, DEFAULT_MAX_DOWNLOADS);
    }
    return *manager;
}

void CacheManager::ResetForTests() { SharedManager().reset(); }

// The lower bound of 1 matters: with 0 slots DownloadFileAsync would poll forever, and a negative
// limit would turn into a huge one in IsDownloadable's cast to size_t.
CacheManager::CacheManager(std::string rootDir, bool encrypted, std::int32_t maxDownloadingTaskLimit)
    : _rootDir(std::move(rootDir)),
      _encrypted(encrypted),
      _maxDownloadingTaskLimit(std::max<std::int32_t>(1, maxDownloadingTaskLimit)) {
    FileUtils::CreateDirectoryIfNotExists(_rootDir);
}

bool CacheManager::IsValidURL(const std::string& url) { return CacheableParts(url).has_value(); }

std::string CacheManager::GetPathForURL(const std::string& url) const {
    const std::optional<engine::net::UrlParts> parts = CacheableParts(url);
    if (!parts) {
        throw UriFormatException();
    }
    // The digest covers the whole URL text, query included, so two URLs differing only in their
    // query get separate files. A path ending in "/b.png" gives 32 hex digits plus ".png", 36
    // characters, or 40 with the encrypted suffix.
    std::string name = CryptoExtensions::Hex(CryptoExtensions::MD5ToBytes(url)) + PathExtension(parts->path);
    if (_encrypted) {
        name += ENCRYPTED_SUFFIX;
    }
    return (fs::path(_rootDir) / name).string();
}

bool CacheManager::IsDownloadFinish(const std::string& path) {
    std::error_code error;
    // The error_code overloads make a missing or unreadable entry count as not finished instead of
    // throwing.
    if (!fs::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    return !error && size > 0;
}

bool CacheManager::IsCached(const std::string& url) const { return IsDownloadFinish(GetPathForURL(url)); }

// False for a URL still waiting its turn, since only TakeSlot enters it in the set.
bool CacheManager::isDownloading(const std::string& url) const {
    std::lock_guard lock(_downloadingMutex);
    return _downloadingSet.contains(url);
}

bool CacheManager::IsDownloadable() const {
    std::lock_guard lock(_downloadingMutex);
    return _downloadingSet.size() < static_cast<std::size_t>(_maxDownloadingTaskLimit);
}

// Does not check the limit itself; the caller must have seen IsDownloadable return true without
// suspending in between.
void CacheManager::TakeSlot(const std::string& url) {
    std::lock_guard lock(_downloadingMutex);
    _downloadingSet.insert(url);
}

void CacheManager::ReleaseSlot(const std::string& url) {
    std::lock_guard lock(_downloadingMutex);
    _downloadingSet.erase(url);
}

engine::Task<std::optional<std::string>> CacheManager::CacheFile(std::string url) {
    try {
        // Inside the try, so that an invalid URL is also logged and answered with no path.
        std::string path = GetPathForURL(url);
        if (!IsDownloadFinish(path)) {
            auto downloading = SharedDownload(url, path);
            co_await downloading;
        }
        co_return path;
    } catch (...) {
        AppLogger::Default().Error(FormatText("cache file fail: {0}, url: {1}",
                                              engine::Log::DescribeException(std::current_exception()),
                                              engine::net::WithoutQuery(url)));
    }
    co_return std::nullopt;
}

// Not a coroutine: the lookup, the start and the registration run without a suspension between
// them, so no second request can slip in and start the same file. The key is the path rather than
// the URL because the path is what two downloads would collide on.
engine::Task<void> CacheManager::SharedDownload(const std::string& url, const std::string& path) {
    auto& downloads = Downloads();
    if (const auto running = downloads.find(path); running != downloads.end()) {
        AppLogger::Default().Verbose("is downloading for $" + engine::net::WithoutQuery(url));
        return running->second;
    }
    engine::Task<void> downloading = ForgetWhenDone(path, DownloadFileAsync(url, path));
    // One that ended at once has nothing left to share (and has already forgotten itself).
    if (!downloading.IsCompleted()) {
        // Entering a finished task would leave it here for good, as its erase has already run, and
        // later requests would receive its old outcome.
        downloads.emplace(path, downloading);
    }
    return downloading;
}

engine::Task<void> CacheManager::DownloadFileAsync(std::string url, std::string path) {
    const std::string target = _encrypted ? path + DataLayout::RAW_DOWNLOAD_SUFFIX : path;
    // No suspension lies between the last successful check and TakeSlot, so two waiters on the
    // main thread cannot both take the last slot. Each waiter polls on its own, so slots are not
    // handed out in order of arrival.
    while (!IsDownloadable()) {
        auto pause = engine::Delay(POLL_INTERVAL_MS);
        co_await pause;
    }
    TakeSlot(url);
    // The failure is held back rather than left to propagate, so that the slot is released and the
    // leftovers are deleted on both outcomes.
    std::exception_ptr failure;
    try {
        auto downloading = DownloadIntoSlot(url, target, path);
        co_await downloading;
    } catch (...) {
        failure = std::current_exception();
    }
    ReleaseSlot(url);
    // For a plain cache target is the cache file itself and goes only after a failure. For an
    // encrypted one it is the raw download, which is no longer needed even after success.
    if (failure || _encrypted) {
        DeleteQuietly(target);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

engine::Task<void> CacheManager::DownloadIntoSlot(std::string url, std::string target, std::string path) {
    auto downloading = HTTPRequestManager::Manager().DownloadToFileAsync(target, url);
    co_await downloading;
    // An empty file counts as absent: answering its path would report a failure as a success.
    if (!IsDownloadFinish(target)) {
        throw engine::IOException("empty download for \"" + path + "\"");
    }
    if (_encrypted) {
        // The worker gets its own copies of both paths. The slot stays taken until sealing ends,
        // because DownloadFileAsync awaits this coroutine before releasing it.
        auto sealing = engine::RunOnWorker([target, path] { Seal(target, path); });
        co_await sealing;
    }
}

engine::Task<std::shared_ptr<engine::Texture2D>> CacheManager::CacheImage(std::string url) {
    auto caching = CacheFile(url);
    const std::optional<std::string> path = co_await caching;
    if (!path || path->empty()) {
        co_return nullptr;
    }
    // Looked up only after CacheFile has answered, so a texture held in memory is served only
    // while its file exists or can be downloaded again.
    if (auto kept = DecodedTextureCache::Shared().Find(*path)) {
        co_return kept;
    }
    auto decoding = Decode(*path);
    // Only a null texture leads to the deletion below; an exception from Decode passes straight to
    // the caller and leaves the file in place.
    std::shared_ptr<engine::Texture2D> texture = co_await decoding;
    if (texture) {
        DecodedTextureCache::Shared().Put(*path, texture);
    } else {
        // A damaged file would be served as it is for good; without it the next request fetches it again.
        DeleteQuietly(*path);
    }
    co_return texture;
}

engine::Task<std::shared_ptr<engine::Texture2D>> CacheManager::Decode(std::string path) const {
    if (!_encrypted) {
        auto loading = FileUtils::LoadImageAsync(path);
        co_return co_await loading;
    }
    // Reading and deciphering share one worker job; the image itself is decoded after the await,
    // back on the main thread.
    auto deciphering = engine::RunOnWorker([path] { return CryptoUtils::Decrypt(ReadWhole(path)); });
    const engine::crypto::Bytes plain = co_await std::move(deciphering);
    co_return FileUtils::LoadImage(plain);
}

engine::Task<std::shared_ptr<engine::Sprite>> CacheManager::CacheSprite(std::string url) {
    auto loading = CacheImage(std::move(url));
    std::shared_ptr<engine::Texture2D> texture = co_await loading;
    co_return texture ? engine::Sprite::Create(std::move(texture)) : nullptr;
}

}  // namespace ktplox
