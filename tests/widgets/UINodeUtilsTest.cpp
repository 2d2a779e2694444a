/*
 * Exercises the UINodeUtils helpers: counting the characters that fit a text line, relabelling and
 * rewiring buttons, switching nodes on and off, fitting sizes, clearing children, looking up
 * components and loading packaged pictures. Most tests use a fixture that builds nodes on a test
 * canvas, call a helper and read the node or component back; two pure calculations run without it.
 * Many also pass null nodes or the names of missing children, for which the helpers answer false,
 * zero or nullptr, or do nothing.
 */
#include "app/widgets/UINodeUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appsupport/AppTestFixture.h"
#include "engine/core/Screen.h"
#include "engine/core/Text.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/ScopedEnvironment.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;

// With the fixed-advance measurer every character is FONT_SIZE wide.
constexpr int FONT_SIZE = 10;

class UINodeUtilsTest : public testing::AppTestFixture {
protected:
    // The width decides how many characters fit: at a font size of 10, a width of 25 holds two.
    // The node is named "Text", and UpdateTextSetsTheNodesOwnText looks it up as a child by that
    // name, so the two have to change together.
    engine::ui::Text* AddText(float width, const std::string& content = "") {
        auto* text = ui.AddNode("Text", {width, 40}).AddComponent<engine::ui::Text>();
        text->fontSize = FONT_SIZE;
        text->SetText(content);
        return text;
    }

    // The button has no child, so a test that needs a label has to add one itself.
    engine::Node& AddButton(const std::string& name) {
        engine::Node& node = ui.AddNode(name, {200, 100});
        node.AddComponent<engine::ui::Image>();
        node.AddComponent<engine::ui::Button>();
        return node;
    }

    engine::testing::UiTestCanvas ui;
};

// ---- Characters that fit a line ----------------------------------------------

TEST_F(UINodeUtilsTest, GetPreferredCharCountCountsWhatFitsOneLine) {
    // The content is UTF-8, but offset and expected count UTF-16 units, so a character outside the
    // basic plane takes two of them.
    struct Case {
        const char* name;
        float width;
        const char* content;
        int offset;
        int expected;
    };
    // A width of 25 takes two whole characters of 10, and a width of 20 takes exactly two. In the
    // rows with a pair, a is unit 0, the pair is units 1 and 2, and b is unit 3. Starting at 2
    // therefore leaves two units, the second half and b. At a width of 15 only a fits, and the
    // answer is 1 because a cut at 2 would split the pair.
    const Case cases[] = {
        {"a line feed ends the line and is counted", 100, "ab\ncd", 0, 3},
        {"the rest after the line feed", 100, "ab\ncd", 3, 2},
        {"a line feed alone", 100, "\n", 0, 1},
        {"the limit cuts", 25, "abcd", 0, 2},
        {"the limit cuts from the offset", 25, "abcd", 2, 2},
        {"exactly the width still fits", 20, "abc", 0, 2},
        {"nothing fits a narrow text", 5, "abc", 0, 0},
        {"CJK characters are one unit each", 100, "你好世界", 1, 3},
        {"a surrogate pair counts two units", 100, "a\xF0\x9F\x98\x80" "b", 0, 4},
        {"an offset inside a pair keeps its second half", 100, "a\xF0\x9F\x98\x80" "b", 2, 2},
        {"a pair that does not fit is left out whole", 15, "a\xF0\x9F\x98\x80" "b", 0, 1},
        {"an offset at the end", 100, "abc", 3, 0},
        {"an offset past the end", 100, "abc", 7, 0},
        {"a negative offset", 100, "abc", -1, 0},
        {"an empty content", 100, "", 0, 0},
    };
    // The content goes to the helper and is not set on the text, which stays empty and only lends
    // its width and font.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ui::Text* text = AddText(c.width);
        EXPECT_EQ(UINodeUtils::GetPreferredCharCount(text, c.content, c.offset), c.expected);
    }
    EXPECT_EQ(UINodeUtils::GetPreferredCharCount(nullptr, "abc", 0), 0);
}

TEST_F(UINodeUtilsTest, ALineCutAtTheCountShowsWholeCharacters) {
    // The literal is in two parts because b is a hex digit and would otherwise be read as part of
    // the escape before it.
    const std::string content = "a\xF0\x9F\x98\x80" "bc";
    engine::ui::Text* text = AddText(30);
    // The start lies inside the pair: units 2, 3 and 4 are its second half, b and c. The half
    // takes up a place in the count, so the count has to reach 3 for c to be shown, and the
    // substring then leaves the lone half out.
    const int count = UINodeUtils::GetPreferredCharCount(text, content, 2);
    EXPECT_EQ(engine::Utf16Substring(content, 2, static_cast<std::size_t>(count)), "bc");
}

TEST_F(UINodeUtilsTest, GetTextPreferredWidthMeasuresOneUnwrappedLine) {
    // The text is only two characters wide, yet six characters measure 6 * 10 = 60, so its own
    // width does not wrap them. With a line feed the longest line counts: "abcd" gives 40.
    engine::ui::Text* text = AddText(20);
    EXPECT_EQ(UINodeUtils::GetTextPreferredWidth(text, "abcdef"), 60);
    EXPECT_EQ(UINodeUtils::GetTextPreferredWidth(text, "ab\nabcd"), 40);
    EXPECT_EQ(UINodeUtils::GetTextPreferredWidth(nullptr, "abc"), 0);
}

// ---- Buttons and texts -------------------------------------------------------

TEST_F(UINodeUtilsTest, UpdateButtonReplacesTheCodesClickListenersButNotTheScenes) {
    engine::Node& node = AddButton("Button");
    auto* button = node.GetComponent<engine::ui::Button>();
    std::vector<std::string> clicks;
    // Persistent listeners are the ones that belong to the scene and survive UpdateButton. Those
    // added with AddListener are cleared before the new action goes in, otherwise "old" would
    // still be heard on the click.
    button->onClick.AddPersistentListener([&] { clicks.push_back("scene"); });
    button->onClick.AddListener([&] { clicks.push_back("old"); });

    EXPECT_TRUE(UINodeUtils::UpdateButton(&node, std::nullopt, [&] { clicks.push_back("new"); }));
    ui.Click(node);
    EXPECT_THAT(clicks, ElementsAre("scene", "new"));

    // std::nullopt leaves the label alone and a null action leaves the listeners alone, so this
    // call changes nothing and still succeeds.
    EXPECT_TRUE(UINodeUtils::UpdateButton(&node, std::nullopt, nullptr));
    clicks.clear();
    ui.Click(node);
    EXPECT_THAT(clicks, ElementsAre("scene", "new")) << "no action given keeps the listeners";
}

TEST_F(UINodeUtilsTest, UpdateButtonLabelsTheFirstDirectChildWithAText) {
    engine::Node& node = AddButton("Button");
    engine::Node& icon = ui.AddNode("Icon", {10, 10}, {0, 0}, &node);
    // This text comes before the label in depth-first order but is a grandchild of the button. A
    // search that went deeper than the direct children would write the label here.
    ui.AddNode("Nested", {10, 10}, {0, 0}, &icon).AddComponent<engine::ui::Text>()->SetText("nested");
    auto* first = ui.AddNode("Label", {10, 10}, {0, 0}, &node).AddComponent<engine::ui::Text>();
    auto* second = ui.AddNode("Other", {10, 10}, {0, 0}, &node).AddComponent<engine::ui::Text>();
    first->SetText("old");
    second->SetText("other");

    EXPECT_TRUE(UINodeUtils::UpdateButton(&node, "确定", nullptr));
    EXPECT_EQ(first->text(), "确定");
    EXPECT_EQ(second->text(), "other");
    EXPECT_EQ(icon.Find("Nested")->GetComponent<engine::ui::Text>()->text(), "nested");

    // Only std::nullopt means "keep the label"; an empty string is written like any other text.
    EXPECT_TRUE(UINodeUtils::UpdateButton(&node, "", nullptr));
    EXPECT_EQ(first->text(), "") << "an empty text is a text";
}

TEST_F(UINodeUtilsTest, UpdateButtonNeedsOnlyTheButton) {
    engine::Node& bare = AddButton("Bare");
    // The result tells whether a Button was found, not whether something was changed, so a label
    // with nowhere to go still answers true.
    EXPECT_TRUE(UINodeUtils::UpdateButton(&bare, "label", nullptr)) << "no child to label";
    EXPECT_FALSE(UINodeUtils::UpdateButton(&ui.AddNode("Plain", {10, 10}), "label", nullptr));
    EXPECT_FALSE(UINodeUtils::UpdateButton(nullptr, "label", [] {}));
}

TEST_F(UINodeUtilsTest, UpdateChildButtonFindsTheDirectChild) {
    engine::Node& parent = ui.AddNode("Parent", {500, 500});
    engine::Node& button = AddButton("OK");
    // AddButton does not take a parent, so the node has to be moved for the lookup by name to find
    // it as a direct child.
    button.SetParent(&parent);
    int clicks = 0;
    EXPECT_TRUE(UINodeUtils::UpdateChildButton(&parent, "OK", std::nullopt, [&] { ++clicks; }));
    button.GetComponent<engine::ui::Button>()->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(UINodeUtils::UpdateChildButton(&parent, "Missing", std::nullopt, [] {}));
    EXPECT_FALSE(UINodeUtils::UpdateChildButton(nullptr, "OK", std::nullopt, [] {}));
}

TEST_F(UINodeUtilsTest, UpdateTextSetsTheNodesOwnText) {
    engine::Node& parent = ui.AddNode("Parent", {500, 500});
    engine::ui::Text* text = AddText(100);
    text->node().SetParent(&parent);
    EXPECT_TRUE(UINodeUtils::UpdateText(&text->node(), "one"));
    EXPECT_EQ(text->text(), "one");
    EXPECT_TRUE(UINodeUtils::UpdateChildText(&parent, "Text", "two"));
    EXPECT_EQ(text->text(), "two");

    // The parent has a child with a Text but none of its own. UpdateText does not search the
    // children, unlike UpdateButton with its label.
    EXPECT_FALSE(UINodeUtils::UpdateText(&parent, "no text here"));
    EXPECT_FALSE(UINodeUtils::UpdateText(nullptr, "x"));
    EXPECT_FALSE(UINodeUtils::UpdateChildText(&parent, "Missing", "x"));
    EXPECT_FALSE(UINodeUtils::UpdateChildText(nullptr, "Text", "x"));
}

TEST_F(UINodeUtilsTest, ActiveFlagsOfNodesChildrenAndComponentsNodes) {
    engine::Node& parent = ui.AddNode("Parent", {500, 500});
    engine::Node& child = ui.AddNode("Child", {10, 10}, {0, 0}, &parent);
    auto* text = child.AddComponent<engine::ui::Text>();

    // Each call turns a flag to the opposite of what it was, so a helper that did nothing would
    // fail its check.
    UINodeUtils::UpdateChildNodeActive(&parent, "Child", false);
    EXPECT_FALSE(child.activeSelf());
    UINodeUtils::UpdateNodeActiveForComponent(text, true);
    EXPECT_TRUE(child.activeSelf());
    UINodeUtils::UpdateNodeActive(&parent, false);
    EXPECT_FALSE(parent.activeSelf());

    // The parent is inactive at this point, so a call that fell back on it when the child is
    // missing would switch it on and fail the last check.
    UINodeUtils::UpdateNodeActive(nullptr, true);
    UINodeUtils::UpdateChildNodeActive(nullptr, "Child", true);
    UINodeUtils::UpdateChildNodeActive(&parent, "Missing", true);
    UINodeUtils::UpdateNodeActiveForComponent(nullptr, true);
    EXPECT_FALSE(parent.activeSelf());
}

// ---- Sizes -----------------------------------------------------------------

TEST(UINodeUtilsSizeTest, AdjustElementSizeInContainerKeepsTheElementsAspect) {
    struct Case {
        const char* name;
        glm::vec2 element;
        glm::vec2 container;
        glm::vec2 expected;
    };
    // The results match scaling by the smaller of the two side ratios. For {200, 100} in {100,
    // 100} these are 0.5 and 1, which gives {100, 50}; for {4, 2} in {1080, 1920} they are 270 and
    // 960, which gives {1080, 540}. With a zero side on either one there is no usable ratio, and
    // the container's size comes back unchanged.
    const Case cases[] = {
        {"wider element: full width", {200, 100}, {100, 100}, {100, 50}},
        {"taller element: full height", {100, 200}, {100, 100}, {50, 100}},
        {"same aspect: the container", {200, 100}, {400, 200}, {400, 200}},
        {"smaller element grows", {4, 2}, {1080, 1920}, {1080, 540}},
        {"element without height", {100, 0}, {300, 200}, {300, 200}},
        {"element without width", {0, 100}, {300, 200}, {300, 200}},
        {"container without height", {100, 100}, {300, 0}, {300, 0}},
        {"container without width", {100, 100}, {0, 200}, {0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UINodeUtils::AdjustElementSizeInContainer(c.element, c.container), c.expected);
    }
}

// Near 1920 neighbouring floats lie about 0.00012 apart, so 1920.0001f is the next value up and
// has to pass, while a difference of 0.01 is too large. Beside zero the relative part shrinks to
// almost nothing, and the floor has to stay below 1e-30.
TEST(UINodeUtilsSizeTest, ApproximatelyIsRelativeWithAFloorAtZero) {
    EXPECT_TRUE(UINodeUtils::Approximately(0.0f, 0.0f));
    EXPECT_TRUE(UINodeUtils::Approximately(1920.0f, 1920.0001f));
    EXPECT_FALSE(UINodeUtils::Approximately(1920.0f, 1920.01f));
    EXPECT_FALSE(UINodeUtils::Approximately(0.0f, 1e-30f));
}

TEST_F(UINodeUtilsTest, ScaleValuesFollowTheScreenWidth) {
    // A width of 1440 is 4/3 of 1080, so 540 becomes 720 and {108, 54} becomes {144, 72}.
    engine::Screen::SetSize(1440, 2560);
    EXPECT_EQ(UINodeUtils::GetScaleValue(540), 720);
    EXPECT_EQ(UINodeUtils::GetScaleSize({108, 54}), glm::vec2(144, 72));
}

// ---- Children and components ---------------------------------------------------

TEST_F(UINodeUtilsTest, ClearAllChildrenDestroysEveryDirectChild) {
    engine::Node& parent = ui.AddNode("Parent", {500, 500});
    engine::Node& first = ui.AddNode("First", {10, 10}, {0, 0}, &parent);
    engine::Node& grandchild = ui.AddNode("Grandchild", {10, 10}, {0, 0}, &first);
    engine::Node& second = ui.AddNode("Second", {10, 10}, {0, 0}, &parent);

    UINodeUtils::ClearAllChildren(&parent);

    EXPECT_EQ(parent.childCount(), 0u);
    EXPECT_TRUE(first.IsDestroyed());
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_TRUE(grandchild.IsDestroyed());
    EXPECT_FALSE(parent.IsDestroyed());
    UINodeUtils::ClearAllChildren(nullptr);
    // The references above can be read only because destruction is deferred. This step releases
    // the nodes, so it has to stay after the checks.
    loop.Step();
}

TEST_F(UINodeUtilsTest, FindComponentOnNodePrefersTheNodeThenItsDirectChildren) {
    engine::Node& node = ui.AddNode("Node", {500, 500});
    engine::Node& plain = ui.AddNode("Plain", {10, 10}, {0, 0}, &node);
    // Plain is the first child but has no Text itself; the one below it is a grandchild and has to
    // be passed over in favour of First.
    ui.AddNode("Deep", {10, 10}, {0, 0}, &plain).AddComponent<engine::ui::Text>();
    auto* firstChild = ui.AddNode("First", {10, 10}, {0, 0}, &node).AddComponent<engine::ui::Text>();
    ui.AddNode("Second", {10, 10}, {0, 0}, &node).AddComponent<engine::ui::Text>();

    EXPECT_EQ(UINodeUtils::FindComponentOnNode<engine::ui::Text>(&node), firstChild);
    auto* own = node.AddComponent<engine::ui::Text>();
    EXPECT_EQ(UINodeUtils::FindComponentOnNode<engine::ui::Text>(&node), own);
    EXPECT_EQ(UINodeUtils::FindComponentOnNode<engine::ui::Button>(&node), nullptr);
    EXPECT_EQ(UINodeUtils::FindComponentOnNode<engine::ui::Text>(nullptr), nullptr);
}

TEST_F(UINodeUtilsTest, FindComponentInSceneTakesTheActiveNodeOfThatName) {
    // The inactive node is made first, so a lookup that stopped at the first node of that name
    // would miss the active one added later.
    engine::Node& hidden = ui.AddNode("Dialog", {10, 10});
    hidden.AddComponent<engine::ui::Text>();
    hidden.SetActive(false);
    EXPECT_EQ(UINodeUtils::FindComponentInScene<engine::ui::Text>("Dialog"), nullptr);

    auto* shown = ui.AddNode("Dialog", {10, 10}).AddComponent<engine::ui::Text>();
    EXPECT_EQ(UINodeUtils::FindComponentInScene<engine::ui::Text>("Dialog"), shown);
    EXPECT_EQ(UINodeUtils::FindComponentInScene<engine::ui::Button>("Dialog"), nullptr);
    EXPECT_EQ(UINodeUtils::FindComponentInScene<engine::ui::Text>(""), nullptr);
}

// ---- Packaged pictures ---------------------------------------------------------

TEST_F(UINodeUtilsTest, LoadSpriteFromResourceReadsAPackagedImage) {
    const auto assets = dataDir / "assets";
    std::filesystem::create_directories(assets / "pictures");
    // The sides differ and the only coloured pixel sits in a corner, so swapped sides or a flipped
    // row would show in the checks below.
    engine::Texture2D image(3, 2);
    image.SetPixel(2, 1, {10, 20, 30, 255});
    engine::Files::WriteBytes(assets / "pictures" / "dot.png", engine::ImageCodec::EncodePNG(image));
    // The file exists under a picture's name, so its nullptr comes from failed decoding and not
    // from a missing file.
    engine::Files::WriteText(assets / "pictures" / "notes.png", "not a picture");
    engine::testing::ScopedEnvironment environment;
    // The loader resolves its paths against this directory, so the variable has to be set before
    // the first load.
    environment.Set("KTPLOX_ASSETS_DIR", assets.string());

    auto sprite = UINodeUtils::LoadSpriteFromResource("pictures/dot.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Texture()->Width(), 3);
    EXPECT_EQ(sprite->Texture()->Height(), 2);
    EXPECT_EQ(sprite->Texture()->GetPixel(2, 1), (engine::Color32{10, 20, 30, 255}));
    EXPECT_EQ(sprite->TextureRect(), (engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->PixelsPerUnit(), 100.0f);

    EXPECT_EQ(UINodeUtils::LoadSpriteFromResource("pictures/missing.png"), nullptr);
    EXPECT_EQ(UINodeUtils::LoadSpriteFromResource("pictures/notes.png"), nullptr);
    // This path leads back to the existing dot.png, so nullptr means that a path climbing out of
    // the assets directory is refused, not that nothing was found.
    EXPECT_EQ(UINodeUtils::LoadSpriteFromResource("../assets/pictures/dot.png"), nullptr);
    EXPECT_EQ(UINodeUtils::LoadSpriteFromResource(""), nullptr);
}

}  // namespace
}  // namespace ktplox
