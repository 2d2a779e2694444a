/*
 * Runs the interface frame around a laboratory bench. Start finds the scene's parts and installs
 * the handlers that drive the boxes, the specimen panel and the way out. A tapped cell leads to
 * SwithSpecimen, which asks SpecimenManager for the change; the label then follows from the
 * manager's change event, not from the tap. The page index is static and outlives the bench, while
 * the number of cells per page is read from the scene, so Start has to run before the panel can be
 * filled.
 */
#include "app/laboratory/BaseLaboratoryController.h"

#include <algorithm>
#include <exception>

#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/LaboratoryTopBarController.h"
#include "app/laboratory/SpecimenCellController.h"
#include "app/widgets/MessageBoxController.h"
#include "app/widgets/QuitLabMessageBoxController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {

void BaseLaboratoryController::Start() {
    _widgetsController = node().GetComponent<WidgetsController>();
    if (_widgetsController) {
        // The handler captures this, so the subscription is kept for OnDestroy to remove.
        _backSubscription = _widgetsController->onBackPressed.Add([this] { return OnBackToStarupSceneClick(); });
    }
    _specimenSubscription = SpecimenManager::Manager().onCurrentSpecimentChanged.Add(
        [this](const SpecimenManager::Specimen& specimen) { UpdateCurrentSpecimen(specimen); });
    // Needs _widgetsController from above, because the top bar is handed the same one.
    SetupTopBar();
    if (quitLabMessageBoxController) {
        quitLabMessageBoxController->node().SetActive(false);
    }
    if (messageBox) {
        messageBox->node().SetActive(false);
    }
    SetupSpecimenListPanel();
    SetupSwitchSpecimenButton();
    // The event reports changes only, so the present specimen is put in by hand. This has to
    // follow SetupSwitchSpecimenButton, which finds the label's text; before it the update would
    // do nothing.
    UpdateCurrentSpecimen(SpecimenManager::Manager().CurrentSpecimen());
    // An overlay asked for before the start stays.
    if (loadingDialog && !_isLoading) {
        loadingDialog->SetActive(false);
    }
}

// The specimen manager is shared and can go on raising events after this bench is gone, so a
// handler left behind would call into a destroyed object.
void BaseLaboratoryController::OnDestroy() {
    if (_widgetsController) {
        _widgetsController->onBackPressed.Remove(_backSubscription);
    }
    SpecimenManager::Manager().onCurrentSpecimentChanged.Remove(_specimenSubscription);
}

void BaseLaboratoryController::SetupTopBar() {
    engine::Node* bar = topBar.Get();
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(bar, "BackButton"),
                                  [this] { OnBackToStarupSceneClick(); });
    if (auto* controller = bar ? bar->GetComponent<LaboratoryTopBarController>() : nullptr) {
        controller->widgetsController = _widgetsController;
    }
}

void BaseLaboratoryController::SetupSwitchSpecimenButton() {
    if (!switchSpecimenButton) {
        return;
    }
    UINodeExtensions::SetUIButton(&switchSpecimenButton->node(), [this] { OnSwitchSpecimenButtonClick(); });
    _currentSpecimenNameText = switchSpecimenButton->node().GetComponentInChildren<engine::ui::Text>();
}

// Without an overlay node the flag stays false, so IsModalUIShown does not hold back touches for
// something nobody can see.
void BaseLaboratoryController::ShowLoading() {
    if (loadingDialog) {
        loadingDialog->SetActive(true);
        _isLoading = true;
    }
}

void BaseLaboratoryController::HideLoading() {
    if (loadingDialog) {
        loadingDialog->SetActive(false);
        _isLoading = false;
    }
}

void BaseLaboratoryController::PushPage(engine::Node* page, bool backable) {
    if (_widgetsController) {
        _widgetsController->PushPage(page, backable);
    }
}

bool BaseLaboratoryController::IsModalWindowPresent() const {
    return _widgetsController && _widgetsController->IsShowing();
}

bool BaseLaboratoryController::IsModalUIShown() const {
    return IsSpecimentListViewShown() || IsModalWindowPresent() || IsBoxShown() || _isLoading;
}

bool BaseLaboratoryController::IsBoxShown() const {
    return (messageBox && messageBox->node().activeSelf()) ||
           (quitLabMessageBoxController && quitLabMessageBoxController->node().activeSelf());
}

// Without a message box in the scene the action is dropped and never called. A caller that needs
// an answer has to check messageBox first, as OnBackToStarupSceneClick does.
void BaseLaboratoryController::ShowMessageBox(const std::string& title, const std::string& message,
                                              std::function<void(bool)> action) {
    if (messageBox) {
        messageBox->ShowMessageBox(title, message, std::move(action));
    }
}

void BaseLaboratoryController::ShowMessageBox(const std::string& title, const std::string& message,
                                              const std::string& positiveButton, const std::string& negativeButton,
                                              std::function<void(bool)> action) {
    if (messageBox) {
        messageBox->ShowMessageBox(title, message, positiveButton, negativeButton, std::move(action));
    }
}

void BaseLaboratoryController::ShowUnLoginMessageBox() {
    ShowMessageBox(UNLOGIN_TITLE, UNLOGIN_MESSAGE, UNLOGIN_POSITIVE_TEXT, UNLOGIN_NEGATIVE_TEXT, [this](bool login) {
        if (login) {
            LeaveLaboratory();
        }
    });
}

bool BaseLaboratoryController::OnBackToStarupSceneClick() {
    // A box that already asks keeps its one question: a second press would
    // add a second answer and load the start-up scene twice.
    if (IsBoxShown()) {
        return true;
    }
    const auto leaveOnYes = [this](bool leave) {
        if (leave) {
            LeaveLaboratory();
        }
    };
    // The dedicated quit box comes first, then the general message box. With neither in the scene
    // the bench is left at once, since otherwise the back button would have no effect.
    if (QuitLabMessageBoxController* quitBox = quitLabMessageBoxController.Get()) {
        quitBox->onMessageBoxAction = leaveOnYes;
        quitBox->node().SetActive(true);
    } else if (messageBox) {
        ShowMessageBox(QUIT_LAB_TITLE, QUIT_LAB_MESSAGE, leaveOnYes);
    } else {
        LeaveLaboratory();
    }
    return true;
}

// Both the quit question and the login prompt end here. The flag is never cleared, so one bench
// loads the start-up scene at most once, however many answers arrive.
void BaseLaboratoryController::LeaveLaboratory() {
    if (_isLeaving) {
        return;
    }
    _isLeaving = true;
    SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLaboratoryScene);
}

// A null specimen leaves the former label standing.
void BaseLaboratoryController::UpdateCurrentSpecimen(const SpecimenManager::Specimen& specimen) {
    if (specimen && _currentSpecimenNameText) {
        _currentSpecimenNameText->SetText(SPECIMEN_LABEL_PREFIX + specimen->name);
    }
}

// The report carries 1 here, while BenchSwitchController sends the same action with 0 when it goes
// to the experiment bench. On other benches the button opens the list without a report.
void BaseLaboratoryController::OnSwitchSpecimenButtonClick() {
    if (IsObservatoryBench()) {
        ReportManager::Manager().ReportAction(ReportManager::Action::LaboratoryObservatoryMode, 1);
    }
    ShowSpecimenListView();
}

bool BaseLaboratoryController::IsObservatoryBench() const {
    const auto* bar = topBar ? topBar->GetComponent<LaboratoryTopBarController>() : nullptr;
    return bar && bar->labType == LabType::Lab;
}

void BaseLaboratoryController::SetupSpecimenListPanel() {
    engine::Node* panel = specimenListPanel.Get();
    if (!panel) {
        return;
    }
    panel->SetActive(false);
    engine::Node* dialog = UINodeExtensions::FindChildNode(panel, "Dialog");
    const auto hide = [this] { HideSpecimenListView(); };
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(dialog, "CloseButton"), hide);
    // The panel node is itself a button, so a tap on it closes the list just as the close button
    // does.
    UINodeExtensions::SetUIButton(panel, hide);
    _cellRoot = UINodeExtensions::FindChildNode(dialog, "ContentRoot");
    if (engine::Node* cells = _cellRoot.Get()) {
        // The page size is the number of children under the content root, so a cell added in the
        // scene enlarges the page without a change here. HasNextPage and FillCells both count in
        // this unit.
        _cellCountPerPage = static_cast<std::int32_t>(cells->childCount());
        for (std::size_t i = 0; i < cells->childCount(); ++i) {
            if (auto* cell = cells->GetChild(i)->GetComponent<SpecimenCellController>()) {
                cell->onClick = [this](const std::string& id) { SwithSpecimen(id); };
            }
        }
    }
    engine::Node* buttons = UINodeExtensions::FindChildNode(dialog, "ButtonGroup");
    _prePageButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(buttons, "PreButton");
    _nextPageButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(buttons, "NextButton");
    if (_prePageButton) {
        UINodeExtensions::SetUIButton(&_prePageButton->node(), [this] { SwitchSpecimenListPanelPage(false); });
    }
    if (_nextPageButton) {
        UINodeExtensions::SetUIButton(&_nextPageButton->node(), [this] { SwitchSpecimenListPanelPage(true); });
    }
    UpdatePageButtons();
}

// Compares the index of the next page's first entry with the list size. With 6 cells and 13
// specimens, page 1 gives 6 * 2 = 12 < 13, so a page 2 exists; with 12 specimens 12 < 12 fails,
// and no empty page is offered.
bool BaseLaboratoryController::HasNextPage() const {
    const auto loaded = SpecimenManager::Manager().LoadedSpecimenList().size();
    return static_cast<std::size_t>(_cellCountPerPage) * static_cast<std::size_t>(_currentSpecimenPage + 1) < loaded;
}

void BaseLaboratoryController::UpdatePageButtons() {
    if (_prePageButton) {
        _prePageButton->SetInteractable(_currentSpecimenPage > 0);
    }
    if (_nextPageButton) {
        _nextPageButton->SetInteractable(HasNextPage());
    }
}

// A step past either end leaves the page as it was. The cells are refilled only while the panel is
// visible, because FillCells also activates the panel and would open a closed one.
void BaseLaboratoryController::SwitchSpecimenListPanelPage(bool next) {
    if (next && HasNextPage()) {
        ++_currentSpecimenPage;
    } else if (!next && _currentSpecimenPage > 0) {
        --_currentSpecimenPage;
    }
    UpdatePageButtons();
    if (specimenListPanel && specimenListPanel->activeInHierarchy()) {
        FillCells();
    }
}

void BaseLaboratoryController::ShowSpecimenListView() {
    if (!specimenListPanel || specimenListPanel->activeInHierarchy()) {
        return;
    }
    // A shorter list than the one the page was chosen on (another user's)
    // has no entries there: open on its last page instead.
    const auto loaded = static_cast<std::int32_t>(SpecimenManager::Manager().LoadedSpecimenList().size());
    // The greatest valid page is (loaded - 1) / cells. With page 4 remembered, 7 specimens and 6
    // cells it is 6 / 6 = 1, so the panel opens on page 1. The check on the cell count also keeps
    // the division from a zero divisor.
    if (loaded > 0 && _cellCountPerPage > 0) {
        _currentSpecimenPage = std::min(_currentSpecimenPage, (loaded - 1) / _cellCountPerPage);
    }
    // This call is also what opens the panel; with nothing loaded it returns early and the panel
    // stays closed.
    FillCells();
    UpdatePageButtons();
}

// Shows the current page and opens the panel if needed. Callers keep _currentSpecimenPage in range
// beforehand, since it is only read here.
void BaseLaboratoryController::FillCells() {
    const auto& specimens = SpecimenManager::Manager().LoadedSpecimenList();
    if (specimens.empty()) {
        return;
    }
    specimenListPanel->SetActive(true);
    const std::size_t first =
        static_cast<std::size_t>(_cellCountPerPage) * static_cast<std::size_t>(_currentSpecimenPage);
    AppLogger::Default().Verbose(FormatText("show specimen page index: {0}, start index: {1}, total: {2}",
                                            std::to_string(_currentSpecimenPage), std::to_string(first),
                                            std::to_string(specimens.size())));
    engine::Node* cells = _cellRoot.Get();
    // The panel is already open at this point, so a missing cell root or a page past the end
    // leaves the cells with what they held.
    if (!cells || first >= specimens.size()) {
        return;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(_cellCountPerPage) && i < cells->childCount(); ++i) {
        auto* cell = cells->GetChild(i)->GetComponent<SpecimenCellController>();
        if (!cell) {
            continue;
        }
        // The last page may be partly filled. With 13 specimens and 6 cells, page 2 starts at 12:
        // cell 0 gets the entry 12, and the cells 1 to 5 get a null specimen in place of a read
        // past the end.
        const std::size_t index = first + i;
        // One cell's failure (an icon address that names no file) leaves the others filled.
        try {
            cell->UpdateSpecimen(index < specimens.size() ? specimens[index] : nullptr);
        } catch (const std::exception& error) {
            AppLogger::Default().Error(error);
        }
    }
}

void BaseLaboratoryController::HideSpecimenListView() { UINodeUtils::UpdateNodeActive(specimenListPanel.Get(), false); }

bool BaseLaboratoryController::IsSpecimentListViewShown() const {
    return specimenListPanel && specimenListPanel->activeSelf();
}

// The panel closes before the login check, so a refused choice leaves the login prompt without the
// list beside it. A logged-out user can therefore browse the list but not change the specimen.
void BaseLaboratoryController::SwithSpecimen(const std::string& id) {
    HideSpecimenListView();
    if (!UserManager::Manager().CurrentUser()) {
        ShowUnLoginMessageBox();
        return;
    }
    SpecimenManager::Manager().SwitchSpecimenById(id);
}

}  // namespace ktplox
