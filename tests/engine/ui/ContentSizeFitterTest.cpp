#include <memory>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LayoutProbe.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using FitMode = ui::ContentSizeFitter::FitMode;
using ui::RectTransform;

// 25 characters: with the fixed-advance measurer and font size 10, 250
// wide on one line, three lines (30 high) in a 100-wide box.
const std::string TWENTY_FIVE = "abcdefghijklmnopqrstuvwxy";

class ContentSizeFitterTest : public ::testing::Test {
protected:
    ui::Text& AddText(const std::string& name, Node& parent, glm::vec2 size) {
        auto* text = ui.AddNode(name, size, {0.0f, 0.0f}, &parent).AddComponent<ui::Text>();
        text->fontSize = 10;
        text->SetText(TWENTY_FIVE);
        return *text;
    }

    static ui::ContentSizeFitter& Fit(Node& node, FitMode horizontal, FitMode vertical) {
        auto* fitter = node.AddComponent<ui::ContentSizeFitter>();
        fitter->horizontalFit = horizontal;
        fitter->verticalFit = vertical;
        return *fitter;
    }

    static void Rebuild(Node& node) { ui::LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(node)); }

    testing::Loop loop;
    testing::UiTestCanvas ui;
};

struct FitCase {
    const char* name;
    FitMode horizontal;
    FitMode vertical;
    glm::vec2 size;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextFitTest : public ContentSizeFitterTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TextFitTest, SizesTheTextToItsContent) {
    const FitCase& c = GetParam();
    ui::Text& text = AddText("Label", ui.canvas(), {100.0f, 77.0f});
    Fit(text.node(), c.horizontal, c.vertical);

    Rebuild(text.node());

    EXPECT_THAT(SizeOf(text.node()), IsVec2(c.size.x, c.size.y));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TextFitTest,
    ::testing::Values(FitCase{"PreferredHeightWrapsAtTheWidth", FitMode::Unconstrained, FitMode::PreferredSize,
                              {100.0f, 30.0f}},
                      // The width is settled first, so the height is of one line.
                      FitCase{"PreferredBoth", FitMode::PreferredSize, FitMode::PreferredSize, {250.0f, 10.0f}},
                      FitCase{"MinIsNothingForAText", FitMode::MinSize, FitMode::Unconstrained, {0.0f, 77.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box fits its picture's height after the text inside has been sized,
// so the stretched text's size delta must follow the box's final height.
TEST_F(ContentSizeFitterTest, StretchedRectFitsWithinItsParentsFinalSize) {
    Node& box = ui.AddNode("Box", {300.0f, 200.0f});
    box.AddComponent<ui::Image>()->sprite = Sprite::Create(std::make_shared<Texture2D>(64, 24));
    Fit(box, FitMode::Unconstrained, FitMode::PreferredSize);
    ui::Text& text = AddText("Label", box, {0.0f, 0.0f});
    RectTransform& rect = RectTransform::Of(text.node());
    rect.StretchToParent();
    Fit(text.node(), FitMode::Unconstrained, FitMode::PreferredSize);

    Rebuild(box);

    // 300 wide: the 25 characters take one line of the box's width.
    EXPECT_THAT(SizeOf(box), IsVec2(300.0f, 24.0f));
    EXPECT_THAT(rect.anchorMax, IsVec2(1.0f, 1.0f));
    EXPECT_THAT(rect.sizeDelta, IsVec2(0.0f, 10.0f - 24.0f));
    EXPECT_THAT(SizeOf(text.node()), IsVec2(300.0f, 10.0f));
}

// A list whose children keep their own heights: the text's fitter must have
// sized it (at the width the list gave it) before the list stacks it and
// sizes itself.
TEST_F(ContentSizeFitterTest, ParentGroupStacksChildrenByTheirFittedSizes) {
    Node& list = ui.AddNode("List", {100.0f, 500.0f});
    auto* group = list.AddComponent<ui::VerticalLayoutGroup>();
    group->spacing = 10.0f;
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    Fit(list, FitMode::Unconstrained, FitMode::PreferredSize);
    ui::Text& text = AddText("Label", list, {40.0f, 5.0f});
    Fit(text.node(), FitMode::Unconstrained, FitMode::PreferredSize);
    Node& footer = ui.AddNode("Footer", {100.0f, 20.0f}, {0.0f, 0.0f}, &list);

    Rebuild(list);

    EXPECT_THAT(SizeOf(text.node()), IsVec2(100.0f, 30.0f));
    EXPECT_THAT(TopLeftInParent(footer), IsVec2(0.0f, 40.0f));
    EXPECT_THAT(SizeOf(list), IsVec2(100.0f, 60.0f));
}

// Groups inside groups: an inner list sized by its fitter is a fixed-size
// child of the outer one.
TEST_F(ContentSizeFitterTest, NestedFittedGroupsAddUp) {
    Node& outer = ui.AddNode("Outer", {100.0f, 500.0f});
    auto* outerGroup = outer.AddComponent<ui::VerticalLayoutGroup>();
    outerGroup->childControlHeight = false;
    outerGroup->padding.top = 5.0f;
    Fit(outer, FitMode::Unconstrained, FitMode::PreferredSize);
    Node& inner = ui.AddNode("Inner", {100.0f, 0.0f}, {0.0f, 0.0f}, &outer);
    inner.AddComponent<ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
    Fit(inner, FitMode::Unconstrained, FitMode::PreferredSize);
    AddText("First", inner, {0.0f, 0.0f});
    AddText("Second", inner, {0.0f, 0.0f});
    Node& after = ui.AddNode("After", {100.0f, 20.0f}, {0.0f, 0.0f}, &outer);

    Rebuild(outer);

    EXPECT_THAT(SizeOf(inner), IsVec2(100.0f, 60.0f));
    EXPECT_THAT(TopLeftInParent(after), IsVec2(0.0f, 65.0f));
    EXPECT_THAT(SizeOf(outer), IsVec2(100.0f, 85.0f));
}

}  // namespace
}  // namespace engine::uitest
