#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace ktplox {

// A ticker on a text node: a content longer than the text's width shows
// the part that fits, moving on by one character every half second and
// starting over once the end has been shown. A line feed ends the part
// shown. A content that fits is shown whole and stays.
class ScrollableText : public engine::Component {
public:
    // Nothing until the node has started and found its text.
    void UpdateText(const std::string& text);
    // On a node that is not active the ticker waits for the next enabling.
    void UpdateStringContent(const std::string& content);

protected:
    void Start() override;
    void OnEnable() override;

private:
    static constexpr float STEP_SECONDS = 0.5f;

    engine::Routine ScrollTextContent();

    engine::Ref<engine::ui::Text> _text;
    std::string _contentCharArray;
    bool _startScrollWhenEnable = false;
    engine::RoutineHandle _scrollRoutine;
};

}  // namespace ktplox
