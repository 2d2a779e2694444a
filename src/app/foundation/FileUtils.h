#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Task.h"
#include "engine/crypto/Bytes.h"
#include "engine/io/IOException.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace ktplox {

// A free-space check failed: the download (or write) would not fit.
class NotEnoughSpaceException : public engine::IOException {
public:
    NotEnoughSpaceException(const std::string& directory, std::int64_t available, std::int64_t required);

    std::string directory;
    std::int64_t available;
    std::int64_t required;
};

// Outside text (a user id, a specimen id, a URL's extension) that cannot
// stand as one path component; nothing was read or written for it.
class UnsafePathException : public engine::IOException {
public:
    UnsafePathException(std::string_view what, std::string_view text);
};

// The app's static toolbox for local files under the data directory. Main
// thread; the asynchronous forms resume there.
class FileUtils {
public:
    // "farm" under the data directory, created when missing.
    static std::string FarmDataDir();

    // The logged-in user's photo directory (SliceImagesDir of their id).
    static std::string CurrentUserSliceImagesDir();
    // "slice_images"/<user id>, or "slice_images"/"0" without a user; not
    // created here. Throws UnsafePathException for an id that is no safe
    // path component.
    static std::string SliceImagesDir(const std::optional<std::string>& userId);

    // <data dir>/<parentName>/<user id>, the id checked first; not created here.
    static std::string UserDir(std::string_view parentName, std::string_view userId);

    // Outside text longer than this (UTF-16 code units) names no file or
    // directory; within it even three-byte characters stay below the 255
    // bytes a name may have.
    static constexpr std::size_t MAX_PATH_COMPONENT_UNITS = 64;

    // Throws UnsafePathException unless text can stand as one path component
    // (1 to MAX_PATH_COMPONENT_UNITS long, no "/", "\\", NUL, not "." or
    // ".."); what names the text in the message.
    static void CheckPathComponent(std::string_view text, std::string_view what);

    static void CreateDirectoryIfNotExists(const std::string& dir);
    // Creates the directory and its parents; throws engine::IOException
    // "create directory fail for: \"<dir>\"" when it does not exist afterwards.
    static void CreateDirectoryOrThrow(const std::string& dir);
    // A missing file or directory is not an error.
    static void DeleteFile(const std::string& path);
    static void DeleteDirectory(const std::string& dir);

    // The free-space rule: the host's free bytes for dir (negative: unknown,
    // which skips the check) must hold required bytes; a required size
    // below 1 always passes. Throws NotEnoughSpaceException.
    static void CheckAvailableSpace(const std::string& dir, std::int64_t required);

    // The image loaders never fail: every problem yields null.
    static std::shared_ptr<engine::Texture2D> LoadImage(engine::crypto::ByteView bytes);
    static std::shared_ptr<engine::Texture2D> LoadImage(const std::string& path);
    // baseName + ".png" when that file exists, else baseName + ".jpg".
    static std::shared_ptr<engine::Texture2D> LoadImage(const std::string& dir, std::string_view baseName);
    static engine::Task<std::shared_ptr<engine::Texture2D>> LoadImageAsync(std::string path);
    static engine::Task<std::shared_ptr<engine::Texture2D>> LoadImageAsync(std::string dir, std::string baseName);
    // The whole image, pivot at the centre, 100 pixels per unit.
    static engine::Task<std::shared_ptr<engine::Sprite>> LoadSpriteAsync(std::string path);
    static engine::Task<std::shared_ptr<engine::Sprite>> LoadSpriteAsync(std::string dir, std::string baseName);

    static std::shared_ptr<engine::Texture2D> RenderTextureToTexture2D(const engine::RenderTexture& renderTarget);

    // PNG written atomically, replacing any file; failures reach the caller.
    // The pixels are taken before the call returns.
    static engine::Task<void> SaveTextureAsync(const engine::RenderTexture& renderTarget, std::string path);
    static engine::Task<void> SaveTexture2DAsync(const engine::Texture2D& texture, std::string path);

private:
    static std::optional<std::string> ImagePath(const std::string& dir, std::string_view baseName);
    static engine::Task<std::shared_ptr<engine::Sprite>> ToSprite(engine::Task<std::shared_ptr<engine::Texture2D>> image);
};

}  // namespace ktplox
