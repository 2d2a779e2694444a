/*
 * Finds, places, measures and scales UI nodes. Where a rect helper has both a node and a component
 * overload, each resolves its RectTransform and then shares one implementation; the rect setters
 * return false when there is no rect, and the getters give zero or an empty optional. The text
 * helpers measure through the text itself or count characters per line through UINodeUtils, and
 * the Adjust pair writes the measurement back into the rect. No state is kept between calls.
 */
#include "app/widgets/UINodeExtensions.h"

#include "app/widgets/UINodeUtils.h"
#include "engine/core/Screen.h"
#include "engine/core/Text.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

using engine::ui::RectTransform;

RectTransform* RectOf(const engine::Component* element) {
    return element ? RectTransform::Find(&element->node()) : nullptr;
}

// Looks one level down only; among children with the same name the first one wins.
engine::Node* DirectChild(const engine::Node& node, std::string_view name) {
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (node.GetChild(i)->name() == name) {
            return node.GetChild(i);
        }
    }
    return nullptr;
}

bool SetWidth(RectTransform* rect, float width) {
    if (!rect) {
        return false;
    }
    rect->sizeDelta.x = width;
    return true;
}

bool SetHeight(RectTransform* rect, float height) {
    if (!rect) {
        return false;
    }
    rect->sizeDelta.y = height;
    return true;
}

bool SetPositionY(RectTransform* rect, float y) {
    if (!rect) {
        return false;
    }
    rect->anchoredPosition.y = y;
    return true;
}

std::optional<glm::vec2> SizeOf(const RectTransform* rect) {
    return rect ? std::optional<glm::vec2>(rect->size()) : std::nullopt;
}

}  // namespace

// Descends one direct child per name, so each level must be named. A missing step gives null,
// while an empty list of names gives back the starting node itself.
engine::Node* UINodeExtensions::FindChildNodeByPath(const engine::Node* node, std::span<const std::string_view> names) {
    const engine::Node* reached = node;
    for (std::string_view name : names) {
        if (!reached) {
            return nullptr;
        }
        reached = DirectChild(*reached, name);
    }
    return const_cast<engine::Node*>(reached);
}

engine::ui::Canvas* UINodeExtensions::FindUIRootCanvas(const engine::Node* node) {
    return node ? node->GetComponentInParent<engine::ui::Canvas>(true) : nullptr;
}

engine::ui::Canvas* UINodeExtensions::GetCanvas(const engine::Node* node) { return FindUIRootCanvas(node); }

engine::ui::Canvas* UINodeExtensions::GetCanvas(const engine::Component* element) {
    return element ? FindUIRootCanvas(&element->node()) : nullptr;
}

bool UINodeExtensions::SetUIButton(engine::Node* node, std::function<void()> onClick) {
    return UINodeUtils::UpdateButton(node, std::nullopt, std::move(onClick));
}

bool UINodeExtensions::SetUIButton(engine::Node* node, const std::string& text, std::function<void()> onClick) {
    return UINodeUtils::UpdateButton(node, text, std::move(onClick));
}

// A null picture is assigned too and still counts as success; false means only that there is no
// node or no image on it.
bool UINodeExtensions::SetUIImage(engine::Node* node, std::shared_ptr<engine::Sprite> picture) {
    auto* image = node ? node->GetComponent<engine::ui::Image>() : nullptr;
    if (!image) {
        return false;
    }
    image->sprite = std::move(picture);
    return true;
}

bool UINodeExtensions::SetUIElementPosition(engine::Node* node, float x, float y) {
    auto* rect = RectTransform::Find(node);
    if (!rect) {
        return false;
    }
    rect->anchoredPosition = {x, y};
    return true;
}

bool UINodeExtensions::SetUIElementPositionX(engine::Node* node, float x) {
    auto* rect = RectTransform::Find(node);
    if (!rect) {
        return false;
    }
    rect->anchoredPosition.x = x;
    return true;
}

bool UINodeExtensions::SetUIElementPositionY(engine::Node* node, float y) {
    return SetPositionY(RectTransform::Find(node), y);
}

bool UINodeExtensions::SetUIElementPositionY(const engine::Component* element, float y) {
    return SetPositionY(RectOf(element), y);
}

// A missing rect also reads as 0, which a caller cannot tell from a real position of 0.
float UINodeExtensions::GetUIElementPositionY(const engine::Node* node) {
    const auto* rect = RectTransform::Find(node);
    return rect ? rect->anchoredPosition.y : 0.0f;
}

// Holds for a rect positioned by its top edge, with y growing upwards: a y of -100 and a height of
// 50 give -150.
float UINodeExtensions::GetUIElementBottomY(const engine::Node* node) {
    const auto* rect = RectTransform::Find(node);
    return rect ? rect->anchoredPosition.y - rect->sizeDelta.y : 0.0f;
}

bool UINodeExtensions::SetUIElementWidth(engine::Node* node, float width) {
    return SetWidth(RectTransform::Find(node), width);
}

bool UINodeExtensions::SetUIElementWidth(const engine::Component* element, float width) {
    return SetWidth(RectOf(element), width);
}

bool UINodeExtensions::SetUIElementHeight(engine::Node* node, float height) {
    return SetHeight(RectTransform::Find(node), height);
}

bool UINodeExtensions::SetUIElementHeight(const engine::Component* element, float height) {
    return SetHeight(RectOf(element), height);
}

bool UINodeExtensions::SetUIElementSize(engine::Node* node, float width, float height) {
    auto* rect = RectTransform::Find(node);
    if (!rect) {
        return false;
    }
    rect->sizeDelta = {width, height};
    return true;
}

// Reads size(), whereas the setters write sizeDelta, so callers should not assume that the number
// they set is the one they read back.
std::optional<glm::vec2> UINodeExtensions::GetUIElementSize(const engine::Node* node) {
    return SizeOf(RectTransform::Find(node));
}

std::optional<glm::vec2> UINodeExtensions::GetUIElementSize(const engine::Component* element) {
    return SizeOf(RectOf(element));
}

// Turns a missing rect into 0; use GetUIElementSize where absence has to be told apart from zero
// width.
float UINodeExtensions::GetUIElementWidth(const engine::Component* element) {
    return GetUIElementSize(element).value_or(glm::vec2(0.0f)).x;
}

float UINodeExtensions::GetUIElementHeight(const engine::Node* node) {
    return GetUIElementSize(node).value_or(glm::vec2(0.0f)).y;
}

float UINodeExtensions::GetUIElementHeight(const engine::Component* element) {
    return GetUIElementSize(element).value_or(glm::vec2(0.0f)).y;
}

glm::vec2 UINodeExtensions::CalcTextSize(const engine::ui::Text* text, std::string_view content, float width,
                                         float height) {
    if (!text) {
        return {0.0f, 0.0f};
    }
    const engine::TextMetrics metrics = text->Measure(content, {width, height});
    return {metrics.width, metrics.height};
}

glm::vec2 UINodeExtensions::CalcTextSize(const engine::ui::Text* text, float width, float height) {
    return text ? CalcTextSize(text, text->text(), width, height) : glm::vec2(0.0f);
}

// Measures the current content within the text's own sizeDelta, so the result depends on the size
// the rect has at the time of the call.
glm::vec2 UINodeExtensions::CalcTextSize(const engine::ui::Text* text) {
    if (!text) {
        return {0.0f, 0.0f};
    }
    const glm::vec2 extents = RectTransform::Of(text->node()).sizeDelta;
    return CalcTextSize(text, extents.x, extents.y);
}

// Changes the height only. The present width serves as the measuring limit, so set the width first
// when both are to change.
float UINodeExtensions::AdjustHeight(engine::ui::Text* text) {
    if (!text) {
        return 0.0f;
    }
    const float height = CalcTextSize(text).y;
    RectTransform::Of(text->node()).sizeDelta.y = height;
    return height;
}

// The counterpart for the width: it is measured within the present width and height, and the
// height is left as it is.
float UINodeExtensions::AdjustWidth(engine::ui::Text* text) {
    if (!text) {
        return 0.0f;
    }
    const float width = CalcTextSize(text).x;
    RectTransform::Of(text->node()).sizeDelta.x = width;
    return width;
}

// Counts lines by taking off as many characters as fit at a time: 25 characters at 10 per line go
// 10, 10, 5 and give 3. Empty text gives 0.
int UINodeExtensions::CalcTextLineNumber(const engine::ui::Text* text) {
    if (!text) {
        return 0;
    }
    const std::string& content = text->text();
    const std::size_t length = engine::Utf16Length(content);
    int lines = 0;
    for (std::size_t offset = 0; offset < length; ++lines) {
        const int chunk = UINodeUtils::GetPreferredCharCount(text, content, static_cast<int>(offset));
        // Without this exit a text too narrow for even one character would never advance the
        // offset and the loop would not end. Lines counted so far are returned.
        if (chunk == 0) {
            break;
        }
        offset += static_cast<std::size_t>(chunk);
    }
    return lines;
}

// Covers the whole canvas with a button and returns it for the caller to attach a listener. Each
// call creates another node, and nothing here removes it.
engine::ui::Button* UINodeExtensions::AddButtonBlocker(engine::ui::Canvas* canvas) {
    if (!canvas) {
        return nullptr;
    }
    engine::Node* blocker = engine::Node::Create("Blocker", &canvas->node());
    auto& rect = RectTransform::Of(*blocker);
    rect.pivot = {0.5f, 0.5f};
    rect.StretchToParent();
    // Alpha 0 keeps the blocker invisible.
    blocker->AddComponent<engine::ui::Image>()->color = {1.0f, 1.0f, 1.0f, 0.0f};
    return blocker->AddComponent<engine::ui::Button>();
}

// Scales the node so that its original size covers the safe area, overflowing on one axis if the
// proportions differ. A 100 x 100 original in a 1000 x 2000 area has aspect 1 against 0.5, so the
// width is raised to 2000 and the scale is 20 on both axes; a canvas factor of 2 halves that to
// 10.
std::optional<glm::vec2> UINodeExtensions::CenterFitScale(engine::Node* node, float originWidth, float originHeight) {
    const engine::Rect safeArea = engine::Screen::SafeArea();
    // All four sizes serve as divisors or feed one, so zero or negative values leave the node
    // untouched.
    if (!node || originWidth <= 0.0f || originHeight <= 0.0f || safeArea.width <= 0.0f || safeArea.height <= 0.0f) {
        return std::nullopt;
    }
    float width = safeArea.width;
    float height = safeArea.height;
    const float screenAspect = width / height;
    const float originAspect = originWidth / originHeight;
    if (!UINodeUtils::Approximately(screenAspect, originAspect)) {
        if (screenAspect < originAspect) {
            width = originAspect * height;
        } else {
            height = width / originAspect;
        }
    }
    const engine::ui::Canvas* canvas = FindUIRootCanvas(node);
    const float scaleFactor = canvas ? canvas->scaleFactor() : 1.0f;
    // The canvas enlarges its content by this factor as well, so it is divided out of the target
    // size.
    if (!UINodeUtils::Approximately(scaleFactor, 1.0f)) {
        width /= scaleFactor;
        height /= scaleFactor;
    }
    const glm::vec2 scale{width / originWidth, height / originHeight};
    // Replaces the local scale instead of multiplying it, so repeating the call with the same
    // input gives the same result.
    node->transform().SetLocalScale({scale.x, scale.y, 1.0f});
    return scale;
}

std::optional<glm::vec2> UINodeExtensions::CenterFitScale(const engine::ui::Image* image) {
    if (!image || !image->sprite) {
        return std::nullopt;
    }
    // The sprite's pixel size is the original size here, not the size of the image's rect.
    const engine::Rect& pixels = image->sprite->TextureRect();
    return CenterFitScale(&image->node(), pixels.width, pixels.height);
}

std::optional<glm::vec2> UINodeExtensions::CenterFitScale(engine::Node* node) {
    const auto* rect = RectTransform::Find(node);
    if (!rect) {
        return std::nullopt;
    }
    return CenterFitScale(node, rect->sizeDelta.x, rect->sizeDelta.y);
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xFF8000 becomes 1.0,
// about 0.5 and 0. Higher bits are ignored and the colour is made fully opaque, whatever alpha it
// had.
void UINodeExtensions::UpdateColor(engine::ui::Graphic* graphic, int rgb) {
    if (!graphic) {
        return;
    }
    const auto channel = [rgb](int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; };
    graphic->color = {channel(16), channel(8), channel(0), 1.0f};
}

}  // namespace ktplox
