/*
 * Keeps the event list as a JSON file, with reading and writing done on a worker. Each write
 * stores the whole list and waits for the write before it, through the task kept in _lastWrite. A
 * failed read or write of the content does not reach the caller in the cases caught here: bad JSON
 * becomes an empty list, and a failed write is dropped.
 */
#include "app/track/TrackEventStore.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/foundation/AppLogger.h"
#include "engine/core/Workers.h"
#include "engine/io/Files.h"

namespace ktplox {
namespace {

std::vector<TrackEventRecord> ParseEvents(const std::string& text) {
    try {
        return JSONExtensions::ToListCatch(JSON::parse(text),
                                           [](const JSON& element) { return TrackEventRecord(element); });
    } catch (const std::exception&) {
        return {};
    }
}

// Takes its arguments by value because they must outlive the suspensions. If list A and then list
// B are written, B waits for A, so the older list cannot overwrite the newer one.
engine::Task<void> WriteAfter(engine::Task<void> previous, std::filesystem::path file, std::string text) {
    // The first write has no predecessor to await.
    if (previous.IsValid()) {
        co_await previous;
    }
    try {
        auto writing = engine::RunOnWorker([file = std::move(file), text = std::move(text)] {
            engine::Files::WriteText(file, text);
        });
        co_await writing;
    } catch (const std::exception&) {
        // The list in memory stays whole; the next write stores it.
    }
}

}  // namespace

TrackEventStore::TrackEventStore(std::filesystem::path file) : _file(std::move(file)) {}

engine::Task<std::vector<TrackEventRecord>> TrackEventStore::ReadAsync() const {
    // The worker's task is named first: GCC 12 frees a lambda temporary twice
    // when it stands inside a co_await expression.
    auto reading = engine::RunOnWorker([file = _file] { return engine::Files::ReadText(file); });
    const std::optional<std::string> text = co_await std::move(reading);
    // No text gives an empty list, just as unreadable JSON does.
    co_return text ? ParseEvents(*text) : std::vector<TrackEventRecord>();
}

engine::Task<void> TrackEventStore::WriteAsync(const std::vector<TrackEventRecord>& events) {
    JSON list = JSON::array();
    for (const TrackEventRecord& record : events) {
        list.push_back(record.JsonObject());
    }
    // The list becomes text before any waiting, so the caller may change its events once this call
    // returns.
    std::string text = list.dump(2);
    AppLogger::Default().Verbose("update local track event content: " + text);
    _lastWrite = WriteAfter(std::move(_lastWrite), _file, std::move(text));
    return _lastWrite;
}

}  // namespace ktplox
