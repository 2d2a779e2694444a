/*
 * Tests how vertical and horizontal groups place and size two children, by building a small list,
 * forcing a rebuild and measuring the outcome. Some children keep the size of their rectangle;
 * others carry a LayoutElement whose minimum, preferred and flexible sizes the group turns into an
 * actual one. Two parameterised suites run one body over a table of alignments or expand settings,
 * with the expected numbers stored in the case. Positions are top-left corners inside the parent,
 * y counted downward.
 */
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LayoutProbe.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::RectTransform;
using ui::TextAnchor;

class HorizontalOrVerticalLayoutGroupTest : public ::testing::Test {
protected:
    void Rebuild(Node& node) { ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(node)); }

    Node& AddElement(const std::string& name, Node& parent, float min, float preferred, float flexible, ui::Axis axis) {
        Node& node = ui.AddNode(name, {0.0f, 0.0f}, {0.0f, 0.0f}, &parent);
        // Sets the three sizes on the one axis asked for; the other axis keeps the component's
        // defaults. The node itself starts at 0 x 0, so the size measured later comes from the
        // group.
        auto* element = node.AddComponent<ui::LayoutElement>();
        (axis == ui::Axis::Horizontal ? element->minWidth : element->minHeight) = min;
        (axis == ui::Axis::Horizontal ? element->preferredWidth : element->preferredHeight) = preferred;
        (axis == ui::Axis::Horizontal ? element->flexibleWidth : element->flexibleHeight) = flexible;
        return node;
    }

    testing::Loop loop;
    testing::UiTestCanvas ui;
};

struct AlignmentCase {
    const char* name;
    TextAnchor alignment;
    bool reverse;
    glm::vec2 first;   // top-left of the 100 x 50 child
    glm::vec2 second;  // top-left of the 200 x 60 child
};

void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << c.name; }

class VerticalAlignmentTest : public HorizontalOrVerticalLayoutGroupTest,
                              public ::testing::WithParamInterface<AlignmentCase> {};

// A 400 x 600 list, padding left 10, right 20, top 30, bottom 40, spacing 5,
// children keeping their own sizes: together they need 185 of the height.
TEST_P(VerticalAlignmentTest, PlacesFixedSizeChildrenByPaddingSpacingAndAlignment) {
    const AlignmentCase& c = GetParam();
    Node& list = ui.AddNode("List", {400.0f, 600.0f});
    auto* group = list.AddComponent<ui::VerticalLayoutGroup>();
    group->padding = {10.0f, 20.0f, 30.0f, 40.0f};
    group->spacing = 5.0f;
    group->childAlignment = c.alignment;
    group->reverseArrangement = c.reverse;
    // With control and forced expansion off, the group moves the children but leaves their sizes
    // alone; the 200 x 60 check below depends on it.
    group->childControlWidth = group->childControlHeight = false;
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    Node& first = ui.AddNode("First", {100.0f, 50.0f}, {0.0f, 0.0f}, &list);
    Node& second = ui.AddNode("Second", {200.0f, 60.0f}, {0.0f, 0.0f}, &list);

    Rebuild(list);

    EXPECT_THAT(TopLeftInParent(first), IsVec2(c.first.x, c.first.y));
    EXPECT_THAT(TopLeftInParent(second), IsVec2(c.second.x, c.second.y));
    EXPECT_THAT(SizeOf(second), IsVec2(200.0f, 60.0f));
    // Placing a child also sets its anchors to the parent's top-left corner, even under alignments
    // other than UpperLeft.
    EXPECT_THAT(RectTransform::Of(first).anchorMin, IsVec2(0.0f, 1.0f));
    EXPECT_THAT(RectTransform::Of(first).anchorMax, IsVec2(0.0f, 1.0f));
}

// The surplus height is 600 - 185 = 415. MiddleCenter puts half of it above: y = 30 + 207.5 =
// 237.5, and x = 10 + (370 - 100) / 2 = 145. LowerRight puts all of it above: y = 30 + 415 = 445,
// and x = 400 - 20 - 100 = 280. Reversed, the second child comes first at 30 and the first follows
// at 30 + 60 + 5 = 95.
INSTANTIATE_TEST_SUITE_P(
    Alignments, VerticalAlignmentTest,
    ::testing::Values(AlignmentCase{"UpperLeft", TextAnchor::UpperLeft, false, {10.0f, 30.0f}, {10.0f, 85.0f}},
                      AlignmentCase{"MiddleCenter", TextAnchor::MiddleCenter, false, {145.0f, 237.5f},
                                    {95.0f, 292.5f}},
                      AlignmentCase{"LowerRight", TextAnchor::LowerRight, false, {280.0f, 445.0f}, {180.0f, 500.0f}},
                      AlignmentCase{"ReversedUpperLeft", TextAnchor::UpperLeft, true, {10.0f, 95.0f},
                                    {10.0f, 30.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HorizontalOrVerticalLayoutGroupTest, ControlledChildrenShrinkAlikeBetweenMinAndPreferred) {
    Node& list = ui.AddNode("List", {300.0f, 100.0f});
    auto* group = list.AddComponent<ui::VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    // Each asks 20 at least and 80 ideally: 100 is half way from 40 to 160.
    Node& first = AddElement("First", list, 20.0f, 80.0f, -1.0f, ui::Axis::Vertical);
    Node& second = AddElement("Second", list, 20.0f, 80.0f, -1.0f, ui::Axis::Vertical);

    Rebuild(list);

    // Each child gets 20 + 0.5 x (80 - 20) = 50, and the two fill the 100 exactly. Their width is
    // the list's whole 300.
    EXPECT_THAT(SizeOf(first), IsVec2(300.0f, 50.0f));
    EXPECT_THAT(TopLeftInParent(second), IsVec2(0.0f, 50.0f));
    EXPECT_THAT(SizeOf(second), IsVec2(300.0f, 50.0f));
}

struct ExpandCase {
    const char* name;
    bool forceExpandWidth;
    float firstWidth;
    float secondX;
    float secondWidth;
};

void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class HorizontalExpandTest : public HorizontalOrVerticalLayoutGroupTest,
                             public ::testing::WithParamInterface<ExpandCase> {};

// A 500 x 100 row, padding 10 at both ends, spacing 10: the children
// prefer 100 and 50 (the second flexible 2), leaving 320 to share.
TEST_P(HorizontalExpandTest, SharesSurplusWidthByFlexibleSize) {
    const ExpandCase& c = GetParam();
    Node& row = ui.AddNode("Row", {500.0f, 100.0f});
    auto* group = row.AddComponent<ui::HorizontalLayoutGroup>();
    group->padding.left = group->padding.right = 10.0f;
    group->spacing = 10.0f;
    // Forced, the first child counts as 1 flexible, so the shares are 1 and 2 of 3; unforced, it
    // has none and the second takes the whole 320.
    group->childForceExpandWidth = c.forceExpandWidth;
    Node& first = AddElement("First", row, -1.0f, 100.0f, -1.0f, ui::Axis::Horizontal);
    Node& second = AddElement("Second", row, -1.0f, 50.0f, 2.0f, ui::Axis::Horizontal);

    Rebuild(row);

    EXPECT_THAT(TopLeftInParent(first), IsVec2(10.0f, 0.0f));
    EXPECT_THAT(SizeOf(first), IsVec2(c.firstWidth, 100.0f));
    EXPECT_THAT(TopLeftInParent(second), IsVec2(c.secondX, 0.0f));
    EXPECT_THAT(SizeOf(second), IsVec2(c.secondWidth, 100.0f));
}

// Forced, the first is about 206.67 wide and the second starts at 10 + 206.67 + 10 = 226.67. Not
// forced, the second starts at 120 and is 50 + 320 = 370 wide, ending at 490, where the right
// padding begins.
INSTANTIATE_TEST_SUITE_P(ForceExpand, HorizontalExpandTest,
                         ::testing::Values(ExpandCase{"Forced", true, 100.0f + 320.0f / 3.0f,
                                                      120.0f + 320.0f / 3.0f, 50.0f + 640.0f / 3.0f},
                                           ExpandCase{"NotForced", false, 100.0f, 120.0f, 370.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::uitest
