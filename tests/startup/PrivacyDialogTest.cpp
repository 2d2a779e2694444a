/*
 * Checks the consent dialog that has a tick box, alone, with its confirmation dialog, and inside
 * the page that owns it. Build wires the nodes and runs one frame; the tests then press buttons
 * and look at the stored consent, the host's toasts and the answers collected from onFinish.
 * Stored consent is 0 before any answer, 1 after agreeing and 2 after refusing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/startup/PrivacyAgreeConfirmDialogController.h"
#include "app/startup/PrivacyDialogController.h"
#include "app/startup/StartupPrivacyPageController.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Node.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The dialog with its tick box and, when asked, its confirmation, started.
class PrivacyDialogTest : public testing::AppTestFixture {
protected:
    void Build(bool withConfirmation) {
        engine::Node* root = engine::Node::Create("PrivacyDialog");
        dialog = root->AddComponent<PrivacyDialogController>();
        dialog->privacyCheckBox = engine::Node::Create("CheckBox", root)->AddComponent<engine::ui::Toggle>();
        if (withConfirmation) {
            confirm = engine::Node::Create("Confirm", root)->AddComponent<PrivacyAgreeConfirmDialogController>();
            dialog->privacyAgreeConfirmDialogController = confirm;
        }
        // The references and the handler are set before the frame below, because that frame starts
        // the components and they must find their wiring in place.
        dialog->onFinish = [this](bool agree) { answers.push_back(agree); };
        loop.Step();
    }

    int StoredConsent() const { return AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0); }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> toasts;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            toasts.push_back(call.args.front());
        }
        return toasts;
    }

    PrivacyDialogController* dialog = nullptr;
    PrivacyAgreeConfirmDialogController* confirm = nullptr;
    std::vector<bool> answers;
};

TEST_F(PrivacyDialogTest, AnUntickedBoxWithoutConfirmationOnlyReminds) {
    Build(false);

    dialog->OnAgreeButtonClick();

    // With no confirmation to fall back on, an unticked box ends in a reminder: nothing is stored
    // and the owner hears nothing, so the user can still answer.
    EXPECT_THAT(Toasts(), ElementsAre(PrivacyDialogController::UNCHECKED_TOAST));
    EXPECT_EQ(StoredConsent(), 0);
    EXPECT_THAT(answers, IsEmpty());
}

TEST_F(PrivacyDialogTest, ATickedBoxAgreesAndEveryAnswerIsHeard) {
    Build(false);
    dialog->privacyCheckBox->SetIsOn(true);

    dialog->OnAgreeButtonClick();
    dialog->OnDisagreeButtonClick();

    // The handler stays registered after an answer here, so two presses give two entries, and the
    // refusal overwrites the stored 1 with 2.
    EXPECT_THAT(answers, ElementsAre(true, false));
    EXPECT_EQ(StoredConsent(), 2);
}

TEST_F(PrivacyDialogTest, TheConfirmationAsksAndACancelChangesNothing) {
    Build(true);
    EXPECT_FALSE(confirm->node().activeSelf());

    dialog->OnAgreeButtonClick();
    ASSERT_TRUE(confirm->node().activeSelf());
    confirm->OnCancelButtonClick();

    EXPECT_FALSE(confirm->node().activeSelf());
    EXPECT_EQ(StoredConsent(), 0);
    EXPECT_THAT(answers, IsEmpty());

    // The box is still unticked, so the second press opens the confirmation again. Agreeing there
    // counts as the consent itself and reaches the owner once, through the dialog's own onFinish.
    dialog->OnAgreeButtonClick();
    confirm->OnAgreeButtonClick();

    EXPECT_EQ(StoredConsent(), 1);
    EXPECT_THAT(answers, ElementsAre(true));
}

TEST_F(PrivacyDialogTest, ThePageHandsTheAnswerOn) {
    engine::Node* page = engine::Node::Create("PrivacyPage");
    auto* pageController = page->AddComponent<StartupPrivacyPageController>();
    dialog = engine::Node::Create("PrivacyDialog", page)->AddComponent<PrivacyDialogController>();
    // The page needs its dialog before the frame that starts them both. The test registers on the
    // page alone, so the answer can arrive only if the page passes it on.
    pageController->privacyDialogController = dialog;
    pageController->onFinish = [this](bool agree) { answers.push_back(agree); };
    loop.Step();

    dialog->OnDisagreeButtonClick();

    EXPECT_THAT(answers, ElementsAre(false));
}

}  // namespace
}  // namespace ktplox
