#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/ILogger.h"
#include "app/foundation/LogWriter.h"

namespace ktplox {

// A tagged logger: formats each line once and hands it to its writers in
// order. Control characters in a message are written out as escapes
// (engine::EscapeControlCharacters), so one call is one line. Quiet by default (Info and Error to the platform log);
// SetLogEnable(true) adds Verbose lines and the log file.
class AppLogger : public ILogger {
public:
    static constexpr Level DEFAULT_LEVEL = Level::Info;

    // "KT-PLOX": general lines.
    static AppLogger& Default();
    // "KT-PLOX-NET": network traffic.
    static AppLogger& Net();
    // "KT-PLOX-FARM": the farm game's saved record; never switched.
    static AppLogger& Farm();
    // Tests only: the three loggers quiet again, with a fresh file writer
    // for the next SetLogEnable(true).
    static void ResetForTests();

    AppLogger(std::string tag, std::vector<std::shared_ptr<LogWriter>> writers);

    using ILogger::Error;
    void Info(std::string_view message) override;
    void Verbose(std::string_view message) override;
    void Error(std::string_view message) override;
    void Error(const std::exception& error, std::string_view stackTrace = {}) override;

    // Every writer to Verbose (enable) or Info (disable); enabling also adds
    // the shared file writer once. Disabling removes nothing. Main thread, at start-up.
    void SetLogEnable(bool enable);

    // On the device the bare message; elsewhere
    // "yyyy-MM-dd HH:mm:ss pid/tid tag/Level: message".
    std::string FormatMessage(std::string_view message, Level level) const;

private:
    void Write(std::string_view message, Level level);

    const std::string _tag;
    // Lines come from any thread while start-up may still add the file writer.
    std::mutex _writersMutex;
    std::vector<std::shared_ptr<LogWriter>> _writers;
};

}  // namespace ktplox
