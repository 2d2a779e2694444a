#pragma once

#include <filesystem>
#include <vector>

#include "app/track/TrackEventRecord.h"
#include "engine/core/Task.h"

namespace ktplox {

// The event file: a JSON array with one object per record, always the whole
// list (reported records included), written indented. Main thread; the file
// work runs on a worker.
class TrackEventStore {
public:
    explicit TrackEventStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return _file; }

    // The records of the file. A missing or unreadable file, one that is not
    // a JSON array, or one holding an element that is not an object gives
    // none; an object that does not make a record is dropped alone.
    engine::Task<std::vector<TrackEventRecord>> ReadAsync() const;

    // Replaces the file with this list. Writes never overlap and run in call
    // order, so the file ends with the latest list. A failed write is
    // dropped without a word: the next write carries the whole list again.
    engine::Task<void> WriteAsync(const std::vector<TrackEventRecord>& events);

private:
    std::filesystem::path _file;
    engine::Task<void> _lastWrite;
};

}  // namespace ktplox
