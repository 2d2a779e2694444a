/*
 * Drives the profile setup page, and the avatar choice page stacked over it, for a logged-in user.
 * A test logs in, opens the setup page, may open the avatar page on top, and then checks widgets,
 * toasts and the /fillUserInfo requests that were sent. The setup member links the helpers:
 * OpenSetup or the test itself must fill it before OpenAvatarsOverSetup can run. Pictures are
 * mostly compared by their centre pixel with the avatar that ResourceManager loads for an id.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountPagesFixture.h"
#include "app/account/ChoiceAvatarPageController.h"
#include "app/account/SetupUserInfoPageController.h"
#include "app/scenes/AccountPages.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ProfilePagesTest : public testing::AccountPagesFixture {
protected:
    // The environment belongs to the whole process, so a folder set by PackageSeeds would
    // otherwise still be in force for the tests that run afterwards.
    void TearDown() override {
        ::unsetenv("KTPLOX_ASSETS_DIR");
        AccountPagesFixture::TearDown();
    }

    // The setup page with the logged-in user's avatar shown.
    SetupUserInfoPageController* OpenSetup() {
        setup = OpenPage<SetupUserInfoPageController>(scenes::SetupUserInfoPageTemplate(), false);
        // A counter rather than a flag, so a page that finishes twice fails the checks for exactly
        // 1.
        setup->onSetupFinish.Add([this] { ++finished; });
        // The avatar is resolved over several frames. Returning earlier would let a test confirm
        // or open the next page while the picture is still missing.
        EXPECT_TRUE(loop.RunUntil([&] { return setup->avatarImage->sprite != nullptr; }, ANSWER_WAIT, 0.0));
        return setup;
    }

    // Needs setup to be filled. The wait ends with all 12 cells or with any toast, so a failed
    // load returns as well instead of using up the whole wait. A toast shown before the call would
    // end it early too.
    ChoiceAvatarPageController* OpenAvatarsOverSetup() {
        setup->ShowChoiceAvatarPage();
        auto* avatars = stack().GetPageAtIndex(1)->GetComponent<ChoiceAvatarPageController>();
        loop.Step();
        EXPECT_TRUE(loop.RunUntil([&] { return Cells(*avatars).size() == 12 || !Toasts().empty(); }, ANSWER_WAIT, 0.0));
        return avatars;
    }

    // The list holds one node per row, and the pictures are the children of those rows.
    static std::vector<engine::Node*> Rows(const ChoiceAvatarPageController& page) {
        std::vector<engine::Node*> rows;
        const engine::Node* content = page.avatarListView->content.Get();
        for (std::size_t i = 0; i < content->childCount(); ++i) {
            rows.push_back(content->GetChild(i));
        }
        return rows;
    }

    // Flattens the grid row by row. With three cells in a row, cells[4] is the middle one of the
    // second row and shows avatar "5".
    static std::vector<engine::Node*> Cells(const ChoiceAvatarPageController& page) {
        std::vector<engine::Node*> cells;
        for (const engine::Node* row : Rows(page)) {
            for (std::size_t i = 0; i < row->childCount(); ++i) {
                cells.push_back(row->GetChild(i));
            }
        }
        return cells;
    }

    // Raises the click event directly, so no pointer input or layout is involved and even a cell
    // of a page that has closed can be tapped.
    static void Tap(engine::Node* cell) { cell->GetComponent<engine::ui::Button>()->onClick.Invoke(); }

    // The centre pixel of a picture, which tells the pack's avatars apart.
    static engine::Color32 CentreOf(const std::shared_ptr<engine::Sprite>& sprite) {
        // Dereferences the sprite at once, so callers must have waited until a picture is there.
        const auto& texture = *sprite->Texture();
        return texture.GetPixel(texture.Width() / 2, texture.Height() / 2);
    }

    engine::Color32 AvatarColour(const std::string& id) {
        return CentreOf(Value(ResourceManager::Manager().LoadAvatarAsync(id)));
    }

    // Call it only after a request has arrived, because back() on an empty list is undefined. The
    // tests wait for the finish event or for a toast first.
    JSON LastProfileSent() const { return RequestsTo("/fillUserInfo").back().JsonBody().value()["userInfo"]; }

    // Seed texts of the test's own, as packaged assets.
    void PackageSeeds(const std::string& prefixes, const std::string& names) {
        // The folder is the same on each call, so a second call replaces the texts of the first.
        const fs::path assets = dataDir / "package";
        fs::create_directories(assets / "nickname");
        engine::Files::WriteText(assets / "nickname" / "prefix_seeds.txt", prefixes);
        engine::Files::WriteText(assets / "nickname" / "nickname_seeds.txt", names);
        ::setenv("KTPLOX_ASSETS_DIR", assets.c_str(), 1);
    }

    SetupUserInfoPageController* setup = nullptr;
    int finished = 0;
};

TEST_F(ProfilePagesTest, ConfirmingWithoutAChangeFinishesAtOnceAndSendsNothing) {
    LogIn();
    OpenSetup();

    // The loop does not run between this call and the checks, so the finish event has to be raised
    // inside the call itself.
    setup->UpdateUserInfo();

    EXPECT_EQ(finished, 1);
    EXPECT_THAT(RequestsTo("/fillUserInfo"), IsEmpty());
}

TEST_F(ProfilePagesTest, AnAreaOutsideTheListSelectsTheFirstAndConfirmingSavesIt) {
    // Set before the page opens, because the page picks its selection from the user's record.
    LogIn()->Area = "火星基地";
    OpenSetup();
    EXPECT_EQ(setup->areaDropDown->value(), 0);
    EXPECT_EQ(setup->areaDropDown->captionText->text(), "创世星一区");

    // Falling back to the first area counts as a change: the record still holds the unknown area,
    // so confirming sends a request and the finish comes only after the answer.
    setup->UpdateUserInfo();
    ASSERT_TRUE(loop.RunUntil([&] { return finished == 1; }, ANSWER_WAIT, 0.0));

    EXPECT_EQ(LastProfileSent()["area"], "创世星一区");
    EXPECT_EQ(users.CurrentUser()->Area, "创世星一区");
    EXPECT_THAT(Toasts(), ElementsAre("更新用户信息成功"));
}

TEST_F(ProfilePagesTest, NicknamesAreCheckedBeforeAnythingIsSent) {
    LogIn();
    OpenSetup();
    // The second nickname has eleven characters, one more than the ten allowed.
    for (const auto& [nickname, toast] : std::vector<std::pair<std::string, std::string>>{
             {"", "请输入昵称"}, {"一二三四五六七八九十百", "昵称长度不能超过10个字符"}}) {
        // The field cuts what it takes; the check behind it must hold on its own.
        setup->nicknameInputField->characterLimit = 0;
        setup->nicknameInputField->SetText(nickname);
        setup->UpdateUserInfo();
        // No frame runs in between, so the toast must come from the call itself.
        EXPECT_EQ(Toasts().back(), toast);
    }
    EXPECT_EQ(finished, 0);
    EXPECT_THAT(RequestsTo("/fillUserInfo"), IsEmpty());
}

TEST_F(ProfilePagesTest, DrawnSeedsNeverRepeatTheLastOne) {
    LogIn();
    OpenSetup();
    // The worst draw: always the first seed.
    setup->randomIndex = [](std::int32_t) { return 0; };
    // Starts empty, so the first round also proves that the nickname is not empty.
    std::string previous;
    for (int draw = 0; draw < 10; ++draw) {
        const std::string nickname = setup->GenerateNickname();
        EXPECT_NE(nickname, previous) << "draw " << draw;
        previous = nickname;
    }
    const std::vector<std::string> two{"甲", "乙"};
    // The second argument is the index used last. Drawing 0 after 0 moves on to index 1, drawing 0
    // after 1 stands, and an empty list gives an empty seed and hands the old index 3 back.
    EXPECT_EQ(setup->RandomSelectSeed(two, 0), std::make_pair(std::string("乙"), 1));
    EXPECT_EQ(setup->RandomSelectSeed(two, 1).second, 0);
    EXPECT_EQ(setup->RandomSelectSeed({}, 3), std::make_pair(std::string(), 3));
}

TEST_F(ProfilePagesTest, SeedTextsAreTrimmedAndNicknamesCutWithoutSplittingAPair) {
    // Blank lines yield no seed, which leaves one prefix of nine characters. The emoji takes two
    // UTF-16 units and only one of the ten is left, so it is dropped whole and the nickname ends
    // after the prefix. Counted as a single character it would have fitted.
    PackageSeeds("  一二三四五六七八九 \n\n   \n", "\t😀名\r\n");
    LogIn();
    OpenSetup();

    EXPECT_EQ(setup->GenerateNickname(), "一二三四五六七八九");

    PackageSeeds("一二三四五六", "七八九十百千");
    std::vector<std::string> seeds;
    // Reads the file again, so it sees the text packaged just above and not the one the page was
    // opened with.
    SetupUserInfoPageController::ReadSeeds(seeds, "nickname/nickname_seeds.txt");
    EXPECT_THAT(seeds, ElementsAre("七八九十百千"));
}

TEST_F(ProfilePagesTest, ARandomNicknameGoesIntoTheField) {
    LogIn();
    OpenSetup();

    setup->node().Find("RandomNicknameButton")->GetComponent<engine::ui::Button>()->onClick.Invoke();

    EXPECT_FALSE(setup->nicknameInputField->text().empty());
    EXPECT_NE(setup->nicknameInputField->text(), users.CurrentUser()->Nickname);
}

TEST_F(ProfilePagesTest, TwelveAvatarsFillFourRowsInIdOrder) {
    LogIn();
    OpenSetup();
    ChoiceAvatarPageController* avatars = OpenAvatarsOverSetup();

    ASSERT_EQ(Rows(*avatars).size(), 4u);
    for (const engine::Node* row : Rows(*avatars)) {
        EXPECT_EQ(row->childCount(), 3u);
    }
    const auto cells = Cells(*avatars);
    for (int i = 0; i < 12; ++i) {
        // Ids start at 1, so cell 0 shows "1" and cell 11 shows "12". The order is numeric; sorted
        // as text, "10" would follow "1" directly.
        const auto* picture = cells[static_cast<std::size_t>(i)]->Find("Mask/Image")->GetComponent<engine::ui::Image>();
        EXPECT_EQ(CentreOf(picture->sprite), AvatarColour(std::to_string(i + 1))) << "cell " << i;
    }
    EXPECT_TRUE(setup->node().activeSelf()) << "the setup page stays visible beneath";
}

TEST_F(ProfilePagesTest, ATappedAvatarClosesThePageAndIsDeliveredOnceThenSaved) {
    LogIn();
    OpenSetup();
    ChoiceAvatarPageController* avatars = OpenAvatarsOverSetup();
    std::vector<std::string> delivered;
    avatars->onSelectAvatar.Add([&](const SpriteResource& avatar) { delivered.push_back(avatar.id); });
    // Collected before the first tap, since that tap closes the page.
    const auto cells = Cells(*avatars);

    // Both taps fall into the same frame. The second one reaches a page that is already closing
    // and must not deliver "6" as well.
    Tap(cells[4]);
    Tap(cells[5]);

    EXPECT_THAT(delivered, ElementsAre("5"));
    EXPECT_EQ(stack().GetPageAtIndex(1), nullptr);
    EXPECT_EQ(CentreOf(setup->avatarImage->sprite), AvatarColour("5"));
    setup->UpdateUserInfo();
    ASSERT_TRUE(loop.RunUntil([&] { return finished == 1; }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(LastProfileSent()["avatarId"], "5");
}

TEST_F(ProfilePagesTest, TheCloseControlLeavesWithoutDelivering) {
    LogIn();
    OpenSetup();
    ChoiceAvatarPageController* avatars = OpenAvatarsOverSetup();
    int delivered = 0;
    avatars->onSelectAvatar.Add([&](const SpriteResource&) { ++delivered; });

    avatars->node().Find("Panel/CloseButton")->GetComponent<engine::ui::Button>()->onClick.Invoke();

    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(stack().GetPageAtIndex(1), nullptr);
    // Only the upper page may go; the setup page keeps its place at the bottom of the stack.
    EXPECT_EQ(stack().GetPageIndex(&setup->node()), 0);
}

TEST_F(ProfilePagesTest, AvatarsThatCannotBeReadLeaveAnEmptyGridAndAToast) {
    LogIn();
    OpenSetup();
    // Removed only after OpenSetup, which waits for a picture and would fail without the pack.
    fs::remove_all(ResourceManager::Manager().ResourceDir());

    ChoiceAvatarPageController* avatars = OpenAvatarsOverSetup();

    EXPECT_THAT(Rows(*avatars), IsEmpty());
    EXPECT_THAT(Toasts(), ElementsAre(ChoiceAvatarPageController::LOAD_AVATARS_FAILED_TOAST));
}

TEST_F(ProfilePagesTest, AnAvatarPickedBeforeTheUsersOneIsResolvedStays) {
    // Not in the pack: the page falls back to the first avatar, which takes a while.
    LogIn()->AvatarId = "99";
    // Built by hand because OpenSetup would wait until the user's avatar is resolved, and the pick
    // has to come before that.
    auto* page = engine::Instantiate(scenes::SetupUserInfoPageTemplate());
    setup = page->GetComponent<SetupUserInfoPageController>();
    stack().PushPage(page, false);
    loop.Step();
    const auto picked = Value(ResourceManager::Manager().LoadAvatarAsync("7"));
    setup->OnSelectAvatar(SpriteResource{"7", picked});

    // The log line proves that the late fallback, avatar 1, arrived and was discarded. Without
    // this wait the check below could pass simply because nothing had come yet.
    ASSERT_TRUE(loop.RunUntil([&] { return LoggedText().find("resolved avatar dropped: 1") != std::string::npos; },
                              ANSWER_WAIT, 0.0));
    // Compares the sprite pointers, so even an equal picture loaded a second time would fail.
    EXPECT_EQ(setup->avatarImage->sprite, picked);
}

TEST_F(ProfilePagesTest, APackWithoutAvatarsSavesAnEmptyAvatarId) {
    LogIn()->AvatarId = "3";
    fs::remove_all(ResourceManager::Manager().ResourceDir());
    // OpenSetup cannot be used here, as the sprite it waits for never comes. The failed read in
    // the log is the sign to go on.
    setup = OpenPage<SetupUserInfoPageController>(scenes::SetupUserInfoPageTemplate(), false);
    ASSERT_TRUE(loop.RunUntil([&] { return LoggedText().find("read avatar resource failed") != std::string::npos; },
                              ANSWER_WAIT, 0.0));

    setup->UpdateUserInfo();
    ASSERT_TRUE(WaitForToast());

    // The stored "3" is not sent back when no picture could be resolved for it.
    EXPECT_EQ(LastProfileSent()["avatarId"], "");
}

}  // namespace
}  // namespace ktplox
