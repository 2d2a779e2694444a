#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ktplox {

// The app's version, and a hidden panel of the device identifiers that five
// quick taps on the about button reveal (for support).
class AboutUSPageController : public BasePageController {
public:
    static constexpr std::size_t REVEAL_TAPS = 5;
    static constexpr std::int64_t REVEAL_WITHIN_MILLISECONDS = 3000;

    engine::Ref<engine::ui::Text> appVersionText;
    engine::Ref<engine::ui::Button> aboutUsButton;
    engine::Ref<engine::ui::Text> idText;

    void OnAboutUsClick();

protected:
    void Start() override;

private:
    void ShowIdentifiers();

    // Unix milliseconds of the taps since the panel last showed.
    std::vector<std::int64_t> _clickTimes;
};

}  // namespace ktplox
