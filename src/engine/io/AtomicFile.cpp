/*
 * Replaces a file by way of a temporary one beside it: the bytes are written and synced there,
 * then a rename step puts it in the target's place. Writers of one path within the process take
 * turns on a mutex from PathLocks. The temporary file also carries a flock while its writer has it
 * open, and RemoveLeftovers uses that to tell a file in use from one left behind.
 */
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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
        // The registry holds only weak pointers, so the writers alone keep a mutex alive; an empty
        // or expired slot gets a new one.
        std::weak_ptr<std::mutex>& slot = _locks[key];
        std::shared_ptr<std::mutex> mutex = slot.lock();
        if (!mutex) {
            // The deleter takes its own copy of the key and removes the map entry when the last
            // writer lets go, so the registry does not grow with every path written.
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
        // The weak form also accepts a target that does not exist yet.
        fs::path canonical = fs::weakly_canonical(target, error);
        return error ? target.lexically_normal().string() : canonical.string();
    }

    static void Forget(const std::string& key) {
        std::lock_guard lock(_registryMutex);
        auto it = _locks.find(key);
        // Another thread may have put a new mutex in this slot after the old one expired; that
        // entry must stay.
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
    // Saved at once because close may change errno.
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
    // Syncing the directory makes the new name itself durable. A failure here is thrown after the
    // target was already replaced.
    SyncDirectory(to.parent_path());
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            throw SystemError("write", path, errno);
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

constexpr std::string_view TEMPORARY_MARK = ".tmp-";
constexpr std::size_t TEMPORARY_SUFFIX_LENGTH = 6;  // mkostemp's XXXXXX

// Creates the temporary file beside the target, locked for as long as it
// lives, and removes it again unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        // Placed in the target's directory because rename cannot move a file across file systems.
        std::string pattern = target.string() + std::string(TEMPORARY_MARK) + "XXXXXX";
        _fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (_fd < 0) {
            throw SystemError("create temporary file", target, errno);
        }
        _path = pattern;
        if (::flock(_fd, LOCK_EX) != 0) {
            // The destructor does not run when the constructor throws, so file and descriptor are
            // released here, with errno saved before those calls can change it.
            const int error = errno;
            ::unlink(_path.c_str());
            ::close(_fd);
            throw SystemError("lock temporary file", _path, error);
        }
    }
    // Removed before it is closed, so the lock covers the removal.
    ~TemporaryFile() {
        if (!_moved) {
            ::unlink(_path.c_str());
        }
        ::close(_fd);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The file stays open (and locked) through the move; once synced, its
    // bytes no longer depend on the close.
    void WriteAndSync(std::span<const std::uint8_t> bytes) {
        WriteAll(_fd, bytes, _path);
        if (::fsync(_fd) != 0) {
            throw SystemError("sync", _path, errno);
        }
    }

    const fs::path& Path() const { return _path; }
    void MarkMoved() { _moved = true; }

private:
    int _fd = -1;
    fs::path _path;
    bool _moved = false;
};

// Accepts "save.json.tmp-a1B2c3": something before the mark, then exactly six letters or digits. A
// bare ".tmp-a1B2c3" is 11 characters long and is refused.
bool IsTemporaryName(const std::string& name) {
    if (name.size() <= TEMPORARY_MARK.size() + TEMPORARY_SUFFIX_LENGTH) {
        return false;
    }
    const std::size_t suffix = name.size() - TEMPORARY_SUFFIX_LENGTH;
    return std::string_view(name).substr(suffix - TEMPORARY_MARK.size(), TEMPORARY_MARK.size()) == TEMPORARY_MARK &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(suffix), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A file whose lock can be had belongs to no live writer.
void RemoveIfAbandoned(const fs::path& path) {
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps the open from hanging on a pipe,
    // should the entry have changed since it was listed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // LOCK_NB gives up at once when a writer holds the lock. flock belongs to the open file, so
    // this also works against a writer in the same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : AtomicFile(std::move(target), RenameAndSync) {}

// An absolute target keeps its meaning if the working directory changes, and gives SyncDirectory a
// parent path even for a bare file name.
AtomicFile::AtomicFile(std::filesystem::path target, RenameStep rename)
    : _target(fs::absolute(target)), _rename(std::move(rename)) {}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) const {
    std::shared_ptr<std::mutex> pathLock = PathLocks::For(_target);
    // Declared after pathLock and before temporary: on the way out the temporary file is cleaned
    // up first, then the mutex is unlocked, and only then may it be deleted.
    std::lock_guard lock(*pathLock);
    TemporaryFile temporary(_target);
    temporary.WriteAndSync(bytes);
    try {
        _rename(temporary.Path(), _target);
    } catch (const IOException&) {
        throw;
    } catch (const std::exception& e) {
        // A rename step passed in may throw other exceptions; callers get them as IOException too.
        throw IOException("replace " + Quoted(_target) + " failed: " + e.what());
    }
    // Reached only after the rename step succeeded; on an exception the destructor removes the
    // temporary file.
    temporary.MarkMoved();
}

void AtomicFile::Write(std::string_view text) const {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFile::RemoveLeftovers(const std::filesystem::path& dir) {
    std::error_code error;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
    // An error, such as a missing directory, ends the walk quietly and leaves the remaining files
    // alone.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        // symlink_status looks at the entry itself, so a link to a regular file is passed over.
        if (it->symlink_status(typeError).type() == fs::file_type::regular &&
            IsTemporaryName(it->path().filename().string())) {
            RemoveIfAbandoned(it->path());
        }
    }
}

}  // namespace engine
