/*
 * Wires a bench's top bar once, at start: two buttons open account pages and three go to the
 * benches. The account buttons are bound first and need nothing from the scene beyond the bar, so
 * they are set up even when no bench switcher is found. Clicks on them end in ShowPage, which
 * reads widgetsController and the template at click time, so both may be filled in after Start has
 * run.
 */
#include "app/laboratory/LaboratoryTopBarController.h"

#include "app/laboratory/BenchSwitchController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {

void LaboratoryTopBarController::Start() {
    const engine::Node* group = UINodeExtensions::FindChildNode(&node(), "Background", "ButtonsGroup");
    if (!group) {
        return;
    }
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(group, "AccoutSettingsButton"),
                                  [this] { ShowAccountSettings(); });
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(group, "UserCenterButton"),
                                  [this] { ShowUserCenter(); });
    auto* switcher = UINodeUtils::FindComponentInScene<BenchSwitchController>(BENCH_SWITCHER_NODE_NAME);
    if (!switcher) {
        return;
    }
    // The click handlers outlive this call and the switcher is another object of the scene, so
    // they hold a Ref and test it on each click instead of keeping the raw pointer.
    const engine::Ref<BenchSwitchController> benches(switcher);
    SetupBenchButton(group, "LabModeButton", LabType::Lab, [benches] {
        if (benches) {
            benches->DoGotoExperimentBench();
        }
    });
    SetupBenchButton(group, "WorkModeButton", LabType::Work, [benches] {
        if (benches) {
            benches->DoGotoWorkBench();
        }
    });
    SetupBenchButton(group, "TeachingModeButton", LabType::Teach, [benches] {
        if (benches) {
            benches->DoGotoTeachingDesk();
        }
    });
}

void LaboratoryTopBarController::SetupBenchButton(const engine::Node* group, std::string_view name, LabType bench,
                                                  std::function<void()> onClick) {
    engine::Node* buttonNode = UINodeExtensions::FindChildNode(group, name);
    auto* button = buttonNode ? buttonNode->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) {
        return;
    }
    // With labType Work, for example, WorkModeButton gets true here and ends up inert with
    // selectedForegroundSprite, while the Lab and Teach buttons stay clickable with
    // unselectedBackgroundSprite.
    const bool selected = bench == labType;
    UINodeExtensions::SetUIButton(buttonNode, std::move(onClick));
    // The disabled colour below belongs to the tint transition, so the transition is set whatever
    // the scene chose for the button.
    button->transition = engine::ui::Selectable::Transition::ColorTint;
    // The lit button of the bar's own bench is inert but must not look greyed out.
    button->colors.disabledColor = engine::ui::Color::White();
    button->SetInteractable(!selected);
    if (auto* image = buttonNode->GetComponent<engine::ui::Image>()) {
        image->sprite = selected ? selectedForegroundSprite : unselectedBackgroundSprite;
    }
}

void LaboratoryTopBarController::ShowAccountSettings() { ShowPage(accountSettingsPageTemplate); }

void LaboratoryTopBarController::ShowUserCenter() { ShowPage(userCenterPageTemplate); }

void LaboratoryTopBarController::ShowPage(const engine::Prefab& pageTemplate) {
    // A request made before widgetsController is handed over, or for a page without a template, is
    // dropped without a message.
    if (widgetsController && pageTemplate.IsValid()) {
        widgetsController->PushPageFromTemplate(pageTemplate, true);
    }
}

}  // namespace ktplox
