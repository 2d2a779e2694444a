/*
 * Builds paths below the data directory, manages files and directories, and moves images between
 * disk, textures and sprites. Ids that become directory names pass through CheckPathComponent
 * first. Image loading answers null on a missing or undecodable file, whereas directory, space and
 * path checks throw. The asynchronous loads and saves hand only file access to a worker and do
 * decoding and encoding outside it.
 */
#include "app/foundation/FileUtils.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "app/account/CurrentAccount.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/JSONExtensions.h"
#include "engine/core/Text.h"
#include "engine/core/Workers.h"
#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"
#include "engine/media/ImageCodec.h"

namespace ktplox {

namespace {

// The path operator drops dir altogether when name is absolute, so names from outside must be
// checked before they get here.
std::string Join(const std::string& dir, std::string_view name) {
    return (std::filesystem::path(dir) / name).string();
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    try {
        return engine::Files::ReadBytes(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

NotEnoughSpaceException::NotEnoughSpaceException(const std::string& directory, std::int64_t available,
                                                 std::int64_t required)
    : engine::IOException("not enough available space at \"" + directory + "\", expect: " + std::to_string(required) +
                          ", available: " + std::to_string(available)),
      directory(directory),
      available(available),
      required(required) {}

// The text is shown JSON-quoted so control characters cannot forge log lines.
UnsafePathException::UnsafePathException(std::string_view what, std::string_view text)
    : engine::IOException("refused " + std::string(what) + " as a path component: " +
                          JSON(std::string(text)).dump(-1, ' ', false, JSON::error_handler_t::replace)) {}

std::string FileUtils::FarmDataDir() {
    const std::string dir = Join(AppInstance::DataDir(), DataLayout::FARM_DIR);
    CreateDirectoryIfNotExists(dir);
    return dir;
}

// Only names the directory and does not create it, unlike FarmDataDir. User id "42" gives
// "slice_images/42" under the data directory, and no login gives "slice_images/0".
std::string FileUtils::CurrentUserSliceImagesDir() {
    return SliceImagesDir(CurrentAccount::IsLoggedIn() ? std::optional(CurrentAccount::UserId()) : std::nullopt);
}

std::string FileUtils::SliceImagesDir(const std::optional<std::string>& userId) {
    return userId ? UserDir(DataLayout::SLICE_IMAGES_DIR, *userId)
                  : Join(Join(AppInstance::DataDir(), DataLayout::SLICE_IMAGES_DIR), DataLayout::NO_USER_DIR);
}

std::string FileUtils::UserDir(std::string_view parentName, std::string_view userId) {
    CheckPathComponent(userId, "user id");
    return Join(Join(AppInstance::DataDir(), parentName), userId);
}

// The length is counted in UTF-16 units, not bytes: a Chinese character of three UTF-8 bytes
// usually counts as one. Every id passed to UserDir goes through here before it is joined.
void FileUtils::CheckPathComponent(std::string_view text, std::string_view what) {
    if (!engine::IsSafePathComponent(text) || engine::Utf16Length(text) > MAX_PATH_COMPONENT_UNITS) {
        throw UnsafePathException(what, text);
    }
}

void FileUtils::CreateDirectoryIfNotExists(const std::string& dir) {
    if (!engine::Files::IsDirectory(dir)) {
        CreateDirectoryOrThrow(dir);
    }
}

// Success is judged by whether the directory exists afterwards, not by the outcome of the create
// call, so a directory that another thread made in the meantime counts as success.
void FileUtils::CreateDirectoryOrThrow(const std::string& dir) {
    try {
        engine::Files::CreateDirectories(dir);
    } catch (const engine::IOException&) {
        // The check below gives the message callers and logs rely on.
    }
    if (!engine::Files::IsDirectory(dir)) {
        throw engine::IOException("create directory fail for: \"" + dir + "\"");
    }
}

// A missing path is no error, and a directory at the path is left alone.
void FileUtils::DeleteFile(const std::string& path) {
    if (engine::Files::Exists(path) && !engine::Files::IsDirectory(path)) {
        engine::Files::Remove(path);
    }
}

void FileUtils::DeleteDirectory(const std::string& dir) {
    if (engine::Files::IsDirectory(dir)) {
        engine::Files::Remove(dir);
    }
}

void FileUtils::CheckAvailableSpace(const std::string& dir, std::int64_t required) {
    if (required < 1) {
        return;
    }
    const std::int64_t available = BridgeUtils::GetAvailableSpace(dir);
    // A negative answer counts as unknown and lets the operation go ahead. Exactly enough space
    // passes: 100 required with 100 available does not throw.
    if (available >= 0 && required > available) {
        throw NotEnoughSpaceException(dir, available, required);
    }
}

std::shared_ptr<engine::Texture2D> FileUtils::LoadImage(engine::crypto::ByteView bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    // Decoding errors become null, so callers see a corrupt image just as they see a missing one.
    try {
        return engine::ImageCodec::Decode(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<engine::Texture2D> FileUtils::LoadImage(const std::string& path) {
    const auto bytes = ReadFile(path);
    return bytes ? LoadImage(*bytes) : nullptr;
}

std::optional<std::string> FileUtils::ImagePath(const std::string& dir, std::string_view baseName) {
    if (!engine::Files::IsDirectory(dir)) {
        return std::nullopt;
    }
    const std::string png = std::string(baseName) + ".png";
    if (!engine::IsSafePathComponent(png)) {
        return std::nullopt;
    }
    const std::string pngPath = Join(dir, png);
    // The PNG wins when both files exist. The ".jpg" path is returned without checking that it
    // exists, so a result here does not promise a file; the later read fails and the load gives
    // null.
    return engine::Files::Exists(pngPath) ? pngPath : Join(dir, std::string(baseName) + ".jpg");
}

std::shared_ptr<engine::Texture2D> FileUtils::LoadImage(const std::string& dir, std::string_view baseName) {
    const auto path = ImagePath(dir, baseName);
    return path ? LoadImage(*path) : nullptr;
}

// path is taken by value because a coroutine keeps its parameters in its own frame, whereas a
// reference could dangle once the caller moves on. The worker gets a copy of its own.
engine::Task<std::shared_ptr<engine::Texture2D>> FileUtils::LoadImageAsync(std::string path) {
    // Only the read leaves the main thread; textures are made where they are used.
    // (Tasks are named before co_await: GCC 12 destroys temporaries of a
    // co_await operand twice.)
    auto reading = engine::RunOnWorker([path] { return ReadFile(path); });
    const auto bytes = co_await std::move(reading);
    co_return bytes ? LoadImage(*bytes) : nullptr;
}

engine::Task<std::shared_ptr<engine::Texture2D>> FileUtils::LoadImageAsync(std::string dir, std::string baseName) {
    const auto path = ImagePath(dir, baseName);
    if (!path) {
        co_return nullptr;
    }
    // The awaited task is a named local, so it lives until the load has finished.
    auto loading = LoadImageAsync(*path);
    co_return co_await loading;
}

// A failed load passes through as a null sprite. The texture is moved into the sprite, so no extra
// reference stays behind here.
engine::Task<std::shared_ptr<engine::Sprite>> FileUtils::ToSprite(
    engine::Task<std::shared_ptr<engine::Texture2D>> image) {
    auto texture = co_await image;
    co_return texture ? engine::Sprite::Create(std::move(texture)) : nullptr;
}

engine::Task<std::shared_ptr<engine::Sprite>> FileUtils::LoadSpriteAsync(std::string path) {
    return ToSprite(LoadImageAsync(std::move(path)));
}

engine::Task<std::shared_ptr<engine::Sprite>> FileUtils::LoadSpriteAsync(std::string dir, std::string baseName) {
    return ToSprite(LoadImageAsync(std::move(dir), std::move(baseName)));
}

std::shared_ptr<engine::Texture2D> FileUtils::RenderTextureToTexture2D(const engine::RenderTexture& renderTarget) {
    auto texture = engine::Texture2D::CreateForOverwrite(renderTarget.Width(), renderTarget.Height());
    renderTarget.ReadPixels(*texture, 0, 0);
    return texture;
}

// Not a coroutine: the pixels are read and encoded before the call returns, so renderTarget may
// change or go away afterwards. The temporary texture lives until the end of the full return
// expression, which is long enough because SaveTexture2DAsync does not keep it.
engine::Task<void> FileUtils::SaveTextureAsync(const engine::RenderTexture& renderTarget, std::string path) {
    try {
        return SaveTexture2DAsync(*RenderTextureToTexture2D(renderTarget), std::move(path));
    } catch (...) {
        // Errors from the synchronous part travel inside the task, so callers handle them where
        // they await, together with write errors.
        return engine::Task<void>::FromException(std::current_exception());
    }
}

engine::Task<void> FileUtils::SaveTexture2DAsync(const engine::Texture2D& texture, std::string path) {
    try {
        // Encoding happens on the calling thread, and the worker lambda owns the PNG bytes and the
        // path. Turning this into a lazily started coroutine would leave it holding a reference to
        // a texture that may be gone.
        auto png = engine::ImageCodec::EncodePNG(texture);
        return engine::RunOnWorker([png = std::move(png), path = std::move(path)] {
            engine::Files::WriteBytes(path, png);
        });
    } catch (...) {
        return engine::Task<void>::FromException(std::current_exception());
    }
}

}  // namespace ktplox
