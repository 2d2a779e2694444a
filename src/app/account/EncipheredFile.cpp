#include "app/account/EncipheredFile.h"

#include <cstdint>
#include <map>
#include <utility>

#include "app/foundation/CryptoUtils.h"
#include "app/foundation/FileUtils.h"
#include "engine/core/Workers.h"
#include "engine/io/Files.h"

namespace ktplox {
namespace {

// What the operations on one path share: the last operation asked for, which
// the next one waits for, and how many deletions there have been.
struct Lane {
    engine::Task<void> last = engine::CompletedTask();
    std::uint64_t deletions = 0;
};

Lane& LaneOf(const std::filesystem::path& path) {
    static std::map<std::string, Lane> lanes;
    return lanes[path.lexically_normal().string()];
}

// Completes when the operation ends, whatever its outcome: a failure is the
// business of the operation's own caller.
template <typename T>
engine::Task<void> Settled(engine::Task<T> operation) {
    try {
        co_await operation;
    } catch (...) {
    }
}

engine::Task<void> Write(engine::Task<void> previous, std::filesystem::path path, engine::AtomicFile::RenameStep rename,
                         std::string text, std::uint64_t deletions) {
    co_await Settled(std::move(previous));
    if (LaneOf(path).deletions != deletions) {
        co_return;
    }
    auto write = engine::RunOnWorker([&path, &rename, &text] {
        const engine::crypto::Bytes bytes = CryptoUtils::Encrypt(text);
        if (bytes.empty()) {
            throw engine::IOException("enciphering gave no bytes for \"" + path.string() + "\"");
        }
        (rename ? engine::AtomicFile(path, rename) : engine::AtomicFile(path)).Write(bytes);
    });
    try {
        co_await write;
    } catch (...) {
        if (LaneOf(path).deletions == deletions) {
            throw;
        }
    }
    // Deleted while the bytes were on their way.
    if (LaneOf(path).deletions != deletions) {
        FileUtils::DeleteFile(path.string());
    }
}

engine::Task<std::optional<engine::crypto::Bytes>> Read(engine::Task<void> previous, std::filesystem::path path) {
    co_await Settled(std::move(previous));
    // Named, not a temporary of the await expression: GCC 12 may destroy
    // such temporaries twice.
    auto read = engine::RunOnWorker([&path] { return engine::Files::ReadBytes(path); });
    co_return co_await read;
}

}  // namespace

EncipheredFile::EncipheredFile(std::filesystem::path path, engine::AtomicFile::RenameStep rename)
    : _path(std::move(path)), _rename(std::move(rename)) {}

engine::Task<void> EncipheredFile::WriteAsync(std::string text) const {
    Lane& lane = LaneOf(_path);
    engine::Task<void> write = Write(lane.last, _path, _rename, std::move(text), lane.deletions);
    lane.last = Settled(write);
    return write;
}

engine::Task<std::optional<engine::crypto::Bytes>> EncipheredFile::ReadAsync() const {
    Lane& lane = LaneOf(_path);
    auto read = Read(lane.last, _path);
    lane.last = Settled(read);
    return read;
}

void EncipheredFile::Delete() const {
    ++LaneOf(_path).deletions;
    FileUtils::DeleteFile(_path.string());
}

}  // namespace ktplox
