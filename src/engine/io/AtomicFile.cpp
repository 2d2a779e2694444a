#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

IOException SystemError(const std::string& what, const fs::path& path, int error) {
    return IOException(what + " failed for " + Quoted(path) + ": " + std::strerror(error));
}

// One mutex per target path, alive while some write of that path holds it.
class PathLocks {
public:
    static std::shared_ptr<std::mutex> For(const fs::path& target) {
        std::string key = Key(target);
        std::lock_guard lock(_registryMutex);
        std::weak_ptr<std::mutex>& slot = _locks[key];
        std::shared_ptr<std::mutex> mutex = slot.lock();
        if (!mutex) {
            mutex = std::shared_ptr<std::mutex>(new std::mutex, [key](std::mutex* m) {
                Forget(key);
                delete m;
            });
            slot = mutex;
        }
        return mutex;
    }

private:
    // Two spellings of one file must share a lock.
    static std::string Key(const fs::path& target) {
        std::error_code error;
        fs::path canonical = fs::weakly_canonical(target, error);
        return error ? target.lexically_normal().string() : canonical.string();
    }

    static void Forget(const std::string& key) {
        std::lock_guard lock(_registryMutex);
        auto it = _locks.find(key);
        if (it != _locks.end() && it->second.expired()) {
            _locks.erase(it);
        }
    }

    static inline std::mutex _registryMutex;
    static inline std::map<std::string, std::weak_ptr<std::mutex>> _locks;
};

void SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw SystemError("open directory", dir, errno);
    }
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (result != 0) {
        throw SystemError("sync directory", dir, error);
    }
}

void RenameAndSync(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw SystemError("rename", to, errno);
    }
    SyncDirectory(to.parent_path());
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError("write", path, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

// Creates the temporary file beside the target and removes it again unless
// it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        std::string pattern = target.string() + ".tmp-XXXXXX";
        _fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (_fd < 0) {
            throw SystemError("create temporary file", target, errno);
        }
        _path = pattern;
    }
    ~TemporaryFile() {
        if (_fd >= 0) {
            ::close(_fd);
        }
        if (!_moved) {
            ::unlink(_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void WriteAndClose(std::span<const std::uint8_t> bytes) {
        WriteAll(_fd, bytes, _path);
        if (::fsync(_fd) != 0) {
            throw SystemError("sync", _path, errno);
        }
        int fd = _fd;
        _fd = -1;
        if (::close(fd) != 0) {
            throw SystemError("close", _path, errno);
        }
    }

    const fs::path& Path() const { return _path; }
    void MarkMoved() { _moved = true; }

private:
    int _fd = -1;
    fs::path _path;
    bool _moved = false;
};

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : AtomicFile(std::move(target), RenameAndSync) {}

AtomicFile::AtomicFile(std::filesystem::path target, RenameStep rename)
    : _target(fs::absolute(target)), _rename(std::move(rename)) {}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) const {
    std::shared_ptr<std::mutex> pathLock = PathLocks::For(_target);
    std::lock_guard lock(*pathLock);
    TemporaryFile temporary(_target);
    temporary.WriteAndClose(bytes);
    try {
        _rename(temporary.Path(), _target);
    } catch (const IOException&) {
        throw;
    } catch (const std::exception& e) {
        throw IOException("replace " + Quoted(_target) + " failed: " + e.what());
    }
    temporary.MarkMoved();
}

void AtomicFile::Write(std::string_view text) const {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace engine
