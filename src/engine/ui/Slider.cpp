/*
 * Keeps a value within a range and shows it by moving the anchors of the fill and handle rects.
 * Pointer input is turned into a fraction of the drag area by UpdateDrag, then into a value by
 * SetNormalizedValue, and ends in Set like the other value changes. Set clamps, rounds, stores,
 * redraws and notifies, in that order, so listeners see a slider that is already up to date.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// The fill and handle are usually assigned after the slider was added.
void Slider::Start() { UpdateVisuals(); }

void Slider::SetMinValue(float value) {
    _minValue = value;
    Set(_value, true);
    // Set returns early when the value stays the same, yet its place in the range may have moved:
    // with value 5, raising the maximum from 10 to 20 takes the fraction from 0.5 to 0.25.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    _maxValue = value;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    _wholeNumbers = value;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction value) {
    _direction = value;
    UpdateVisuals();
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::Set(float value, bool notify) {
    // Not std::clamp: a range set backwards must not be undefined behaviour.
    float clamped = std::min(std::max(value, _minValue), _maxValue);
    if (_wholeNumbers) {
        clamped = std::nearbyint(clamped);
    }
    // Compared after clamping and rounding, so dragging within one whole step or past an end fires
    // no event.
    if (clamped == _value) {
        return;
    }
    _value = clamped;
    UpdateVisuals();
    if (notify) {
        onValueChanged.Invoke(_value);
    }
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (_maxValue == _minValue) {
        return 0.0f;
    }
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    float fraction = std::clamp(value, 0.0f, 1.0f);
    SetValue(_minValue + (_maxValue - _minValue) * fraction);
}

int Slider::Axis() const {
    return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

void Slider::UpdateVisuals() {
    int axis = Axis();
    float shown = normalizedValue();
    // Anchors count from the left or bottom. At 0.25, a RightToLeft slider has its handle at 0.75
    // and its fill from 0.75 to 1.
    float along = Reversed() ? 1.0f - shown : shown;
    if (RectTransform* fill = RectTransform::Find(fillRect.Get())) {
        glm::vec2 low(0.0f);
        glm::vec2 high(1.0f);
        auto* image = fillRect->GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            // The image takes the unreversed fraction and its rect keeps the full anchors.
            image->fillAmount = shown;
        } else if (Reversed()) {
            low[axis] = along;
        } else {
            high[axis] = along;
        }
        fill->anchorMin = low;
        fill->anchorMax = high;
    }
    if (RectTransform* handle = RectTransform::Find(handleRect.Get())) {
        glm::vec2 low(0.0f);
        glm::vec2 high(1.0f);
        low[axis] = along;
        high[axis] = along;
        handle->anchorMin = low;
        handle->anchorMax = high;
    }
}

bool Slider::MayDrag(const PointerEventData& data) const {
    return data.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable();
}

const RectTransform& Slider::DragArea() const {
    for (const Ref<Node>& part : {handleRect, fillRect}) {
        if (const RectTransform* area = part ? RectTransform::Find(part->parent()) : nullptr) {
            return *area;
        }
    }
    return RectTransform::Of(node());
}

void Slider::UpdateDrag(glm::vec2 position) {
    int axis = Axis();
    Rect area = DragArea().ScreenRect();
    float start = axis == 0 ? area.x : area.y;
    float length = axis == 0 ? area.width : area.height;
    if (length <= 0.0f) {
        return;
    }
    // For an area starting at 100 and 200 long, a pointer at 150 with no offset gives 0.25, or
    // 0.75 when reversed.
    float along = std::clamp((position[axis] - _dragOffset - start) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - along : along);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data)) {
        return;
    }
    Selectable::OnPointerDown(data);
    _dragOffset = 0.0f;
    const RectTransform* handle = RectTransform::Find(handleRect.Get());
    if (handle && handle->ContainsScreenPoint(data.position)) {
        Rect area = handle->ScreenRect();
        glm::vec2 centre{area.x + area.width / 2, area.y + area.height / 2};
        // A press 4 pixels past the handle's centre stores 4, which UpdateDrag subtracts, so the
        // press alone leaves the value as it is.
        _dragOffset = data.position[Axis()] - centre[Axis()];
        return;
    }
    UpdateDrag(data.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& data) {
    // Checked at every move, so a slider made non-interactable during a drag stops following the
    // pointer.
    if (MayDrag(data)) {
        UpdateDrag(data.position);
    }
}

}  // namespace engine::ui
