#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace ktplox {

class SplashSceneController;

// Stands in for the host's one-tap login in the editor: its three buttons
// give the three answers the host can give.
class SimulateEasyLoginController : public engine::Component {
public:
    // The cancel answer.
    engine::Ref<engine::ui::Button> backButton;
    // The test token (TestAppConfig::EasyLoginToken).
    engine::Ref<engine::ui::Button> getTokenButton;
    // The switch to the phone login.
    engine::Ref<engine::ui::Button> siwtchButton;
    // Receiver of the answer, set before the node is shown.
    engine::Ref<SplashSceneController> splashSceneController;

    // {"code": 0, "launch-success": true, "token-code", "token"}, delivered
    // as the host would.
    void OnLoginResult(const std::string& tokenCode, const std::string& token);

protected:
    void Start() override;
};

}  // namespace ktplox
