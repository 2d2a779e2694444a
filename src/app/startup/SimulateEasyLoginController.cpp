/*
 * Turns a press on one of three buttons into the JSON text of a login answer and passes it to the
 * splash controller. The buttons share OnLoginResult and differ only in the token code and token
 * they give it.
 */
#include "app/startup/SimulateEasyLoginController.h"

#include "app/foundation/BridgeUtils.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/TestAppConfig.h"
#include "app/startup/SplashSceneController.h"

namespace ktplox {

void SimulateEasyLoginController::Start() {
    // Each button is optional; one that is not set in the scene is skipped.
    if (backButton) {
        backButton->onClick.AddListener([this] { OnLoginResult(BridgeUtils::EASY_LOGIN_CODE_CANCEL, ""); });
    }
    if (getTokenButton) {
        getTokenButton->onClick.AddListener([this] { OnLoginResult("0", TestAppConfig::AppConfig().EasyLoginToken); });
    }
    if (siwtchButton) {
        siwtchButton->onClick.AddListener([this] { OnLoginResult(BridgeUtils::EASY_LOGIN_CODE_SWITCH_OTHER, ""); });
    }
}

void SimulateEasyLoginController::OnLoginResult(const std::string& tokenCode, const std::string& token) {
    JSON answer = JSON::object();
    answer["code"] = 0;
    answer["launch-success"] = true;
    answer["token-code"] = tokenCode;
    answer["token"] = token;
    // Hidden before the receiver is told, so if the receiver shows this node again while handling
    // the answer, that is not undone.
    node().SetActive(false);
    if (SplashSceneController* receiver = splashSceneController.Get()) {
        receiver->OnEasyLoginTokenResult(answer.dump());
    }
}

}  // namespace ktplox
