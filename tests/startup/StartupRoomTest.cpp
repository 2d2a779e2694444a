/*
 * Walks a character through the start-up room and checks the hint, the menu button and the back
 * key around it. Tests open the room, then act through real input events or by calling the
 * components directly, and advance the clock by hand, mostly in frames of a tenth of a second.
 * Input helpers use frames of zero length, so taps and keys are handled without moving any timer.
 * Movement asked for in one frame is carried out in the next, which is why the expected distances
 * lag one frame behind.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/foundation/AppPrefs.h"
#include "app/startup/PlayerMovement.h"
#include "app/startup/StartupController.h"
#include "app/startup/StartupGuideController.h"
#include "StartupFixture.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"

namespace ktplox {
namespace {

using StartupMode = SceneNavigationUtils::StartupMode;
using PlayMode = PlayerMovement::PlayMode;

// The start-up room as "ktplox --scene StartupRoom" opens it, on the manual clock.
class StartupRoomTest : public testing::StartupFixture {
protected:
    // The single frame of zero length lets the new scene run once without using up any of the
    // hint's delay. Calling this again loads the room afresh and points player and room at the new
    // objects.
    void OpenRoom() {
        engine::SceneManager::LoadScene(scenes::STARTUP_ROOM_SCENE_NAME);
        loop.Step(1, 0.0);
        player = Find("Room/Player")->GetComponent<PlayerMovement>();
        room = Find("StartupController")->GetComponent<StartupController>();
    }

    // A tap (press and release) at the screen point where a room point is seen.
    void TapAt(glm::vec3 point) {
        // Needs an open room, since the main camera does the projection. Press and release get a
        // frame each, so they are seen as two separate events.
        const glm::vec3 screen = engine::scene3d::Camera::main()->WorldToScreenPoint(point);
        for (auto kind : {engine::PointerInput::Kind::Down, engine::PointerInput::Kind::Up}) {
            engine::Input::PushPointer({kind, 0, {screen.x, screen.y}});
            loop.Step(1, 0.0);
        }
    }

    void PressBack() {
        engine::Input::PressKey(engine::KeyCode::Escape);
        loop.Step(1, 0.0);
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
        loop.Step(1, 0.0);
    }

    // The fixture's stack() looks under the splash scene's controller node; this room keeps its
    // pages on StartupController instead.
    WidgetsController* roomStack() const { return Find("StartupController")->GetComponent<WidgetsController>(); }

    glm::vec3 PlayerAt() const { return player->node().transform().position(); }
    // The spot where the character ends up, as opposed to the microscope itself, which is what
    // gets tapped.
    glm::vec3 Target() const { return Find("Room/MicroscopePosition")->transform().position(); }
    // Raised 0.35 above the node's position so that the tap aims at the microscope's body rather
    // than its origin.
    glm::vec3 MicroscopeCentre() const { return Find("Room/Microscope")->transform().position() + glm::vec3(0, 0.35f, 0); }
    bool Walking() const { return player->node().GetComponent<engine::scene3d::Animator>()->GetBool("IsWalking"); }

    engine::Ref<PlayerMovement> player;
    engine::Ref<StartupController> room;
};

TEST_F(StartupRoomTest, ATapOnTheMicroscopeSendsTheCharacterThereAtItsWalkingSpeed) {
    OpenRoom();
    const float start = glm::distance(PlayerAt(), Target());

    std::vector<std::string> lines;
    const auto listening = engine::Log::MessageReceived().Add(
        [&](engine::LogKind, const std::string& message, const std::string&) { lines.push_back(message); });
    TapAt(MicroscopeCentre());
    // Removed before the walk begins so that only messages caused by the tap are compared, and
    // before lines, captured by reference, goes away.
    engine::Log::MessageReceived().Remove(listening);
    ASSERT_EQ(player->playMode(), PlayMode::MovingToMicroscape);
    // The tap also stores that the hint has served its purpose, the same flag that keeps it hidden
    // on later visits.
    EXPECT_TRUE(AppPrefs::GetBoolean(StartupGuideController::IS_STARTUP_GUIDE_SHOW, false));
    EXPECT_EQ(lines, std::vector<std::string>{"touch to microscape"});
    // Two frames yield one step of 0.1, the first merely asking for it; the third frame brings the
    // total to 0.2. That is a speed of one unit per second.
    loop.Step(2, 0.1);
    EXPECT_NEAR(glm::distance(PlayerAt(), Target()), start - 0.1f, 1e-4f);
    loop.Step(1, 0.1);
    EXPECT_NEAR(glm::distance(PlayerAt(), Target()), start - 0.2f, 1e-4f);
    EXPECT_TRUE(Walking());

    ASSERT_TRUE(loop.RunUntil([&] { return player->playMode() == PlayMode::MicroscapeSliceShown; }, ANSWER_WAIT, 0.1));
    // The last step lands on the spot instead of passing it.
    EXPECT_LT(glm::distance(PlayerAt(), Target()), 1e-4f);
    // The animation flag is cleared a frame after arrival.
    loop.Step(1, 0.1);
    EXPECT_FALSE(Walking());
    // Arrived: taps are ignored from now on.
    const glm::vec3 arrived = PlayerAt();
    TapAt(MicroscopeCentre());
    loop.Step(5, 0.1);
    EXPECT_EQ(PlayerAt(), arrived);
}

TEST_F(StartupRoomTest, TheCharacterTurnsAtMostItsTurningSpeed) {
    OpenRoom();
    const glm::vec3 facing = player->node().transform().forward();
    player->rotateSpeed = 0.5f;
    // Starts the walk directly, without a tap, so no screen position matters here.
    player->TouchMicroscope();
    loop.Step(2, 0.1);

    const glm::vec3 turned = player->node().transform().forward();
    // Rounding can push the dot product slightly above 1, for which acos gives NaN, hence the
    // clamp. At 0.5 radians a second, one effective frame of 0.1 seconds turns 0.05; the first of
    // the two frames only asks for the turn.
    const float angle = std::acos(std::clamp(glm::dot(facing, turned), -1.0f, 1.0f));
    EXPECT_NEAR(angle, 0.05f, 1e-3f);
}

TEST_F(StartupRoomTest, ATapBesideTheMicroscopeDoesNothing) {
    OpenRoom();
    const glm::vec3 standing = PlayerAt();

    // A point on the back wall, 2.5 to the side, so the tap meets the room but not the microscope.
    TapAt(Find("Room/BackWall")->transform().position() + glm::vec3(-2.5f, 1.0f, 0));
    loop.Step(5, 0.1);

    EXPECT_EQ(player->playMode(), PlayMode::OwnActivities);
    EXPECT_EQ(PlayerAt(), standing);
}

TEST_F(StartupRoomTest, APageOverTheRoomHoldsTheWalkUntilItIsGone) {
    OpenRoom();
    player->TouchMicroscope();
    loop.Step(3, 0.1);
    engine::Node* page = engine::Node::Create("Page");
    roomStack()->PushPage(page, true);
    // The body still takes the step asked for before the page came.
    loop.Step(1, 0.1);
    const glm::vec3 held = PlayerAt();

    loop.Step(5, 0.1);
    EXPECT_EQ(PlayerAt(), held);
    // The walk is suspended, not cancelled: the animation flag stays set and the character sets
    // off again without a new tap.
    EXPECT_TRUE(Walking());

    roomStack()->PopTopPage();
    loop.Step(3, 0.1);
    EXPECT_GT(glm::distance(PlayerAt(), held), 0.1f);
}

TEST_F(StartupRoomTest, TheHintShowsTwoSecondsAfterTheStartUntilTheMicroscopeWasTapped) {
    OpenRoom();
    // 1.9 seconds in, the hint is still hidden; two more frames make 2.1 and it is up.
    loop.Step(19, 0.1);
    EXPECT_FALSE(Shown("Canvas/StartupGuide"));
    loop.Step(2, 0.1);
    EXPECT_TRUE(Shown("Canvas/StartupGuide"));

    StartupGuideController::MarkStartupGuideComplete();
    // Marking it complete does not hide a hint already on screen. It takes effect at the next
    // opening, where even three seconds bring nothing up.
    EXPECT_TRUE(Shown("Canvas/StartupGuide"));
    OpenRoom();
    loop.Step(30, 0.1);
    EXPECT_FALSE(Shown("Canvas/StartupGuide"));
}

TEST_F(StartupRoomTest, TheMoreButtonStopsTheHintAndOpensTheMenu) {
    // Somebody has to be logged in before the room opens, or the button is hidden.
    users.SetCurrentUser(LogIn());
    OpenRoom();
    ASSERT_TRUE(Shown("Canvas/TopBar/MoreButton"));
    EXPECT_FALSE(Shown("Canvas/PopupMenu"));
    loop.Step(10, 0.1);

    // Pressed one second in, before the hint is due. The three seconds that follow take the clock
    // to four, well past the moment it would have appeared.
    room->OnMoreButtonClick();
    loop.Step(30, 0.1);

    EXPECT_TRUE(Shown("Canvas/PopupMenu"));
    EXPECT_FALSE(Shown("Canvas/StartupGuide"));
}

TEST_F(StartupRoomTest, NobodyLoggedInHidesTheMoreButton) {
    OpenRoom();
    EXPECT_FALSE(Shown("Canvas/TopBar/MoreButton"));
}

TEST_F(StartupRoomTest, TheBackKeyReturnsToTheStartupSceneAndDoesNotQuit) {
    // Leaves the stored consent of a previous run but no login.
    EarlierRun(false);
    OpenRoom();

    PressBack();
    loop.Step(1, 0.0);

    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    // Going back from the room is recorded as coming from the laboratory scene, which the splash
    // scene can tell from a fresh launch.
    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), StartupMode::FromLaboratoryScene);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

}  // namespace
}  // namespace ktplox
