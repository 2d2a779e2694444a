/*
 * Checks how rects are placed from anchors, pivot, position and size, and where they end up on
 * screen. The tests build small trees under a canvas that covers a 1080 x 1920 screen, whose
 * centre is (540, 960) with y pointing up, and compare the results with numbers worked out by
 * hand. They go from plain nesting through scale, rotation and a change of parent to the root
 * canvas and its scaler, whose factor turns layout units into pixels.
 */
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::RectTransform;

// One layout with its inputs, anchors to sizeDelta, followed by the results expected from them.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 pivot;
    glm::vec2 anchoredPosition;
    glm::vec2 sizeDelta;
    // Its origin is the pivot: a width of 380 with the pivot at 0.5 starts at -190.
    Rect rect;  // own space
    // The distance of the lower left corner from anchorMin; offsetMax is the same for the upper
    // right corner and anchorMax.
    glm::vec2 offsetMin;
    glm::vec2 offsetMax;
    Rect screen;
};

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

class RectTransformTest : public ::testing::Test {
protected:
    testing::Loop loop;
    testing::UiTestCanvas ui;
};

// Inside a 400 x 200 parent centred on the 1080 x 1920 screen, whose screen
// rect is therefore (340, 860, 400, 200).
TEST_F(RectTransformTest, LaysOutInsideItsParent) {
    // Take "top bar". Its anchors span the parent's 400 width and no height, so sizeDelta (-20,
    // 60) gives 380 x 60. The pivot is in the middle of the top edge, 10 below the parent's top,
    // so the offsets are (10, -70) and (-10, -10). On screen the left edge is 340 + 10 = 350 and
    // the bottom 1060 - 70 = 990.
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {-40, -5},
         {60, 45}, {500, 955, 100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {-180, -70, 360, 140}, {10, 20},
         {-30, -40}, {350, 880, 360, 140}},
        {"top left", {0, 1}, {0, 1}, {0, 1}, {15, -25}, {50, 30}, {0, -30, 50, 30}, {15, -55}, {65, -25},
         {355, 1005, 50, 30}},
        {"bottom right pivot", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {40, 20}, {-40, 0, 40, 20}, {-45, 5}, {-5, 25},
         {695, 865, 40, 20}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 60}, {-190, -60, 380, 60}, {10, -70}, {-10, -10},
         {350, 990, 380, 60}},
    };
    Node& parent = ui.AddNode("Parent", {400, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node& child = ui.AddNode(c.name, {0, 0}, {0, 0}, &parent);
        auto& rect = RectTransform::Of(child);
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.sizeDelta = c.sizeDelta;
        ExpectRect(rect.rect(), c.rect);
        EXPECT_EQ(rect.offsetMin(), c.offsetMin);
        EXPECT_EQ(rect.offsetMax(), c.offsetMax);
        ExpectRect(rect.ScreenRect(), c.screen);

        // The offsets alone describe the same layout.
        Node& twin = ui.AddNode(std::string(c.name) + " twin", {0, 0}, {0, 0}, &parent);
        auto& same = RectTransform::Of(twin);
        same.anchorMin = c.anchorMin;
        same.anchorMax = c.anchorMax;
        // Set before the offsets, because turning offsets into a position depends on the pivot.
        same.pivot = c.pivot;
        same.SetOffsetMin(c.offsetMin);
        same.SetOffsetMax(c.offsetMax);
        // Position and size must come back from the two offsets, so both descriptions hold the
        // same information.
        EXPECT_EQ(same.anchoredPosition, c.anchoredPosition);
        EXPECT_EQ(same.sizeDelta, c.sizeDelta);
    }
}

TEST_F(RectTransformTest, NestedRectsFollowTheirParentsScale) {
    Node& outer = ui.AddNode("Outer", {400, 400}, {100, 0});
    outer.transform().SetLocalScale({0.5f, 0.5f, 1});
    Node& inner = ui.AddNode("Inner", {0, 0}, {0, 0}, &outer);
    RectTransform::Of(inner).StretchToParent();
    Node& corner = ui.AddNode("Corner", {100, 100}, {0, 0}, &inner);
    auto& cornerRect = RectTransform::Of(corner);
    // Pinned by its own upper right corner to that of the stretched parent, which is (740, 1060)
    // on screen. The scale of 0.5 comes from two levels up and makes its 100 units 50 pixels.
    cornerRect.anchorMin = cornerRect.anchorMax = {1, 1};
    cornerRect.pivot = {1, 1};

    // Outer is 200 x 200 on screen around (640, 960).
    ExpectRect(RectTransform::Of(outer).ScreenRect(), {540, 860, 200, 200});
    ExpectRect(RectTransform::Of(inner).ScreenRect(), {540, 860, 200, 200});
    ExpectRect(cornerRect.ScreenRect(), {690, 1010, 50, 50});
    // A point exactly on the corner counts as inside; one pixel further left does not.
    EXPECT_TRUE(cornerRect.ContainsScreenPoint({690, 1060}));
    EXPECT_FALSE(cornerRect.ContainsScreenPoint({689, 1060}));
}

TEST_F(RectTransformTest, TurnedAndScaledRectsGiveTheirScreenQuad) {
    // A 200 x 100 dial at the centre, turned a quarter anticlockwise, with a
    // knob near its right end drawn twice as large.
    Node& dial = ui.AddNode("Dial", {200, 100});
    dial.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    Node& knob = ui.AddNode("Knob", {20, 20}, {80, 0}, &dial);
    knob.transform().SetLocalScale({2, 2, 1});

    // The order is lower left, upper left, upper right, lower right in the dial's own space. A
    // quarter turn takes (x, y) to (-y, x), so the lower left corner (-100, -50) becomes (50,
    // -100) from the centre, which is (590, 860).
    const glm::vec2 expected[] = {{590, 860}, {490, 860}, {490, 1060}, {590, 1060}};
    auto corners = RectTransform::Of(dial).ScreenCorners();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3f) << i;
    }
    // The rect is the upright box around the turned corners, so width and height change places.
    Rect bounds = RectTransform::Of(dial).ScreenRect();
    EXPECT_NEAR(bounds.x, 490, 1e-3f);
    EXPECT_NEAR(bounds.width, 100, 1e-3f);
    EXPECT_NEAR(bounds.height, 200, 1e-3f);

    // The knob's offset (80, 0) turns to (0, 80), which puts its centre at (540, 1040). Twice its
    // 20 units makes 40 pixels, from (520, 1020).
    Rect knobArea = RectTransform::Of(knob).ScreenRect();
    EXPECT_NEAR(knobArea.x, 520, 1e-3f);
    EXPECT_NEAR(knobArea.y, 1020, 1e-3f);
    EXPECT_NEAR(knobArea.width, 40, 1e-3f);
    EXPECT_TRUE(RectTransform::Of(knob).ContainsScreenPoint({540, 1040}));
    EXPECT_FALSE(RectTransform::Of(knob).ContainsScreenPoint({620, 960}));  // where it sits unturned

    // A mirrored rect still holds the points inside it.
    knob.transform().SetLocalScale({-2, 2, 1});
    EXPECT_TRUE(RectTransform::Of(knob).ContainsScreenPoint({540, 1040}));
    EXPECT_FALSE(RectTransform::Of(knob).ContainsScreenPoint({540, 1070}));
}

// The guide of a screen lifts a control into a layer of its own and puts it
// back; the control must not move on screen either way.
TEST_F(RectTransformTest, ReparentingWithWorldPositionStaysKeepsTheScreenRect) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin;
        glm::vec2 anchorMax;
        glm::vec2 pivot;
        glm::vec2 layerScale;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}},
        {"corner anchors and pivot", {1, 0}, {1, 0}, {1, 0}, {1, 1}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {1, 1}},
        {"into a smaller layer", {0, 1}, {1, 1}, {0.5f, 1}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node& panel = ui.AddNode(std::string(c.name) + " panel", {400, 300}, {-120, 250});
        Node& control = ui.AddNode("Control", {0, 0}, {0, 0}, &panel);
        Node& sibling = ui.AddNode("Sibling", {10, 10}, {0, 0}, &panel);
        auto& rect = RectTransform::Of(control);
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = {15, -20};
        rect.sizeDelta = {-100, 60};
        // With the anchors in one point sizeDelta is the size itself, and the -100 meant for the
        // stretched cases would be a negative width.
        if (c.anchorMin == c.anchorMax) {
            rect.sizeDelta = {120, 60};
        }
        Node& layer = ui.AddStretchedNode(std::string(c.name) + " layer");
        // The layer becomes 880 x 1620, unlike the 400 x 300 panel. A stretched control that kept
        // its sizeDelta would therefore change size on screen, so the values have to be worked out
        // anew for the new parent.
        RectTransform::Of(layer).sizeDelta = {-200, -300};
        layer.transform().SetLocalScale({c.layerScale, 1});
        Rect before = rect.ScreenRect();

        control.SetParent(&layer, true);
        EXPECT_EQ(control.parent(), &layer);
        // Anchors and pivot are kept; the other values have to make up for the change of parent.
        EXPECT_EQ(rect.anchorMin, c.anchorMin);
        EXPECT_EQ(rect.pivot, c.pivot);
        Rect lifted = rect.ScreenRect();
        EXPECT_NEAR(lifted.x, before.x, 1e-3f);
        EXPECT_NEAR(lifted.y, before.y, 1e-3f);
        EXPECT_NEAR(lifted.width, before.width, 1e-3f);
        EXPECT_NEAR(lifted.height, before.height, 1e-3f);

        control.SetParent(&panel, true);
        // The control returns as the last child, so its old place in front of the sibling has to
        // be restored separately.
        control.SetSiblingIndex(0);
        EXPECT_EQ(panel.GetChild(1), &sibling);
        ExpectRect(rect.ScreenRect(), before);
        // The way back must undo the way out: besides the screen rect, the original position
        // returns, with only rounding error.
        EXPECT_NEAR(rect.anchoredPosition.x, 15, 1e-3f);
        EXPECT_NEAR(rect.anchoredPosition.y, -20, 1e-3f);

        // Without it the values stay and the rect moves with its new parent.
        glm::vec2 position = rect.anchoredPosition;
        control.SetParent(&layer);
        EXPECT_EQ(rect.anchoredPosition, position);
    }
}

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInReferenceUnits) {
    Screen::SetSize(1080, 2340);
    ui.canvas().GetComponent<ui::Canvas>()->SetScaleFactor(2);
    auto& root = RectTransform::Of(ui.canvas());
    // The root's own layout values do not matter.
    root.sizeDelta = {5, 5};
    root.anchoredPosition = {300, 300};
    // The root's size is the screen divided by the factor, 1080 / 2 by 2340 / 2, whatever its own
    // values say.
    EXPECT_EQ(root.size(), glm::vec2(540, 1170));
    ExpectRect(root.ScreenRect(), {0, 0, 1080, 2340});

    Node& full = ui.AddStretchedNode("Full");
    ExpectRect(RectTransform::Of(full).ScreenRect(), {0, 0, 1080, 2340});
    Node& badge = ui.AddNode("Badge", {100, 50}, {20, -10});
    auto& badgeRect = RectTransform::Of(badge);
    badgeRect.anchorMin = badgeRect.anchorMax = {0, 1};
    badgeRect.pivot = {0, 1};
    // Position and size are in units and double on screen: 40 from the left, the top edge 20 below
    // 2340, and a height of 100 puts the bottom at 2220.
    ExpectRect(badgeRect.ScreenRect(), {40, 2220, 200, 100});

    // A nested canvas is laid out like any child and shares the root's factor.
    Node& panel = ui.AddNode("Panel", {200, 100});
    auto* nested = Node::Create("Nested", &panel)->AddComponent<ui::Canvas>();
    RectTransform::Of(nested->node()).StretchToParent();
    EXPECT_FALSE(nested->isRootCanvas());
    // The factor is reported but not applied a second time: 200 x 100 units become 400 x 200
    // pixels, not 800 x 400.
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 2);
    EXPECT_EQ(RectTransform::Of(nested->node()).size(), glm::vec2(200, 100));
    ExpectRect(RectTransform::Of(nested->node()).ScreenRect(), {340, 1070, 400, 200});
}

// A match of 0 follows the width and 1 the height, against a reference of 1080 x 1920. A blend
// averages the logarithms of both ratios: for 540 x 1920 these are 0.5 and 1, and halfway lies the
// square root of 0.5, about 0.707, not the plain mean of 0.75.
TEST_F(RectTransformTest, ScalerMatchesWidthHeightOrABlend) {
    struct Case {
        int width;
        int height;
        float match;
        float factor;
    } const cases[] = {
        {1080, 1920, 0, 1}, {1080, 2340, 0, 1}, {1080, 2340, 1, 2340.0f / 1920.0f},
        {2160, 3840, 0.5f, 2}, {540, 1920, 0.5f, 0.70710678f},
    };
    auto* scaler = ui.canvas().AddComponent<ui::CanvasScaler>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        scaler->matchWidthOrHeight = c.match;
        // The scaler hands its factor to the canvas while the loop runs, so a frame must pass
        // after the screen or the match changes.
        loop.Step();
        EXPECT_NEAR(ui.canvas().GetComponent<ui::Canvas>()->scaleFactor(), c.factor, 1e-5f);
    }
}

}  // namespace
}  // namespace engine::uitest
