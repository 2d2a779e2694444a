/*
 * Checks the laboratory's top bar and its back key with a user logged in. SetUp stores consent,
 * logs in and enters the laboratory, so each test begins in the observatory scene. The tests then
 * switch the specimen or press the back key, and read the outcome from the scene's texts and the
 * active scene's name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/MessageBoxController.h"
#include "engine/core/Input.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

// The laboratory entered by a logged-in user.
class LaboratoryShellTest : public testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        LogIn();
        Finish(SceneNavigationUtils::EnterLabSceneAsync(nullptr));
        loop.Step(2);
        ASSERT_EQ(ActiveSceneName(), SceneNavigationUtils::OBSERVATORY_SCENE_NAME);
    }

    // Press and release each get a frame of their own, so that the key is seen going down and
    // coming up again.
    void PressBack() {
        engine::Input::PressKey(engine::KeyCode::Escape);
        loop.Step();
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
        loop.Step();
    }

    std::string Text(const std::string& path) const { return Find(path)->GetComponent<engine::ui::Text>()->text(); }

    MessageBoxController* Box() const { return Find("Canvas/MessageBox")->GetComponent<MessageBoxController>(); }
};

TEST_F(LaboratoryShellTest, TheLabelFollowsTheCurrentSpecimen) {
    SpecimenManager& specimens = SpecimenManager::Manager();
    EXPECT_EQ(Text("Canvas/TopBar/SpecimenName"), "标本: " + specimens.CurrentSpecimen()->name);

    // at(1) needs at least two loaded specimens and throws otherwise.
    const auto other = specimens.LoadedSpecimenList().at(1);
    ASSERT_TRUE(specimens.SwitchSpecimenById(other->ID));

    EXPECT_EQ(Text("Canvas/TopBar/SpecimenName"), "标本: " + other->name);
}

TEST_F(LaboratoryShellTest, TheBackKeyAsksBeforeLeaving) {
    PressBack();

    ASSERT_TRUE(Shown("Canvas/MessageBox"));
    EXPECT_EQ(Text("Canvas/MessageBox/AlertDialog/TopTitle/Title"), "退出实验室");
    EXPECT_EQ(Text("Canvas/MessageBox/AlertDialog/MessageText"), "是否要退出实验室");
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    // Declining leaves the scene as it is, and the next press must open the question again for the
    // positive answer to have a box to act on.
    Box()->OnNegativeClick();
    loop.Step(2);
    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::OBSERVATORY_SCENE_NAME);

    PressBack();
    Box()->OnPositiveClick();
    loop.Step(2);

    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), SceneNavigationUtils::StartupMode::FromLaboratoryScene);
}

}  // namespace
}  // namespace ktplox
