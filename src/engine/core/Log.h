#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

// The kinds of entries the platform log knows, as its hook reports them.
enum class LogKind { Log, Warning, Error, Exception, Assert };

const char* LogKindName(LogKind kind);

// The platform log. Every entry is printed to the console and raised on the
// hook (Application::LogMessageReceived) on the main thread; Console lines are
// printed only and never reach the hook.
class Log {
public:
    using Hook = Event<LogKind, const std::string&, const std::string&>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // stack says where it was caught ("Update of Page on Canvas/Page"), when known.
    static void Exception(std::exception_ptr error, std::string_view stack = {});

    // An ordinary console line that the hook never sees.
    static void Console(std::string_view line);

    // Listeners receive (kind, message, stack text).
    static Hook& MessageReceived();

    // The message of an exception, "unknown exception" for non-std ones.
    static std::string DescribeException(std::exception_ptr error);
};

}  // namespace engine
