/*
 * Reads, writes and manages whole files, turning the error codes of the file system into this
 * engine's conventions. Reads answer nullopt on failure and the two queries answer false, while
 * operations that change something throw IOException. Writes build a short-lived AtomicFile for
 * the path, so no state is kept between calls.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/io/AtomicFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Opens at the end to learn the size, allocates once, then rewinds and reads. An empty file gives
// an empty container, which differs from nullopt.
template <typename Container>
std::optional<Container> ReadWhole(const fs::path& path) {
    // Opening a directory as a stream can succeed and then report a meaningless size.
    if (Files::IsDirectory(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        return std::nullopt;
    }
    Container content(static_cast<std::size_t>(size), 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(content.data()), size);
    // A file that shrank after it was measured counts as unreadable, so no partial content is
    // returned.
    if (in.gcount() != size) {
        return std::nullopt;
    }
    return content;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const fs::path& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

std::optional<std::string> Files::ReadText(const fs::path& path) {
    return ReadWhole<std::string>(path);
}

void Files::WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    AtomicFile(path).Write(bytes);
}

void Files::WriteText(const fs::path& path, std::string_view text) { AtomicFile(path).Write(text); }

bool Files::Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool Files::IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

void Files::Remove(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {
        throw IOException("remove failed for \"" + path.string() + "\": " + error.message());
    }
}

void Files::MakePrivateFile(const fs::path& path) {
    // Non-blocking, so a FIFO in the way fails instead of waiting for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat status {};
    // The mode passed to open applies just to a file it creates, so an existing one needs fchmod.
    const bool failed = fd < 0 || ::fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && ::fchmod(fd, 0600) != 0);
    // Taken before close, which may overwrite errno.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (failed) {
        throw IOException("cannot make \"" + path.string() + "\" private: " + std::strerror(error));
    }
}

void Files::CreateDirectories(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    // The outcome decides, not the error code: a directory that exists by now is a success whoever
    // made it.
    if (!IsDirectory(dir)) {
        throw IOException("create directory fail for: \"" + dir.string() + "\"" +
                          (error ? ": " + error.message() : std::string()));
    }
}

}  // namespace engine
