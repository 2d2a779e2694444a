/*
 * Lists and unpacks zip archives through libzip. Open gets the libzip handle and the constructor
 * reads the whole entry list into memory, so later steps work from that list and go back to libzip
 * for an entry's data. ExtractAll checks the list first, then walks it in order, making
 * directories and sending each file through ExtractFile, where an EntryCopy owns both ends of the
 * copy. An entry's position in _entries doubles as its libzip index, so the list must keep the
 * archive's order and length.
 */
#include "engine/io/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Files are copied in pieces of this size, so the memory a copy takes does not grow with the
// entry.
constexpr std::size_t CHUNK = 64 * 1024;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// For entries made on Unix the upper 16 bits of the external attributes hold the file mode:
// 0xA1FF0000 >> 16 is 0xA1FF, octal 120777, a link. Other systems give those bits another meaning,
// so their entries are not taken for links.
bool IsUnixLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX) {
        return false;
    }
    return S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Adds one ZipEntry per index without skipping any; an unreadable entry throws, since a gap would
// shift the indexes ExtractAll passes on.
std::vector<ZipEntry> ReadEntries(zip_t* archive, const fs::path& path) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            throw IOException("unreadable zip entry " + std::to_string(i) + " in " + Quoted(path.string()) + ": " +
                              zip_strerror(archive));
        }
        ZipEntry entry;
        entry.name = stat.name;
        // A size the archive does not state becomes 0, and ExtractFile then accepts the entry only
        // if it yields no bytes.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        // The empty test comes first because back() on an empty string is undefined.
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entry.isLink = IsUnixLink(archive, static_cast<zip_uint64_t>(i));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Closes the entry and the output and, unless told the copy is complete,
// removes the partial output.
class EntryCopy {
public:
    // Takes over both handles: from here on the caller must close neither.
    EntryCopy(zip_file_t* source, std::FILE* target, fs::path targetPath)
        : _source(source), _target(target), _targetPath(std::move(targetPath)) {}
    ~EntryCopy() {
        if (_source) {
            zip_fclose(_source);
        }
        // Null once Run has closed the output itself.
        if (_target) {
            std::fclose(_target);
        }
        // Reached on a thrown exception as well as a failed check, so a half-written file does not
        // stay behind under the entry's name.
        if (!_complete) {
            ::unlink(_targetPath.c_str());
        }
    }
    EntryCopy(const EntryCopy&) = delete;
    EntryCopy& operator=(const EntryCopy&) = delete;

    // The number of bytes copied, or -1 when reading the entry failed
    // (corrupt data, a wrong checksum); throws on a failed write.
    std::int64_t Run() {
        std::vector<char> buffer(CHUNK);
        std::int64_t total = 0;
        while (true) {
            zip_int64_t read = zip_fread(_source, buffer.data(), buffer.size());
            if (read < 0) {
                return -1;
            }
            if (read == 0) {
                break;
            }
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), _target) !=
                static_cast<std::size_t>(read)) {
                throw IOException("write failed for " + Quoted(_targetPath.string()) + ": " + std::strerror(errno));
            }
            total += read;
        }
        // fclose writes out what is still buffered, so a full disk may show only here and its
        // result counts as a write. The member is cleared first because the stream is gone even
        // when fclose fails, and the destructor must not close it again.
        std::FILE* target = _target;
        _target = nullptr;
        if (std::fclose(target) != 0) {
            throw IOException("write failed for " + Quoted(_targetPath.string()) + ": " + std::strerror(errno));
        }
        return total;
    }

    void MarkComplete() { _complete = true; }

private:
    zip_file_t* _source;
    std::FILE* _target;
    fs::path _targetPath;
    bool _complete = false;
};

std::FILE* CreateOutput(const fs::path& target) {
    // O_NOFOLLOW: a link already sitting in the target directory must not
    // redirect the write elsewhere.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        // Saved before close, which may overwrite errno.
        int error = errno;
        // Here the open worked but fdopen did not, so the descriptor still belongs to this
        // function.
        if (fd >= 0) {
            ::close(fd);
        }
        throw IOException("create failed for " + Quoted(target.string()) + ": " + std::strerror(error));
    }
    return file;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::filesystem::path& path) {
    int code = 0;
    // ZIP_CHECKCONS has libzip run extra consistency checks on the archive and fail the open if
    // they do not hold.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The text is copied into the message before zip_error_fini releases the error it comes
        // from.
        std::string message = "cannot open zip archive " + Quoted(path.string()) + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw IOException(message);
    }
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive, path));
}

ZipArchive::ZipArchive(zip_t* archive, std::filesystem::path path) : _archive(archive), _path(std::move(path)) {
    // The destructor does not run for an object whose constructor throws, so the handle is
    // released here.
    try {
        _entries = ReadEntries(_archive, _path);
    } catch (...) {
        zip_discard(_archive);
        throw;
    }
}

// Closes the archive without writing anything back to it.
ZipArchive::~ZipArchive() { zip_discard(_archive); }

void ZipArchive::ExtractAll(const std::filesystem::path& dir) const {
    // Must stay ahead of the joins below: with operator/ an absolute entry name would replace dir
    // instead of extending it.
    CheckEntriesSafe();
    Files::CreateDirectories(dir);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const ZipEntry& entry = _entries[i];
        fs::path target = dir / entry.name;
        if (entry.isDirectory) {
            Files::CreateDirectories(target);
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent is made for each
        // file.
        Files::CreateDirectories(target.parent_path());
        ExtractFile(i, entry, target);
    }
}

void ZipArchive::CheckEntriesSafe() const {
    for (const ZipEntry& entry : _entries) {
        if (entry.isLink) {
            throw IOException("zip entry is a link, archive refused: " + Quoted(entry.name));
        }
        if (!IsSafeRelativePath(entry.name, true)) {
            throw IOException("unsafe zip entry name, archive refused: " + Quoted(entry.name));
        }
    }
}

void ZipArchive::ExtractFile(std::uint64_t index, const ZipEntry& entry, const std::filesystem::path& target) const {
    zip_file_t* source = zip_fopen_index(_archive, index, 0);
    if (!source) {
        throw IOException("cannot read zip entry " + Quoted(entry.name) + ": " + zip_strerror(_archive));
    }
    std::FILE* output = nullptr;
    // Until the EntryCopy below exists nothing else owns source, so a failed create has to close
    // it here.
    try {
        output = CreateOutput(target);
    } catch (...) {
        zip_fclose(source);
        throw;
    }
    EntryCopy copy(source, output, target);
    std::int64_t copied = copy.Run();
    // An entry listed with 100 bytes that yields 90 is as corrupt as one that fails to read; the
    // throw makes the copy's destructor remove the output.
    if (copied < 0 || static_cast<std::uint64_t>(copied) != entry.size) {
        throw IOException("corrupt zip entry " + Quoted(entry.name) + " in " + Quoted(_path.string()));
    }
    copy.MarkComplete();
}

}  // namespace engine
