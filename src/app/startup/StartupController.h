#pragma once

#include "engine/core/Func.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace ktplox {

class WidgetsController;

// The start-up room's controller, on the node of its page stack: the top
// bar's more menu with the account pages, the delayed hint, and the way
// back to the start-up scene (the back key and the top bar's back button).
class StartupController : public engine::Component {
public:
    static constexpr float GUIDE_DELAY_SECONDS = 2.0f;

    // Set in the scene.
    engine::Ref<engine::Node> topBarMoreButton;
    // Its child "MenuBackground" holds the buttons "AccountSettings" and "UserCenter".
    engine::Ref<engine::Node> popupMenu;
    engine::Prefab accountSettingsPageTemplate;
    engine::Prefab userCenterPageTemplate;
    engine::Ref<engine::Node> guideNode;

    void OnTopBarBackClick();
    void OnMoreButtonClick();
    void ShowAccountSettings();
    void ShowUserCenter();
    void StopGuideRoutine();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ShowGuideIfNeed();
    void ShowPageFrom(const engine::Prefab& pageTemplate);

    engine::Ref<WidgetsController> _widgetsManager;
    engine::Func<bool>::Subscription _backSubscription = 0;
    engine::RoutineHandle _guideRoutine;
};

}  // namespace ktplox
