/*
 * Works on scene nodes, texts and sizes while tolerating absent parts. The child variants look the
 * child up by name through UINodeExtensions and hand the result, null or not, to the node variant,
 * which does the null check. The measuring functions build on each other: the character count sums
 * single-character widths from the width function, and the box fitting compares aspects with the
 * same float comparison that other layout code uses. No state is kept between calls; screen width
 * is read anew whenever a design value is scaled.
 */
#include "app/widgets/UINodeUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "app/foundation/FileUtils.h"
#include "app/widgets/UINodeExtensions.h"
#include "engine/core/Screen.h"
#include "engine/core/Text.h"
#include "engine/io/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

constexpr float DESIGN_WIDTH = 1080.0f;

float ScreenWidth() { return static_cast<float>(engine::Screen::Width()); }

}  // namespace

bool UINodeUtils::Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude: 1080 and 1080.001 match (tolerance about
    // 0.00108), while 0.0001 against 0 does not (tolerance 1e-10). For two zeros the relative part
    // is 0, and the strict comparison below would fail without the floor.
    const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

void UINodeUtils::UpdateNodeActiveForComponent(const engine::Component* component, bool active) {
    if (component) {
        component->node().SetActive(active);
    }
}

void UINodeUtils::UpdateNodeActive(engine::Node* node, bool active) {
    if (node) {
        node->SetActive(active);
    }
}

void UINodeUtils::UpdateChildNodeActive(const engine::Node* parent, std::string_view childName, bool active) {
    UpdateNodeActive(UINodeExtensions::FindChildNode(parent, childName), active);
}

bool UINodeUtils::UpdateButton(engine::Node* node, const std::optional<std::string>& text,
                               std::function<void()> onClick) {
    auto* button = node ? node->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) {
        return false;
    }
    // An empty function leaves the listeners alone, so a caller can change just the label; an
    // absent text likewise keeps the label.
    if (onClick) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(onClick));
    }
    if (text) {
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            if (auto* label = node->GetChild(i)->GetComponent<engine::ui::Text>()) {
                label->SetText(*text);
                break;
            }
        }
    }
    return true;
}

bool UINodeUtils::UpdateChildButton(const engine::Node* parent, std::string_view childName,
                                    const std::optional<std::string>& text, std::function<void()> onClick) {
    return UpdateButton(UINodeExtensions::FindChildNode(parent, childName), text, std::move(onClick));
}

bool UINodeUtils::UpdateText(engine::Node* node, std::string text) {
    auto* label = node ? node->GetComponent<engine::ui::Text>() : nullptr;
    if (!label) {
        return false;
    }
    label->SetText(std::move(text));
    return true;
}

bool UINodeUtils::UpdateChildText(const engine::Node* parent, std::string_view childName, std::string text) {
    return UpdateText(UINodeExtensions::FindChildNode(parent, childName), std::move(text));
}

float UINodeUtils::GetTextPreferredWidth(const engine::ui::Text* text, std::string_view content) {
    return text ? text->Measure(content, {0.0f, 0.0f}).width : 0.0f;
}

int UINodeUtils::GetPreferredCharCount(const engine::ui::Text* text, std::string_view chars, int offset) {
    // Empty content ends here too, since offset 0 is already not below length 0.
    if (!text || offset < 0 || static_cast<std::size_t>(offset) >= engine::Utf16Length(chars)) {
        return 0;
    }
    const auto start = static_cast<std::size_t>(offset);
    const float limit = engine::ui::RectTransform::Of(text->node()).sizeDelta.x;
    float sum = 0.0f;
    std::size_t counted = 0;
    std::size_t unit = 0;
    // Two positions advance together: at counts bytes of chars, unit counts UTF-16 units. The walk
    // starts at the beginning even for a large offset, because the byte position of a UTF-16
    // offset is not known beforehand.
    for (std::size_t at = 0; at < chars.size();) {
        const std::string_view character = engine::CharacterAt(chars, at);
        at += character.size();
        const std::size_t begin = unit;
        unit += engine::Utf16Length(character);
        if (unit <= start) {
            continue;
        }
        // With offset 1 in a string of one surrogate-pair character followed by "ab", the pair
        // spans units 0 to 2 and adds 1 without any width; if both letters fit, the answer is 3.
        if (begin < start) {
            // The offset splits a surrogate pair: its second half counts, but
            // shows nothing (a cut at the offset leaves the pair out).
            counted += unit - start;
            continue;
        }
        // The line feed is counted before any measuring, so it never overflows the line: "ab\ncd"
        // from offset 0 gives 3 when "ab" fits.
        if (character == "\n") {
            return static_cast<int>(counted + 1);
        }
        sum += GetTextPreferredWidth(text, character);
        // A sum equal to the limit still fits. If the first measured character is already too
        // wide, the answer can be 0, so a caller that advances by it must handle no progress.
        if (sum > limit) {
            break;
        }
        counted += unit - begin;
    }
    return static_cast<int>(counted);
}

// Small elements are enlarged as well as large ones reduced. An element of 200x100 in a 300x300
// container has aspect 2 against 1, so the width stays 300 and the height becomes 300 / 2 = 150;
// one of 100x200 becomes 150x300.
glm::vec2 UINodeUtils::AdjustElementSizeInContainer(glm::vec2 elementSize, glm::vec2 containerSize) {
    if (elementSize.x <= 0.0f || elementSize.y <= 0.0f || containerSize.x <= 0.0f || containerSize.y <= 0.0f) {
        return containerSize;
    }
    const float elementAspect = elementSize.x / elementSize.y;
    const float containerAspect = containerSize.x / containerSize.y;
    glm::vec2 fitted = containerSize;
    // Nearly equal aspects keep the exact container size instead of a side that is off by a
    // rounding error.
    if (!Approximately(containerAspect, elementAspect)) {
        if (containerAspect < elementAspect) {
            fitted.y = containerSize.x / elementAspect;
        } else {
            fitted.x = containerSize.y * elementAspect;
        }
    }
    return fitted;
}

void UINodeUtils::ClearAllChildren(engine::Node* node) {
    if (!node) {
        return;
    }
    // Destroying detaches at once, so the children are taken first.
    std::vector<engine::Node*> children;
    for (std::size_t i = 0; i < node->childCount(); ++i) {
        children.push_back(node->GetChild(i));
    }
    for (engine::Node* child : children) {
        engine::Destroy(child);
    }
}

// On a screen 540 pixels wide, a design value of 100 becomes 50.
float UINodeUtils::GetScaleValue(float value) { return value * ScreenWidth() / DESIGN_WIDTH; }

// Both sides scale by the screen's width, so the aspect is kept whatever the screen's height.
glm::vec2 UINodeUtils::GetScaleSize(glm::vec2 size) { return size * ScreenWidth() / DESIGN_WIDTH; }

std::shared_ptr<engine::Sprite> UINodeUtils::LoadSpriteFromResource(std::string_view path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    // A rejected name is turned into the same null as a missing asset; other exception types pass
    // through to the caller.
    try {
        bytes = engine::Assets::ReadBytes(path);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
    auto texture = bytes ? FileUtils::LoadImage(engine::crypto::ByteView(*bytes)) : nullptr;
    return texture ? engine::Sprite::Create(std::move(texture)) : nullptr;
}

}  // namespace ktplox
