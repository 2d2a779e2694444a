#pragma once

#include <exception>
#include <string_view>

#include "app/foundation/FormatText.h"

namespace ktplox {

// What the app logs through. The format operations fill "{0}", "{1}", ...
// with their arguments (see FormatText) and log the result.
class ILogger {
public:
    virtual ~ILogger() = default;

    virtual void Info(std::string_view message) = 0;

    template <typename... Args>
    void InfoFromat(std::string_view format, const Args&... arguments) {
        Info(FormatText(format, arguments...));
    }

    virtual void Verbose(std::string_view message) = 0;

    template <typename... Args>
    void VerboseFormat(std::string_view format, const Args&... arguments) {
        Verbose(FormatText(format, arguments...));
    }

    virtual void Error(std::string_view message) = 0;

    // The exception's message, then the stack trace when there is one.
    virtual void Error(const std::exception& error, std::string_view stackTrace = {}) = 0;

    // For catch (...) blocks: a standard exception as above, anything else by its description.
    void Error(std::exception_ptr error);
};

}  // namespace ktplox
