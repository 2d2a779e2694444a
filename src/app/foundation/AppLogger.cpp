/*
 * Sends the lines of three tagged loggers to their writers. A line enters through Info, Verbose or
 * Error, and Write escapes it, formats it once and passes it to a copy of the writer list. Levels
 * are the writers' concern: SetLogEnable sets theirs, and Write itself drops nothing. The mutex
 * guards each logger's list, not the writing.
 */
#include "app/foundation/AppLogger.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

#include "app/foundation/FileLogWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Text.h"

namespace ktplox {
namespace {

// A new writer per call keeps the loggers' levels independent of each other at the start.
std::vector<std::shared_ptr<LogWriter>> QuietWriters() {
    return {std::make_shared<LogWriter>(AppLogger::DEFAULT_LEVEL)};
}

AppLogger* MakeQuietLogger(const char* tag) {
    // Never destroyed: lines may still come while the process exits.
    return new AppLogger(tag, QuietWriters());
}

std::string LocalTimeText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills the local struct, so threads that log at once do not share a result
    // buffer.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

AppLogger& AppLogger::Default() {
    static AppLogger* logger = MakeQuietLogger("KT-PLOX");
    return *logger;
}

AppLogger& AppLogger::Net() {
    static AppLogger* logger = MakeQuietLogger("KT-PLOX-NET");
    return *logger;
}

AppLogger& AppLogger::Farm() {
    static AppLogger* logger = MakeQuietLogger("KT-PLOX-FARM");
    return *logger;
}

void AppLogger::ResetForTests() {
    FileLogWriter::ResetForTests();
    for (AppLogger* logger : {&Default(), &Net(), &Farm()}) {
        std::lock_guard lock(logger->_writersMutex);
        logger->_writers = QuietWriters();
    }
}

AppLogger::AppLogger(std::string tag, std::vector<std::shared_ptr<LogWriter>> writers)
    : _tag(std::move(tag)), _writers(std::move(writers)) {}

void AppLogger::Info(std::string_view message) { Write(message, Level::Info); }
void AppLogger::Verbose(std::string_view message) { Write(message, Level::Verbose); }
void AppLogger::Error(std::string_view message) { Write(message, Level::Error); }

void AppLogger::Error(const std::exception& error, std::string_view stackTrace) {
    Write(error.what(), Level::Error);
    if (!stackTrace.empty()) {
        Write(stackTrace, Level::Error);
    }
}

void AppLogger::SetLogEnable(bool enable) {
    std::lock_guard lock(_writersMutex);
    for (const auto& writer : _writers) {
        writer->SetLevel(enable ? Level::Verbose : Level::Info);
    }
    const bool hasFile = std::any_of(_writers.begin(), _writers.end(), [](const auto& writer) {
        return dynamic_cast<const FileLogWriter*>(writer.get()) != nullptr;
    });
    // The file writer is added at the first enabling and stays in the list; a later switch-off
    // only sets its level to Info. The check keeps repeated enabling from adding a second one and
    // doubling the lines.
    if (enable && !hasFile) {
        _writers.push_back(FileLogWriter::LogWriter());
    }
}

std::string AppLogger::FormatMessage(std::string_view message, Level level) const {
    // On a device the line stays bare, since Write hands tag and level to the writer separately.
    if (engine::Application::Platform() == engine::RuntimePlatform::Device) {
        return std::string(message);
    }
    return FormatText("{0} {1}/{2} {3}/{4}: {5}", LocalTimeText(), getpid(), gettid(), _tag, LevelName(level),
                      message);
}

void AppLogger::Write(std::string_view message, Level level) {
    // Messages carry outside text (the server's "msg", host answers): a line
    // break or an escape sequence in it must not forge a line of its own.
    const std::string text = FormatMessage(engine::EscapeControlCharacters(message), level);
    // A writer may cause a log line of its own (through the platform log
    // hook), so none runs under the lock.
    std::vector<std::shared_ptr<LogWriter>> writers;
    {
        std::lock_guard lock(_writersMutex);
        // The copied shared pointers also keep a writer alive while it is in use, even if
        // ResetForTests replaces the list meanwhile.
        writers = _writers;
    }
    for (const auto& writer : writers) {
        writer->WriteMessage(_tag, text, level);
    }
}

}  // namespace ktplox
