#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class RectTransform;

// Lets the pointer drag a content rect around inside a viewport. The
// movement type decides what happens at the content's edges: nothing
// (Unrestricted), a rubber band while dragging that springs back on release
// (Elastic), or a hard stop (Clamped). With inertia the content glides on
// after a release and slows down; a press on the list stops it. A wheel turn
// moves the content by scrollSensitivity units per pixel of scroll. A
// content smaller than the viewport is treated as if it filled the viewport
// about its pivot, so it does not move.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // The node that moves, by its anchoredPosition; usually a child of the viewport.
    Ref<Node> content;
    // The visible area; the scroll rect's own node when unset.
    Ref<Node> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the elastic spring takes to bring the content back, roughly.
    float elasticity = 0.1f;
    bool inertia = true;
    // The fraction of its speed the gliding content keeps after one second.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    // Fires with the normalized position at the end of a frame in which the
    // content or the viewport moved or changed size.
    UIEvent<glm::vec2> onValueChanged;

    // 0 when the content's left (bottom) edge is at the viewport's, 1 when its
    // right (top) edge is; setting it moves the content at once.
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 value);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    // In the content's parent units per second.
    glm::vec2 velocity() const { return _velocity; }
    void StopMovement() { _velocity = glm::vec2(0.0f); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 size() const { return max - min; }
    };

    RectTransform* ContentRect() const;
    const RectTransform& ViewRect() const;
    // In screen pixels.
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far (screen pixels) the content, moved by delta pixels, must move
    // back to stay within the viewport; zero when unrestricted.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    // Screen pixels per unit of the content's anchoredPosition.
    glm::vec2 PixelsPerUnit() const;
    void SetContentAnchoredPosition(glm::vec2 position);
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);
    void MoveBackOrGlide(RectTransform& moved, float deltaTime);
    void NotifyIfChanged();

    bool _dragging = false;
    glm::vec2 _pointerStart{0.0f};
    glm::vec2 _contentStart{0.0f};
    glm::vec2 _velocity{0.0f};
    glm::vec2 _prevPosition{0.0f};
    Rect _prevView;
    Rect _prevContent;
};

}  // namespace engine::ui
