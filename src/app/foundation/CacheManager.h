#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/Task.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace ktplox {

// The text is no absolute http or https URI, so it names no cache file. The
// message leaves the text out: addresses may carry signatures.
class UriFormatException : public std::invalid_argument {
public:
    UriFormatException();
};

// A URL-keyed download cache: each URL's body is fetched once into RootDir
// and kept for good under the lowercase hex MD5 of the URL text plus the
// extension of its path ("<digest><ext>", ".daw" appended when the cache
// keeps its files in the cipher envelope). A file counts as present only when
// it is not empty. Nothing expires.
//
// At most the slot count of downloads run at once; more wait, polling every
// POLL_INTERVAL_MS on the application clock. Requests for one cache file
// share one download, from the moment the first asks (also while it waits
// for a slot), whichever cache over that directory they come through; once
// that download has ended, successful or not, the next request starts afresh.
//
// Every operation starts on the main thread and resumes there; only the
// ciphering runs on workers. A cache must outlive the requests made of it.
class CacheManager {
public:
    static constexpr std::int64_t POLL_INTERVAL_MS = 1000;
    static constexpr std::int32_t DEFAULT_MAX_DOWNLOADS = 3;
    static constexpr const char* ENCRYPTED_SUFFIX = ".daw";
    // Longer extensions, or ones with other characters than ASCII letters and
    // digits, are left out of the file name.
    static constexpr std::size_t MAX_EXTENSION_LENGTH = 8;

    // The plain cache over "ktplox-caches" in the data directory, 3 slots;
    // made on first use.
    static CacheManager& Manager();
    // Tests only: the next Manager() is made over the data directory as it
    // is then. Nothing may still wait on the old one.
    static void ResetForTests();

    // Creates rootDir when missing (failures reach the caller); a slot count
    // below 1 counts as 1.
    CacheManager(std::string rootDir, bool encrypted, std::int32_t maxDownloadingTaskLimit);
    CacheManager(const CacheManager&) = delete;
    CacheManager& operator=(const CacheManager&) = delete;

    const std::string& RootDir() const { return _rootDir; }

    // An absolute http(s) URI, the only kind that names a cache file.
    static bool IsValidURL(const std::string& url);
    // Throws UriFormatException unless IsValidURL.
    std::string GetPathForURL(const std::string& url) const;
    // A regular file with at least one byte.
    static bool IsDownloadFinish(const std::string& path);
    // Throws as GetPathForURL does.
    bool IsCached(const std::string& url) const;

    // The URL's download holds a slot. Thread-safe.
    bool isDownloading(const std::string& url) const;
    // A slot is free. Thread-safe.
    bool IsDownloadable() const;

    // The path of the URL's complete cache file (as stored: enciphered or
    // not), downloaded first when absent; none on any failure, which is
    // logged. Never fails.
    engine::Task<std::optional<std::string>> CacheFile(std::string url);
    // The cache file decoded (deciphered first when enciphered), or the
    // texture decoded from it before while DecodedTextureCache keeps it; null when
    // there is no file or it does not decode, in which case the file is
    // deleted so the next request fetches it again. A cache file that cannot
    // be read reaches the caller as an IOException.
    engine::Task<std::shared_ptr<engine::Texture2D>> CacheImage(std::string url);
    // CacheImage's texture as a whole-texture sprite (pivot at the centre,
    // 100 pixels per unit), or null.
    engine::Task<std::shared_ptr<engine::Sprite>> CacheSprite(std::string url);

    // Waits for a slot, downloads url in one attempt and stores it at path
    // (enciphered through path + ".raw", which never stays behind). A
    // failure, an empty body included, leaves nothing at path and reaches
    // the caller. CacheFile calls it at most once at a time per URL.
    engine::Task<void> DownloadFileAsync(std::string url, std::string path);

private:
    static std::unique_ptr<CacheManager>& SharedManager();
    // The download of url's file in flight, joined or started.
    engine::Task<void> SharedDownload(const std::string& url, const std::string& path);
    engine::Task<void> DownloadIntoSlot(std::string url, std::string target, std::string path);
    void TakeSlot(const std::string& url);
    void ReleaseSlot(const std::string& url);
    engine::Task<std::shared_ptr<engine::Texture2D>> Decode(std::string path) const;

    const std::string _rootDir;
    const bool _encrypted;
    const std::int32_t _maxDownloadingTaskLimit;

    mutable std::mutex _downloadingMutex;
    // URLs whose download holds a slot.
    std::set<std::string> _downloadingSet;
};

}  // namespace ktplox
