#pragma once

#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"

namespace ktplox {

// The full-screen slice page: the eyepiece's slice texture over the whole
// page; a tap anywhere, like the back key, closes it.
class FullscreenModeController : public BasePageController {
public:
    // Shows the slice texture; set in the page template.
    engine::Ref<engine::ui::RawImage> silceTarget;

protected:
    void Start() override;
};

}  // namespace ktplox
