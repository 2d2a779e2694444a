/*
 * Sizes a text to its content and, when it is wider than the room in the box, moves it leftwards
 * frame by frame in a routine. Start, OnEnable and UpdateText all end in UpdateStringContent,
 * which stops the running scroll, lays the text out afresh and starts a new one if needed.
 */
#include "app/widgets/MarqueeText.h"

#include <algorithm>
#include <cmath>

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Time.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

using engine::ui::RectTransform;

void MarqueeText::Start() {
    _text = UINodeExtensions::FindChildComponent<engine::ui::Text>(&node(), "Text");
    if (!node().GetComponent<engine::ui::Mask>()) {
        node().AddComponent<engine::ui::Mask>();
    }
    if (_text) {
        UpdateStringContent(_text->text());
    }
}

void MarqueeText::OnEnable() {
    if (_text) {
        UpdateStringContent(_text->text());
    }
}

void MarqueeText::UpdateText(const std::string& text) {
    if (_text) {
        UpdateStringContent(text);
    }
}

void MarqueeText::UpdateStringContent(const std::string& content) {
    _scrollRoutine.Stop();
    engine::ui::Text* text = _text.Get();
    if (!text) {
        return;
    }
    const float boxWidth = RectTransform::Of(node()).sizeDelta.x;
    const float room = boxWidth - 2 * horizontalPadding;
    const float width = UINodeUtils::GetTextPreferredWidth(text, content);
    RectTransform& textRect = RectTransform::Of(text->node());
    textRect.sizeDelta.x = std::max(width, room);
    textRect.anchoredPosition = {0.0f, 0.0f};
    text->SetText(content);
    // A hidden box starts scrolling when it is enabled again; a routine
    // started now would only be refused with an error.
    if (width > room && node().activeInHierarchy()) {
        _scrollRoutine = StartRoutine(ScrollTextContent(boxWidth));
    }
}

engine::Routine MarqueeText::ScrollTextContent(float boxWidth) {
    engine::ui::Text* text = _text.Get();
    if (!text || text->text().empty()) {
        co_return;
    }
    RectTransform& textRect = RectTransform::Of(text->node());
    // For a text centred on the box this is where it has just left either edge: a box of 200 and a
    // text of 300 give 100 + 150 = 250.
    const float maxOffset = boxWidth / 2 + textRect.sizeDelta.x / 2;
    float x = maxOffset;
    while (true) {
        textRect.anchoredPosition.x = x;
        co_await engine::NextFrame();
        // The text may go away during the wait, and textRect must not be written through after
        // that.
        if (!_text) {
            co_return;
        }
        // The comparison has to stay strict, since x starts at exactly maxOffset and would
        // otherwise be reset there on each frame.
        x = std::fabs(x) > maxOffset ? maxOffset : x - boxWidth * engine::Time::deltaTime() / SECONDS_PER_BOX_WIDTH;
    }
}

}  // namespace ktplox
