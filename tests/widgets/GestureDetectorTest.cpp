/*
 * Checks how GestureDetector tells taps from swipes, first through simulated pointer input on a
 * large panel, then by handing touch records straight to its SwipeDetector. In the pointer tests a
 * press, optional moves and a release travel through the canvas to the detector, which calls
 * onTapped or onSwiped; the fixture counts the taps and collects the swipe angles. Time matters as
 * much as distance, so the helpers control both the clock and the position. The callbacks are set
 * per test and must be set while the detector still exists.
 */
#include "app/widgets/GestureDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/AppLogger.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Image.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::testing::Loop;

// Holds only with the dpi that SetUp sets: 254 / 2.54 = 100 pixels per centimetre.
constexpr float PIXELS_PER_CM = 100;  // at 254 dpi
constexpr double FRAME = Loop::DEFAULT_DELTA;

class GestureDetectorTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        engine::Screen::SetDpi(254);
        auto& panel = ui.AddNode("Panel", {1000, 1800});
        panel.AddComponent<engine::ui::Image>();
        detector = panel.AddComponent<GestureDetector>();
        center = ui.CenterOf(panel);
    }

    void ListenForTaps() {
        detector->onTapped = [this] { ++taps; };
    }
    void ListenForSwipes() {
        detector->onSwiped = [this](float angle) { swipes.push_back(angle); };
    }

    // Press at the centre, release after the given time at the given offset.
    void PressAndRelease(double seconds, glm::vec2 offset) {
        ui.PressAt(center);
        // Needs seconds to be at least FRAME, or the clock would be given a negative step.
        Loop::AdvanceClock(seconds - FRAME);  // the release's own frame makes up the rest
        ui.ReleaseAt(center + offset);
    }

    // Press at the centre and drag straight to the offsets in cm, one frame each.
    void Flick(const std::vector<glm::vec2>& offsetsCm) {
        // The list must not be empty, since the release takes its place from the last offset. Time
        // passes only through the frames of the moves and the release, which keeps the gesture
        // quick.
        ui.PressAt(center);
        for (glm::vec2 cm : offsetsCm) {
            ui.MoveTo(center + cm * PIXELS_PER_CM);
        }
        ui.ReleaseAt(center + offsetsCm.back() * PIXELS_PER_CM);
    }

    engine::testing::UiTestCanvas ui;
    GestureDetector* detector = nullptr;
    glm::vec2 center{};
    int taps = 0;
    std::vector<float> swipes;
};

struct TapCase {
    double seconds;
    glm::vec2 offset;
    bool tap;
};

TEST_F(GestureDetectorTest, ATapIsAShortPressThatStaysPut) {
    ListenForTaps();
    // The cases close in on both limits. A press of 0.1 s taps and one of 0.2 s doesn't; a shift
    // of 10 pixels along either axis is too far, while (6, -7), about 9.2 pixels long, still
    // counts as staying put.
    for (const TapCase& c : {TapCase{0.1, {0, 0}, true}, TapCase{0.2, {0, 0}, false}, TapCase{0.1, {10, 0}, false},
                             TapCase{0.1, {6, -7}, true}, TapCase{0.1, {0, 10}, false}}) {
        taps = 0;
        PressAndRelease(c.seconds, c.offset);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.seconds << " s, " << c.offset.x << ", " << c.offset.y;
    }
}

TEST_F(GestureDetectorTest, AQuickFlickSwipesOnceOnTheFirstDragBeyondTheMinimum) {
    ListenForSwipes();
    ui.PressAt(center);
    ui.MoveTo(center + glm::vec2(0, 0.5f) * PIXELS_PER_CM);
    EXPECT_TRUE(swipes.empty());
    // 0.5 cm was under the default minimum of 1.2 cm and 1.3 cm is over it, so the swipe is
    // reported here, during the drag and before the release. The longer drag to 2 cm then adds
    // nothing, because a press swipes at most once.
    ui.MoveTo(center + glm::vec2(0, 1.3f) * PIXELS_PER_CM);
    EXPECT_EQ(swipes, std::vector<float>{0});
    ui.MoveTo(center + glm::vec2(0, 2) * PIXELS_PER_CM);
    ui.ReleaseAt(center + glm::vec2(0, 2) * PIXELS_PER_CM);
    EXPECT_EQ(swipes, std::vector<float>{0});

    Flick({{0, 2}});
    EXPECT_EQ(swipes, (std::vector<float>{0, 0})) << "the next press swipes again";
}

TEST_F(GestureDetectorTest, ADestroyedDetectorReportsNothing) {
    ListenForTaps();
    ListenForSwipes();
    ui.PressAt(center);
    engine::Destroy(detector);  // in the middle of a gesture
    // The frame lets the destruction take effect before the release arrives. From here on the
    // detector pointer dangles and must not be used.
    loop.Step();
    ui.ReleaseAt(center);
    PressAndRelease(0.1, {0, 0});
    Flick({{0, 1}, {0, 2}});
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(swipes.empty());
}

TEST_F(GestureDetectorTest, ASlowDragIsNoSwipe) {
    ListenForSwipes();
    ListenForTaps();
    ui.PressAt(center);
    // Uses up the time allowed for a swipe before the first move, so even 5 cm, far over the
    // minimum distance, reports nothing, neither on the drag nor on the release.
    Loop::AdvanceClock(0.2);
    for (float cm = 1; cm <= 5; ++cm) {
        ui.MoveTo(center + glm::vec2(0, cm) * PIXELS_PER_CM);
    }
    ui.ReleaseAt(center + glm::vec2(0, 5) * PIXELS_PER_CM);
    EXPECT_TRUE(swipes.empty());
    EXPECT_EQ(taps, 0);
}

TEST_F(GestureDetectorTest, AReleaseFarFromThePressSwipesAndAReleaseThatTapsDoesNot) {
    ListenForSwipes();
    ListenForTaps();
    // No move comes between press and release, so the release itself has to be measured: 200
    // pixels to the left gives 90 degrees.
    PressAndRelease(0.1, glm::vec2(-2, 0) * PIXELS_PER_CM);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_NEAR(swipes[0], 90, 1e-4);
    EXPECT_EQ(taps, 0);

    PressAndRelease(0.1, {0, 0});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(swipes.size(), 1u);
}

TEST_F(GestureDetectorTest, SetupSwipMinDistanceIgnoresDistancesNotAboveZero) {
    ListenForSwipes();
    // Zero must leave the default in place: 1.1 cm still fails and 1.3 cm still swipes. The later
    // call with 2 does take effect, so 1.5 cm fails and 2.1 cm swipes.
    detector->SetupSwipMinDistance(0);
    Flick({{0, 0.5f}, {0, 1.1f}});
    EXPECT_TRUE(swipes.empty()) << "the minimum is no longer 1.2 cm";
    Flick({{0, 1.3f}});
    EXPECT_EQ(swipes.size(), 1u);

    swipes.clear();
    detector->SetupSwipMinDistance(2);
    Flick({{0, 1.5f}});
    EXPECT_TRUE(swipes.empty());
    Flick({{0, 1.5f}, {0, 2.1f}});
    EXPECT_EQ(swipes.size(), 1u);
}

TEST_F(GestureDetectorTest, TheSecondaryButtonIsIgnored) {
    ListenForSwipes();
    ListenForTaps();
    const auto feed = [&](engine::PointerInput::Kind kind, glm::vec2 at) {
        // Pushed as raw input so that the button can be chosen. The same tap and 3 cm drag with
        // the primary button would be reported.
        engine::Input::PushPointer({kind, 0, at, engine::PointerButton::Right});
        loop.Step();
    };
    feed(engine::PointerInput::Kind::Down, center);
    feed(engine::PointerInput::Kind::Up, center);
    feed(engine::PointerInput::Kind::Down, center);
    feed(engine::PointerInput::Kind::Move, center + glm::vec2(0, 3) * PIXELS_PER_CM);
    feed(engine::PointerInput::Kind::Up, center + glm::vec2(0, 3) * PIXELS_PER_CM);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(swipes.empty());

    // An ordinary tap afterwards shows that the ignored presses left no half-finished gesture
    // behind.
    PressAndRelease(0.1, {0, 0});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureDetectorTest, GesturesAreLoggedAtVerbose) {
    AppLogger::Default().SetLogEnable(true);
    ListenForTaps();
    PressAndRelease(0.1, {0, 0});
    const std::string log = LoggedText();
    EXPECT_NE(log.find("on touch event: Point(id=0, position=(540, 960), phase=Began, time="), std::string::npos);
    EXPECT_NE(log.find("tap duration: "), std::string::npos);
    EXPECT_NE(log.find("gesture detector tap\n"), std::string::npos);
}

struct AngleCase {
    glm::vec2 moved;
    float angle;
};

TEST_F(GestureDetectorTest, TheSwipeAngleIsMeasuredFromStraightUpPositiveToTheLeft) {
    for (const AngleCase& c : {AngleCase{{0, 200}, 0}, AngleCase{{-200, 0}, 90}, AngleCase{{200, 0}, -90},
                               AngleCase{{0, -200}, 180}, AngleCase{{-150, 150}, 45}}) {
        // A fresh detector per case, because one that has swiped reports no more for that touch.
        GestureDetector::SwipeDetector swipe;
        float angle = -1;
        EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(3, {10, 10}, TouchPhase::Began)}, angle));
        EXPECT_TRUE(swipe.DetectSwipe({PointerEventInfo(3, glm::vec2(10, 10) + c.moved, TouchPhase::Moved)}, angle));
        EXPECT_NEAR(angle, c.angle, 1e-4) << c.moved.x << ", " << c.moved.y;
        EXPECT_TRUE(swipe.IsSwiped());
        EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(3, {10, 500}, TouchPhase::Moved)}, angle));
        // A call that finds no swipe sets the angle to 0, so the caller must read it only when the
        // result is true.
        EXPECT_EQ(angle, 0);
    }
}

TEST_F(GestureDetectorTest, ACanceledRecordMakesTheNextRecordOfItsPointerANewStart) {
    GestureDetector::SwipeDetector swipe;
    float angle = 0;
    EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(1, {0, 0}, TouchPhase::Began)}, angle));
    EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(1, {0, 0}, TouchPhase::Canceled)}, angle));
    // After the cancel this record only sets a new start at (0, 200). Measured from the old start
    // it would have been a 200 pixel swipe.
    EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(1, {0, 200}, TouchPhase::Moved)}, angle));
    EXPECT_TRUE(swipe.DetectSwipe({PointerEventInfo(1, {-200, 200}, TouchPhase::Moved)}, angle));
    // From (0, 200) to (-200, 200) is straight left, 90; from the cancelled start at (0, 0) it
    // would have been 45.
    EXPECT_NEAR(angle, 90, 1e-4);
}

TEST_F(GestureDetectorTest, EachPointerIsMeasuredFromItsOwnStart) {
    GestureDetector::SwipeDetector swipe;
    float angle = 0;
    EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(1, {0, 0}, TouchPhase::Began),
                                    PointerEventInfo(2, {0, 500}, TouchPhase::Began)},
                                   angle));
    // Pointer 2 has moved 50 pixels from its own start, too little. Measured from pointer 1's
    // start it would be 550 and would swipe.
    EXPECT_FALSE(swipe.DetectSwipe({PointerEventInfo(2, {0, 550}, TouchPhase::Moved)}, angle));
    EXPECT_TRUE(swipe.DetectSwipe({PointerEventInfo(1, {0, -200}, TouchPhase::Moved)}, angle));
    EXPECT_NEAR(angle, 180, 1e-4);
}

}  // namespace
}  // namespace ktplox
