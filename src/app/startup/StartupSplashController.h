#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace ktplox {

// On the splash node: sizes the child "SplashImage" to cover the safe area
// without distorting its picture.
class StartupSplashController : public engine::Component {
public:
    static constexpr const char* SPLASH_IMAGE_NODE_NAME = "SplashImage";

    void UpdateSplashImageSize();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::Image> _splashImage;
};

}  // namespace ktplox
