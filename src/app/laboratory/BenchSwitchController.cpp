/*
 * Switches benches by activating the chosen node and turning the others off, with a login check
 * before two of them. A refused switch returns before SwitchTo, so neither the bench nor the
 * report changes. SwitchTo also keeps the experiment bench's shell, through which CheckLoggedIn
 * shows its prompt.
 */
#include "app/laboratory/BenchSwitchController.h"

#include "app/account/UserManager.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/BaseLaboratoryController.h"

namespace ktplox {

void BenchSwitchController::Start() { DoGotoExperimentBench(); }

void BenchSwitchController::DoGotoExperimentBench() {
    ReportManager::Manager().ReportAction(ReportManager::Action::LaboratoryObservatoryMode, 0);
    SwitchTo(experimentBench);
}

void BenchSwitchController::DoGotoWorkBench() {
    if (!CheckLoggedIn()) {
        return;
    }
    ReportManager::Manager().ReportAction(ReportManager::Action::WorkBench);
    SwitchTo(workBench);
}

void BenchSwitchController::DoGotoTeachingDesk() {
    if (!CheckLoggedIn()) {
        return;
    }
    ReportManager::Manager().ReportAction(ReportManager::Action::TheachingDesk);
    SwitchTo(teachingDesk);
}

bool BenchSwitchController::CheckLoggedIn() const {
    if (UserManager::Manager().CurrentUser()) {
        return true;
    }
    if (_experimentController) {
        _experimentController->ShowUnLoginMessageBox();
    }
    return false;
}

// An absent bench is a null pointer that matches no present node, so asking for one turns all the
// others off.
void BenchSwitchController::SwitchTo(const engine::Ref<engine::Node>& bench) {
    for (const auto* each : {&experimentBench, &workBench, &teachingDesk}) {
        if (*each) {
            (*each)->SetActive(each->Get() == bench.Get());
        }
    }
    // Cleared first, so that leaving the experiment bench also drops its shell and no prompt
    // appears over another bench.
    _experimentController = nullptr;
    if (bench && bench.Get() == experimentBench.Get()) {
        _experimentController = bench->GetComponentInChildren<BaseLaboratoryController>();
    }
}

}  // namespace ktplox
