/*
 * Adds the safe area's y to the bar's height and lowers the title and the listed nodes by half of
 * it: an inset of 40 makes the bar 40 taller and moves them 20. Nothing changes unless the inset
 * exceeds the title's y.
 */
#include "app/widgets/TopBarSafeAreaAutoResizer.h"

#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

using engine::ui::RectTransform;

void TopBarSafeAreaAutoResizer::ResizeTopBar() {
    const float topInset = engine::Screen::SafeArea().y;
    RectTransform* title = RectTransform::Find(centerTitle.Get());
    RectTransform* bar = RectTransform::Find(&node());
    if (!title || !bar || topInset <= title->anchoredPosition.y) {
        return;
    }
    bar->sizeDelta.y += topInset;
    title->anchoredPosition.y -= topInset / 2;
    for (const auto& fit : verticalFitObjects) {
        if (RectTransform* rect = RectTransform::Find(fit.Get())) {
            rect->anchoredPosition.y -= topInset / 2;
        }
    }
}

}  // namespace ktplox
