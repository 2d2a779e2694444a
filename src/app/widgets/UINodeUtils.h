#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Text.h"

namespace ktplox {

// Scene code's helpers for showing nodes, wiring buttons, setting texts and
// fitting text to a line. Templates may lack any part, so a missing node,
// component or text is never an error: setters answer false or do nothing,
// getters answer 0 or null. Main thread.
class UINodeUtils {
public:
    // Layout values compare equal within a relative tolerance, with a floor
    // of a few of the smallest positive floats so that zero matches zero.
    static bool Approximately(float a, float b);

    static void UpdateNodeActiveForComponent(const engine::Component* component, bool active);
    static void UpdateNodeActive(engine::Node* node, bool active);
    static void UpdateChildNodeActive(const engine::Node* parent, std::string_view childName, bool active);

    // False without the node or its button. A given onClick replaces every
    // click listener added by code (the template's stay); a given text (an
    // empty one too) goes to the first direct child that has a text.
    static bool UpdateButton(engine::Node* node, const std::optional<std::string>& text,
                             std::function<void()> onClick);
    static bool UpdateChildButton(const engine::Node* parent, std::string_view childName,
                                  const std::optional<std::string>& text, std::function<void()> onClick);

    static bool UpdateText(engine::Node* node, std::string text);
    static bool UpdateChildText(const engine::Node* parent, std::string_view childName, std::string text);

    // The width content needs on one line under the text's settings; 0 without a text.
    static float GetTextPreferredWidth(const engine::ui::Text* text, std::string_view content);

    // How many characters of chars, from offset on, fit one line of the
    // text's size-delta width, each measured alone. A line feed ends the line
    // and is counted. Offsets and the answer are UTF-16 code units, so a
    // caller cuts the line with engine::Utf16Substring. 0 without a text, for
    // an empty content or an offset outside it.
    static int GetPreferredCharCount(const engine::ui::Text* text, std::string_view chars, int offset);

    // The largest box with the element's aspect inside the container. An
    // element or container with a side not above 0 has no aspect to keep:
    // the container size is answered as it is.
    static glm::vec2 AdjustElementSizeInContainer(glm::vec2 elementSize, glm::vec2 containerSize);

    static void ClearAllChildren(engine::Node* node);

    // Design values (1080 wide) to screen pixels.
    static float GetScaleValue(float value);
    static glm::vec2 GetScaleSize(glm::vec2 size);

    // The packaged asset of that name (with its extension) as a picture over
    // the whole image, pivot at the centre, 100 pixels per unit; null when it
    // is missing, unreadable, not an image or a name outside the assets.
    static std::shared_ptr<engine::Sprite> LoadSpriteFromResource(std::string_view path);

    // The node's own T, else that of its first direct child that has one.
    template <typename T>
    static T* FindComponentOnNode(const engine::Node* node) {
        if (!node) {
            return nullptr;
        }
        if (auto* own = node->GetComponent<T>()) {
            return own;
        }
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            if (auto* found = node->GetChild(i)->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // T on the active node of that name in the loaded scenes.
    template <typename T>
    static T* FindComponentInScene(std::string_view name) {
        if (name.empty()) {
            return nullptr;
        }
        engine::Node* node = engine::Node::FindActive(name);
        return node ? node->GetComponent<T>() : nullptr;
    }
};

}  // namespace ktplox
