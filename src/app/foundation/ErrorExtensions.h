#pragma once

#include <exception>
#include <string>

namespace ktplox {

// Texts for a failed request: one for the user's toast, one for analytics.
class ErrorExtensions {
public:
    static constexpr const char* NETWORK_ERROR_MESSAGE = "网络异常";

    // The failure's own message for the five request failure kinds (and kinds
    // derived from them); "网络异常" for anything else and for no failure.
    static std::string RequestFailMessage(const std::exception_ptr& failure);

    // The failure's message, whatever its kind; "" for no failure.
    static std::string RequestFailInternalMessage(const std::exception_ptr& failure);

    // The failure's kind and message, "kind: message" ("" for no failure),
    // for error log lines and the login funnel. C++ failures carry no stack
    // trace.
    static std::string FullText(const std::exception_ptr& failure);
};

}  // namespace ktplox
