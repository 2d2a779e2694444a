/*
 * Shows a text whole if it fits, or else steps a window over it in a routine. UpdateStringContent
 * stops the old routine, stores the content and decides; on an inactive node it sets a flag that
 * OnEnable consumes to start the routine later.
 */
#include "app/widgets/ScrollableText.h"

#include "app/widgets/UINodeUtils.h"
#include "engine/core/Text.h"

namespace ktplox {

void ScrollableText::Start() {
    _text = node().GetComponent<engine::ui::Text>();
    if (_text) {
        UpdateStringContent(_text->text());
    }
}

void ScrollableText::OnEnable() {
    if (!_startScrollWhenEnable) {
        return;
    }
    _startScrollWhenEnable = false;
    if (!_scrollRoutine.IsRunning()) {
        _scrollRoutine = StartRoutine(ScrollTextContent());
    }
}

void ScrollableText::UpdateText(const std::string& text) {
    if (_text) {
        UpdateStringContent(text);
    }
}

void ScrollableText::UpdateStringContent(const std::string& content) {
    _scrollRoutine.Stop();
    _startScrollWhenEnable = false;
    _contentCharArray = content;
    const auto fitting = UINodeUtils::GetPreferredCharCount(_text.Get(), _contentCharArray, 0);
    // Both sides count UTF-16 units, not bytes of the string. Empty content has length 0 and so
    // takes this branch.
    if (static_cast<std::size_t>(fitting) >= engine::Utf16Length(_contentCharArray)) {
        if (_text) {
            _text->SetText(_contentCharArray);
        }
        return;
    }
    // A routine cannot run under an inactive parent either, so the ticker
    // waits for the node to be enabled in the hierarchy, not only by itself.
    if (node().activeInHierarchy()) {
        _scrollRoutine = StartRoutine(ScrollTextContent());
    } else {
        _startScrollWhenEnable = true;
    }
}

engine::Routine ScrollableText::ScrollTextContent() {
    const std::size_t length = engine::Utf16Length(_contentCharArray);
    if (!_text || length == 0) {
        co_return;
    }
    std::size_t offset = 0;
    while (engine::ui::Text* text = _text.Get()) {
        const auto count = static_cast<std::size_t>(
            UINodeUtils::GetPreferredCharCount(text, _contentCharArray, static_cast<int>(offset)));
        text->SetText(engine::Utf16Substring(_contentCharArray, offset, count));
        co_await engine::Seconds(STEP_SECONDS);
        // With 10 characters of which 4 fit, the offset runs from 0 to 6; there 6 + 4 reaches the
        // end and it returns to 0. The inner test matters when nothing fits at the last character:
        // a count of 0 would otherwise push the offset to the length.
        if (offset + count < length) {
            offset = offset + 1 == length ? 0 : offset + 1;
        } else {
            offset = 0;
        }
    }
}

}  // namespace ktplox
