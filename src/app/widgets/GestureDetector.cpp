/*
 * Feeds primary-button pointer events, one record at a time, to a tap detector and then to a swipe
 * detector, and calls the matching listener. A press resets both detectors and gives them their
 * start record, later events are measured against that start, and a release is examined before the
 * detectors are reset again. A completed tap ends the handling of its event, so one event never
 * reports both a tap and a swipe. Each detector is fed only while its listener is set.
 */
#include "app/widgets/GestureDetector.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"

namespace ktplox {
namespace {

using engine::ui::PointerEventData;

constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;
constexpr float MIN_ANGLE_DENOMINATOR = 1e-15f;

// The first record of the pointer, or end.
std::vector<PointerEventInfo>::iterator FindPointer(std::vector<PointerEventInfo>& records, int id) {
    return std::find_if(records.begin(), records.end(), [id](const PointerEventInfo& r) { return r.id == id; });
}

// Degrees from straight up to the direction, minus for a direction with a
// rightward part.
float SignedAngleFromUp(glm::vec2 direction) {
    const glm::vec2 up{0.0f, 1.0f};
    // As up has length 1, this equals the direction's length; a direction of almost no length has
    // no angle and gives 0.
    const float denominator = std::sqrt(glm::dot(up, up) * glm::dot(direction, direction));
    if (denominator < MIN_ANGLE_DENOMINATOR) {
        return 0;
    }
    // Rounding can push the cosine slightly past 1, where acos would give NaN, hence the clamp.
    const float angle = std::acos(std::clamp(glm::dot(up, direction) / denominator, -1.0f, 1.0f)) * RADIANS_TO_DEGREES;
    // With up at (0, 1) this is just -direction.x: right (1, 0) gives -1 and so -90, left gives
    // +90. Straight down gives no negative value and stays at +180.
    const float cross = up.x * direction.y - up.y * direction.x;
    return cross < 0 ? -angle : angle;
}

std::string EventText(const PointerEventData& data) {
    return FormatText("pointer {0} at ({1}, {2}), delta ({3}, {4})", data.pointerId, data.position.x,
                      data.position.y, data.delta.x, data.delta.y);
}

bool IsPrimary(const PointerEventData& data) { return data.button == engine::PointerButton::Left; }

}  // namespace

std::vector<PointerEventInfo> GestureDetector::TapDetector::DetectTap(const std::vector<PointerEventInfo>& records) {
    std::vector<PointerEventInfo> taps;
    for (const PointerEventInfo& record : records) {
        auto start = FindPointer(_events, record.id);
        if (start == _events.end()) {
            // Only a press opens a record; a drag or release of an unknown pointer is passed over.
            if (record.phase == TouchPhase::Began) {
                _events.push_back(record);
            }
            continue;
        }
        if (record.phase != TouchPhase::Ended) {
            continue;
        }
        const float duration = record.time - start->time;
        const float distance = glm::length(record.position - start->position);
        AppLogger::Default().VerboseFormat("tap duration: {0}, distance: {1}", duration, distance);
        // A press at 1.00 s released at 1.12 s and 6 pixels away is a tap; released at 1.20 s it
        // is not. The distance here is in pixels, unlike the swipe's centimetres.
        if (static_cast<double>(duration) <= TAP_TIME && distance < TAP_MAX_DISTANCE) {
            taps.push_back(*start);
        }
    }
    return taps;
}

bool GestureDetector::SwipeDetector::DetectSwipe(const std::vector<PointerEventInfo>& records, float& angle) {
    angle = 0;
    if (_isSwiped) {
        return false;
    }
    for (const PointerEventInfo& record : records) {
        auto start = FindPointer(_events, record.id);
        if (start == _events.end()) {
            // Unlike the tap detector, any phase can open a record, so if onSwiped is set in
            // mid-press, the next drag becomes the start.
            _events.push_back(record);
        } else if (record.phase == TouchPhase::Canceled) {
            _events.erase(start);
        } else {
            CheckSwipe(*start, record, angle);
            if (_isSwiped) {
                // _isSwiped stays up until Reset, so further drags of the same press report
                // nothing.
                _events.clear();
                return true;
            }
        }
    }
    return false;
}

void GestureDetector::SwipeDetector::CheckSwipe(const PointerEventInfo& start, const PointerEventInfo& record,
                                                float& angle) {
    angle = 0;
    if (_isSwiped || start.id != record.id) {
        return;
    }
    const float duration = record.time - start.time;
    const glm::vec2 moved = record.position - start.position;
    // At 160 pixels per centimetre a move of 240 pixels is 1.5 cm and passes the default minimum
    // of 1.2; 160 pixels is 1 cm and does not.
    const glm::vec2 movedCm = moved / AppInstance::ScreenPixelsPerCm();
    const float distanceCm = glm::length(movedCm);
    AppLogger::Default().VerboseFormat("swipe move duration: {0}, distance px: {1},  distance cm: {2}", duration,
                                       glm::length(moved), distanceCm);
    // The start is never moved forward, so a drag still short of the distance after SWIPE_TIME
    // cannot become a swipe until the detector is reset.
    if (duration > SWIPE_TIME || distanceCm < minMoveDistance) {
        return;
    }
    // A tiny minimum distance could let a move of almost no length through; the zero vector avoids
    // the division and ends as angle 0.
    const glm::vec2 direction = distanceCm > MIN_DIRECTION_LENGTH ? movedCm / distanceCm : glm::vec2(0.0f);
    _isSwiped = true;
    angle = SignedAngleFromUp(direction);
}

void GestureDetector::SwipeDetector::Reset() {
    _events.clear();
    _isSwiped = false;
}

void GestureDetector::SetupSwipMinDistance(float distance) {
    if (distance > 0) {
        _swipeDetector.minMoveDistance = distance;
    }
}

void GestureDetector::ResetDetector() {
    _tapDetector.Reset();
    _swipeDetector.Reset();
}

void GestureDetector::OnPointerDown(PointerEventData& data) {
    if (!IsPrimary(data)) {
        return;
    }
    // If the last release never arrived, its start would still be stored under the same pointer id
    // and the new press would be measured from it.
    ResetDetector();
    Detect(data, TouchPhase::Began);
}

void GestureDetector::OnDrag(PointerEventData& data) {
    if (!IsPrimary(data) || !onSwiped) {
        return;
    }
    // A drag event without movement is still passed on as a record.
    Detect(data, glm::length(data.delta) == 0 ? TouchPhase::Stationary : TouchPhase::Moved);
}

void GestureDetector::OnPointerUp(PointerEventData& data) {
    if (!IsPrimary(data)) {
        return;
    }
    // The release is checked before the reset, since it completes a tap and may also complete a
    // swipe.
    Detect(data, TouchPhase::Ended);
    ResetDetector();
}

void GestureDetector::Detect(const PointerEventData& data, TouchPhase phase) {
    const PointerEventInfo record(data, phase);
    AppLogger::Default().VerboseFormat("on touch event: {0}", record);
    if (onTapped && !_tapDetector.DetectTap({record}).empty()) {
        AppLogger::Default().Verbose("gesture detector tap");
        // A copy: the listener may replace itself.
        const auto tapped = onTapped;
        tapped();
        ResetDetector();
        return;
    }
    float angle = 0;
    if (onSwiped && _swipeDetector.DetectSwipe({record}, angle)) {
        AppLogger::Default().VerboseFormat("gesture detector swipe: {0}, angle: {1}", EventText(data), angle);
        // Copied for the same reason as the tap listener.
        const auto swiped = onSwiped;
        swiped(angle);
    }
}

}  // namespace ktplox
