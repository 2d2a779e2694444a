#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"

namespace ktplox {

class WidgetsController;

// The bench a top bar belongs to.
enum class LabType : std::int32_t { Lab = 0, Work = 1, Teach = 2 };

// A bench's top bar: the account pages over the bench, and one button per
// bench, the bar's own bench lit and inert.
class LaboratoryTopBarController : public engine::Component {
public:
    static constexpr const char* BENCH_SWITCHER_NODE_NAME = "BenchSwitcher";

    LabType labType = LabType::Lab;
    engine::Prefab accountSettingsPageTemplate;
    engine::Prefab userCenterPageTemplate;
    // Handed over by the bench's shell when it starts.
    engine::Ref<WidgetsController> widgetsController;
    std::shared_ptr<engine::Sprite> unselectedBackgroundSprite;
    std::shared_ptr<engine::Sprite> selectedForegroundSprite;

    void ShowAccountSettings();
    void ShowUserCenter();

protected:
    void Start() override;

private:
    void SetupBenchButton(const engine::Node* group, std::string_view name, LabType bench,
                          std::function<void()> onClick);
    void ShowPage(const engine::Prefab& pageTemplate);
};

}  // namespace ktplox
