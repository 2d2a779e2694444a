/*
 * Checks the two passes of GaussianBlur, Rows and Columns, together with the integer weights from
 * Taps that they share. Small generated pictures go through one pass or both, and the results are
 * judged by properties, such as an even picture staying even, or byte for byte against DirectBlur,
 * a plain sum written out here. DirectBlur takes its weights from Taps as well, so it tests how
 * the passes apply them, while the weights themselves are tested on their own.
 */
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include <gtest/gtest.h>

#include "engine/render/GaussianBlur.h"

namespace engine::rendertest {
namespace {

using render::GaussianBlur;

// A vertical black-to-white edge at column `edge`, rows alike.
Texture2D Edge(int width, int height, int edge) {
    Texture2D texture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An edge of 0 makes the whole picture white, which the even-picture test uses.
            std::uint8_t value = x < edge ? 0 : 255;
            texture.SetPixel(x, y, {value, value, value, 255});
        }
    }
    return texture;
}

Texture2D Transposed(const Texture2D& source) {
    // Width and height swap, so a 50 x 30 picture becomes 30 x 50 and a pass over it needs a
    // target of that turned size.
    Texture2D result(source.Height(), source.Width());
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            result.SetPixel(y, x, source.GetPixel(x, y));
        }
    }
    return result;
}

// Columns of the middle row whose value lies strictly between black and white.
int EdgeWidth(const Texture2D& texture) {
    int width = 0;
    for (int x = 0; x < texture.Width(); ++x) {
        std::uint8_t value = texture.GetPixel(x, texture.Height() / 2).r;
        // Pure black and pure white are left out, so the count is the width of the ramp that the
        // blur has made.
        width += value > 0 && value < 255 ? 1 : 0;
    }
    return width;
}

TEST(GaussianBlurTest, TapsSumTo256WithARadiusOfThreeSigma) {
    struct Case {
        float blurSize;
        std::size_t radius;
    };
    // The expected radii agree with 120 times the blur size, rounded up: 0.02 gives 2.4 and so 3,
    // and 0.166 gives 19.92 and so 20.
    for (Case c : {Case{0.2f, 24}, Case{0.1f, 12}, Case{0.02f, 3}, Case{0.166f, 20}}) {
        auto taps = GaussianBlur::Taps(c.blurSize);
        ASSERT_EQ(taps.size(), c.radius + 1) << c.blurSize;
        // Taps holds the centre weight first and then one weight per distance, each used on both
        // sides, hence the doubling. A sum of exactly 256 lets a pass divide by shifting 8 bits
        // without brightening or darkening the picture.
        int sum = std::accumulate(taps.begin() + 1, taps.end(), 0) * 2 + taps[0];
        EXPECT_EQ(sum, 256) << c.blurSize;
        // The centre tap carries the rounding rest, so only the outer ones must fall away.
        EXPECT_TRUE(std::is_sorted(taps.rbegin(), taps.rend() - 1)) << c.blurSize;
    }
    // Without blur the centre tap carries the whole weight, which makes each pass a copy: (256 x v
    // + 128) >> 8 is v again.
    EXPECT_EQ(GaussianBlur::Taps(0.0f), std::vector<std::uint16_t>{256});
}

TEST(GaussianBlurTest, BlurSizeZeroCopiesExactly) {
    Texture2D source(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The factors keep every value below 256, and the channels differ from one another, so
            // swapped channels or shifted pixels would show. Alpha is not 255, so it must be
            // copied as well.
            source.SetPixel(x, y, {static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 50), 7, 200});
        }
    }
    Texture2D rows(7, 5);
    Texture2D columns(7, 5);
    GaussianBlur::Rows(source, rows, 0.0f);
    GaussianBlur::Columns(rows, columns, 0.0f);
    EXPECT_TRUE(std::equal(source.Pixels().begin(), source.Pixels().end(), columns.Pixels().begin()));
}

// At size 0.2 the radius is 24, so in a 40 pixel line every pixel reads beyond at least one
// border. Repeating the border pixel keeps all taps on white; reading black there would darken the
// picture.
TEST(GaussianBlurTest, AnEvenPictureStaysEvenUpToTheReplicatedEdges) {
    Texture2D source = Edge(40, 40, 0);
    Texture2D rows(40, 40);
    Texture2D columns(40, 40);
    GaussianBlur::Rows(source, rows, 0.2f);
    GaussianBlur::Columns(rows, columns, 0.2f);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(columns.GetPixel(x, y), (Color32{255, 255, 255, 255})) << x << ", " << y;
        }
    }
}

TEST(GaussianBlurTest, ALargerBlurNeverMakesAnEdgeSharper) {
    // The edge lies 60 pixels from either side, beyond the largest radius of 24, so the replicated
    // borders play no part in the ramp.
    Texture2D source = Edge(120, 9, 60);
    int previous = 0;
    for (float blurSize : {0.02f, 0.05f, 0.1f, 0.166f, 0.2f}) {
        Texture2D blurred(120, 9);
        GaussianBlur::Rows(source, blurred, blurSize);
        int width = EdgeWidth(blurred);
        EXPECT_GE(width, previous) << blurSize;
        previous = width;
    }
    // Guards against a blur that does nothing: equal widths of 0 would satisfy every comparison in
    // the loop.
    EXPECT_GT(previous, 20);
}

// Turning the picture, blurring its columns and turning it back must give the same bytes as
// blurring the rows. This ties the two passes to each other without knowing what the right values
// are.
TEST(GaussianBlurTest, ColumnsBlurAsRowsDoAlongTheOtherAxis) {
    Texture2D source = Edge(50, 30, 20);
    Texture2D alongRows(50, 30);
    GaussianBlur::Rows(source, alongRows, 0.1f);
    Texture2D turned = Transposed(source);
    Texture2D alongColumns(30, 50);
    GaussianBlur::Columns(turned, alongColumns, 0.1f);
    Texture2D back = Transposed(alongColumns);
    EXPECT_TRUE(std::equal(alongRows.Pixels().begin(), alongRows.Pixels().end(), back.Pixels().begin()));
}

// Every pixel of a pass as its definition reads it: the taps over the
// clamped neighbours along one axis, rounded to nearest.
Texture2D DirectBlur(const Texture2D& source, float blurSize, bool alongRows) {
    auto taps = GaussianBlur::Taps(blurSize);
    // Converted to int before use, since the loop starts at -radius and an unsigned size would
    // wrap round.
    int radius = static_cast<int>(taps.size()) - 1;
    Texture2D result(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            // Starting at 128, half of 256, makes the later shift round to nearest: a weighted sum
            // of 384 stands for 1.5, and (384 + 128) >> 8 gives 2.
            unsigned sums[4] = {128, 128, 128, 128};
            for (int k = -radius; k <= radius; ++k) {
                int from = (alongRows ? x : y) + k;
                // Positions beyond the picture read the nearest border pixel: column 1 with k = -3
                // asks for -2 and gets 0.
                from = std::clamp(from, 0, (alongRows ? source.Width() : source.Height()) - 1);
                Color32 texel = alongRows ? source.GetPixel(from, y) : source.GetPixel(x, from);
                unsigned tap = taps[static_cast<std::size_t>(std::abs(k))];
                sums[0] += tap * texel.r;
                sums[1] += tap * texel.g;
                sums[2] += tap * texel.b;
                sums[3] += tap * texel.a;
            }
            result.SetPixel(x, y, {static_cast<std::uint8_t>(sums[0] >> 8), static_cast<std::uint8_t>(sums[1] >> 8),
                                   static_cast<std::uint8_t>(sums[2] >> 8), static_cast<std::uint8_t>(sums[3] >> 8)});
        }
    }
    return result;
}

TEST(GaussianBlurTest, BothPassesEqualTheDirectSumAtEverySize) {
    // Rows shorter than one vector, rows that end inside a vector, pictures
    // narrower or lower than the blur's radius, and rows long enough for the
    // column pass to split them into strips.
    struct Case {
        int width;
        int height;
    };
    for (Case c : {Case{1, 1}, Case{3, 2}, Case{5, 40}, Case{37, 29}, Case{601, 7}, Case{64, 70}}) {
        Texture2D source(c.width, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // The casts wrap modulo 256, which is intended for a varied pattern: in the 601
                // pixel rows, 255 - x passes below 0 and starts again at 255. Alpha varies too, so
                // it must be blurred like the colours.
                source.SetPixel(x, y, {static_cast<std::uint8_t>(x * 37 + y * 11),
                                       static_cast<std::uint8_t>(x ^ (y * 5)), static_cast<std::uint8_t>((x * y) % 251),
                                       static_cast<std::uint8_t>(255 - x)});
            }
        }
        for (float blurSize : {0.02f, 0.1f, 0.2f}) {
            Texture2D rows(c.width, c.height);
            Texture2D columns(c.width, c.height);
            GaussianBlur::Rows(source, rows, blurSize);
            // Both passes start from the source, not from each other, so a mismatch points to the
            // pass that caused it.
            GaussianBlur::Columns(source, columns, blurSize);
            Texture2D directRows = DirectBlur(source, blurSize, true);
            Texture2D directColumns = DirectBlur(source, blurSize, false);
            EXPECT_TRUE(std::equal(rows.Pixels().begin(), rows.Pixels().end(), directRows.Pixels().begin()))
                << c.width << " x " << c.height << " at " << blurSize;
            EXPECT_TRUE(std::equal(columns.Pixels().begin(), columns.Pixels().end(), directColumns.Pixels().begin()))
                << c.width << " x " << c.height << " at " << blurSize;
        }
    }
}

TEST(GaussianBlurTest, SizesMustMatch) {
    Texture2D source(4, 4);
    // Only the height differs, so a check of the width alone would let this pair through.
    Texture2D other(4, 5);
    EXPECT_THROW(GaussianBlur::Rows(source, other, 0.1f), std::invalid_argument);
    EXPECT_THROW(GaussianBlur::Columns(source, other, 0.1f), std::invalid_argument);
}

}  // namespace
}  // namespace engine::rendertest
