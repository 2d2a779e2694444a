#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace ktplox {

// One mark of a guided tour: shown over what it points at, done after its
// wait or, without a wait, when tapped.
class GuidePointController : public engine::Component {
public:
    std::function<void()> onNext;
    // Shown and hidden with the mark; may be absent.
    engine::Ref<engine::ui::Canvas> worldSpaceCanvas;
    // Above 0: done by itself after this long; else done on a tap.
    float autoWaitSeconds = 0.0f;
    bool autoAdjustTextWidth = true;
    bool autoCloseWhenClick = true;

    void ShowGuide(bool show);
    // Bound to the mark's own button in the scene.
    void OnMarkClick();

protected:
    void Start() override;
    void Update() override;

private:
    void Done();

    // Set once at the start, so a mark that counted down once does not count again.
    float timeRemain = 0.0f;
};

}  // namespace ktplox
