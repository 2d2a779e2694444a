/*
 * Checks what the consent dialog does with an answer: the number it stores in the preferences, the
 * argument it sends with the host's loadDeviceInfo call, and the value its owner's handler
 * receives. SetUp puts the dialog on a fresh node and records handler calls in answers, so a test
 * presses a button and compares these traces. One registration of the handler is good for one
 * answer, while storing happens on later presses too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Node.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;

class NewPrivacyDialogTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        dialog = engine::Node::Create("PrivacyDialog")->AddComponent<NewPrivacyDialogController>();
        dialog->onFinish = [this](bool agree) { answers.push_back(agree); };
    }

    std::vector<std::string> DeviceInfoCalls() const {
        std::vector<std::string> calls;
        for (const auto& call : scriptedHost->CallsTo("loadDeviceInfo")) {
            calls.push_back(call.args.front());
        }
        return calls;
    }

    NewPrivacyDialogController* dialog = nullptr;
    std::vector<bool> answers;
};

TEST_F(NewPrivacyDialogTest, DecliningStoresTheRefusalAndTellsTheHost) {
    dialog->OnDisagreeButtonClick();

    // The fallback of 0 differs from the stored refusal, so a dialog that wrote nothing would fail
    // here.
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0), 2);
    EXPECT_THAT(DeviceInfoCalls(), ElementsAre("false"));
    EXPECT_THAT(answers, ElementsAre(false));
}

TEST_F(NewPrivacyDialogTest, AgreeingStoresTheConsentAndTellsTheHost) {
    dialog->OnAgreeButtonClick();

    EXPECT_TRUE(AppInstance::IsPrivacyAgree());
    EXPECT_THAT(DeviceInfoCalls(), ElementsAre("true"));
    EXPECT_THAT(answers, ElementsAre(true));
}

TEST_F(NewPrivacyDialogTest, TheOwnerHearsOneAnswerPerRegistration) {
    dialog->OnAgreeButtonClick();
    dialog->OnDisagreeButtonClick();

    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0), 2) << "the later answer is still stored";
}

TEST_F(NewPrivacyDialogTest, AnOwnerMayRegisterAgainFromItsHandler) {
    dialog->onFinish = [this](bool agree) {
        answers.push_back(agree);
        // The handler replaces itself while it runs, so the dialog must let go of the old one
        // before calling it. Clearing onFinish after the call would wipe this new registration and
        // lose the second answer.
        dialog->onFinish = [this](bool again) { answers.push_back(again); };
    };

    dialog->OnDisagreeButtonClick();
    dialog->OnAgreeButtonClick();

    EXPECT_THAT(answers, ElementsAre(false, true));
}

}  // namespace
}  // namespace ktplox
