#pragma once

#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Event.h"
#include "engine/core/Func.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace ktplox {

class MessageBoxController;
class WidgetsController;

// The frame a laboratory bench shares: the loading overlay, the message
// box, the back key that asks before leaving for the start-up scene, the
// current specimen's label and the page-stack contract for pages pushed
// over the bench.
class BaseLaboratoryController : public engine::Component, public IWidgetsPage {
public:
    static constexpr const char* QUIT_LAB_TITLE = "退出实验室";
    static constexpr const char* QUIT_LAB_MESSAGE = "是否要退出实验室";
    static constexpr const char* SPECIMEN_LABEL_PREFIX = "标本: ";

    // Set in the scene; each may be absent.
    engine::Ref<MessageBoxController> messageBox;
    engine::Ref<engine::Node> loadingDialog;
    engine::Ref<engine::ui::Text> currentSpecimenNameText;

    // One flag: the first hide ends any number of shows.
    void ShowLoading() override;
    void HideLoading() override;
    void PushPage(engine::Node* page, bool backable) override;

    // The back key and the top bar's back button; never lets the app quit.
    bool OnBackToStarupSceneClick();
    void UpdateCurrentSpecimen(const SpecimenManager::Specimen& specimen);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<WidgetsController> _widgetsController;
    engine::Func<bool>::Subscription _backSubscription = 0;
    engine::Event<SpecimenManager::Specimen>::Subscription _specimenSubscription = 0;
    bool _isLoading = false;
};

}  // namespace ktplox
