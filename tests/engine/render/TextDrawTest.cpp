/*
 * Draws text through Pango and compares the inked pixels with the rectangle the layout measured
 * for it. AddText sizes a node from the text's own preferred size, Draw renders it, and FindInk
 * scans the frame for the bounds of everything not black. Since the scan covers the whole frame,
 * the tests that loop over cases destroy each text before the next one. The checks cover fit,
 * alignment and what happens to lines beyond the box.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PangoTextMeasurer.h"
#include "engine/ui/Text.h"

// fontconfig loses a few bytes parsing its configuration, once a process
// (its own frames carry no frame pointers, so only the library names it).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace engine::rendertest {
namespace {

// The pixels that are not black, as a box of whole pixels in screen
// coordinates (origin bottom left).
struct Ink {
    int count = 0;
    int left = 0;
    int right = -1;
    int bottom = 0;
    int top = -1;
};

class TextDrawTest : public RenderScene {
protected:
    TextDrawTest() { TextMeasurer::Install(std::make_shared<PangoTextMeasurer>()); }

    Ink FindInk() const {
        // The bounds start inverted, so the first inked pixel sets all four. A blank frame leaves
        // them that way with a count of 0, hence the check of the count before the bounds are
        // used.
        Ink ink{0, WIDTH, -1, HEIGHT, -1};
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (PixelAt(x, y) != BLACK) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.bottom = std::min(ink.bottom, y);
                    ink.top = std::max(ink.top, y);
                }
            }
        }
        return ink;
    }

    // A white text at (x, y) sized the way layout sizes it: its preferred
    // width (or the wrap width), then its preferred height at that width.
    ui::Text& AddText(const std::string& content, int fontSize, float wrapWidth, ui::TextAnchor alignment) {
        // The box starts with no size at (10, 10), its lower-left corner, which the tests use as
        // their offset.
        Node& node = AddBox("Text", 10, 10, 0, 0);
        auto* text = node.AddComponent<ui::Text>();
        text->SetText(content);
        text->fontSize = fontSize;
        text->alignment = alignment;
        auto& rect = ui::RectTransform::Of(node);
        // The width has to be set first: the preferred height follows from it, and the box is
        // still 0 wide here.
        rect.sizeDelta.x = wrapWidth > 0 ? wrapWidth : text->preferredWidth();
        rect.sizeDelta.y = text->preferredHeight();
        return *text;
    }
};

TEST_F(TextDrawTest, DrawnInkFitsTheMeasuredRect) {
    struct Case {
        std::string content;
        int fontSize;
        float wrapWidth;  // 0: one line
        float canvasScale;
        int lines;
    };
    const std::vector<Case> cases = {
        {"Onion epidermis", 20, 0, 1.0f, 1},
        {"叶片横切面：栅栏组织和海绵组织", 12, 0, 1.0f, 1},
        {"Cheek cells stained with methylene blue under the microscope", 16, 120, 1.0f, 3},
        {"叶片横切面：栅栏组织和海绵组织，下表皮有气孔", 16, 100, 1.0f, 3},
        {"Cheek cells stained with methylene blue", 24, 200, 0.5f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content + " at scale " + std::to_string(c.canvasScale));
        ui->canvas().GetComponent<ui::Canvas>()->SetScaleFactor(c.canvasScale);
        auto& text = AddText(c.content, c.fontSize, c.wrapWidth, ui::TextAnchor::UpperLeft);
        ASSERT_GE(text.Measure(text.text(), ui::RectTransform::Of(text.node()).size()).lineCount, c.lines);
        Draw();

        Rect box = ui::RectTransform::Of(text.node()).ScreenRect();
        Ink ink = FindInk();
        ASSERT_GT(ink.count, 0);
        // A pixel partly covered by the box may hold ink, so the limits are rounded outwards: a
        // box from 10 to 110.4 allows pixels 10 to 110.
        EXPECT_GE(ink.left, static_cast<int>(std::floor(box.x)));
        EXPECT_LE(ink.right, static_cast<int>(std::ceil(box.x + box.width)) - 1);
        EXPECT_GE(ink.bottom, static_cast<int>(std::floor(box.y)));
        EXPECT_LE(ink.top, static_cast<int>(std::ceil(box.y + box.height)) - 1);
        // Drawn at the measured size, not smaller: the ink spans most of the box.
        if (c.wrapWidth == 0) {
            EXPECT_GT(static_cast<float>(ink.right - ink.left + 1), box.width * 0.85f);
        }
        // The bound is looser than for the width, because a line's height includes room above and
        // below the letters that may stay blank.
        EXPECT_GT(static_cast<float>(ink.top - ink.bottom + 1), box.height * 0.6f);
        // Text left in the scene would be counted in the next case's ink.
        Destroy(&text.node());
    }
}

TEST_F(TextDrawTest, AlignmentPlacesTheTextInALargerBox) {
    struct Case {
        ui::TextAnchor alignment;
        float expectedCenterX;  // of the ink, relative to the box: 0 left, 1 right
        float expectedCenterY;  // 0 bottom, 1 top
    };
    const std::vector<Case> cases = {
        {ui::TextAnchor::UpperLeft, 0.15f, 0.9f},
        {ui::TextAnchor::MiddleCenter, 0.5f, 0.5f},
        {ui::TextAnchor::LowerRight, 0.85f, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto& text = AddText("cells", 20, 0, c.alignment);
        auto& rect = ui::RectTransform::Of(text.node());
        // Replaces the fitted size with a box larger than the word, so the alignment has room to
        // show.
        rect.sizeDelta = {160, 200};
        Draw();

        Ink ink = FindInk();
        ASSERT_GT(ink.count, 0);
        // Takes off the box's offset and divides by its size: ink centred on x = 90 gives (90 -
        // 10) / 160 = 0.5.
        float centerX = (static_cast<float>(ink.left + ink.right) / 2.0f - 10.0f) / 160.0f;
        float centerY = (static_cast<float>(ink.bottom + ink.top) / 2.0f - 10.0f) / 200.0f;
        EXPECT_NEAR(centerX, c.expectedCenterX, 0.1f);
        EXPECT_NEAR(centerY, c.expectedCenterY, 0.06f);
        // The corner cases depend on the size of the word, so their tolerance is wide. Centred
        // text does not, and must lie within about 3 pixels across and 6 up or down; the word has
        // no descenders, so its ink sits a little off the line's middle.
        if (c.alignment == ui::TextAnchor::MiddleCenter) {
            EXPECT_NEAR(centerX, 0.5f, 0.02f);
            EXPECT_NEAR(centerY, 0.5f, 0.03f);
        }
        Destroy(&text.node());
    }
}

TEST_F(TextDrawTest, TruncatingTextLeavesOutLinesThatDoNotFit) {
    auto& text = AddText("one two three four five six seven", 20, 60, ui::TextAnchor::UpperLeft);
    auto& rect = ui::RectTransform::Of(text.node());
    float full = rect.sizeDelta.y;
    // The box keeps its lower edge at y = 10 and loses its upper half, so text aligned to the top
    // now starts at 10 + full / 2.
    rect.sizeDelta.y = full / 2;
    Draw();
    Ink truncated = FindInk();
    ASSERT_GT(truncated.count, 0);
    EXPECT_GE(truncated.bottom, 10) << "nothing below the box";

    text.verticalOverflow = ui::Text::VerticalOverflow::Overflow;
    Draw();
    // All the lines together need the full height, so they end near 10 - full / 2, below the box.
    EXPECT_LT(FindInk().bottom, 10) << "overflowing lines go below the box";
}

}  // namespace
}  // namespace engine::rendertest
