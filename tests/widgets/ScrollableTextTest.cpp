/*
 * Checks a ticker that shows a long text through a window of five characters and moves it on every
 * half second. StartTicker has to run first in each test, as it sets the text and ticker used
 * afterwards; Windows then steps the loop and collects what is shown.
 */
#include "app/widgets/ScrollableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsupport/AppTestFixture.h"
#include "engine/ui/Text.h"
#include "support/UiTestCanvas.h"

namespace ktplox {
namespace {

// With the fixed-advance measurer and font size 10, five characters fit the 50 wide text.
constexpr float TEXT_WIDTH = 50;
constexpr int FONT_SIZE = 10;
constexpr double FRAME = 0.1;
constexpr int FRAMES_PER_STEP = 5;  // the ticker's half second

class ScrollableTextTest : public testing::AppTestFixture {
protected:
    void StartTicker(const std::string& content, engine::Node* parent = nullptr) {
        auto& node = ui.AddNode("Ticker", {TEXT_WIDTH, 20}, {0, 0}, parent);
        text = node.AddComponent<engine::ui::Text>();
        text->fontSize = FONT_SIZE;
        text->SetText(content);
        // Added after SetText, so the content is in place when the frame below starts the ticker.
        // That frame does not count towards the first half second.
        ticker = node.AddComponent<ScrollableText>();
        loop.Step(1, FRAME);
    }

    // The text shown now and after each of the next steps of the ticker.
    std::vector<std::string> Windows(int steps) {
        // Taken before any step, so the result has steps + 1 entries.
        std::vector<std::string> shown{text->text()};
        for (int i = 0; i < steps; ++i) {
            loop.Step(FRAMES_PER_STEP, FRAME);
            shown.push_back(text->text());
        }
        return shown;
    }

    engine::testing::UiTestCanvas ui;
    engine::ui::Text* text = nullptr;
    ScrollableText* ticker = nullptr;
};

TEST_F(ScrollableTextTest, AContentThatFitsIsShownWholeAndNeverChanges) {
    StartTicker("abc");
    EXPECT_EQ(Windows(4), std::vector<std::string>(5, "abc"));
}

TEST_F(ScrollableTextTest, ALongContentMovesOnOneCharacterEveryHalfSecondAndStartsOverAfterTheEnd) {
    StartTicker("abcdefgh");
    EXPECT_EQ(text->text(), "abcde");
    loop.Step(FRAMES_PER_STEP - 1, FRAME);
    EXPECT_EQ(text->text(), "abcde") << "moved before half a second";
    loop.Step(1, FRAME);
    EXPECT_EQ(text->text(), "bcdef");
    // With defgh the last character has been shown, so the next step goes back to abcde instead of
    // shrinking to efgh.
    EXPECT_EQ(Windows(4), (std::vector<std::string>{"bcdef", "cdefg", "defgh", "abcde", "bcdef"}));
}

TEST_F(ScrollableTextTest, ALineFeedEndsTheWindowAndBelongsToIt) {
    StartTicker("ab\ncdef");
    // The line feed cuts the window short, down to a line feed alone at the third position. The
    // window cdef reaches the end, so the ticker then starts over.
    EXPECT_EQ(Windows(4), (std::vector<std::string>{"ab\n", "b\n", "\n", "cdef", "ab\n"}));
}

TEST_F(ScrollableTextTest, UpdateTextOnAnInactiveNodeShowsNothingNewUntilItIsEnabled) {
    StartTicker("abc");
    text->node().SetActive(false);
    ticker->UpdateText("abcdefgh");
    loop.Step(FRAMES_PER_STEP * 2, FRAME);
    EXPECT_EQ(text->text(), "abc");
    // Enabling shows the first window of the new content at once, before any frame has run.
    text->node().SetActive(true);
    EXPECT_EQ(Windows(1), (std::vector<std::string>{"abcde", "bcdef"}));
}

TEST_F(ScrollableTextTest, UnderAnInactiveParentTheTickerWaitsForTheParent) {
    auto& panel = ui.AddNode("Panel", {200, 200});
    StartTicker("abc", &panel);
    // The ticker's own node stays active here; only its parent is off.
    panel.SetActive(false);
    ticker->UpdateText("abcdefgh");
    EXPECT_EQ(text->text(), "abc");
    panel.SetActive(true);
    EXPECT_EQ(Windows(1), (std::vector<std::string>{"abcde", "bcdef"}));
}

TEST_F(ScrollableTextTest, ANewContentRestartsTheTickerAtItsBeginning) {
    StartTicker("abcdefgh");
    loop.Step(FRAMES_PER_STEP * 2, FRAME);
    // Makes sure the ticker has left its beginning, or the restart below would prove nothing.
    ASSERT_EQ(text->text(), "cdefg");
    ticker->UpdateText("uvwxyz");
    EXPECT_EQ(Windows(2), (std::vector<std::string>{"uvwxy", "vwxyz", "uvwxy"}));
}

}  // namespace
}  // namespace ktplox
