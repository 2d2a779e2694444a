#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/LogWriter.h"

namespace ktplox {

// Appends every line it receives to "ktplox.log" in the data directory, one
// line per entry, flushed before the call returns. One lock serialises all
// file writes of the process. Lines that cannot be written yet (the file
// does not open, or a write fails) wait, in order, for the next line that
// gets through.
class FileLogWriter : public LogWriter {
public:
    static constexpr const char* LOG_FILE_NAME = "ktplox.log";

    // The process-wide instance, shared by every logger it is added to.
    static const std::shared_ptr<FileLogWriter>& LogWriter();

    FileLogWriter();

protected:
    void DoWriteMessage(std::string_view tag, std::string_view text, Level level) override;

private:
    static std::optional<std::filesystem::path> LogFilePath();
    bool OpenLocked(const std::filesystem::path& path);

    std::mutex _mutex;
    std::optional<std::ofstream> _writer;
    std::vector<std::string> _cachedMessage;
};

}  // namespace ktplox
