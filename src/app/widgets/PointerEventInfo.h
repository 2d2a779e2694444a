#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/ui/EventHandlers.h"

namespace ktplox {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One observed pointer event, stamped with the unscaled time it was seen.
struct PointerEventInfo {
    int id = 0;
    // Seconds since the app started, whatever the time scale.
    float time = 0;
    // Screen pixels, origin at the bottom left.
    glm::vec2 position{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;

    PointerEventInfo(const engine::ui::PointerEventData& event, TouchPhase phase);
    PointerEventInfo(int id, glm::vec2 position, TouchPhase phase);

    // "Point(id=.., position=(x, y), phase=.., time=..)"
    std::string ToString() const;
};

}  // namespace ktplox
