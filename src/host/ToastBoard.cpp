/*
 * Keeps one text and its hide time under a mutex; expiry is checked on reading, so no timer is
 * needed.
 */
#include "host/ToastBoard.h"

#include <utility>

#include "engine/core/Application.h"

namespace host {

void ToastBoard::Show(std::string text, std::int32_t duration) {
    const auto shown = duration == 0 ? SHORT_MILLISECONDS : LONG_MILLISECONDS;
    std::lock_guard lock(_mutex);
    _text = std::move(text);
    _hideAtMilliseconds = engine::Application::NowMilliseconds() + shown;
}

std::optional<std::string> ToastBoard::Visible() const {
    std::lock_guard lock(_mutex);
    // The hide time itself counts as over: a short toast shown at 1000 is gone at 3000.
    if (engine::Application::NowMilliseconds() >= _hideAtMilliseconds) {
        return std::nullopt;
    }
    return _text;
}

}  // namespace host
