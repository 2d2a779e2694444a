#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/IOException.h"

namespace engine {

// Whole-file helpers. Writes go through AtomicFile, so a reader (or a crash)
// sees either the old content or the new one, never a part. Safe from any thread.
class Files {
public:
    // The whole file, or nullopt when it is missing or cannot be read.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);
    static std::optional<std::string> ReadText(const std::filesystem::path& path);

    // Atomic replace of the whole file (see AtomicFile). Throws IOException.
    static void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static void WriteText(const std::filesystem::path& path, std::string_view text);

    static bool Exists(const std::filesystem::path& path);
    static bool IsDirectory(const std::filesystem::path& path);

    // Removes a file, or a directory with everything in it. A missing path is
    // not an error. Throws IOException when something stays behind.
    static void Remove(const std::filesystem::path& path);

    // Creates the file (empty) when it is missing and makes a regular file
    // readable and writable by the user alone (0600), for files that are
    // opened in place rather than written through AtomicFile; anything else
    // at the path (a device) keeps its mode. Throws IOException.
    static void MakePrivateFile(const std::filesystem::path& path);

    // Creates the directory and any missing parents. Throws IOException when
    // the directory does not exist afterwards.
    static void CreateDirectories(const std::filesystem::path& dir);
};

}  // namespace engine
