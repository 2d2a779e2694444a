#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "engine/io/IOException.h"

namespace engine {

// Replaces one file atomically: the bytes go to a temporary file in the same
// directory, are flushed and synced, and the temporary file is renamed over
// the target. Writes of one path are serialised across threads (whichever
// AtomicFile object performs them), so concurrent writers leave one whole
// content. On any failure the old file stays as it was and the temporary file
// is removed. New files are private to the user (mode 0600): everything the
// engine writes lives in the app's private data directory.
//
// The temporary file is named <target>.tmp-XXXXXX and stays locked (flock)
// by its writer until it is moved or removed, so a crash's leftovers can be
// told from a write in progress, in this process or another.
class AtomicFile {
public:
    // The last step, moving the finished temporary file onto the target.
    // Throws on failure; the default is rename(2) followed by a sync of the
    // directory. Replaceable so a caller can see what a failed move leaves.
    using RenameStep = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(std::filesystem::path target, RenameStep rename);

    const std::filesystem::path& Target() const { return _target; }

    // Throws IOException (the directory must exist).
    void Write(std::span<const std::uint8_t> bytes) const;
    void Write(std::string_view text) const;

    // Removes the temporary files that writers which died mid-write left in
    // dir and every directory below it (links are not followed); those of
    // live writers stay. Problems with single entries are skipped.
    static void RemoveLeftovers(const std::filesystem::path& dir);

private:
    std::filesystem::path _target;
    RenameStep _rename;
};

}  // namespace engine
