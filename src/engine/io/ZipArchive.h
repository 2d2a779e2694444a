#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/IOException.h"

typedef struct zip zip_t;

namespace engine {

struct ZipEntry {
    std::string name;        // as stored, "/"-separated; directories end in "/"
    std::uint64_t size = 0;  // uncompressed bytes
    bool isDirectory = false;
    bool isLink = false;     // a symbolic link (Unix attributes)
};

// A zip archive opened for reading (libzip). Archives come from outside, so
// extraction refuses the whole archive, before writing anything, when an
// entry is absolute, has a ".." or empty component, contains a backslash, or
// is a link. Not thread-safe: one archive is read by one thread at a time.
class ZipArchive {
public:
    // Throws IOException when the file is missing or is not a zip archive.
    static std::unique_ptr<ZipArchive> Open(const std::filesystem::path& path);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipEntry>& Entries() const { return _entries; }

    // Extracts every entry under dir (created when missing), replacing files
    // of the same names. Throws IOException naming the offending entry for an
    // unsafe archive (nothing written) or a failed read or write (the entries
    // before it stay extracted).
    void ExtractAll(const std::filesystem::path& dir) const;

private:
    ZipArchive(zip_t* archive, std::filesystem::path path);

    void CheckEntriesSafe() const;
    void ExtractFile(std::uint64_t index, const ZipEntry& entry, const std::filesystem::path& target) const;

    zip_t* _archive;
    std::filesystem::path _path;
    std::vector<ZipEntry> _entries;
};

}  // namespace engine
