#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class RectTransform;

// A value between a minimum and a maximum, picked by pressing or dragging
// along the slider. The fill rect spans from the start of its parent to the
// value and the handle rect sits at it (both by their anchors along the
// slider's axis, stretched across it); a filled fill image shows the value
// by its fill amount instead. The handle follows the pointer from its first
// movement: the drag threshold that tells taps from drags does not apply.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Nodes with rects, usually children of a fill area and of a handle
    // area; the pointer picks values within the handle's parent (else the
    // fill's parent, else the slider itself).
    Ref<Node> fillRect;
    Ref<Node> handleRect;
    // Fires with the new value, only when the value changes (also when code sets it).
    UIEvent<float> onValueChanged;

    // Changing the range or rounding clamps the value again (and notifies).
    float minValue() const { return _minValue; }
    void SetMinValue(float value);
    float maxValue() const { return _maxValue; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool value);
    Direction direction() const { return _direction; }
    void SetDirection(Direction value);

    float value() const { return _value; }
    // Clamped to the range, rounded to a whole number when wholeNumbers.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as a fraction 0..1 of the range (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void Start() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    // 0 for a horizontal slider, 1 for a vertical one.
    int Axis() const;
    bool Reversed() const;
    bool MayDrag(const PointerEventData& data) const;
    const RectTransform& DragArea() const;
    void UpdateDrag(glm::vec2 position);

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
    float _value = 0.0f;
    // Where on the handle the press landed, so the handle does not jump to the pointer.
    float _dragOffset = 0.0f;
};

}  // namespace engine::ui
