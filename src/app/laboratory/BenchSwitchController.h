#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

class BaseLaboratoryController;

// Shows one of the laboratory's three benches at a time, the experiment
// bench from the start; the work bench and the teaching desk need a
// logged-in user.
class BenchSwitchController : public engine::Component {
public:
    // Set in the scene; each may be absent.
    engine::Ref<engine::Node> experimentBench;
    engine::Ref<engine::Node> teachingDesk;
    engine::Ref<engine::Node> workBench;

    // For scene-bound buttons and other benches.
    void GotoExperimentBench() { DoGotoExperimentBench(); }
    void GotoWorkBench() { DoGotoWorkBench(); }
    void GotoTeachingDesk() { DoGotoTeachingDesk(); }

    void DoGotoExperimentBench();
    // Logged out: the login prompt over the experiment bench (nothing from
    // another bench), and the bench stays.
    void DoGotoWorkBench();
    void DoGotoTeachingDesk();

protected:
    void Start() override;

private:
    bool CheckLoggedIn() const;
    void SwitchTo(const engine::Ref<engine::Node>& bench);

    // The experiment bench's shell while that bench shows.
    engine::Ref<BaseLaboratoryController> _experimentController;
};

}  // namespace ktplox
