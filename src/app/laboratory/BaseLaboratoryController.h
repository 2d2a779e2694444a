#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Event.h"
#include "engine/core/Func.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ktplox {

class MessageBoxController;
class QuitLabMessageBoxController;
class WidgetsController;

// The frame every laboratory bench shares: the loading overlay, the message
// box and its login prompt, the quit box behind the back key, the current
// specimen's label, the specimen choice panel, the modal state the
// microscope asks before taking touches, and the page-stack contract for
// pages pushed over the bench. Main thread.
class BaseLaboratoryController : public engine::Component, public IWidgetsPage {
public:
    static constexpr const char* QUIT_LAB_TITLE = "退出实验室";
    static constexpr const char* QUIT_LAB_MESSAGE = "是否要退出实验室";
    static constexpr const char* SPECIMEN_LABEL_PREFIX = "标本: ";
    static constexpr const char* UNLOGIN_TITLE = "温馨提示";
    static constexpr const char* UNLOGIN_MESSAGE = "登录后解锁更多";
    static constexpr const char* UNLOGIN_POSITIVE_TEXT = "登录";
    static constexpr const char* UNLOGIN_NEGATIVE_TEXT = "取消";
    // The name of a cell that shows no specimen.
    static constexpr const char* EMPTY_CELL_NAME = "unknown";

    // Set in the scene; each may be absent.
    engine::Ref<engine::Node> topBar;
    engine::Ref<MessageBoxController> messageBox;
    engine::Ref<QuitLabMessageBoxController> quitLabMessageBoxController;
    engine::Ref<engine::Node> loadingDialog;
    engine::Ref<engine::Node> specimenListPanel;
    engine::Ref<engine::ui::Button> switchSpecimenButton;

    // One flag: the first hide ends any number of shows.
    void ShowLoading() override;
    void HideLoading() override;
    void PushPage(engine::Node* page, bool backable) override;

    bool IsShowLoading() const { return _isLoading; }
    // The bench's page stack shows a page.
    bool IsModalWindowPresent() const;
    // Something lies over the bench: touches are not for the microscope.
    bool IsModalUIShown() const;

    void ShowMessageBox(const std::string& title, const std::string& message, std::function<void(bool)> action);
    void ShowMessageBox(const std::string& title, const std::string& message, const std::string& positiveButton,
                        const std::string& negativeButton, std::function<void(bool)> action);
    // A yes leads to the start-up scene, where the login pages are.
    void ShowUnLoginMessageBox();

    // The back key and the top bar's back button; never lets the app quit.
    bool OnBackToStarupSceneClick();
    void UpdateCurrentSpecimen(const SpecimenManager::Specimen& specimen);
    void OnSwitchSpecimenButtonClick();

    // The specimen choice panel, one page of cells at a time.
    void ShowSpecimenListView();
    void HideSpecimenListView();
    bool IsSpecimentListViewShown() const;
    void SwitchSpecimenListPanelPage(bool next);
    // The cells' tap target.
    void SwithSpecimen(const std::string& id);

    // The page the panel shows, from 0; one for every shell of the process.
    static std::int32_t CurrentSpecimenPage() { return _currentSpecimenPage; }
    // Tests only: the panel opens on its first page again.
    static void ResetForTests() { _currentSpecimenPage = 0; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetupTopBar();
    void SetupSpecimenListPanel();
    void SetupSwitchSpecimenButton();
    void UpdatePageButtons();
    bool HasNextPage() const;
    void FillCells();
    bool IsBoxShown() const;
    // The bench's own top bar says which bench it is.
    bool IsObservatoryBench() const;
    void LeaveLaboratory();

    engine::Ref<WidgetsController> _widgetsController;
    engine::Func<bool>::Subscription _backSubscription = 0;
    engine::Event<SpecimenManager::Specimen>::Subscription _specimenSubscription = 0;
    bool _isLoading = false;
    bool _isLeaving = false;
    engine::Ref<engine::ui::Text> _currentSpecimenNameText;
    engine::Ref<engine::Node> _cellRoot;
    std::int32_t _cellCountPerPage = 0;
    engine::Ref<engine::ui::Button> _prePageButton;
    engine::Ref<engine::ui::Button> _nextPageButton;

    static inline std::int32_t _currentSpecimenPage = 0;
};

}  // namespace ktplox
