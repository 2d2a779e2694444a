#pragma once

#include <functional>
#include <vector>

#include "app/widgets/PointerEventInfo.h"
#include "engine/core/Node.h"
#include "engine/ui/EventHandlers.h"

namespace ktplox {

// Turns the pointer events on its node's rect into taps (a short press that
// stays put) and swipes (a quick move over a distance measured in
// centimetres on the glass, so the same finger travel works on every
// screen). Only the primary button counts.
class GestureDetector : public engine::Component,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IDragHandler,
                        public engine::ui::IPointerUpHandler {
public:
    // Press records of one pointer each; a tap completes on a release close
    // to the press and soon after it.
    class TapDetector {
    public:
        static constexpr double TAP_TIME = 0.15;
        static constexpr float TAP_MAX_DISTANCE = 10.0f;

        // The press records of the taps the records complete.
        std::vector<PointerEventInfo> DetectTap(const std::vector<PointerEventInfo>& records);
        void Reset() { _events.clear(); }

    private:
        std::vector<PointerEventInfo> _events;
    };

    // Start records of one pointer each; a swipe is recognised once per
    // reset, by the first record far enough from its start within SWIPE_TIME.
    class SwipeDetector {
    public:
        static constexpr float SWIPE_TIME = 0.2f;
        static constexpr float SWIPE_MIN_DISTANCE_CM = 1.2f;

        float minMoveDistance = SWIPE_MIN_DISTANCE_CM;

        bool IsSwiped() const { return _isSwiped; }
        void SetSwiped(bool swiped) { _isSwiped = swiped; }

        // True when a record completes a swipe; angle is then its direction
        // in degrees from straight up, positive to the left (0 up, 90 left,
        // -90 right, 180 down).
        bool DetectSwipe(const std::vector<PointerEventInfo>& records, float& angle);
        void CheckSwipe(const PointerEventInfo& start, const PointerEventInfo& record, float& angle);
        void Reset();

    private:
        std::vector<PointerEventInfo> _events;
        bool _isSwiped = false;
    };

    // Taps are detected only while set.
    std::function<void()> onTapped;
    // Swipes (and drags at all) are followed only while set; takes the angle.
    std::function<void(float)> onSwiped;

    // Distances of 0 or less keep the current minimum.
    void SetupSwipMinDistance(float distance);
    void ResetDetector();

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

private:
    void Detect(const engine::ui::PointerEventData& data, TouchPhase phase);

    TapDetector _tapDetector;
    SwipeDetector _swipeDetector;
};

}  // namespace ktplox
