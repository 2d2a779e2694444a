/*
 * Each log entry is printed on the calling thread first and then raised on the hook, directly on
 * the main thread or through its work queue from any other. A worker's entry therefore shows on
 * the console at once but reaches listeners only when the queue runs. Console lines stop after
 * printing.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/core/MainThread.h"
#include "engine/core/Text.h"

namespace engine {
namespace {

// Keeps lines written by different threads from mixing.
std::mutex consoleMutex;
thread_local bool insideHook = false;

// Messages carry text from outside (server messages, host texts): one entry
// stays one line, and nothing in it reaches the terminal as a control.
void PrintLine(std::string_view prefix, std::string_view text) {
    const std::string line = EscapeControlCharacters(text);
    std::lock_guard lock(consoleMutex);
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), line.c_str());
}

void RaiseOnMainThread(LogKind kind, std::string message, std::string stack) {
    auto raise = [kind, message = std::move(message), stack = std::move(stack)] {
        if (insideHook) {
            return;  // a listener that logs must not feed itself
        }
        insideHook = true;
        // Invoke catches what a listener throws and logs it through ReportListenerException. The
        // flag is still set then, so that entry is printed but not raised again.
        Log::MessageReceived().Invoke(kind, message, stack);
        insideHook = false;
    };
    if (MainThread::IsMainThread()) {
        raise();
    } else {
        // The closure owns copies of the texts, since the caller's views may be gone when it runs.
        MainThread::Post(std::move(raise));
    }
}

void Write(LogKind kind, std::string_view message, std::string stack = {}) {
    // With a stack the line reads like "Exception: boom (Update of Page on Canvas/Page)"; without
    // one the brackets are left out.
    PrintLine(std::string(LogKindName(kind)) + ": ", stack.empty() ? std::string(message) : std::string(message) + " (" + stack + ")");
    RaiseOnMainThread(kind, std::string(message), std::move(stack));
}

}  // namespace

const char* LogKindName(LogKind kind) {
    switch (kind) {
        case LogKind::Log: return "Log";
        case LogKind::Warning: return "Warning";
        case LogKind::Error: return "Error";
        case LogKind::Exception: return "Exception";
        case LogKind::Assert: return "Assert";
    }
    return "Log";
}

void Log::Info(std::string_view message) { Write(LogKind::Log, message); }
void Log::Warning(std::string_view message) { Write(LogKind::Warning, message); }
void Log::Error(std::string_view message) { Write(LogKind::Error, message); }
void Log::Exception(std::exception_ptr error, std::string_view stack) {
    Write(LogKind::Exception, DescribeException(error), std::string(stack));
}
void Log::Console(std::string_view line) { PrintLine("", line); }

Log::Hook& Log::MessageReceived() {
    // Built on first use, so listeners can be added even during static initialisation.
    static Hook hook;
    return hook;
}

std::string Log::DescribeException(std::exception_ptr error) {
    if (!error) {
        return "no exception";
    }
    try {
        // Rethrowing is how the type behind an exception_ptr is reached; the text is copied before
        // the exception goes away.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void ReportListenerException(std::exception_ptr error) { Log::Exception(error); }

}  // namespace engine
