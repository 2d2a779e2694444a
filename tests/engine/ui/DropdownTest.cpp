/*
 * Tests a dropdown by clicking through a simulated canvas and reading back its value, caption and
 * item nodes. The fixture builds the control, its caption parts and a list template, hooks up a
 * listener that appends each notified value to a shared vector, and runs one step before a test
 * body starts. Opening fills the template's own content with one item per option, so the tests
 * look the items up there by index. Closing shows at once, while the removal of items and blocker
 * is checked after a further step.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui::RectTransform;

// One list item: a 50 high row pinned to the top of the list's content,
// with a label, an image and a check mark.
void BuildItem(Node& item) {
    auto& rect = RectTransform::Of(item);
    // Anchors along the parent's top edge with a zero width delta make the row as wide as the
    // content and 50 high, reaching downward from its top pivot.
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, 50};
    item.AddComponent<ui::Image>();
    auto* toggle = item.AddComponent<ui::Toggle>();
    Node* mark = Node::Create("Item Checkmark", &item);
    toggle->graphic = mark->AddComponent<ui::Image>();
    // Both child names come from Dropdown's constants, and the tests find the label and the image
    // of an open item by the same constants.
    Node::Create(ui::Dropdown::ITEM_LABEL, &item)->AddComponent<ui::Text>();
    Node::Create(ui::Dropdown::ITEM_IMAGE, &item)->AddComponent<ui::Image>();
}

// A 400 x 60 dropdown at the screen's centre with a caption text and image,
// and below it a 400 x 300 list template: a scroll rect whose content holds
// the items.
class DropdownTest : public ::testing::Test {
protected:
    DropdownTest() {
        Node& caption = ui.AddStretchedNode("Label", &dropdown.node());
        dropdown.captionText = caption.AddComponent<ui::Text>();
        dropdown.captionImage = ui.AddNode("Icon", {40, 40}, {-170, 0}, &dropdown.node()).AddComponent<ui::Image>();

        auto& list = AddControl<ui::ScrollRect>(ui, "Template", {400, 300}, {0, -180}, &dropdown.node());
        Node& viewport = ui.AddStretchedNode("Viewport", &list.node());
        viewport.AddComponent<ui::Mask>();
        Node& content = ui.AddNode("Content", {0, 0}, {0, 0}, &viewport);
        auto& contentRect = RectTransform::Of(content);
        // Starts with no height of its own; it measures 200 once four items of 50 are listed.
        contentRect.anchorMin = {0, 1};
        contentRect.anchorMax = {1, 1};
        contentRect.pivot = {0.5f, 1};
        list.viewport = &viewport;
        list.content = &content;
        list.horizontal = false;
        dropdown.template_ = &list.node();
        dropdown.itemTemplate = Prefab("Item", BuildItem);
        // Silent changes do not land here, so the vector tells them apart from notified ones.
        dropdown.onValueChanged.AddListener([this](int value) { changes.push_back(value); });
        dropdown.AddOptions(
            std::vector<std::string>{"创世星一区", "创世星二区", "未来星一区", "未来星二区"});
        // After this step the template is inactive and the caption filled, though nothing above
        // does either by hand; the tests take that as their starting state.
        loop.Step();
    }

    Node& Template() const { return *dropdown.template_; }
    Node& Content() const { return *Template().Find("Viewport/Content"); }
    Node& Item(std::size_t index) const { return *Content().GetChild(index); }
    const std::string& Caption() const { return dropdown.captionText->text(); }

    testing::Loop loop;
    testing::UiTestCanvas ui;
    // Built from ui, so it has to stay declared after it: members are initialised in declaration
    // order.
    ui::Dropdown& dropdown = AddControl<ui::Dropdown>(ui, "Dropdown", {400, 60});
    std::vector<int> changes;
};

TEST_F(DropdownTest, StartsClosedShowingTheFirstOption) {
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_FALSE(Template().activeSelf());
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(Caption(), "创世星一区");
    EXPECT_FALSE(dropdown.captionImage->enabled());
}

TEST_F(DropdownTest, ValueIsClampedToTheOptionsAndNotifiedOnChangeOnly) {
    dropdown.SetValue(2);
    EXPECT_EQ(Caption(), "未来星一区");
    dropdown.SetValue(2);
    // Four options give the range 0 to 3: 99 becomes 3 and -3 becomes 0, and the listener gets the
    // clamped number.
    dropdown.SetValue(99);
    EXPECT_EQ(dropdown.value(), 3);
    dropdown.SetValue(-3);
    EXPECT_EQ(dropdown.value(), 0);
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(Caption(), "创世星二区");
    EXPECT_THAT(changes, ElementsAre(2, 3, 0));

    // The value drops from 1 to 0 here without a notification, and with no options left a request
    // for 1 ends at 0 too.
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(Caption(), "");
    dropdown.SetValue(1);
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_THAT(changes, ElementsAre(2, 3, 0));
}

TEST_F(DropdownTest, CaptionShowsTheOptionsImage) {
    auto icon = Sprite::Create(std::make_shared<Texture2D>(2, 2));
    dropdown.AddOptions({{"with icon", icon}});
    dropdown.SetValue(4);
    EXPECT_EQ(Caption(), "with icon");
    EXPECT_EQ(dropdown.captionImage->sprite, icon);
    EXPECT_TRUE(dropdown.captionImage->enabled());
    dropdown.SetValue(0);
    EXPECT_EQ(dropdown.captionImage->sprite, nullptr);
    EXPECT_FALSE(dropdown.captionImage->enabled());
}

TEST_F(DropdownTest, ClickShowsOneItemPerOptionWithTheChosenOneOn) {
    dropdown.SetValue(1);
    ui.Click(dropdown.node());
    ASSERT_TRUE(dropdown.IsExpanded());
    EXPECT_TRUE(Template().activeSelf());
    ASSERT_EQ(Content().childCount(), 4u);
    EXPECT_EQ(Item(2).name(), "Item 2: 未来星一区");
    EXPECT_EQ(Item(2).Find(ui::Dropdown::ITEM_LABEL)->GetComponent<ui::Text>()->text(), "未来星一区");
    EXPECT_FALSE(Item(2).Find(ui::Dropdown::ITEM_IMAGE)->GetComponent<ui::Image>()->enabled());
    std::vector<bool> on;
    std::vector<float> tops;
    for (std::size_t i = 0; i < 4; ++i) {
        on.push_back(Item(i).GetComponent<ui::Toggle>()->isOn());
        tops.push_back(RectTransform::Of(Item(i)).anchoredPosition.y);
    }
    EXPECT_THAT(on, ElementsAre(false, true, false, false));
    EXPECT_FALSE(Item(0).Find("Item Checkmark")->activeSelf());
    EXPECT_TRUE(Item(1).Find("Item Checkmark")->activeSelf());
    // Item i starts 50 x i below the content's top, and four rows make up the height of 200.
    EXPECT_THAT(tops, ElementsAre(0, -50, -100, -150));
    EXPECT_FLOAT_EQ(RectTransform::Of(Content()).size().y, 200);
    // The single entry is from SetValue(1); showing that item's toggle as on while the list opens
    // adds none.
    EXPECT_THAT(changes, ElementsAre(1));
}

TEST_F(DropdownTest, ClickOnAnItemPicksItAndCloses) {
    ui.Click(dropdown.node());
    ui.Click(Item(3));
    EXPECT_EQ(dropdown.value(), 3);
    EXPECT_EQ(Caption(), "未来星二区");
    EXPECT_THAT(changes, ElementsAre(3));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_FALSE(Template().activeSelf());
    // The old items are gone after this step. Item() looks up by child index, so leftovers would
    // confuse the next Item(3).
    loop.Step();
    EXPECT_EQ(Content().childCount(), 0u);

    // Picking the chosen one again closes the list without a change.
    ui.Click(dropdown.node());
    ui.Click(Item(3));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_THAT(changes, ElementsAre(3));
}

TEST_F(DropdownTest, PressOutsideOrOnTheDropdownCloses) {
    ui.Click(dropdown.node());
    ui.PressAt({5, 5});
    EXPECT_FALSE(dropdown.IsExpanded());
    ui.ReleaseAt({5, 5});

    ui.Click(dropdown.node());
    ASSERT_TRUE(dropdown.IsExpanded());
    ui.Click(dropdown.node());
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_THAT(changes, IsEmpty());

    // Shown by code, it stays open until the selection moves on.
    dropdown.Show();
    loop.Step();
    EXPECT_TRUE(dropdown.IsExpanded());
}

// A save button below the dropdown, drawn after it, that the open list covers
// (screen y 610 to 910 against the list's 630 to 930).
TEST_F(DropdownTest, TheOpenListAndItsBlockerKeepTapsFromControlsBelow) {
    int saves = 0;
    auto& save = AddControl<ui::Button>(ui, "Save", {600, 300}, {0, -200});
    save.onClick.AddListener([&] { ++saves; });
    loop.Step();

    ui.Click(dropdown.node());
    // Item 3 spans screen y 730 to 780, inside the button's area, so a tap that fell through would
    // count as a save.
    ui.Click(Item(3));
    EXPECT_EQ(dropdown.value(), 3);
    EXPECT_EQ(saves, 0);
    loop.Step();
    EXPECT_EQ(ui.canvas().Find(ui::Dropdown::BLOCKER), nullptr);

    // Outside the list but on the button: the tap only closes the list.
    ui.Click(dropdown.node());
    ASSERT_TRUE(dropdown.IsExpanded());
    // x 800 is right of the list (340 to 740) and still within the button (240 to 840).
    ui.PressAt({800, 700});
    ui.ReleaseAt({800, 700});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(saves, 0);

    // With list and blocker gone the button takes taps again, so the zero counts above came from
    // its being covered, not from a dead button.
    ui.Click(save.node());
    EXPECT_EQ(saves, 1);
}

TEST_F(DropdownTest, NotInteractableDropdownDoesNotOpen) {
    dropdown.SetInteractable(false);
    ui.Click(dropdown.node());
    dropdown.Show();
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_FALSE(Template().activeSelf());
}

TEST_F(DropdownTest, DeactivatingOrDestroyingTheDropdownClosesItsList) {
    ui.Click(dropdown.node());
    dropdown.node().SetActive(false);
    EXPECT_FALSE(dropdown.IsExpanded());
    loop.Step();
    EXPECT_EQ(Content().childCount(), 0u);

    dropdown.node().SetActive(true);
    ui.Click(dropdown.node());
    ASSERT_TRUE(dropdown.IsExpanded());
    // The reference turns false once the item is destroyed, which shows that the items of an open
    // list go with the dropdown.
    Ref<Node> item = &Item(0);
    Destroy(&dropdown.node());
    loop.Step();
    EXPECT_FALSE(item);
}

}  // namespace
}  // namespace engine::uitest
