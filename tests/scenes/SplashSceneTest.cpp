/*
 * Draws the start-up scene with a real FrameRenderer and compares pixel colours at the places of
 * named nodes. The fixture installs the renderer, registers the scenes and enters through the
 * logout path. Each test then brings up one state of the scene, and the sampling helper draws a
 * new frame before it reads a pixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/foundation/SceneNavigationUtils.h"
#include "app/scenes/AppScenes.h"
#include "app/startup/SplashSceneController.h"
#include "app/widgets/WidgetsController.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/FrameRenderer.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

using engine::Color32;

// The start-up scene as the compositor draws it, entered after a logout so
// that no launch runs.
class SplashSceneTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The application is given a pointer to a member of this fixture, so TearDown has to take
        // it back before the renderer is destroyed.
        engine::Application::SetRenderer(&renderer);
        scenes::RegisterAppScenes();
        SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLogout);
        loop.Step(2);
        ASSERT_EQ(engine::SceneManager::ActiveScene().name(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    }

    void TearDown() override {
        engine::Application::SetRenderer(nullptr);
        SceneNavigationUtils::Reset();
        AppTestFixture::TearDown();
    }

    engine::Node* Find(const std::string& path) const { return engine::SceneManager::ActiveScene().Find(path); }

    // The drawn colour at the middle height of a node, inset from its left
    // edge (clear of a centred label) or, for a negative inset, at its centre.
    Color32 ColourAt(const std::string& path, float inset = -1) {
        // Draws first, so that a node switched on just before the call is already in the frame.
        loop.Step();
        engine::Node* node = Find(path);
        // An ASSERT would not compile here, because it returns without a value; the check is
        // followed by an explicit return instead.
        EXPECT_NE(node, nullptr) << path;
        if (!node) {
            return {};
        }
        const engine::Rect area = engine::ui::RectTransform::Find(node)->ScreenRect();
        // For an area that starts at x = 100 and is 200 wide, the default inset samples x = 200
        // and an inset of 20 samples x = 120.
        const int x = static_cast<int>(inset < 0 ? area.x + area.width / 2 : area.x + inset);
        const int y = static_cast<int>(area.y + area.height / 2);
        // Screen rectangles count y from the bottom and frame rows count from the top. In a frame
        // 960 high, y = 100 is row 859.
        return renderer.Frame().GetPixel(x, renderer.Frame().Height() - 1 - y);
    }

    static bool Near(Color32 colour, Color32 expected) {
        // Each channel may differ by up to 12, so a red of 31 accepts 19 to 43. Alpha is not
        // compared.
        auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
        return close(colour.r, expected.r) && close(colour.g, expected.g) && close(colour.b, expected.b);
    }

    engine::render::FrameRenderer renderer;
};

constexpr Color32 GREEN{31, 158, 115, 255};

TEST_F(SplashSceneTest, TheSplashShowsTheLogoAndHidesTheOverlays) {
    // The logout entry opens the phone login over the splash.
    Find("SplashSceneController")->GetComponent<WidgetsController>()->PopTopPage();
    EXPECT_TRUE(Near(ColourAt("Canvas/StartupSplash/Logo"), GREEN));
    for (const char* overlay : {"Canvas/PrivacyDialog", "Canvas/SimulateEasyLogin", "Canvas/Loading"}) {
        EXPECT_FALSE(Find(overlay)->activeSelf()) << overlay;
    }
}

TEST_F(SplashSceneTest, TheConsentDialogCoversTheSplash) {
    // Switched on directly, so the test is about how the dialog looks and not about when the app
    // opens it.
    Find("Canvas/PrivacyDialog")->SetActive(true);

    EXPECT_TRUE(Near(ColourAt("Canvas/PrivacyDialog/Panel/AgreeButton", 20), GREEN));
    EXPECT_TRUE(Near(ColourAt("Canvas/PrivacyDialog/Panel", 20), Color32{247, 250, 247, 255}));
}

TEST_F(SplashSceneTest, TheLoginChoiceOffersThreeWays) {
    // The page is opened through the scene's controller, and the three buttons are told apart by
    // their fill colours.
    SplashSceneController::SceneControllerManager()->ShowWXLoginPage();

    const std::string page = "Canvas/Pages/SafeArea/WXLoginPage/";

    EXPECT_TRUE(Near(ColourAt(page + "LoginButton", 20), GREEN));
    EXPECT_TRUE(Near(ColourAt(page + "EasyLoginButton", 20), Color32{51, 115, 204, 255}));
    EXPECT_TRUE(Near(ColourAt(page + "PhoneLoginButton", 20), Color32{158, 163, 168, 255}));
}

}  // namespace
}  // namespace ktplox
