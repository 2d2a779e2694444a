/*
 * Checks MarqueeText, which centres a text that fits its box and scrolls a wider one from right to
 * left in a loop. StartBox builds a box with a child text and runs one frame so that the marquee
 * measures it; the tests then step time and read the text's position through X(). Widths follow
 * from the character count, so every expected offset can be worked out by hand.
 */
#include "app/widgets/MarqueeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsupport/AppTestFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

using engine::ui::RectTransform;

constexpr float BOX_WIDTH = 100;
// With the fixed-advance measurer each character is one font size wide.
constexpr int FONT_SIZE = 10;

class MarqueeTextTest : public testing::AppTestFixture {
protected:
    // A started box of BOX_WIDTH with its child "Text" showing content.
    void StartBox(const std::string& content, float padding) {
        box = &ui.AddNode("Box", {BOX_WIDTH, 30});
        auto& textNode = ui.AddNode("Text", {BOX_WIDTH, 30}, {0, 0}, box);
        text = textNode.AddComponent<engine::ui::Text>();
        text->fontSize = FONT_SIZE;
        text->SetText(content);
        textRect = RectTransform::Find(&textNode);
        marquee = box->AddComponent<MarqueeText>();
        marquee->horizontalPadding = padding;
        // The frame that starts the marquee doesn't move the text yet, so tests see the starting
        // offset right after this call.
        loop.Step();
    }

    float X() const { return textRect->anchoredPosition.x; }

    engine::testing::UiTestCanvas ui;
    engine::Node* box = nullptr;
    engine::ui::Text* text = nullptr;
    RectTransform* textRect = nullptr;
    MarqueeText* marquee = nullptr;
};

TEST_F(MarqueeTextTest, ATextThatFitsGetsTheRoomWidthAtTheCentreAndStays) {
    StartBox("abc", 10);
    EXPECT_EQ(text->text(), "abc");
    // The padding is taken off on both sides: 100 - 2 * 10 = 80. The text itself is 30 wide, so it
    // fits.
    EXPECT_FLOAT_EQ(textRect->sizeDelta.x, BOX_WIDTH - 20);
    EXPECT_EQ(textRect->anchoredPosition, glm::vec2(0, 0));
    // StartBox adds no Mask, so the marquee has put it on the box itself.
    EXPECT_NE(box->GetComponent<engine::ui::Mask>(), nullptr);
    loop.Step(10);
    EXPECT_EQ(textRect->anchoredPosition, glm::vec2(0, 0));
}

TEST_F(MarqueeTextTest, WithoutPaddingItScrollsExactlyWhenWiderThanTheBox) {
    struct Case {
        std::string content;
        bool scrolls;
    };
    // 10 characters are exactly 100 wide, equal to the box, and stay; the 11th makes 110 and
    // scrolls.
    for (const Case& c : {Case{"abcdefghij", false}, Case{"abcdefghijk", true}}) {
        StartBox(c.content, 0);
        loop.Step(3);
        EXPECT_EQ(X() != 0, c.scrolls) << c.content;
        // The next case builds its own box, so this one has to be gone first; the fixture's
        // pointers are replaced by StartBox.
        engine::Destroy(box);
        loop.Step();
    }
}

TEST_F(MarqueeTextTest, ScrollStartsJustRightOfTheBoxMovesABoxWidthPerThreeSecondsAndStartsOver) {
    StartBox("abcdefghijk", 0);  // 110 wide
    // Half the box plus half the text, 50 + 55 = 105: the text's left edge then touches the box's
    // right edge.
    const float maxOffset = BOX_WIDTH / 2 + 110.0f / 2;
    EXPECT_FLOAT_EQ(textRect->sizeDelta.x, 110);
    EXPECT_FLOAT_EQ(X(), maxOffset);

    loop.Step(1, 0.03);  // a hundredth of the box
    EXPECT_NEAR(X(), maxOffset - 1, 1e-3);

    loop.Step(21, 0.3);  // a tenth of the box each
    // 105 - 1 - 210 = -106, just past -105, where the text has left the box. The small first step
    // keeps the run from ending exactly on that limit, where rounding would decide. The jump back
    // to 105 comes with the next frame.
    EXPECT_NEAR(X(), maxOffset - 1 - 210, 1e-3);
    loop.Step(1, 0.3);   // fully out on the left: back to the right
    EXPECT_FLOAT_EQ(X(), maxOffset);
    loop.Step(1, 0.3);
    EXPECT_NEAR(X(), maxOffset - 10, 1e-3);
}

TEST_F(MarqueeTextTest, EnablingTheBoxAgainRestartsFromTheRight) {
    StartBox("abcdefghijk", 0);
    loop.Step(12, 0.3);
    // 12 frames of 10 units bring the text from 105 to -15.
    ASSERT_LT(X(), 0);
    box->SetActive(false);
    box->SetActive(true);
    EXPECT_FLOAT_EQ(X(), BOX_WIDTH / 2 + 110.0f / 2);
}

TEST_F(MarqueeTextTest, AnUpdateWhileHiddenScrollsOnceTheBoxIsShownWithoutAnError) {
    StartBox("ab", 0);
    std::vector<engine::LogKind> logged;
    engine::Log::MessageReceived().Add(
        [&](engine::LogKind kind, const std::string&, const std::string&) { logged.push_back(kind); });
    box->SetActive(false);
    // No scroll can run on a hidden box, so the call only stores the text; the scroll begins when
    // the box is shown, again at 105.
    marquee->UpdateText("abcdefghijk");
    EXPECT_EQ(text->text(), "abcdefghijk");
    EXPECT_TRUE(logged.empty());
    box->SetActive(true);
    EXPECT_FLOAT_EQ(X(), BOX_WIDTH / 2 + 110.0f / 2);
    loop.Step(1, 0.3);
    EXPECT_NEAR(X(), BOX_WIDTH / 2 + 110.0f / 2 - 10, 1e-3);
}

TEST_F(MarqueeTextTest, UpdateTextWithAFittingContentStopsTheScroll) {
    StartBox("abcdefghijk", 0);
    loop.Step(5, 0.3);
    marquee->UpdateText("ab");
    EXPECT_EQ(text->text(), "ab");
    EXPECT_EQ(textRect->anchoredPosition, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(textRect->sizeDelta.x, BOX_WIDTH);
    // The earlier scroll had reached 55; if it were still running, these frames would move the
    // text off the centre again.
    loop.Step(5, 0.3);
    EXPECT_EQ(textRect->anchoredPosition, glm::vec2(0, 0));
}

}  // namespace
}  // namespace ktplox
