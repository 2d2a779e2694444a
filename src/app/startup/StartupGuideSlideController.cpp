/*
 * Shows one scene at a time and moves on by a button click or a timed routine, both of which call
 * ShowScene with the next index. ShowScene first stops the running countdown, then wires the
 * scene's buttons and starts a new one. An index past the last scene ends the tour through
 * onFinish.
 */
#include "app/startup/StartupGuideSlideController.h"

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/ui/Button.h"

namespace ktplox {

void StartupGuideSlideController::Start() { ShowScene(0); }

void StartupGuideSlideController::ShowScene(std::int32_t index) {
    // Without this, the countdown of a scene left by a click would still fire and move the tour a
    // second time.
    StopAllRoutines();
    // An empty scene list ends here on the first call. The scene shown last is not hidden; that is
    // left to onFinish.
    if (index < 0 || static_cast<std::size_t>(index) >= scenes.size()) {
        if (onFinish) {
            onFinish();
        }
        return;
    }
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        UINodeUtils::UpdateNodeActive(scenes[i].Get(), i == static_cast<std::size_t>(index));
    }
    engine::Node* scene = scenes[static_cast<std::size_t>(index)].Get();
    if (engine::Node* background = UINodeExtensions::FindChildNode(scene, "Background")) {
        UINodeExtensions::CenterFitScale(background, DESIGN_WIDTH, DESIGN_HEIGHT);
    }
    engine::Ref<engine::Node> hand;
    SetupButtons(index, scene, hand);
    UINodeUtils::UpdateNodeActive(hand.Get(), false);
    StartRoutine(SceneCounDown(index, hand));
}

std::int32_t StartupGuideSlideController::SetupButtons(std::int32_t sceneIndex, engine::Node* root,
                                                       engine::Ref<engine::Node>& hand) {
    if (!root) {
        return 0;
    }
    std::int32_t wired = 0;
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        engine::Node* child = root->GetChild(i);
        if (auto* button = child->GetComponent<engine::ui::Button>()) {
            button->onClick.AddListener([this, sceneIndex] { ShowScene(sceneIndex + 1); });
            hand = UINodeExtensions::FindChildNode(child, "Hand");
            ++wired;
        } else if (child->childCount() > 0) {
            // Only children without a button are searched deeper, so a button nested inside
            // another is not wired.
            wired += SetupButtons(sceneIndex, child, hand);
        }
    }
    return wired;
}

engine::Routine StartupGuideSlideController::SceneCounDown(std::int32_t index, engine::Ref<engine::Node> hand) {
    // With three scenes, index 2 is the last and waits 5 + 7 = 12 seconds in all; the others wait
    // 2 + 3 = 5.
    const bool last = static_cast<std::size_t>(index) + 1 == scenes.size();
    co_await engine::Seconds(last ? LAST_HAND_DELAY_SECONDS : HAND_DELAY_SECONDS);
    UINodeUtils::UpdateNodeActive(hand.Get(), true);
    co_await engine::Seconds(last ? LAST_NEXT_DELAY_SECONDS : NEXT_DELAY_SECONDS);
    ShowScene(index + 1);
}

}  // namespace ktplox
