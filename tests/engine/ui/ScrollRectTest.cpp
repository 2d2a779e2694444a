/*
 * Drives a ScrollRect with simulated presses, moves, releases and wheel turns and checks where its
 * content ends up. The fixture wires up the list, DragBy turns a start point and a distance into a
 * drag, and the tests read ContentY, which is 0 at the top of the list and grows as the content
 * rises. The normalized position runs the other way, as 1 - y / 800 for the fixture's sizes.
 * Spring-back and gliding need loop.Step to run frames after the release.
 */
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "ControlParts.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Movement = ui::ScrollRect::MovementType;
using ui::RectTransform;

// A 400 x 400 vertical list at the screen's centre (screen y 760 to 1160):
// a masked viewport over it and a 1200 high content pinned to its top, so
// the content can rise by 800.
class ScrollRectTest : public ::testing::Test {
protected:
    ScrollRectTest() {
        Node& viewport = ui.AddStretchedNode("Viewport", &scroll.node());
        viewport.AddComponent<ui::Image>();
        viewport.AddComponent<ui::Mask>();
        // Anchored to both top corners with a width delta of 0, the content is as wide as the
        // viewport. With the pivot on its top edge too, anchoredPosition.y is directly the
        // distance it has risen.
        Node& content = ui.AddNode("Content", {0, 1200}, {0, 0}, &viewport);
        auto& rect = RectTransform::Of(content);
        rect.anchorMin = {0, 1};
        rect.anchorMax = {1, 1};
        rect.pivot = {0.5f, 1};
        scroll.viewport = &viewport;
        scroll.content = &content;
        scroll.horizontal = false;
        scroll.movementType = Movement::Clamped;
        // Without inertia the content rests where the drag left it, so positions can be compared
        // right after a release.
        scroll.inertia = false;
        loop.Step();
    }

    RectTransform& Content() const { return *RectTransform::Find(scroll.content.Get()); }
    float ContentY() const { return Content().anchoredPosition.y; }

    // Presses at from and moves by the given pixels once the drag has begun.
    void DragBy(glm::vec2 from, glm::vec2 by, bool release = true) {
        // The first 10 pixels only start the drag and do not move the content. For {0, 300} from y
        // 960 the pointer goes to 970 and then 1270, and the content moves 300. A zero by cannot
        // be normalized.
        glm::vec2 begun = from + glm::normalize(by) * 10.0f;
        ui.PressAt(from);
        ui.MoveTo(begun);
        ui.MoveTo(begun + by);
        if (release) {
            ui.ReleaseAt(begun + by);
        }
    }

    static constexpr glm::vec2 CENTRE{540, 960};

    testing::Loop loop;
    testing::UiTestCanvas ui;
    // Members are built in declaration order, so ui has to come before scroll, whose initialiser
    // uses it.
    ui::ScrollRect& scroll = AddControl<ui::ScrollRect>(ui, "Scroll", {400, 400});
};

TEST_F(ScrollRectTest, DragMovesTheContentWithinTheViewport) {
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    DragBy(CENTRE, {40, 300});  // sideways movement is not scrolled
    EXPECT_FLOAT_EQ(ContentY(), 300);
    EXPECT_FLOAT_EQ(Content().anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.625f);

    // 300 + 700 would be 1000, but clamping stops the content at 800, its full travel.
    DragBy(CENTRE, {0, 700});
    EXPECT_FLOAT_EQ(ContentY(), 800);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
    DragBy(CENTRE, {0, -1000});
    EXPECT_FLOAT_EQ(ContentY(), 0);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
}

TEST_F(ScrollRectTest, MovementTypeDecidesWhatHappensPastTheEdge) {
    struct Case {
        Movement movement;
        float whileDragging;
        float afterRelease;
    } const cases[] = {
        {Movement::Unrestricted, -200, -200},
        {Movement::Clamped, 0, 0},
        // The rubber band lets 1 - 1 / (200 * 0.55 / 400 + 1) of the view's 400 through.
        {Movement::Elastic, -86.2745f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.movement));
        scroll.movementType = c.movement;
        // The cases share one list and the unrestricted one leaves it at -200, so it goes back to
        // the top first.
        Content().anchoredPosition = {0, 0};
        DragBy(CENTRE, {0, -200}, false);
        EXPECT_NEAR(ContentY(), c.whileDragging, 0.01f);
        // The drag ended 10 + 200 pixels below the centre, so releasing there adds no movement.
        ui.ReleaseAt(CENTRE + glm::vec2(0, -210));
        loop.Step(30);
        EXPECT_NEAR(ContentY(), c.afterRelease, 0.01f);
    }
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackWithoutOvershoot) {
    scroll.movementType = Movement::Elastic;
    DragBy(CENTRE, {0, -300});
    float previous = ContentY();
    ASSERT_LT(previous, 0);
    for (int frame = 0; frame < 30; ++frame) {
        loop.Step();
        EXPECT_GE(ContentY(), previous);
        EXPECT_LE(ContentY(), 0);
        previous = ContentY();
    }
    EXPECT_NEAR(ContentY(), 0, 0.01f);
    EXPECT_EQ(scroll.velocity(), glm::vec2(0));
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContentAndIsReportedAtFrameEnd) {
    std::vector<glm::vec2> reported;
    scroll.onValueChanged.AddListener([&](glm::vec2 position) { reported.push_back(position); });
    // The content moves at once, to (1 - 0.25) * 800 = 600 for the second call, while the listener
    // waits for the frame. Two calls in one frame give one report with the last position, and the
    // second frame adds none.
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(ContentY(), 800);
    scroll.SetNormalizedPosition({0, 0.25f});
    EXPECT_FLOAT_EQ(ContentY(), 600);
    EXPECT_THAT(reported, IsEmpty());
    loop.Step(2);
    EXPECT_THAT(reported, ElementsAre(glm::vec2(0, 0.25f)));

    // Content growing under a still viewport changes the position too.
    Content().sizeDelta.y = 2000;
    // The content stays at 600 but can now rise by 2000 - 400 = 1600, so the position becomes 1 -
    // 600 / 1600 = 0.625.
    loop.Step();
    EXPECT_THAT(reported, ElementsAre(glm::vec2(0, 0.25f), glm::vec2(0, 0.625f)));
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewportStaysPut) {
    Content().sizeDelta.y = 200;
    for (Movement movement : {Movement::Clamped, Movement::Elastic}) {
        SCOPED_TRACE(static_cast<int>(movement));
        scroll.movementType = movement;
        DragBy(CENTRE, {0, 150});
        loop.Step(30);
        EXPECT_NEAR(ContentY(), 0, 0.01f);
    }
}

TEST_F(ScrollRectTest, InertiaGlidesOnAndSlowsDownToAStop) {
    scroll.inertia = true;
    // The content can now rise by 4600, far enough for the glide to end by slowing down and not at
    // the edge.
    Content().sizeDelta.y = 5000;
    ui.PressAt(CENTRE);
    ui.MoveTo(CENTRE + glm::vec2(0, 10));
    ui.MoveTo(CENTRE + glm::vec2(0, 70));
    ui.MoveTo(CENTRE + glm::vec2(0, 130));
    ui.ReleaseAt(CENTRE + glm::vec2(0, 130));
    // The drag counts from the tenth pixel, so the pointer accounts for 130 - 10 = 120. What
    // ContentY shows beyond that is glide already made when ReleaseAt returns.
    float released = 120;
    float step = ContentY() - released;
    EXPECT_GT(step, 0);
    for (int frame = 0; frame < 10; ++frame) {
        float before = ContentY();
        loop.Step();
        EXPECT_LT(ContentY() - before, step);
        step = ContentY() - before;
    }
    loop.Step(300);
    EXPECT_EQ(scroll.velocity(), glm::vec2(0));
    float stopped = ContentY();
    loop.Step();
    EXPECT_FLOAT_EQ(ContentY(), stopped);
    EXPECT_GT(stopped, 200);
    EXPECT_LT(stopped, 4600);
}

TEST_F(ScrollRectTest, AFingerOnAGlidingListStopsIt) {
    scroll.inertia = true;
    Content().sizeDelta.y = 5000;
    DragBy(CENTRE, {0, 120});
    loop.Step(3);
    ASSERT_GT(scroll.velocity().y, 0);

    ui.PressAt(CENTRE);
    EXPECT_EQ(scroll.velocity(), glm::vec2(0));
    float held = ContentY();
    loop.Step(5);
    EXPECT_FLOAT_EQ(ContentY(), held);
    // Lifting the finger without moving it must not bring the old glide back.
    ui.ReleaseAt(CENTRE);
    loop.Step(5);
    EXPECT_FLOAT_EQ(ContentY(), held);
}

TEST_F(ScrollRectTest, TheWheelScrollsTheListUnderThePointerWithinItsEdges) {
    ui.ScrollAt(CENTRE, {0, -30});  // towards the user: further down the list
    EXPECT_FLOAT_EQ(ContentY(), 30);
    scroll.scrollSensitivity = 2;
    // The content moves against the wheel's sign, times the sensitivity: 10 * 2 takes 20 off the
    // 30 reached before.
    ui.ScrollAt(CENTRE, {0, 10});
    EXPECT_FLOAT_EQ(ContentY(), 10);
    ui.ScrollAt(CENTRE, {0, 100});  // past the top of a clamped list
    EXPECT_FLOAT_EQ(ContentY(), 0);
    ui.ScrollAt(CENTRE, {-250, 0});  // a sideways turn scrolls a list that only goes up and down
    EXPECT_FLOAT_EQ(ContentY(), 500);
    ui.ScrollAt({100, 100}, {0, -30});  // not over the list
    EXPECT_FLOAT_EQ(ContentY(), 500);
}

TEST_F(ScrollRectTest, RowsClickOnATapButNotAfterADrag) {
    int clicks = 0;
    auto& row = AddControl<ui::Button>(ui, "Row", {400, 100}, {0, -50}, scroll.content.Get());
    auto& rowRect = RectTransform::Of(row.node());
    rowRect.anchorMin = rowRect.anchorMax = {0.5f, 1};
    row.onClick.AddListener([&] { ++clicks; });
    ui.Click(row.node());
    EXPECT_EQ(clicks, 1);

    DragBy(testing::UiTestCanvas::CenterOf(row.node()), {0, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(ContentY(), 100);
}

TEST_F(ScrollRectTest, DragMovesByTheContentsUnitsOnScaledCanvasesAndNodes) {
    Screen::SetSize(2160, 3840);
    ui.canvas().GetComponent<ui::Canvas>()->SetScaleFactor(2);
    // At two pixels per unit, 200 pixels are 100 units. The node scale of 0.5 set below brings
    // this to one pixel per unit, so 100 pixels then move the content from 400 to 500.
    DragBy({1080, 1920}, {0, 200});
    EXPECT_FLOAT_EQ(ContentY(), 100);
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(ContentY(), 400);

    scroll.node().transform().SetLocalScale({0.5f, 0.5f, 1});
    DragBy({1080, 1920}, {0, 100});
    EXPECT_FLOAT_EQ(ContentY(), 500);
}

}  // namespace
}  // namespace engine::uitest
