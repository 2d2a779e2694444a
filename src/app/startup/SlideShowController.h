#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {

// The first-run introduction: full-screen slides that move on by themselves
// or by a tap, the consent dialog while consent is open, a button into the
// app, and the hand-over to the owner once the stored-login check is done.
class SlideShowController : public engine::Component {
public:
    static constexpr int AUTO_SWITCH_INTERVAL = 3;
    static constexpr int MANUAL_SWITCH_INTERVAL = 5;
    static constexpr float AUTO_ENTER_SECONDS = 2.0f;
    static constexpr const char* QIHU360_CHANNEL = "1010";

    // Set in the scene.
    engine::Ref<engine::Node> slideShowContainer;
    engine::Ref<engine::ui::Button> enAppButton;
    std::vector<engine::Ref<engine::Node>> appReadyNodes;
    engine::Ref<engine::ui::Button> slideButton;
    // Its child "PrivacyDialog" carries the consent dialog.
    engine::Ref<engine::Node> privacyDialog;
    engine::Ref<engine::ui::Image> qihu360UnionLogoImage;
    // Set by the owner: true when the app was entered by itself, false by the button.
    std::function<void(bool)> onSlideComplete;

    void UpdateAppPreparedStatus(bool prepared);
    void ShowPrivacyPage();
    void OnPrivacyFinish(bool grant);
    void ShowSlideAtIndex(std::int32_t index, bool autoSwitch);
    void OnSlideButtonClick();
    void OnEnterAppClick();

protected:
    void Start() override;

private:
    bool IsPrivacyDialogShown() const { return privacyDialog && privacyDialog->activeSelf(); }
    std::int32_t LastIndex() const { return static_cast<std::int32_t>(_slideShowList.size()) - 1; }
    void GotoNext(bool automatic);
    std::int32_t SlideShowResultCode() const;
    engine::Routine SchedulerSwitch(bool autoSwitch);
    engine::Routine WaitForCheckLoginStatusComplete();
    engine::Routine AutoEnterAppRoutine();

    engine::Ref<engine::Node> _loadingDialog;
    std::int32_t _currentSlideShowIndex = 0;
    std::vector<engine::Ref<engine::Node>> _slideShowList;
    engine::RoutineHandle _schedulerNextRoutine;
    bool _autoSwitch = true;
    bool _completed = false;
};

}  // namespace ktplox
