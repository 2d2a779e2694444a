/*
 * Checks that entering the start-up scene from the laboratory with a user logged in opens the user
 * home with that user's name on it. The user has to be set before the scene is loaded, and a few
 * frames pass before the page is looked up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/account/UserHomePageController.h"
#include "app/account/UserManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/scenes/AppScenes.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace ktplox {
namespace {

// Back from the laboratory with a user logged in, the start-up scene opens
// the user home.
class UserHomeEntryTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        scenes::RegisterAppScenes();
    }

    void TearDown() override {
        // The user is held by a manager behind a static accessor, which outlives the fixture, so
        // it is cleared to keep later tests logged out.
        UserManager::Manager().SetCurrentUser(nullptr);
        SceneNavigationUtils::Reset();
        AppTestFixture::TearDown();
    }
};

TEST_F(UserHomeEntryTest, TheStartupSceneFromTheLaboratoryShowsTheUserHome) {
    const JSON login = JSON::parse(R"({"userInfo": {"userId": "100001", "name": "小明", "avatarId": "1",
        "area": "北京市", "idDesc": "初中生物"}, "accessToken": "a", "accessExp": 7200,
        "refreshToken": "r", "refreshExp": 7200})");
    UserManager::Manager().SetCurrentUser(std::make_shared<UserInfo>(login));

    SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLaboratoryScene);
    loop.Step(3);

    engine::Node* page = engine::SceneManager::ActiveScene().Find("Canvas/Pages/SafeArea/UserHomePage");
    // Fatal checks, because the lines below go through these pointers.
    ASSERT_NE(page, nullptr);
    auto* home = page->GetComponent<UserHomePageController>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(page->activeSelf());
    EXPECT_EQ(home->nicknameText->text(), "小明");
}

}  // namespace
}  // namespace ktplox
