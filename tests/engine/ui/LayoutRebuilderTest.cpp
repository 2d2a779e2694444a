/*
 * Checks that a vertical group is laid out again in each frame and on request, and which children
 * it leaves alone. The tests build a list under the test canvas, let the loop or the rebuilder lay
 * it out, and read where the children ended up, mostly as a distance from the list's top-left
 * corner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LayoutProbe.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::RectTransform;

class LayoutRebuilderTest : public ::testing::Test {
protected:
    // A 200 x 300 list stacking children at their own heights.
    Node& AddList() {
        Node& list = ui.AddNode("List", {200.0f, 300.0f});
        auto* group = list.AddComponent<ui::VerticalLayoutGroup>();
        // With height control and expansion both off, a child's position depends only on the
        // heights of the children above it, which keeps the expected numbers simple.
        group->childControlHeight = false;
        group->childForceExpandHeight = false;
        return list;
    }

    testing::Loop loop;
    testing::UiTestCanvas ui;
};

TEST_F(LayoutRebuilderTest, RootCanvasLaysOutItsTreeEveryFrame) {
    Node& list = AddList();
    auto* text = ui.AddNode("Label", {0.0f, 0.0f}, {0.0f, 0.0f}, &list).AddComponent<ui::Text>();
    text->fontSize = 10;
    text->SetText("one line");
    // The fitter sets the label's height from its text and the group then stacks by that height,
    // so both must be done within one frame: one line of size 10 puts the next child at 10, three
    // lines put it at 30.
    text->node().AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    Node& below = ui.AddNode("Below", {50.0f, 40.0f}, {0.0f, 0.0f}, &list);

    loop.Step();
    EXPECT_THAT(TopLeftInParent(below), IsVec2(0.0f, 10.0f));

    text->SetText("three\nshort\nlines");
    loop.Step();
    EXPECT_THAT(TopLeftInParent(below), IsVec2(0.0f, 30.0f));
}

TEST_F(LayoutRebuilderTest, GroupsSkipInactiveIgnoredAndNonUiChildren) {
    Node& list = AddList();
    Node& inactive = ui.AddNode("Inactive", {50.0f, 40.0f}, {0.0f, 0.0f}, &list);
    inactive.SetActive(false);
    Node& ignored = ui.AddNode("Ignored", {50.0f, 40.0f}, {7.0f, 7.0f}, &list);
    ignored.AddComponent<ui::LayoutElement>()->ignoreLayout = true;
    // A plain node without a rect, which the group has to pass over.
    Node::Create("NotUi", &list);
    Node& kept = ui.AddNode("Kept", {50.0f, 40.0f}, {0.0f, 0.0f}, &list);

    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(list));

    // Had any earlier sibling been counted, its height of 40 would have pushed this child down.
    EXPECT_THAT(TopLeftInParent(kept), IsVec2(0.0f, 0.0f));
    // Anchors still at the centre show that the group wrote nothing to this child.
    EXPECT_THAT(RectTransform::Of(ignored).anchorMin, IsVec2(0.5f, 0.5f));
    EXPECT_THAT(RectTransform::Of(ignored).anchoredPosition, IsVec2(7.0f, 7.0f));
    EXPECT_THAT(RectTransform::Of(inactive).anchorMin, IsVec2(0.5f, 0.5f));
}

TEST_F(LayoutRebuilderTest, DisabledGroupLeavesItsChildren) {
    Node& list = AddList();
    Node& child = ui.AddNode("Child", {50.0f, 40.0f}, {3.0f, 4.0f}, &list);
    list.GetComponent<ui::VerticalLayoutGroup>()->SetEnabled(false);

    loop.Step();

    EXPECT_THAT(RectTransform::Of(child).anchoredPosition, IsVec2(3.0f, 4.0f));
}

}  // namespace
}  // namespace engine::uitest
