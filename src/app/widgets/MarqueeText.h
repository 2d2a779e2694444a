#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace ktplox {

// A one-line text in a box (the box's direct child "Text") that scrolls
// from right to left, one box width per 3 seconds, when it is wider than
// the box less its padding; it starts again from the right each time it
// has left on the left, and each time the box is enabled again.
class MarqueeText : public engine::Component {
public:
    // Kept free on each side of the box.
    float horizontalPadding = 0;

    // Nothing until the box has started and found its text.
    void UpdateText(const std::string& text);
    void UpdateStringContent(const std::string& content);

protected:
    void Start() override;
    void OnEnable() override;

private:
    static constexpr float SECONDS_PER_BOX_WIDTH = 3.0f;

    engine::Routine ScrollTextContent(float boxWidth);

    engine::Ref<engine::ui::Text> _text;
    engine::RoutineHandle _scrollRoutine;
};

}  // namespace ktplox
