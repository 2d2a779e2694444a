/*
 * Measures real text with Pango and checks width, height and line count. Exact sizes depend on the
 * installed fonts, so the tests mostly compare one measurement with another or allow a wide range.
 * Each builds its settings with one helper, changes what it is about, and passes them to the
 * measurer.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/PangoTextMeasurer.h"

// fontconfig loses a few bytes parsing its configuration, once a process
// (its own frames carry no frame pointers, so only the library names it).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace engine::uitest {
namespace {

// A width of 0 means no limit, so the text stays on one line unless it holds line feeds.
TextGenerationSettings Settings(float wrapWidth = 0.0f) {
    TextGenerationSettings settings;
    settings.fontSize = 32;
    settings.generationExtents = {wrapWidth, 0.0f};
    return settings;
}

class PangoTextMeasurerTest : public ::testing::Test {
protected:
    PangoTextMeasurer measurer;
};

TEST_F(PangoTextMeasurerTest, LongerTextIsWiderOnOneLine) {
    TextMetrics shorter = measurer.Measure("cells", Settings());
    TextMetrics longer = measurer.Measure("cells of an onion", Settings());

    EXPECT_GT(shorter.width, 0.0f);
    EXPECT_GT(longer.width, shorter.width);
    EXPECT_EQ(longer.lineCount, 1);
    EXPECT_FLOAT_EQ(longer.height, shorter.height);
    // The font's own line height is about its pixel size.
    EXPECT_GT(shorter.height, 32.0f * 0.8f);
    EXPECT_LT(shorter.height, 32.0f * 2.0f);
}

TEST_F(PangoTextMeasurerTest, WrappedTextHasMoreLinesAndIsTaller) {
    const std::string content = "the palisade layer lies under the upper epidermis of the leaf";
    TextMetrics natural = measurer.Measure(content, Settings());
    // At a third of the natural width the words need three lines or more, since no line may be
    // wider than the limit.
    TextMetrics wrapped = measurer.Measure(content, Settings(natural.width / 3.0f));

    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_GT(wrapped.height, natural.height * 2.5f);
    EXPECT_LE(wrapped.width, natural.width / 3.0f);

    TextGenerationSettings overflowing = Settings(natural.width / 3.0f);
    // The same narrow width without wrapping: the text runs past the edge on a single line.
    overflowing.wrap = false;
    EXPECT_EQ(measurer.Measure(content, overflowing).lineCount, 1);
}

TEST_F(PangoTextMeasurerTest, TextWrappedAtItsOwnWidthKeepsOneLine) {
    const std::string content = "a box exactly as wide as its text";
    // A separate measurer supplies the width, so the fixture's one meets this text for the first
    // time below. If the limit were rounded down even slightly, the last word would drop to a
    // second line.
    float width = PangoTextMeasurer().Measure(content, Settings()).width;

    // A measurer that has not seen the text unwrapped lays it out for real.
    EXPECT_EQ(measurer.Measure(content, Settings(width)).lineCount, 1);
}

TEST_F(PangoTextMeasurerTest, LineFeedsBreakAndLineSpacingScalesTheHeight) {
    TextMetrics one = measurer.Measure("stoma", Settings());
    TextMetrics two = measurer.Measure("stoma\nguard cell", Settings());
    TextGenerationSettings spaced = Settings();
    spaced.lineSpacing = 1.5f;

    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.height, one.height * 2.0f, 1.0f);
    // Spacing scales the whole height and not just the gap between the lines: two lines at 1.5 are
    // as tall as three.
    EXPECT_FLOAT_EQ(measurer.Measure("stoma\nguard cell", spaced).height, two.height * 1.5f);
}

TEST_F(PangoTextMeasurerTest, ChineseTextMeasures) {
    TextMetrics metrics = measurer.Measure("细胞是生物体的基本单位", Settings());

    // Eleven characters of about 32 pixels make some 352; asking for more than 256 leaves room for
    // differences between fonts.
    EXPECT_GT(metrics.width, 32.0f * 8.0f);  // eleven full-width characters
    EXPECT_GT(metrics.height, 0.0f);
    EXPECT_EQ(metrics.lineCount, 1);
}

TEST_F(PangoTextMeasurerTest, EmptyTextNeedsNothing) {
    TextMetrics metrics = measurer.Measure("", Settings(100.0f));

    EXPECT_EQ(metrics.width, 0.0f);
    EXPECT_EQ(metrics.height, 0.0f);
    // No lines at all, unlike a short text, which has one.
    EXPECT_EQ(metrics.lineCount, 0);
}

TEST_F(PangoTextMeasurerTest, BrokenUtf8StillMeasures) {
    // The bytes FF and FE never occur in valid UTF-8. The text must come out wider than without
    // them, so they take up room instead of vanishing or cutting off the rest.
    TextMetrics metrics = measurer.Measure("cell\xff\xfe wall", Settings());

    EXPECT_GT(metrics.width, measurer.Measure("cell wall", Settings()).width);
    EXPECT_EQ(metrics.lineCount, 1);
}

TEST_F(PangoTextMeasurerTest, StylesAndFontsAreTakenFromTheSettings) {
    TextGenerationSettings bold = Settings();
    bold.fontStyle = FontStyle::Bold;
    TextGenerationSettings larger = Settings();
    larger.fontSize = 64;

    float normal = measurer.Measure("chloroplast", Settings()).width;
    // Twice the size should give about twice the width; 1.9 allows for glyph widths that do not
    // scale exactly.
    EXPECT_GT(measurer.Measure("chloroplast", larger).width, normal * 1.9f);
    // Equal is accepted, since a bold face need not be wider.
    EXPECT_GE(measurer.Measure("chloroplast", bold).width, normal);
}

}  // namespace
}  // namespace engine::uitest
