#pragma once

#include <array>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

class BaseLaboratoryController;
class GuidePointController;

// The laboratory's first-use tour over the three benches. Its show flag is
// never turned on, so all it does is keep its marks and blockers hidden;
// the experiment guide leads new users instead.
class LaboratoryGuideController : public engine::Component {
public:
    static constexpr std::size_t GUIDE_POINT_COUNT = 21;

    // Set in the scene.
    engine::Ref<BaseLaboratoryController> laboratoryController;
    engine::Ref<engine::Node> experimentBenchGuideBlocker;
    engine::Ref<engine::Node> controlPanelGuideBlocker;
    engine::Ref<GuidePointController> specimenTitleGuide;
    engine::Ref<GuidePointController> choiceSpecimenGuide;
    engine::Ref<GuidePointController> detaillWindowGuide;
    engine::Ref<GuidePointController> bottomGuide;
    engine::Ref<GuidePointController> controlPanelGuide;
    engine::Ref<GuidePointController> scrollControllGuide;
    engine::Ref<GuidePointController> resetGuide;
    engine::Ref<GuidePointController> switchModeGuide;
    engine::Ref<GuidePointController> knobGuide;
    engine::Ref<GuidePointController> scrollKnobGuide;
    engine::Ref<GuidePointController> platformGuide;
    engine::Ref<GuidePointController> movePlatformGuide;
    engine::Ref<GuidePointController> captureSliceGuide;
    engine::Ref<GuidePointController> captureMoreSliceGuide;
    engine::Ref<GuidePointController> teachingDeskGuide;
    engine::Ref<GuidePointController> specimentStoryGuide;
    engine::Ref<GuidePointController> learnStoryGuide;
    engine::Ref<GuidePointController> gotoExperimentBenchGuide;
    engine::Ref<GuidePointController> workBenchGuide;
    engine::Ref<GuidePointController> choiceImageGuide;
    engine::Ref<GuidePointController> generateReportGuide;

    // A tour runs in the scene now.
    static bool IsGuiding();
    static bool IsExperimentGuideUIShowing() { return false; }
    // The controller of the running scene, or null.
    static LaboratoryGuideController* Current() { return _current.Get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // In the order the tour would visit them.
    std::array<GuidePointController*, GUIDE_POINT_COUNT> GuidePoints() const;

    bool _isShowGuide = false;
    static inline engine::Ref<LaboratoryGuideController> _current;
};

}  // namespace ktplox
