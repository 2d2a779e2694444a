/*
 * Checks the minimum, preferred and flexible sizes that a rect asks of a layout, for text, for
 * images and for explicit layout elements. Each test builds one node, sets its components and
 * queries the utility directly; no frame has to run, so the answers follow the components' current
 * values.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ui::Axis;
using ui::LayoutUtility;
using ui::RectTransform;

class LayoutUtilityTest : public ::testing::Test {
protected:
    // 25 characters at font size 10 (fixed advance): 250 wide, or three
    // lines (30 high) in its 100-wide rect.
    ui::Text& AddText() {
        // The text has no spaces, so it can only break inside the word: ten characters of 10 units
        // fill a line of 100, giving lines of 10, 10 and 5.
        auto* text = ui.AddNode("Label", {100.0f, 20.0f}).AddComponent<ui::Text>();
        text->fontSize = 10;
        text->SetText("abcdefghijklmnopqrstuvwxy");
        return *text;
    }

    // The utility takes a rect, not a component, so this goes from either kind of component to the
    // rect of its node.
    static const RectTransform& RectOf(const Component& component) { return RectTransform::Of(component.node()); }

    testing::Loop loop;
    testing::UiTestCanvas ui;
};

TEST_F(LayoutUtilityTest, TextAsksForItsPreferredSizesAndNothingMore) {
    const RectTransform& rect = RectOf(AddText());

    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 250.0f);
    // The height depends on the width the rect has now, 100, not on the preferred width of 250.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Vertical), 30.0f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinSize(rect, Axis::Horizontal), 0.0f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleSize(rect, Axis::Vertical), 0.0f);
}

// A value set on the element replaces the text's own, even a smaller one, so the result is not
// simply the larger of the two. Values left unset still come from the text.
TEST_F(LayoutUtilityTest, ElementValuesThatAreSetWin) {
    ui::Text& text = AddText();
    auto* element = text.node().AddComponent<ui::LayoutElement>();
    element->preferredWidth = 40.0f;  // below what the text needs: still wins
    element->flexibleWidth = 2.0f;
    element->minHeight = 50.0f;  // preferred height is never below it

    const RectTransform& rect = RectOf(text);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 40.0f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleSize(rect, Axis::Horizontal), 2.0f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinSize(rect, Axis::Vertical), 50.0f);
    // The text alone would give 30, which the minimum of 50 raises.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Vertical), 50.0f);

    // A disabled element no longer counts, so the width falls back to the text's 250.
    element->SetEnabled(false);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 250.0f);
}

TEST_F(LayoutUtilityTest, ImageAsksForItsSpritePixelSize) {
    auto* image = ui.AddNode("Picture", {10.0f, 10.0f}).AddComponent<ui::Image>();
    const RectTransform& rect = RectOf(*image);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 0.0f);

    // The sprite covers only part of its 64 x 32 texture, so the expected 48 x 24 shows that the
    // sprite's rect counts, not the texture.
    image->sprite = Sprite::Create(std::make_shared<Texture2D>(64, 32), Rect{0.0f, 0.0f, 48.0f, 24.0f});

    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 48.0f);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Vertical), 24.0f);
}

TEST_F(LayoutUtilityTest, SlicedImageCannotShrinkBelowItsBorder) {
    auto* image = ui.AddNode("Bubble", {10.0f, 10.0f}).AddComponent<ui::Image>();
    const RectTransform& rect = RectOf(*image);
    image->sprite = Sprite::Create(std::make_shared<Texture2D>(64, 32), Rect{0.0f, 0.0f, 64.0f, 32.0f},
                                   {0.5f, 0.5f}, 100.0f, {10.0f, 4.0f, 12.0f, 6.0f});
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinSize(rect, Axis::Horizontal), 0.0f);  // a simple image stretches freely

    for (auto type : {ui::Image::Type::Sliced, ui::Image::Type::Tiled}) {
        image->type = type;
        // The first and third border values add up across, 10 + 12, and the second and fourth
        // upwards, 4 + 6. The preferred size stays that of the sprite.
        EXPECT_FLOAT_EQ(LayoutUtility::GetMinSize(rect, Axis::Horizontal), 22.0f);
        EXPECT_FLOAT_EQ(LayoutUtility::GetMinSize(rect, Axis::Vertical), 10.0f);
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Horizontal), 64.0f);
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(rect, Axis::Vertical), 32.0f);
    }
}

}  // namespace
}  // namespace engine::uitest
