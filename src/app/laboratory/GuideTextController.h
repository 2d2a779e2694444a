#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace ktplox {

// The experiment guide's hint bubble.
class GuideTextController : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::ui::Text> text;

    // Shows the bubble with the hint, its text as wide as the hint needs.
    void ShowGuide(const std::string& hint);
    // The tap on the bubble: it goes away.
    void OnGuideClick();
};

}  // namespace ktplox
