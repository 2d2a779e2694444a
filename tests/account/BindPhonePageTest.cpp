/*
 * Drives the phone binding page through its fields and buttons against a development server and
 * checks the requests, toasts and panels that follow. The fixture logs a user in before it pushes
 * the page, so a test starts with a current user and no phone typed. A valid phone enables the
 * code button, an answered code request opens the code panel, and the sixth digit submits the
 * binding. Answers arrive while the loop runs, so tests pump it until a visible effect appears and
 * only then check the rest.
 */
#include "app/account/BindPhonePageController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/UserCenterPagesFixture.h"
#include "app/scenes/UserCenterPages.h"
#include "devserver/Reply.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;

class BindPhonePageTest : public testing::UserCenterPagesFixture {
protected:
    static constexpr const char* NEW_PHONE = "13700001111";

    void SetUp() override {
        UserCenterPagesFixture::SetUp();
        user = LogIn();
        page = Push<BindPhonePageController>(scenes::BindPhonePageTemplate());
    }

    // The code panel opened for the phone.
    void OpenCodePanel(const std::string& phone = NEW_PHONE) {
        // The phone goes in first because the button stays disabled until the number is valid.
        page->phoneInput->SetText(phone);
        ui.Click(page->bindPhoneButton->node());
        ASSERT_TRUE(loop.RunUntil([&] { return page->verifyCodePage->activeSelf(); }, ANSWER_WAIT, 0.0));
    }

    engine::Node& Cell(int index) const {
        return *page->verifyCodeInput->node().Find("VerifyCodeGroup")->GetChild(static_cast<std::size_t>(index));
    }

    // Joins the text of the six cells. An empty cell adds nothing, so five typed digits give a
    // string of length five.
    std::string Digits() const {
        std::string digits;
        for (int i = 0; i < 6; ++i) {
            digits += Cell(i).Find("Text")->GetComponent<engine::ui::Text>()->text();
        }
        return digits;
    }

    // Index of the first cell whose cursor is shown, or -1 when none is, as after the sixth digit.
    int BlinkAt() const {
        for (int i = 0; i < 6; ++i) {
            if (Cell(i).Find("Blink")->activeSelf()) {
                return i;
            }
        }
        return -1;
    }

    bool LoadingShown() const { return page->loadingDialog->activeSelf(); }

    std::shared_ptr<UserInfo> user;
    BindPhonePageController* page = nullptr;
};

TEST_F(BindPhonePageTest, TheCodeButtonWaitsForAValidPhone) {
    EXPECT_FALSE(page->bindPhoneButton->interactable());
    EXPECT_FALSE(page->verifyCodePage->activeSelf());
    EXPECT_FALSE(page->failDialog->activeSelf());
    // Ten digits, one short of a full number, so the button must stay disabled.
    page->phoneInput->SetText("1370000111");
    EXPECT_FALSE(page->bindPhoneButton->interactable());
    page->phoneInput->SetText(NEW_PHONE);
    EXPECT_TRUE(page->bindPhoneButton->interactable());
}

TEST_F(BindPhonePageTest, TheSixthDigitSubmitsTheBindingForTheNumberTheCodeWentTo) {
    OpenCodePanel();
    EXPECT_EQ(page->phoneText->text(), NEW_PHONE);
    EXPECT_EQ(page->verifyCodeInput->characterLimit, 6);
    EXPECT_EQ(BlinkAt(), 0);
    page->phoneInput->SetText("13700002222");  // edited behind the panel

    page->verifyCodeInput->SetText("24681");
    EXPECT_EQ(Digits(), "24681");
    // Five digits fill cells 0 to 4, which leaves the cursor on cell 5 and nothing submitted yet.
    EXPECT_EQ(BlinkAt(), 5);
    EXPECT_TRUE(RequestsTo("/bindPhone").empty());
    page->verifyCodeInput->SetText(SMS_CODE);
    EXPECT_EQ(BlinkAt(), -1);
    ASSERT_TRUE(loop.RunUntil([&] { return !page->verifyCodePage->activeSelf(); }, ANSWER_WAIT, 0.0));

    const auto binds = RequestsTo("/bindPhone");
    ASSERT_EQ(binds.size(), 1u);
    // The binding must carry the number that received the code, not the later edit in the phone
    // field.
    EXPECT_EQ(binds[0].JsonBody().value()["phone"], NEW_PHONE);
    EXPECT_THAT(Toasts(), ElementsAre("绑定成功"));
    EXPECT_EQ(Digits(), "");
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(user->IsPhoneBinded);
}

TEST_F(BindPhonePageTest, ANumberOfAnotherAccountShowsTheFailDialogAndNoToast) {
    // The number belongs to someone else already.
    LogIn("13700003333");
    // Logging in the second account made it current, so the first user is put back. Otherwise the
    // page would bind the number to the account that already owns it.
    users.SetCurrentUser(user);
    OpenCodePanel("13700003333");
    page->verifyCodeInput->SetText(SMS_CODE);
    ASSERT_TRUE(loop.RunUntil([&] { return page->failDialog->activeSelf(); }, ANSWER_WAIT, 0.0));
    // One more frame gives an unwanted toast the chance to appear before the check that there is
    // none.
    loop.Step();
    EXPECT_TRUE(Toasts().empty());
    EXPECT_TRUE(page->verifyCodePage->activeSelf());
    EXPECT_EQ(Digits(), SMS_CODE);
    EXPECT_THAT(LoggedText(), ::testing::HasSubstr("bind phone fail: "));

    ui.Click(*page->failDialog);
    EXPECT_FALSE(page->failDialog->activeSelf());
}

TEST_F(BindPhonePageTest, AnyOtherRefusalToasts) {
    OpenCodePanel();
    // Six digits are enough to submit, so this code reaches the server and is refused there.
    page->verifyCodeInput->SetText("000000");
    ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_THAT(Toasts(), ElementsAre("绑定失败: 验证码错误"));
    EXPECT_FALSE(page->failDialog->activeSelf());
    EXPECT_TRUE(page->verifyCodePage->activeSelf());
}

TEST_F(BindPhonePageTest, AFailedCodeRequestToastsAndStaysOnThePhone) {
    server->Script("/talmorith/getCodeForBind", Reply::Api(500001, "短信服务繁忙"));
    // OpenCodePanel cannot be used here, since it waits for a panel that a refused request never
    // opens.
    page->phoneInput->SetText(NEW_PHONE);
    ui.Click(page->bindPhoneButton->node());
    ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_THAT(Toasts(), ElementsAre("获取验证码失败: 短信服务繁忙"));
    EXPECT_FALSE(page->verifyCodePage->activeSelf());
    EXPECT_FALSE(LoadingShown());
}

TEST_F(BindPhonePageTest, ANewCodeClearsTheTypedOneAndCellsRefocusTheField) {
    OpenCodePanel();
    page->verifyCodeInput->SetText("135");
    ui.Click(page->reGetVerifyCodeButton->node());
    // The first of the two requests is the one OpenCodePanel made.
    ASSERT_TRUE(WaitForRequests("/talmorith/getCodeForBind", 2));
    ASSERT_TRUE(loop.RunUntil([&] { return page->verifyCodeInput->text().empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(Digits(), "");
    EXPECT_EQ(BlinkAt(), 0);

    // Focus is dropped first, so the final check can only pass through the click on the cell.
    page->verifyCodeInput->DeactivateInputField();
    ui.Click(Cell(2));
    EXPECT_TRUE(page->verifyCodeInput->isFocused());
}

TEST_F(BindPhonePageTest, ClosingThePanelClearsTheCode) {
    OpenCodePanel();
    page->verifyCodeInput->SetText("12");
    ui.Click(page->closeVerifyCodePageButton->node());
    EXPECT_FALSE(page->verifyCodePage->activeSelf());
    EXPECT_EQ(page->verifyCodeInput->text(), "");
}

TEST_F(BindPhonePageTest, APanelWithoutCellsNeverSubmits) {
    engine::Node* group = page->verifyCodeInput->node().Find("VerifyCodeGroup");
    // The loop ends because Destroy lowers the child count at once.
    while (group->childCount() > 0) {
        engine::Destroy(group->GetChild(0));
    }
    OpenCodePanel();
    page->verifyCodeInput->SetText("1");
    // With no cells, an empty text has as many digits as there are cells (0 and 0), and that match
    // must not count as a complete code.
    page->verifyCodeInput->SetText("");
    loop.Step(3, 0.0);
    EXPECT_TRUE(RequestsTo("/bindPhone").empty());
}

TEST_F(BindPhonePageTest, TheBackButtonLeavesThePage) {
    ui.Click(*page->node().Find("TopBar/BackButton"));
    loop.Step();
    // No page at index 0 means the stack is empty.
    EXPECT_EQ(scene.stack->GetPageAtIndex(0), nullptr);
}

}  // namespace
}  // namespace ktplox
