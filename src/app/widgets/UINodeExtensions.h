#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ktplox {

// Finding nodes and components by name, reading and writing UI rects,
// measuring texts and fitting pictures to the screen, tolerant of
// incomplete templates: a missing node, component or rect gives false, 0,
// null or an absent value, never an error. A "UI element" is a component
// whose node has a rect. Main thread.
class UINodeExtensions {
public:
    // Follows direct children by name from the node; no names give the node itself.
    template <typename... Names>
    static engine::Node* FindChildNode(const engine::Node* node, const Names&... names) {
        const std::array<std::string_view, sizeof...(Names)> path{std::string_view(names)...};
        return FindChildNodeByPath(node, path);
    }
    static engine::Node* FindChildNodeByPath(const engine::Node* node, std::span<const std::string_view> names);

    // T on the node that FindChildNode reaches.
    template <typename T, typename... Names>
    static T* FindChildComponent(const engine::Node* node, const Names&... names) {
        engine::Node* found = FindChildNode(node, names...);
        return found ? found->GetComponent<T>() : nullptr;
    }
    template <typename T, typename... Names>
    static T* FindChildComponent(const engine::Component* component, const Names&... names) {
        return component ? FindChildComponent<T>(&component->node(), names...) : nullptr;
    }

    // The nearest canvas on the node or its ancestors.
    static engine::ui::Canvas* FindUIRootCanvas(const engine::Node* node);
    static engine::ui::Canvas* GetCanvas(const engine::Node* node);
    static engine::ui::Canvas* GetCanvas(const engine::Component* element);

    static bool SetUIButton(engine::Node* node, std::function<void()> onClick);
    static bool SetUIButton(engine::Node* node, const std::string& text, std::function<void()> onClick);
    static bool SetUIImage(engine::Node* node, std::shared_ptr<engine::Sprite> picture);

    // Anchored positions and size deltas.
    static bool SetUIElementPosition(engine::Node* node, float x, float y);
    static bool SetUIElementPositionX(engine::Node* node, float x);
    static bool SetUIElementPositionY(engine::Node* node, float y);
    static bool SetUIElementPositionY(const engine::Component* element, float y);
    static float GetUIElementPositionY(const engine::Node* node);
    // Anchored y minus the size-delta height.
    static float GetUIElementBottomY(const engine::Node* node);
    static bool SetUIElementWidth(engine::Node* node, float width);
    static bool SetUIElementWidth(const engine::Component* element, float width);
    static bool SetUIElementHeight(engine::Node* node, float height);
    static bool SetUIElementHeight(const engine::Component* element, float height);
    static bool SetUIElementSize(engine::Node* node, float width, float height);

    // The rect's laid-out size (not the size delta).
    static std::optional<glm::vec2> GetUIElementSize(const engine::Node* node);
    static std::optional<glm::vec2> GetUIElementSize(const engine::Component* element);
    static float GetUIElementWidth(const engine::Component* element);
    static float GetUIElementHeight(const engine::Node* node);
    static float GetUIElementHeight(const engine::Component* element);

    // Preferred width and height of content under the text's settings for
    // the extents; (0, 0) without a text. The shorter forms measure the
    // text's own content, the shortest with its size delta as extents.
    static glm::vec2 CalcTextSize(const engine::ui::Text* text, std::string_view content, float width, float height);
    static glm::vec2 CalcTextSize(const engine::ui::Text* text, float width, float height);
    static glm::vec2 CalcTextSize(const engine::ui::Text* text);
    // Size the text's rect to its preferred height (width) and answer it.
    static float AdjustHeight(engine::ui::Text* text);
    static float AdjustWidth(engine::ui::Text* text);
    // Lines of its width the text's content takes, each line as many
    // characters as fit (a line feed ends one). A line into which not even
    // one character fits ends the count there, so a text too narrow for
    // its first character has 0 lines.
    static int CalcTextLineNumber(const engine::ui::Text* text);

    // A transparent full-canvas "Blocker" node with a button, to catch taps
    // behind a popup; null without a canvas.
    static engine::ui::Button* AddButtonBlocker(engine::ui::Canvas* canvas);

    // Scales the node so that a box of the origin size covers the safe area
    // (in canvas units) keeping its aspect, and answers the scale. Absent,
    // with the node unchanged, for a missing node or when the origin size or
    // the safe area has a side not above 0 (there is nothing to fit).
    static std::optional<glm::vec2> CenterFitScale(engine::Node* node, float originWidth, float originHeight);
    // The origin size is the picture's pixel size; absent without a picture.
    static std::optional<glm::vec2> CenterFitScale(const engine::ui::Image* image);
    // The origin size is the node's size delta; absent without a rect.
    static std::optional<glm::vec2> CenterFitScale(engine::Node* node);

    // 0xRRGGBB, opaque.
    static void UpdateColor(engine::ui::Graphic* graphic, int rgb);
};

}  // namespace ktplox
