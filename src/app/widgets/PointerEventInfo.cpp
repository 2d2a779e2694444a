/*
 * Records a pointer event with its time and turns it into a line of text. The constructor taking
 * an event delegates to the other one, which reads the clock, so the time is that of construction
 * and not one carried by the event.
 */
#include "app/widgets/PointerEventInfo.h"

#include "app/foundation/FormatText.h"
#include "engine/core/Time.h"

namespace ktplox {
namespace {

const char* PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "";
}

}  // namespace

PointerEventInfo::PointerEventInfo(const engine::ui::PointerEventData& event, TouchPhase phase)
    : PointerEventInfo(event.pointerId, event.position, phase) {}

PointerEventInfo::PointerEventInfo(int id, glm::vec2 position, TouchPhase phase)
    : id(id), time(engine::Time::realtimeSinceStartup()), position(position), phase(phase) {}

std::string PointerEventInfo::ToString() const {
    return FormatText("Point(id={0}, position=({1}, {2}), phase={3}, time={4})", id, position.x, position.y,
                      PhaseName(phase), time);
}

}  // namespace ktplox
