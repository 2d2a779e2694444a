#pragma once

#include <atomic>
#include <string_view>

namespace ktplox {

// Ordered severity of a log line.
enum class Level { Verbose = 0, Info = 1, Error = 2 };

// "Verbose", "Info" or "Error".
const char* LevelName(Level level);

// Sends the lines at or above its threshold to the platform log: the Android
// log on the device, the development console elsewhere. Any thread may write.
class LogWriter {
public:
    explicit LogWriter(Level level = Level::Info);
    virtual ~LogWriter() = default;
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    Level GetLevel() const;
    void SetLevel(Level level);

    // Drops empty texts and levels below the threshold; hands the rest on.
    void WriteMessage(std::string_view tag, std::string_view text, Level level);

    // android.util.Log "e", "i" or "v" through the host. Never throws: a line
    // the host refuses goes to the console instead.
    static void AndroidLog(std::string_view tag, std::string_view text, Level level);

protected:
    virtual void DoWriteMessage(std::string_view tag, std::string_view text, Level level);

private:
    std::atomic<Level> _level;
};

}  // namespace ktplox
