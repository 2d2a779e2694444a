#include "app/foundation/LogWriter.h"

#include <string>

#include "app/foundation/BridgeUtils.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace ktplox {
namespace {

char AndroidLogMethod(Level level) {
    switch (level) {
        case Level::Error: return 'e';
        case Level::Info: return 'i';
        case Level::Verbose: return 'v';
    }
    return 'i';
}

}  // namespace

const char* LevelName(Level level) {
    switch (level) {
        case Level::Verbose: return "Verbose";
        case Level::Info: return "Info";
        case Level::Error: return "Error";
    }
    return "Info";
}

LogWriter::LogWriter(Level level) : _level(level) {}

Level LogWriter::GetLevel() const { return _level.load(std::memory_order_relaxed); }
void LogWriter::SetLevel(Level level) { _level.store(level, std::memory_order_relaxed); }

void LogWriter::WriteMessage(std::string_view tag, std::string_view text, Level level) {
    if (text.empty() || level < GetLevel()) {
        return;
    }
    DoWriteMessage(tag, text, level);
}

void LogWriter::DoWriteMessage(std::string_view tag, std::string_view text, Level level) {
    if (engine::Application::Platform() == engine::RuntimePlatform::Device) {
        AndroidLog(tag, text, level);
    } else {
        // A console line, not a platform log entry, so the error handler never sees it twice.
        engine::Log::Console(text);
    }
}

void LogWriter::AndroidLog(std::string_view tag, std::string_view text, Level level) {
    try {
        BridgeUtils::AndroidLog(AndroidLogMethod(level), std::string(tag), std::string(text));
    } catch (...) {
        // Logging the failure would come back here; the console still gets the line.
        engine::Log::Console(text);
    }
}

}  // namespace ktplox
