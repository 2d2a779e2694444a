#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace ktplox {

// A guided tour of a few full-screen scenes: each scene's buttons move on,
// a pointing hand shows after a pause, and the scene moves on by itself.
class StartupGuideSlideController : public engine::Component {
public:
    // Seconds before the hand shows and, after it, before the next scene.
    static constexpr float HAND_DELAY_SECONDS = 2.0f;
    static constexpr float NEXT_DELAY_SECONDS = 3.0f;
    static constexpr float LAST_HAND_DELAY_SECONDS = 5.0f;
    static constexpr float LAST_NEXT_DELAY_SECONDS = 7.0f;
    static constexpr float DESIGN_WIDTH = 1080.0f;
    static constexpr float DESIGN_HEIGHT = 1920.0f;

    // Set by the owner.
    std::vector<engine::Ref<engine::Node>> scenes;
    // After the last scene.
    std::function<void()> onFinish;

    void ShowScene(std::int32_t index);
    // Wires every button under root to the next scene; hand becomes the
    // last wired button's child "Hand" (none without one). Answers the count.
    std::int32_t SetupButtons(std::int32_t sceneIndex, engine::Node* root, engine::Ref<engine::Node>& hand);

protected:
    void Start() override;

private:
    engine::Routine SceneCounDown(std::int32_t index, engine::Ref<engine::Node> hand);
};

}  // namespace ktplox
