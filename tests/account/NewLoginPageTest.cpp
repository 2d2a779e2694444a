/*
 * Exercises the phone login page: phone check, privacy consent, code request with its countdown,
 * six code cells, login and back navigation. A test calls Open first, since the other helpers work
 * on the page it stores. GetVerifyCode leads to a toast and the code panel once the phone is valid
 * and consent is given, and the sixth digit then starts the login. Requests are answered while the
 * loop runs, and toasts mark the moment an answer has been handled.
 */
#include "app/account/NewLoginPageController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AccountPagesFixture.h"
#include "app/foundation/AppPrefs.h"
#include "app/scenes/AccountPages.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class NewLoginPageTest : public testing::AccountPagesFixture {
protected:
    NewLoginPageController* Open() {
        page = OpenPage<NewLoginPageController>(scenes::NewLoginPageTemplate());
        return page;
    }

    // The user has not yet agreed: the consent box starts unticked.
    void ConsentUndecided() { AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0); }

    void TypePhone(const std::string& phone) { page->phoneInputField->SetText(phone); }
    void TypeCode(const std::string& code) { page->verifyCodeInputField->SetText(code); }

    std::string ButtonLabel() const {
        return page->getVerifyCodeButton->node().Find("Text")->GetComponent<engine::ui::Text>()->text();
    }
    bool CountDownShown() const { return page->CountDownText->node().activeSelf(); }
    bool CodePanelShown() const { return page->verifyCodePage->activeSelf(); }
    // Cell names count from 1 while the index counts from 0, so index 0 finds "Cell1".
    engine::Node* Cell(int i) const {
        return page->verifyCodeInputField->node().Find("VerifyCodeGroup/Cell" + std::to_string(i + 1));
    }
    engine::Node* DialogNode() const { return &page->privacyDialogController->node(); }
    // Fires the button's event directly, without going through a pointer click.
    void ClickDialog(const char* button) const {
        DialogNode()->Find(std::string("Panel/") + button)->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }

    // A code request through the stand-in, answered.
    void RequestCode() {
        TypePhone(PHONE);
        // Waiting for one toast more than there were keeps an earlier toast from passing as the
        // answer to this request.
        const std::size_t toasts = Toasts().size();
        page->GetVerifyCode();
        ASSERT_TRUE(WaitForToast(toasts + 1));
        ASSERT_EQ(Toasts().back(), "获取验证码成功");
    }

    NewLoginPageController* page = nullptr;
};

// The check is static, so it needs neither a page nor the fixture.
TEST(NewLoginPagePhoneTest, APhoneIsElevenAsciiDigits) {
    struct Case {
        const char* phone;
        bool valid;
    };
    // Length alone is not enough: "1391234567a" and "-1391234567" both have eleven characters but
    // only ten digits. Each full-width digit takes three bytes in UTF-8, so that entry is 33 bytes
    // long.
    const Case cases[] = {
        {"1391234567", false},   {"13912345678", true}, {"139123456789", false}, {"1391234567a", false},
        {"", false},             {"１３９１２３４５６７８", false},  // full-width digits are not the server's
        {"-1391234567", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewLoginPageController::IsValidPhone(c.phone), c.valid) << c.phone;
    }
}

TEST_F(NewLoginPageTest, AnInvalidPhoneIsRefusedWithoutARequest) {
    Open();
    TypePhone("1391234567");

    // Called directly, because the disabled button would not lead here. The method has to refuse
    // the number by itself.
    page->GetVerifyCode();

    EXPECT_THAT(Toasts(), ElementsAre("请输入有效的电话号码"));
    EXPECT_FALSE(page->getVerifyCodeButton->interactable());
    EXPECT_THAT(RequestsTo("/gcode"), IsEmpty());
}

TEST_F(NewLoginPageTest, TheCountdownLabelRoundsHalvesToEvenAndEndsBelowOneSecond) {
    Open();
    RequestCode();
    EXPECT_EQ(ButtonLabel(), "重新发送(60秒)");
    EXPECT_TRUE(CountDownShown());
    EXPECT_EQ(page->CountDownText->text(), "60秒后可重新获取");
    EXPECT_TRUE(page->getVerifyCodeButton->interactable()) << "the countdown does not disable the button";

    // Each frame shows the time left, then counts the frame off.
    loop.Step(226, 0.25);  // 3.5 s left
    // Frames of 0.25 s are exact in binary, so 60 - 226 * 0.25 gives exactly 3.5. This frame shows
    // 3.5 as 4 and leaves 3.25. Three more reach 2.5, which shows as 2, where rounding halves up
    // would show 3.
    loop.Step(1, 0.25);
    EXPECT_EQ(ButtonLabel(), "重新发送(4秒)");
    loop.Step(3, 0.25);    // 2.5 s left
    loop.Step(1, 0.25);
    EXPECT_EQ(ButtonLabel(), "重新发送(2秒)");
    loop.Step(5, 0.25);    // 1 s left
    loop.Step(1, 0.25);    // shows 1, then falls below 1 within the frame
    EXPECT_EQ(ButtonLabel(), "验证并登录");
    EXPECT_FALSE(CountDownShown());
}

TEST_F(NewLoginPageTest, TheGetCodeButtonDuringACountdownOnlyReopensThePanel) {
    Open();
    RequestCode();
    // Despite its name, this closes the code panel here and leaves the page open with the
    // countdown running.
    page->CloseLoginPage();
    ASSERT_FALSE(CodePanelShown());
    loop.Step(18, 1.0 / 3.0);  // 54 s left

    page->getVerifyCodeButton->onClick.Invoke();

    EXPECT_TRUE(CodePanelShown());
    // The single request is the one from RequestCode.
    EXPECT_EQ(RequestsTo("/gcode").size(), 1u);
}

TEST_F(NewLoginPageTest, TheCellsShowTheDigitsAndTheCursorOnTheFirstEmptyCell) {
    Open();
    RequestCode();
    ASSERT_TRUE(CodePanelShown());

    // No entry reaches six digits, so none starts a login. With "2468", cells 0 to 3 are filled
    // and the cursor is on cell 4.
    for (const std::string code : {"", "2", "2468"}) {
        TypeCode(code);
        for (int i = 0; i < 6; ++i) {
            const bool filled = static_cast<std::size_t>(i) < code.size();
            EXPECT_EQ(Cell(i)->Find("Text")->GetComponent<engine::ui::Text>()->text(),
                      filled ? code.substr(static_cast<std::size_t>(i), 1) : "")
                << code << " cell " << i;
            EXPECT_EQ(Cell(i)->Find("Blink")->activeSelf(), static_cast<std::size_t>(i) == code.size())
                << code << " cell " << i;
        }
    }
}

TEST_F(NewLoginPageTest, RefusedConsentRequestsNothingAndGrantedConsentTicksTheBoxAndRequests) {
    // Written before Open, so that the page comes up with the box unticked.
    ConsentUndecided();
    Open();
    ASSERT_FALSE(page->privacyCheckBox->isOn());
    TypePhone(PHONE);

    page->GetVerifyCode();
    ASSERT_TRUE(DialogNode()->activeSelf());
    ClickDialog("DisagreeButton");

    EXPECT_FALSE(DialogNode()->activeSelf());
    // Refusal starts the animation at the consent box. Three frames of 0.05 s must put it at 0.15
    // s, and agreeing later stops it.
    EXPECT_TRUE(page->checkPrivacyAnimator->enabled());
    loop.Step(3, 0.05);
    EXPECT_NEAR(page->checkPrivacyAnimator->stateTime(), 0.15f, 1e-4f) << "played from its start";
    EXPECT_FALSE(page->privacyCheckBox->isOn());
    EXPECT_FALSE(page->loadingDialog->activeSelf()) << "a request would show the loading overlay at once";

    // A refusal is not remembered, so asking again brings the dialog back.
    page->GetVerifyCode();
    // Agreeing carries on with the pending request, without another call to GetVerifyCode.
    ClickDialog("AgreeButton");

    EXPECT_TRUE(page->privacyCheckBox->isOn());
    EXPECT_FALSE(page->checkPrivacyAnimator->enabled());
    EXPECT_TRUE(AppInstance::IsPrivacyAgree());
    ASSERT_TRUE(WaitForToast());
    // The count covers both attempts, so it also proves that the refused one sent nothing.
    EXPECT_EQ(RequestsTo("/gcode").size(), 1u);
}

TEST_F(NewLoginPageTest, TheSixthDigitLogsInAndThePageLeavesBeforeTheFinish) {
    Open();
    // Taken while the page is open. The listener uses it only to look the page up in the stack,
    // where -1 means it is no longer there.
    engine::Node* pageNode = &page->node();
    std::vector<std::string> finished;
    // Starts at 0 so that the expected -1 can only come from the listener.
    int pageIndexAtFinish = 0;
    page->onLoginFinish.Add([&](const std::shared_ptr<UserInfo>& user) {
        finished.push_back(user->UserId);
        pageIndexAtFinish = stack().GetPageIndex(pageNode);
    });
    RequestCode();

    TypeCode(SMS_CODE);
    ASSERT_TRUE(loop.RunUntil([&] { return !finished.empty(); }, ANSWER_WAIT, 0.0));

    ASSERT_NE(users.CurrentUser(), nullptr);
    EXPECT_THAT(finished, ElementsAre(users.CurrentUser()->UserId));
    EXPECT_EQ(pageIndexAtFinish, -1);
    EXPECT_EQ(Toasts().back(), "登录成功");
}

TEST_F(NewLoginPageTest, ASecondSubmitWhileTheLoginRunsIsIgnored) {
    Open();
    int finished = 0;
    page->onLoginFinish.Add([&](const std::shared_ptr<UserInfo>&) { ++finished; });
    RequestCode();

    TypeCode(SMS_CODE);
    // Dropping to five digits and returning to six completes the code a second time while the
    // first login is still unanswered.
    TypeCode("24681");
    TypeCode(SMS_CODE);
    ASSERT_TRUE(loop.RunUntil([&] { return finished > 0; }, ANSWER_WAIT, 0.0));
    // Two further frames give a second finish the time to show up before the counts are checked.
    loop.Step(2);

    EXPECT_EQ(RequestsTo("/login").size(), 1u);
    EXPECT_EQ(finished, 1);
}

TEST_F(NewLoginPageTest, AFailedLoginKeepsThePageAndTheCode) {
    Open();
    RequestCode();

    TypeCode("000000");
    // The first toast came from RequestCode, so the second is the login failure.
    ASSERT_TRUE(WaitForToast(2));

    EXPECT_THAT(Toasts().back(), HasSubstr("登录失败："));
    EXPECT_EQ(stack().GetPageIndex(&page->node()), 0);
    EXPECT_EQ(page->verifyCodeInputField->text(), "000000");
    EXPECT_FALSE(page->loadingDialog->activeSelf());
    EXPECT_EQ(users.CurrentUser(), nullptr);
}

TEST_F(NewLoginPageTest, BackClosesTheCodePanelFirstThenLeavesThePage) {
    Open();
    RequestCode();

    // The open panel uses up the first back step and the page the second. Both return true because
    // each had something to close.
    EXPECT_TRUE(stack().NavigationBack());
    EXPECT_FALSE(CodePanelShown());
    EXPECT_EQ(stack().GetPageIndex(&page->node()), 0);

    EXPECT_TRUE(stack().NavigationBack());
    EXPECT_EQ(stack().GetPageAtIndex(0), nullptr);
}

}  // namespace
}  // namespace ktplox
