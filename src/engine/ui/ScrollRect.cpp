/*
 * Moves a content rect behind a view in answer to drags, the wheel and code, and reports changes
 * to listeners. Edges are compared in screen pixels while the content's anchored position is in
 * its parent's units, so the code converts between the two with a pixels-per-unit ratio. Drag and
 * wheel events place the content at once. The late update then either samples the drag's velocity,
 * or glides and springs the content back, and finally compares the state with the previous frame's
 * to decide whether to notify.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Content edges closer than this (screen pixels) count as touching.
constexpr float EDGE_TOLERANCE = 0.001f;
// Speeds below this (units per second) count as stopped.
constexpr float MIN_SPEED = 1.0f;

// The part of an over-stretch the rubber band lets through: it grows ever
// slower and never reaches the view's size.
float RubberDelta(float overStretching, float viewSize) {
    // For a view of 200, an over-stretch of 40 gives 1 - 1 / 1.11, about 0.099, and so lets
    // through about 19.8. One of 100 lets through about 43.
    float resistance = 1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f);
    return resistance * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target that settles in about
// smoothTime; speed carries the motion from one frame to the next.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float deltaTime) {
    float omega = 2.0f / std::max(0.0001f, smoothTime);
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float pull = (speed + omega * change) * deltaTime;
    speed = (speed - omega * pull) * decay;
    float output = target + (change + pull) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        speed = 0.0f;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::ContentRect() const { return RectTransform::Find(content.Get()); }

// Without a viewport the node's own rect is the view. Of adds a rect to a node that has none.
const RectTransform& ScrollRect::ViewRect() const { return RectTransform::Of(viewport ? *viewport : node()); }

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect area = ViewRect().ScreenRect();
    return {{area.x, area.y}, {area.x + area.width, area.y + area.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* moved = ContentRect();
    if (!moved) {
        return {};
    }
    Rect area = moved->ScreenRect();
    Bounds bounds{{area.x, area.y}, {area.x + area.width, area.y + area.height}};
    glm::vec2 viewSize = ViewBounds().size();
    glm::vec2 excess = viewSize - bounds.size();
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view is treated as if it filled it, with the padding shared out
        // by the pivot. Content of 100 in a view of 300 with pivot 1 gets all 200 below it, so its
        // top edge is the one that is held to the view. Pivot 0.5 pads both sides by 100.
        if (excess[axis] > 0.0f) {
            bounds.min[axis] -= excess[axis] * moved->pivot[axis];
            bounds.max[axis] = bounds.min[axis] + viewSize[axis];
        }
    }
    return bounds;
}

// How far, in screen pixels, the content must still move after delta so that no gap shows inside
// the view. For a view from 0 to 100 and content from 10 to 250, minOffset is -10 and the content
// has to go back 10. A gap at the minimum edge shows as a negative minOffset, one at the maximum
// edge as a positive maxOffset.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) {
        return offset;
    }
    Bounds view = ViewBounds();
    Bounds bounds = ContentBounds();
    glm::vec2 minOffset = view.min - (bounds.min + delta);
    glm::vec2 maxOffset = view.max - (bounds.max + delta);
    if (horizontal) {
        if (minOffset.x < -EDGE_TOLERANCE) {
            offset.x = minOffset.x;
        } else if (maxOffset.x > EDGE_TOLERANCE) {
            offset.x = maxOffset.x;
        }
    }
    if (vertical) {
        // The top edge wins, so a list keeps its first rows in view.
        if (maxOffset.y > EDGE_TOLERANCE) {
            offset.y = maxOffset.y;
        } else if (minOffset.y < -EDGE_TOLERANCE) {
            offset.y = minOffset.y;
        }
    }
    return offset;
}

glm::vec2 ScrollRect::PixelsPerUnit() const {
    const Node* parent = content ? content->parent() : nullptr;
    const auto* canvas = parent ? parent->GetComponentInParent<Canvas>(true) : nullptr;
    glm::vec2 ratio(canvas ? canvas->scaleFactor() : 1.0f);
    if (const RectTransform* area = RectTransform::Find(parent)) {
        Rect shown = area->ScreenRect();
        glm::vec2 size = area->size();
        // Measuring the parent on screen takes in the scales of all rects above the content. An
        // axis with no extent cannot be measured and keeps the canvas's scale factor.
        glm::vec2 measured{size.x > 0 ? shown.width / size.x : 0.0f, size.y > 0 ? shown.height / size.y : 0.0f};
        for (int axis = 0; axis < 2; ++axis) {
            if (measured[axis] > 0.0f) {
                ratio[axis] = measured[axis];
            }
        }
    }
    return ratio;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* moved = ContentRect();
    if (!moved) {
        return;
    }
    // An axis that does not scroll keeps its present value, whatever the caller worked out for it.
    if (!horizontal) {
        position.x = moved->anchoredPosition.x;
    }
    if (!vertical) {
        position.y = moved->anchoredPosition.y;
    }
    moved->anchoredPosition = position;
}

glm::vec2 ScrollRect::normalizedPosition() const { return {NormalizedPosition(0), NormalizedPosition(1)}; }

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds view = ViewBounds();
    Bounds bounds = ContentBounds();
    float hidden = bounds.size()[axis] - view.size()[axis];
    if (hidden <= EDGE_TOLERANCE) {
        // Nothing is hidden, so there is no fraction to compute and dividing by hidden could be a
        // division by zero.
        return view.min[axis] > bounds.min[axis] ? 1.0f : 0.0f;
    }
    // 0 shows the left or bottom end, 1 the right or top. With a view from 0 to 100 and content
    // from -50 to 250, 200 is hidden and the position is 50 / 200 = 0.25.
    return (view.min[axis] - bounds.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* moved = ContentRect();
    if (!moved) {
        return;
    }
    Bounds view = ViewBounds();
    Bounds bounds = ContentBounds();
    float hidden = bounds.size()[axis] - view.size()[axis];
    float wantedMin = view.min[axis] - value * hidden;
    // The distance from the present edge to the wanted one, turned into the units of the anchored
    // position.
    float delta = (wantedMin - bounds.min[axis]) / PixelsPerUnit()[axis];
    if (std::abs(delta) > 0.01f) {
        // Written directly, so this also moves an axis on which scrolling is switched off.
        moved->anchoredPosition[axis] += delta;
        _velocity[axis] = 0.0f;
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left) {
        StopMovement();
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* moved = ContentRect();
    if (data.button != PointerButton::Left || !isActiveAndEnabled() || !moved) {
        return;
    }
    // OnDrag works from these two starting points, so both have to be taken at the same moment.
    _pointerStart = data.position;
    _contentStart = moved->anchoredPosition;
    _velocity = glm::vec2(0.0f);
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* moved = ContentRect();
    if (!_dragging || data.button != PointerButton::Left || !isActiveAndEnabled() || !moved) {
        return;
    }
    glm::vec2 pixels = PixelsPerUnit();
    // Measured from the start of the drag and not from the last event, so movement swallowed at an
    // edge does not shift the content against the pointer when it comes back.
    glm::vec2 position = _contentStart + (data.position - _pointerStart) / pixels;
    // The bounds are those of the content where it is now, so the offset is asked for the step
    // from there.
    glm::vec2 offset = CalculateOffset((position - moved->anchoredPosition) * pixels);
    position += offset / pixels;
    if (movementType == MovementType::Elastic) {
        glm::vec2 viewSize = ViewBounds().size();
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // The full offset has just put the edge back on the view's; this gives back the
                // part the rubber band allows. The offset points back towards the view, hence the
                // subtraction.
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]) / pixels[axis];
            }
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left) {
        // The velocity is left as it is, so the content glides on from the drag.
        _dragging = false;
    }
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* moved = ContentRect();
    if (!isActiveAndEnabled() || !moved) {
        return;
    }
    // Turning the wheel away from the user brings the top (the right) into view.
    glm::vec2 delta{-data.scrollDelta.x, -data.scrollDelta.y};
    // A plain wheel on a list that scrolls one way only moves it that way.
    if (vertical && !horizontal && std::abs(delta.x) > std::abs(delta.y)) {
        delta.y = delta.x;
    }
    if (horizontal && !vertical && std::abs(delta.y) > std::abs(delta.x)) {
        delta.x = delta.y;
    }
    StopMovement();
    glm::vec2 pixels = PixelsPerUnit();
    glm::vec2 position = moved->anchoredPosition + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) {
        // Only clamped content is corrected here. Elastic content may pass the edge and is pulled
        // back in LateUpdate.
        position += CalculateOffset((position - moved->anchoredPosition) * pixels) / pixels;
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::Start() {
    // What the content looks like when the scroll rect starts is no change.
    if (const RectTransform* moved = ContentRect()) {
        _prevPosition = moved->anchoredPosition;
        _prevContent = moved->ScreenRect();
    }
    _prevView = ViewRect().ScreenRect();
}

void ScrollRect::OnDisable() {
    _dragging = false;
    _velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* moved = ContentRect();
    if (!moved) {
        return;
    }
    float deltaTime = Time::unscaledDeltaTime();
    if (deltaTime > 0.0f) {
        if (!_dragging) {
            MoveBackOrGlide(*moved, deltaTime);
        } else if (inertia) {
            // _prevPosition still holds the position of the last update, because NotifyIfChanged
            // overwrites it only at the end of this one.
            glm::vec2 frameVelocity = (moved->anchoredPosition - _prevPosition) / deltaTime;
            // Blending evens out jerky pointer input: a frame of 0.02 s counts for a fifth, and
            // one of 0.1 s or more replaces the old velocity.
            _velocity = glm::mix(_velocity, frameVelocity, std::min(deltaTime * 10.0f, 1.0f));
        }
    }
    NotifyIfChanged();
}

void ScrollRect::MoveBackOrGlide(RectTransform& moved, float deltaTime) {
    glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (offset == glm::vec2(0.0f) && _velocity == glm::vec2(0.0f)) {
        return;
    }
    glm::vec2 pixels = PixelsPerUnit();
    glm::vec2 position = moved.anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        // The spring takes over an axis only while its content is out of bounds; otherwise that
        // axis glides or stops.
        if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
            float speed = _velocity[axis];
            position[axis] =
                SmoothDamp(position[axis], position[axis] + offset[axis] / pixels[axis], speed, elasticity, deltaTime);
            _velocity[axis] = std::abs(speed) < MIN_SPEED ? 0.0f : speed;
        } else if (inertia) {
            // The rate is the share of speed left after one second, whatever the frame rate: at
            // 0.1, a speed of 1000 drops to 100.
            _velocity[axis] *= std::pow(decelerationRate, deltaTime);
            if (std::abs(_velocity[axis]) < MIN_SPEED) {
                _velocity[axis] = 0.0f;
            }
            position[axis] += _velocity[axis] * deltaTime;
        } else {
            _velocity[axis] = 0.0f;
        }
    }
    if (movementType == MovementType::Clamped) {
        position += CalculateOffset((position - moved.anchoredPosition) * pixels) / pixels;
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::NotifyIfChanged() {
    // Needs a content rect; LateUpdate has already returned when there is none.
    const RectTransform* moved = ContentRect();
    Rect view = ViewRect().ScreenRect();
    Rect shown = moved->ScreenRect();
    // The screen rects are compared too, so resizing the view or the content notifies even when
    // the anchored position stays.
    if (moved->anchoredPosition == _prevPosition && view == _prevView && shown == _prevContent) {
        return;
    }
    // Stored before the listeners run, so content moved by a listener is noticed as a change at
    // the next update.
    _prevPosition = moved->anchoredPosition;
    _prevView = view;
    _prevContent = shown;
    onValueChanged.Invoke(normalizedPosition());
}

}  // namespace engine::ui
