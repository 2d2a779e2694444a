#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/crypto/Bytes.h"
#include "engine/io/AtomicFile.h"

namespace ktplox {

// A file of the data directory that holds one record in the cipher
// envelope. Reads and writes run on the worker pool; the operations on one
// path run one after another in the order they were asked for, whichever
// object asks, so the content asked for last is the one that stays, and a
// deletion is never undone by a write asked for before it. Writes are
// atomic: a failed write leaves the previous file as it was. Main thread.
class EncipheredFile {
public:
    explicit EncipheredFile(std::filesystem::path path, engine::AtomicFile::RenameStep rename = {});

    const std::filesystem::path& Path() const { return _path; }

    // Enciphers the text and replaces the file with it. An envelope without
    // bytes is a failed write (engine::IOException), like any write failure.
    engine::Task<void> WriteAsync(std::string text) const;

    // The file's bytes, none when it is missing or unreadable.
    engine::Task<std::optional<engine::crypto::Bytes>> ReadAsync() const;

    // Removes the file now; writes asked for earlier and not yet finished
    // leave nothing behind. A missing file is not an error.
    void Delete() const;

private:
    std::filesystem::path _path;
    engine::AtomicFile::RenameStep _rename;
};

}  // namespace ktplox
