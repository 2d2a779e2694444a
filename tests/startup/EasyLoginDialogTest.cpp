/*
 * Tests the consent box of the quick login dialog: proceeding is refused until it is ticked, and
 * the consent is stored only when the user proceeds. The fixture builds the dialog from its
 * template on a test canvas, with the stored consent set to no and a counter as the login
 * callback. Tests press buttons by path and then look at the toasts, the counter, the dialog's
 * visibility and the stored consent.
 */
#include "app/startup/EasyLoginDialogController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/scenes/AccountPages.h"
#include "appsupport/AppTestFixture.h"
#include "engine/ui/Button.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EasyLoginDialogTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        scriptedHost->SetText("getChannelId", "1000");
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0);
        dialog = engine::Instantiate(scenes::EasyLoginDialogTemplate(), &ui.canvas())
                     ->GetComponent<EasyLoginDialogController>();
        // Counting the calls lets a test tell no login from one and from a doubled one.
        dialog->onEasyLoginClick = [this] { ++loginClicks; };
    }

    // Raises the button's click event directly, so the button's place on the screen does not
    // matter.
    void Click(const char* path) const {
        dialog->node().Find(path)->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            texts.push_back(call.args.front());
        }
        return texts;
    }

    engine::testing::UiTestCanvas ui;
    EasyLoginDialogController* dialog = nullptr;
    int loginClicks = 0;
};

TEST_F(EasyLoginDialogTest, RefusesToProceedWhileTheBoxIsUnticked) {
    dialog->ShowDialog();
    // Settles the starting state: with the box already ticked, the refusal below would not be
    // tested.
    ASSERT_FALSE(dialog->privacyCheckBox->isOn());

    Click("Panel/EasyLoginButton");

    EXPECT_THAT(Toasts(), ElementsAre("请勾选已阅读【隐私协议】和【用户协议】"));
    EXPECT_EQ(loginClicks, 0);
    EXPECT_TRUE(dialog->node().activeSelf());
    EXPECT_FALSE(AppInstance::IsPrivacyAgree());
}

TEST_F(EasyLoginDialogTest, ProceedingWithTheBoxTickedStoresTheConsent) {
    dialog->ShowDialog();
    dialog->privacyCheckBox->SetIsOn(true);

    Click("Panel/EasyLoginButton");

    EXPECT_THAT(Toasts(), IsEmpty());
    EXPECT_EQ(loginClicks, 1);
    EXPECT_FALSE(dialog->node().activeSelf());
    EXPECT_TRUE(AppInstance::IsPrivacyAgree());
}

TEST_F(EasyLoginDialogTest, EachShowingStartsFromTheStoredConsent) {
    dialog->ShowDialog();
    dialog->privacyCheckBox->SetIsOn(true);
    // Closing leaves without proceeding, so the tick made above must be forgotten.
    Click("Panel/CloseButton");
    ASSERT_FALSE(dialog->node().activeSelf());

    // Activated without ShowDialog(), which shows that the box is reset whenever the dialog's node
    // becomes active.
    dialog->node().SetActive(true);
    EXPECT_FALSE(dialog->privacyCheckBox->isOn());

    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
    // The consent changed while the dialog was open. Hiding it first makes the next showing a
    // fresh one that reads the stored value again.
    dialog->node().SetActive(false);
    dialog->ShowDialog();
    EXPECT_TRUE(dialog->privacyCheckBox->isOn());
}

}  // namespace
}  // namespace ktplox
