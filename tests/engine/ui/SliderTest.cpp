/*
 * Checks how a Slider turns values into fill and handle positions and pointer positions into
 * values. The fixture assembles the slider from fill and handle nodes and appends each reported
 * value to changes, so tests can check both the value and how often it was announced. At maps a
 * fraction of the horizontal slider to a screen point, 0.25 to x 440 for example. Tests that set a
 * value first clear changes when only later reports matter.
 */
#include <cstddef>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Direction = ui::Slider::Direction;
using ui::RectTransform;

// A 400 x 40 slider at the screen's centre (screen x 340 to 740): a fill
// area and a handle area stretched over it, with the fill and a 20 wide handle.
class SliderTest : public ::testing::Test {
protected:
    // The listener is added before the first frame and captures this, so changes also holds what a
    // test's own setup calls report.
    SliderTest() {
        Node& fillArea = ui.AddStretchedNode("Fill Area", &slider.node());
        Node& fill = ui.AddStretchedNode("Fill", &fillArea);
        fill.AddComponent<ui::Image>();
        Node& handleArea = ui.AddStretchedNode("Handle Slide Area", &slider.node());
        Node& handle = ui.AddNode("Handle", {20, 0}, {0, 0}, &handleArea);
        handle.AddComponent<ui::Image>();
        slider.fillRect = &fill;
        slider.handleRect = &handle;
        slider.onValueChanged.AddListener([this](float value) { changes.push_back(value); });
        loop.Step();
    }

    RectTransform& Fill() const { return *RectTransform::Find(slider.fillRect.Get()); }
    RectTransform& Handle() const { return *RectTransform::Find(slider.handleRect.Get()); }
    // The point at this fraction of the slider's length, left to right.
    static glm::vec2 At(float fraction) { return {340 + 400 * fraction, 960}; }

    testing::Loop loop;
    testing::UiTestCanvas ui;
    ui::Slider& slider = AddControl<ui::Slider>(ui, "Slider", {400, 40});
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueIsClampedAndNotifiedOnChangeOnly) {
    struct Case {
        float min;
        float max;
        bool whole;
        float set;
        float value;
        std::size_t notified;
    } const cases[] = {
        {0, 1, false, 0.25f, 0.25f, 1}, {0, 1, false, 1.5f, 1, 1}, {0, 1, false, -2, 0, 1},
        {0, 10, true, 3.4f, 3, 1},      {0, 10, true, 3.6f, 4, 1}, {0, 10, true, 2.5f, 2, 1},
        {-5, 5, false, -7, -5, 1},      {2, 2, false, 9, 2, 0},    {0, 10, true, 5.4f, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.set));
        slider.SetMinValue(c.min);
        slider.SetMaxValue(c.max);
        slider.SetWholeNumbers(c.whole);
        // Starting silently from the middle makes the reports depend on the set value alone. 5.4
        // rounds to the starting 5 and {2, 2} leaves only 2, so neither reports. 2.5 becomes 2, as
        // halves go to the even number.
        slider.SetValueWithoutNotify((c.min + c.max) / 2);
        changes.clear();
        slider.SetValue(c.set);
        // The same value a second time must not be reported again, which is why no case expects
        // more than one.
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.value);
        EXPECT_EQ(changes.size(), c.notified);
    }
}

TEST_F(SliderTest, RangeChangesClampTheValueAgain) {
    slider.SetMaxValue(10);
    slider.SetValue(8);
    slider.SetMaxValue(5);
    EXPECT_FLOAT_EQ(slider.value(), 5);
    slider.SetValue(2.6f);
    // Rounding 2.6 to 3 counts as a change and is reported like the clamp from 8 to 5. On the
    // range 0 to 5, 3 is 0.6.
    slider.SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider.value(), 3);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.6f);
    EXPECT_THAT(changes, ElementsAre(8, 5, 2.6f, 3));
}

TEST_F(SliderTest, FillAndHandleFollowTheValueAlongTheDirection) {
    struct Case {
        Direction direction;
        glm::vec2 fillMin;
        glm::vec2 fillMax;
        glm::vec2 handle;
    } const cases[] = {
        {Direction::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}},
        {Direction::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}},
        {Direction::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}},
        {Direction::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}},
    };
    slider.SetValue(0.25f);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        slider.SetDirection(c.direction);
        EXPECT_EQ(Fill().anchorMin, c.fillMin);
        EXPECT_EQ(Fill().anchorMax, c.fillMax);
        EXPECT_EQ(Handle().anchorMin, c.handle);
        glm::vec2 handleMax = c.handle;
        // Along the slider both handle anchors sit at the value, and across it they span 0 to 1.
        // The index picks the crossing axis and relies on the two horizontal directions coming
        // first in the enum: LeftToRight gives {0.25, 1}, BottomToTop gives {1, 0.25}.
        handleMax[c.direction <= Direction::RightToLeft ? 1 : 0] = 1;
        EXPECT_EQ(Handle().anchorMax, handleMax);
    }
}

TEST_F(SliderTest, FilledImageShowsTheValueByItsFillAmount) {
    auto* image = slider.fillRect->GetComponent<ui::Image>();
    // With a filled image the value goes into fillAmount, 50 / 200 = 0.25, and the fill's anchors
    // stay at full size instead of shrinking with it.
    image->type = ui::Image::Type::Filled;
    slider.SetMaxValue(200);
    slider.SetValue(50);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    EXPECT_EQ(Fill().anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(Fill().anchorMax, glm::vec2(1, 1));
}

TEST_F(SliderTest, PressAndDragPickTheValueUnderThePointer) {
    ui.PressAt(At(0.75f));
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    ui.MoveTo(At(0.5f));
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    ui.MoveTo(At(1.5f));  // beyond the end
    EXPECT_FLOAT_EQ(slider.value(), 1);
    // Releasing at the last pointer position adds no report. The handle's centre is then at x 740,
    // so its left edge is at 740 - 10 = 730.
    ui.ReleaseAt(At(1.5f));
    EXPECT_THAT(changes, ElementsAre(0.75f, 0.5f, 1));
    // The handle sits where the pointer left it.
    EXPECT_FLOAT_EQ(Handle().ScreenRect().x, 730);
}

TEST_F(SliderTest, TheHandleFollowsThePointerFromItsFirstPixel) {
    ui.PressAt(At(0.5f));
    // 4 pixels of 400 are 0.01. Unlike a list's drag, the slider has no starting distance that
    // goes uncounted.
    ui.MoveTo(At(0.5f) + glm::vec2(4, 0));
    EXPECT_FLOAT_EQ(slider.value(), 0.51f);
    ui.MoveTo(At(0.5f) + glm::vec2(8, 0));
    ui.ReleaseAt(At(0.5f) + glm::vec2(8, 0));
    EXPECT_THAT(changes, ElementsAre(0.5f, 0.51f, 0.52f));
}

TEST_F(SliderTest, PressOnTheHandleDoesNotMakeItJump) {
    slider.SetValue(0.5f);
    changes.clear();
    // The press is 8 pixels off centre but within the handle's half width of 10, so that offset is
    // kept for the drag. Read directly, the press would give 0.52 and the move 0.77. The release
    // point lacks the offset and still changes nothing.
    ui.PressAt(At(0.5f) + glm::vec2(8, 0));  // right of the handle's centre
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    ui.MoveTo(At(0.75f) + glm::vec2(8, 0));
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    ui.ReleaseAt(At(0.75f));
    EXPECT_THAT(changes, ElementsAre(0.75f));
}

TEST_F(SliderTest, ReversedAndVerticalSlidersReadThePointerTheirWay) {
    slider.SetDirection(Direction::RightToLeft);
    // A quarter of the way from the left is three quarters of the way from the right, where this
    // slider starts.
    ui.PressAt(At(0.25f));
    ui.ReleaseAt(At(0.25f));
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);

    RectTransform::Of(slider.node()).sizeDelta = {40, 400};  // screen y 760 to 1160
    slider.SetDirection(Direction::BottomToTop);
    // 860 lies 100 above the lower end at 760, and 100 / 400 is 0.25.
    ui.PressAt({540, 860});
    ui.ReleaseAt({540, 860});
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
}

TEST_F(SliderTest, NotInteractableSliderIgnoresThePointer) {
    // The value is still the initial 0, so any response to the press at 0.75 or the move to 0.25
    // would show.
    slider.SetInteractable(false);
    ui.PressAt(At(0.75f));
    ui.MoveTo(At(0.25f));
    ui.ReleaseAt(At(0.25f));
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_THAT(changes, IsEmpty());
}

}  // namespace
}  // namespace engine::uitest
