#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace host {

// The toast the desktop window shows over the frame: one at a time, a newer
// toast replacing the shown one at once, each for the time its duration code
// asks (0 short, anything else long, as on the phone). Times are read on the
// application clock, so a headless run on the manual clock sees the same.
class ToastBoard {
public:
    static constexpr std::int64_t SHORT_MILLISECONDS = 2000;
    static constexpr std::int64_t LONG_MILLISECONDS = 3500;

    void Show(std::string text, std::int32_t duration);

    // The text to show now; empty once the toast's time is over.
    std::optional<std::string> Visible() const;

private:
    mutable std::mutex _mutex;
    std::string _text;
    std::int64_t _hideAtMilliseconds = 0;
};

}  // namespace host
