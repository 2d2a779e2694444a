/*
 * Checks the static helpers that find nodes and canvases, wire buttons and pictures, read and
 * write rects, measure texts and scale a background to the screen. Many helpers come in a node
 * form and a component form, and both must reach the same rect or canvas. Missing input is part of
 * the contract: a null pointer or a node without the needed component gives false, null, zero or
 * an empty optional, and the helper leaves things as they were. Measured sizes rest on characters
 * of 10 x 10, so they can be worked out by hand.
 */
#include "app/widgets/UINodeExtensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "appsupport/AppTestFixture.h"
#include "engine/core/Screen.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::ui::RectTransform;

// With the fixed-advance measurer every character is FONT_SIZE wide and each line FONT_SIZE high.
constexpr int FONT_SIZE = 10;

class UINodeExtensionsTest : public testing::AppTestFixture {
protected:
    // The width decides the wrapping: at font size 10 a text 30 wide takes three characters a
    // line.
    engine::ui::Text* AddText(glm::vec2 size, const std::string& content) {
        auto* text = ui.AddNode("Text", size).AddComponent<engine::ui::Text>();
        text->fontSize = FONT_SIZE;
        text->SetText(content);
        return text;
    }

    engine::testing::UiTestCanvas ui;
};

// ---- Finding nodes and components ----------------------------------------------

TEST_F(UINodeExtensionsTest, FindChildNodeFollowsDirectChildrenOnly) {
    engine::Node& dialog = ui.AddNode("AlertDialog", {800, 600});
    engine::Node& top = ui.AddNode("TopTitle", {800, 100}, {0, 0}, &dialog);
    engine::Node& title = ui.AddNode("Title", {400, 100}, {0, 0}, &top);
    auto* text = title.AddComponent<engine::ui::Text>();

    // Each name goes down exactly one level, so Title is found through TopTitle but not straight
    // from the dialog. Without names the start node itself is the result.
    EXPECT_EQ(UINodeExtensions::FindChildNode(&dialog, "TopTitle", "Title"), &title);
    EXPECT_EQ(UINodeExtensions::FindChildNode(&dialog, "Title"), nullptr) << "a grandchild is not a child";
    EXPECT_EQ(UINodeExtensions::FindChildNode(&dialog, "TopTitle", "Missing"), nullptr);
    EXPECT_EQ(UINodeExtensions::FindChildNode(&dialog), &dialog);
    EXPECT_EQ(UINodeExtensions::FindChildNode(nullptr, "TopTitle"), nullptr);
    EXPECT_EQ(UINodeExtensions::FindChildNode(&dialog, "TopTitle/Title"), nullptr) << "a name is not a path";

    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(&dialog, "TopTitle", "Title"), text);
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(&top, "Title"), text);
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Button>(&top, "Title"), nullptr);
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(&dialog, "Title"), nullptr);
    // The null is given a type so that the call picks the node form; noComponent below does the
    // same for the component form.
    const engine::Node* none = nullptr;
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(none, "TopTitle"), nullptr);

    auto* image = dialog.AddComponent<engine::ui::Image>();
    // The component form starts at the node the component sits on, here the dialog, and not at the
    // component itself.
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(image, "TopTitle", "Title"), text);
    const engine::Component* noComponent = nullptr;
    EXPECT_EQ(UINodeExtensions::FindChildComponent<engine::ui::Text>(noComponent, "TopTitle"), nullptr);
}

TEST_F(UINodeExtensionsTest, TheCanvasIsTheNearestOneUp) {
    auto* root = ui.canvas().GetComponent<engine::ui::Canvas>();
    engine::Node& panel = ui.AddNode("Panel", {100, 100});
    engine::Node& nested = ui.AddNode("Nested", {100, 100}, {0, 0}, &panel);
    auto* nestedCanvas = nested.AddComponent<engine::ui::Canvas>();
    auto* inner = ui.AddNode("Inner", {10, 10}, {0, 0}, &nested).AddComponent<engine::ui::Image>();

    EXPECT_EQ(UINodeExtensions::FindUIRootCanvas(&panel), root);
    // The search begins at the node itself and stops at the first canvas going up. Despite the
    // method's name, the outermost canvas is not the answer when a nested one is closer.
    EXPECT_EQ(UINodeExtensions::FindUIRootCanvas(&nested), nestedCanvas);
    EXPECT_EQ(UINodeExtensions::GetCanvas(&inner->node()), nestedCanvas);
    EXPECT_EQ(UINodeExtensions::GetCanvas(inner), nestedCanvas);
    nested.SetActive(false);
    EXPECT_EQ(UINodeExtensions::GetCanvas(inner), nestedCanvas) << "inactive nodes count";

    // A node outside the canvas tree has no canvas above it, and the search ends with null.
    EXPECT_EQ(UINodeExtensions::FindUIRootCanvas(engine::Node::Create("Loose")), nullptr);
    EXPECT_EQ(UINodeExtensions::FindUIRootCanvas(nullptr), nullptr);
    const engine::Component* none = nullptr;
    EXPECT_EQ(UINodeExtensions::GetCanvas(none), nullptr);
}

// ---- Buttons and pictures --------------------------------------------------------

TEST_F(UINodeExtensionsTest, SetUIButtonWiresAndLabelsTheButton) {
    engine::Node& node = ui.AddNode("Button", {200, 100});
    node.AddComponent<engine::ui::Image>();
    auto* button = node.AddComponent<engine::ui::Button>();
    auto* label = ui.AddNode("Text", {100, 50}, {0, 0}, &node).AddComponent<engine::ui::Text>();
    int first = 0;
    int second = 0;

    EXPECT_TRUE(UINodeExtensions::SetUIButton(&node, [&] { ++first; }));
    // Replaces the listener of the first call instead of adding to it: one click counts only in
    // second, and the listener count stays 1. The label goes to the Text on the button's child.
    EXPECT_TRUE(UINodeExtensions::SetUIButton(&node, "再按一次", [&] { ++second; }));
    ui.Click(node);

    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(label->text(), "再按一次");
    EXPECT_EQ(button->onClick.listenerCount(), 1u);
    EXPECT_FALSE(UINodeExtensions::SetUIButton(nullptr, [] {}));
}

TEST_F(UINodeExtensionsTest, SetUIImageNeedsAnImage) {
    auto picture = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2));
    engine::Node& node = ui.AddNode("Picture", {100, 100});
    // A node without an Image is reported as false, and the same call succeeds once the Image is
    // there.
    EXPECT_FALSE(UINodeExtensions::SetUIImage(&node, picture));
    auto* image = node.AddComponent<engine::ui::Image>();
    EXPECT_TRUE(UINodeExtensions::SetUIImage(&node, picture));
    EXPECT_EQ(image->sprite, picture);
    EXPECT_FALSE(UINodeExtensions::SetUIImage(nullptr, picture));
}

TEST_F(UINodeExtensionsTest, AButtonBlockerCoversTheCanvasAndTakesTaps) {
    // As large as the default screen and clickable, so a tap that got past the blocker would be
    // counted in behindClicks.
    engine::Node& behind = ui.AddNode("Behind", {1080, 1920});
    behind.AddComponent<engine::ui::Image>();
    int behindClicks = 0;
    behind.AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++behindClicks; });

    engine::ui::Button* blocker = UINodeExtensions::AddButtonBlocker(ui.canvas().GetComponent<engine::ui::Canvas>());

    // An ASSERT, because the lines below dereference the blocker.
    ASSERT_NE(blocker, nullptr);
    engine::Node& node = blocker->node();
    EXPECT_EQ(node.name(), "Blocker");
    EXPECT_EQ(node.parent(), &ui.canvas());
    const auto& rect = RectTransform::Of(node);
    // Anchors from 0 to 1 with both offsets at zero make the rect equal to its parent, so the
    // blocker follows the canvas at whatever size it has.
    EXPECT_EQ(rect.anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(rect.anchorMax, glm::vec2(1, 1));
    EXPECT_EQ(rect.pivot, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(rect.offsetMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(0, 0));
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0, 0));
    // Alpha 0 keeps the blocker invisible, yet it still takes taps, as the click below shows.
    EXPECT_EQ(node.GetComponent<engine::ui::Image>()->color, (engine::ui::Color{1, 1, 1, 0}));

    int blocked = 0;
    blocker->onClick.AddListener([&] { ++blocked; });
    // Aimed at the node behind, but the blocker lies over it and gets the click instead.
    ui.Click(behind);
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(UINodeExtensions::AddButtonBlocker(nullptr), nullptr);
}

// ---- Rect positions and sizes ------------------------------------------------------

TEST_F(UINodeExtensionsTest, PositionsAndSizesAreTheRectsAnchoredValues) {
    engine::Node& node = ui.AddNode("Element", {300, 200}, {10, 20});
    auto* element = node.AddComponent<engine::ui::Image>();
    const auto& rect = RectTransform::Of(node);

    EXPECT_EQ(UINodeExtensions::GetUIElementPositionY(&node), 20);
    // The full height comes off the anchored y, not half of it, so that y counts as the upper
    // edge: 20 - 200 = -180.
    EXPECT_EQ(UINodeExtensions::GetUIElementBottomY(&node), 20 - 200);
    EXPECT_TRUE(UINodeExtensions::SetUIElementPosition(&node, 1, 2));
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(1, 2));
    // The setters for one axis must leave the other alone: x becomes 5 while y keeps its 2, and
    // later y becomes 8 while x keeps its 5.
    EXPECT_TRUE(UINodeExtensions::SetUIElementPositionX(&node, 5));
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(5, 2));
    EXPECT_TRUE(UINodeExtensions::SetUIElementPositionY(&node, 7));
    EXPECT_TRUE(UINodeExtensions::SetUIElementPositionY(element, 8));
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(5, 8));

    EXPECT_TRUE(UINodeExtensions::SetUIElementWidth(&node, 120));
    EXPECT_TRUE(UINodeExtensions::SetUIElementHeight(element, 80));
    EXPECT_EQ(rect.sizeDelta, glm::vec2(120, 80));
    EXPECT_TRUE(UINodeExtensions::SetUIElementWidth(element, 140));
    EXPECT_TRUE(UINodeExtensions::SetUIElementHeight(&node, 90));
    EXPECT_EQ(rect.sizeDelta, glm::vec2(140, 90));
    EXPECT_TRUE(UINodeExtensions::SetUIElementSize(&node, 60, 40));
    EXPECT_EQ(rect.sizeDelta, glm::vec2(60, 40));
    EXPECT_EQ(UINodeExtensions::GetUIElementWidth(element), 60);
    EXPECT_EQ(UINodeExtensions::GetUIElementHeight(&node), 40);
}

TEST_F(UINodeExtensionsTest, TheSizeIsTheLaidOutRectNotTheSizeDelta) {
    engine::Node& panel = ui.AddNode("Panel", {400, 300});
    engine::Node& stretched = ui.AddStretchedNode("Fill", &panel);
    // On a stretched rect the size delta is the difference to the parent: 400 - 20 = 380 and 300 -
    // 10 = 290. Reading the delta as the size would give negative values.
    RectTransform::Of(stretched).sizeDelta = {-20, -10};
    auto* element = stretched.AddComponent<engine::ui::Image>();

    EXPECT_EQ(UINodeExtensions::GetUIElementSize(&stretched), glm::vec2(380, 290));
    EXPECT_EQ(UINodeExtensions::GetUIElementSize(element), glm::vec2(380, 290));
    EXPECT_EQ(UINodeExtensions::GetUIElementHeight(element), 290);
}

TEST_F(UINodeExtensionsTest, WithoutNodeOrRectNothingIsReadOrWritten) {
    engine::Node* bare = engine::Node::Create("NoRect");
    // The cast is needed because a braced list of a Node* and a plain nullptr has no common
    // element type to deduce.
    for (engine::Node* node : {bare, static_cast<engine::Node*>(nullptr)}) {
        SCOPED_TRACE(node ? "no rect" : "no node");
        EXPECT_FALSE(UINodeExtensions::SetUIElementPosition(node, 1, 2));
        EXPECT_FALSE(UINodeExtensions::SetUIElementPositionX(node, 1));
        EXPECT_FALSE(UINodeExtensions::SetUIElementPositionY(node, 1));
        EXPECT_FALSE(UINodeExtensions::SetUIElementWidth(node, 1));
        EXPECT_FALSE(UINodeExtensions::SetUIElementHeight(node, 1));
        EXPECT_FALSE(UINodeExtensions::SetUIElementSize(node, 1, 1));
        // The plain number getters answer 0 here, which a caller can't tell from a real 0;
        // GetUIElementSize returns an empty optional and so can be told apart.
        EXPECT_EQ(UINodeExtensions::GetUIElementPositionY(node), 0);
        EXPECT_EQ(UINodeExtensions::GetUIElementBottomY(node), 0);
        EXPECT_EQ(UINodeExtensions::GetUIElementHeight(node), 0);
        EXPECT_EQ(UINodeExtensions::GetUIElementSize(node), std::nullopt);
    }
    EXPECT_EQ(RectTransform::Find(bare), nullptr) << "a rect was added on the way";
    const engine::Component* none = nullptr;
    EXPECT_FALSE(UINodeExtensions::SetUIElementPositionY(none, 1));
    EXPECT_EQ(UINodeExtensions::GetUIElementWidth(none), 0);
    EXPECT_EQ(UINodeExtensions::GetUIElementSize(none), std::nullopt);
}

// ---- Text measurement --------------------------------------------------------------

TEST_F(UINodeExtensionsTest, CalcTextSizeMeasuresForTheGivenExtents) {
    engine::ui::Text* text = AddText({30, 100}, "abcdef");
    // Measures the string passed in, not the text's own content. An extent of 0 means no limit, so
    // eight characters stay on one line: 8 * 10 = 80.
    EXPECT_EQ(UINodeExtensions::CalcTextSize(text, "abcdefgh", 0, 0), glm::vec2(80, 10));
    // At a width of 40 the text's own abcdef breaks into abcd and ef, which gives 40 x 20. Without
    // extents the size delta's 30 applies, with the lines abc and def.
    EXPECT_EQ(UINodeExtensions::CalcTextSize(text, 40, 0), glm::vec2(40, 20));
    EXPECT_EQ(UINodeExtensions::CalcTextSize(text), glm::vec2(30, 20)) << "the size delta as extents";
    EXPECT_EQ(UINodeExtensions::CalcTextSize(nullptr), glm::vec2(0, 0));
}

TEST_F(UINodeExtensionsTest, AdjustSizesTheRectToTheText) {
    engine::ui::Text* text = AddText({30, 100}, "abcdef");
    // Two lines of three characters make 20. Only the height is written, so the 30 that caused the
    // wrapping stays.
    EXPECT_EQ(UINodeExtensions::AdjustHeight(text), 20);
    EXPECT_EQ(RectTransform::Of(text->node()).sizeDelta, glm::vec2(30, 20));

    // With overflow the text no longer wraps at 30, so AdjustWidth finds one line of 6 * 10 = 60.
    // The height keeps its 20 from before.
    text->horizontalOverflow = engine::ui::Text::HorizontalOverflow::Overflow;
    EXPECT_EQ(UINodeExtensions::AdjustWidth(text), 60);
    EXPECT_EQ(RectTransform::Of(text->node()).sizeDelta, glm::vec2(60, 20));
    EXPECT_EQ(UINodeExtensions::AdjustWidth(nullptr), 0);
    EXPECT_EQ(UINodeExtensions::AdjustHeight(nullptr), 0);
}

TEST_F(UINodeExtensionsTest, CalcTextLineNumberCountsLinesOfTheTextsWidth) {
    struct Case {
        const char* name;
        float width;
        const char* content;
        int expected;
    };
    // A width of 20 breaks abcde into ab, cd and e. A line feed ends its line but opens no new one
    // at the end of the text, while an empty line in the middle counts. Where not even one
    // character fits, counting stops, so only a line already ended by a line feed is left.
    const Case cases[] = {
        {"empty", 100, "", 0},
        {"one line", 100, "abc", 1},
        {"wrapped", 20, "abcde", 3},
        {"a line feed ends a line", 100, "ab\ncd", 2},
        {"a trailing line feed", 100, "ab\n", 1},
        {"blank lines", 100, "a\n\nb", 3},
        {"too narrow for any character", 5, "abc", 0},
        {"too narrow after a line feed", 5, "\nabc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a Text of its own, so no width or content carries over from the case
        // before.
        EXPECT_EQ(UINodeExtensions::CalcTextLineNumber(AddText({c.width, 40}, c.content)), c.expected);
    }
    EXPECT_EQ(UINodeExtensions::CalcTextLineNumber(nullptr), 0);
}

// ---- Fitting to the screen ---------------------------------------------------------

TEST_F(UINodeExtensionsTest, CenterFitScaleCoversTheSafeAreaKeepingTheAspect) {
    struct Case {
        const char* name;
        engine::Rect safeArea;
        float scaleFactor;
        glm::vec2 expected;
    };
    // The larger of the two ratios wins, so the picture covers the area and may stick out on the
    // other axis: 2340 / 1920 = 1.21875 beats 1080 / 1080 = 1, and 1440 / 1080 beats 1920 / 1920.
    // The canvas scale factor then divides the result: 1.21875 / 2 = 0.609375.
    const Case cases[] = {
        {"taller screen: the width grows", {0, 0, 1080, 2340}, 1, {1.21875f, 1.21875f}},
        {"wider screen: the height grows", {0, 0, 1440, 1920}, 1, {1.3333334f, 1.3333334f}},
        {"same aspect", {0, 0, 540, 960}, 1, {0.5f, 0.5f}},
        {"canvas units", {0, 0, 1080, 2340}, 2, {0.609375f, 0.609375f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetSafeArea(c.safeArea);
        // The canvas is shared by all cases, so the factor has to be set in each one.
        ui.canvas().GetComponent<engine::ui::Canvas>()->SetScaleFactor(c.scaleFactor);
        engine::Node& node = ui.AddNode("Background", {1080, 1920});
        EXPECT_EQ(UINodeExtensions::CenterFitScale(&node, 1080, 1920), c.expected);
        // Only x and y are scaled; z stays at 1.
        EXPECT_EQ(node.transform().localScale(), glm::vec3(c.expected, 1));
    }
}

TEST_F(UINodeExtensionsTest, CenterFitScaleTakesTheOriginFromThePictureOrTheSizeDelta) {
    engine::Screen::SetSafeArea({0, 0, 1080, 2340});
    engine::Node& node = ui.AddNode("Background", {540, 960});
    auto* image = node.AddComponent<engine::ui::Image>();
    // The image form wants the picture's size and does not fall back to the rect, although the
    // rect has one.
    EXPECT_EQ(UINodeExtensions::CenterFitScale(image), std::nullopt) << "no picture";
    // The node form takes the size delta as the origin: the larger of 1080 / 540 = 2 and 2340 /
    // 960 = 2.4375.
    EXPECT_EQ(UINodeExtensions::CenterFitScale(&node), glm::vec2(2.4375f, 2.4375f));

    image->sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(216, 384));
    // Now the picture's 216 x 384 counts: the larger of 1080 / 216 = 5 and 2340 / 384 = 6.09375.
    // The scale set by the call before does not add to it.
    EXPECT_EQ(UINodeExtensions::CenterFitScale(image), glm::vec2(6.09375f, 6.09375f));
    EXPECT_EQ(node.transform().localScale(), glm::vec3(6.09375f, 6.09375f, 1));
}

TEST_F(UINodeExtensionsTest, CenterFitScaleWithNothingToFitLeavesTheNode) {
    engine::Node& node = ui.AddNode("Background", {0, 1920});
    // A scale other than 1 on every axis, so that any write by the calls below would show, even
    // one that only reset z.
    node.transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(UINodeExtensions::CenterFitScale(&node, 0, 1920), std::nullopt);
    EXPECT_EQ(UINodeExtensions::CenterFitScale(&node, 1080, 0), std::nullopt);
    EXPECT_EQ(UINodeExtensions::CenterFitScale(&node), std::nullopt) << "a size delta without width";
    // A safe area without height is refused as well, though the width alone would still give a
    // ratio.
    engine::Screen::SetSafeArea({0, 0, 1080, 0});
    EXPECT_EQ(UINodeExtensions::CenterFitScale(&node, 1080, 1920), std::nullopt);
    EXPECT_EQ(node.transform().localScale(), glm::vec3(2, 2, 2));

    EXPECT_EQ(UINodeExtensions::CenterFitScale(nullptr, 1080, 1920), std::nullopt);
    const engine::ui::Image* noImage = nullptr;
    EXPECT_EQ(UINodeExtensions::CenterFitScale(noImage), std::nullopt);
    EXPECT_EQ(UINodeExtensions::CenterFitScale(engine::Node::Create("NoRect")), std::nullopt);
}

TEST(UINodeExtensionsColorTest, UpdateColorReadsRRGGBB) {
    // No canvas is needed here, so the test stands outside the fixture and keeps a loop of its own
    // alive to the end.
    engine::testing::Loop loop;
    auto* graphic = engine::Node::Create("Graphic")->AddComponent<engine::ui::Image>();
    // Starts half transparent to show that the update also sets alpha, to 1.
    graphic->color = {0, 0, 0, 0.5f};
    UINodeExtensions::UpdateColor(graphic, 0x3366CC);
    // Each byte is divided by 255: 0x33 is 51, which gives 0.2, 0x66 gives 0.4 and 0xCC gives 0.8.
    EXPECT_EQ(graphic->color, (engine::ui::Color{0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1}));
    // The 0x7F on top is not read as an alpha value; what remains is 00FF00, pure green.
    UINodeExtensions::UpdateColor(graphic, 0x7F00FF00);
    EXPECT_EQ(graphic->color, (engine::ui::Color{0, 1, 0, 1})) << "bits above the red byte are ignored";
    UINodeExtensions::UpdateColor(nullptr, 0xFFFFFF);
}

}  // namespace
}  // namespace ktplox
