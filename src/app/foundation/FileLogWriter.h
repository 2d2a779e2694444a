#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/LogWriter.h"

namespace ktplox {

// Appends every line it receives to "ktplox.log" in the data directory, one
// line per entry, flushed before the call returns. One lock serialises all
// file writes of the process. Lines that cannot be written yet (the file
// does not open, or a write fails) wait, in order, for the next line that
// gets through. A file that keeps failing must not cost every later line
// more: the waiting lines are bounded (the oldest go, and one line tells how
// many), and after a failure the file is tried again only once a
// RETRY_INTERVAL has passed.
class FileLogWriter : public LogWriter {
public:
    static constexpr const char* LOG_FILE_NAME = "ktplox.log";
    static constexpr std::size_t MAX_CACHED_BYTES = 1024 * 1024;
    static constexpr std::chrono::seconds RETRY_INTERVAL{1};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The process-wide instance, shared by every logger it is added to.
    static const std::shared_ptr<FileLogWriter>& LogWriter();
    // Tests only: the next LogWriter() is a fresh writer that opens the
    // file in the data directory as it is then.
    static void ResetForTests();

    FileLogWriter();
    // With its own clock for the retry interval.
    explicit FileLogWriter(Clock clock);

protected:
    void DoWriteMessage(std::string_view tag, std::string_view text, Level level) override;

private:
    static std::shared_ptr<FileLogWriter>& SharedWriter();
    static std::optional<std::filesystem::path> LogFilePath();
    bool OpenLocked(const std::filesystem::path& path);
    void CacheLocked(std::string_view text);
    // Writes the waiting lines; false when the file failed.
    bool WriteCachedLocked();
    void FailedLocked();

    Clock _clock;
    std::mutex _mutex;
    std::optional<std::ofstream> _writer;
    std::deque<std::string> _cachedMessage;
    std::size_t _cachedBytes = 0;
    std::size_t _droppedLines = 0;
    std::chrono::steady_clock::time_point _retryAt{};
};

}  // namespace ktplox
