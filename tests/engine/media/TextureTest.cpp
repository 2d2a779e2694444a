/*
 * Checks how the media types hold and share pixels: Texture2D's layout, bounds and change counter,
 * RenderTexture copying its surface into a texture, and Sprite describing a rectangle of a
 * texture. Sizes, rectangles and borders are checked when an object is created, so a bad value
 * throws there and not at some later use.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/media/RenderTexture.h"
#include <cmath>

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace engine {
namespace {

TEST(Texture2DTest, StoresRgbaRowsTopFirstWithoutPadding) {
    Texture2D texture(3, 2);
    texture.SetPixel(1, 0, {1, 2, 3, 4});
    texture.SetPixel(0, 1, {5, 6, 7, 8});

    auto pixels = texture.Pixels();
    ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
    // Pixel (1, 0) starts at byte (0 * 3 + 1) * 4 = 4, so its alpha is byte 7.
    EXPECT_EQ(pixels[4], 1);
    EXPECT_EQ(pixels[7], 4);
    EXPECT_EQ(texture.Row(1)[0], 5);
    EXPECT_EQ(texture.GetPixel(2, 1), (Color32{0, 0, 0, 0}));
}

TEST(Texture2DTest, RefusesBadSizesAndPixelsOutside) {
    EXPECT_THROW(Texture2D(0, 5), std::invalid_argument);
    EXPECT_THROW(Texture2D(5, Texture2D::MAX_SIDE + 1), std::invalid_argument);
    Texture2D texture(2, 2);
    EXPECT_THROW(texture.GetPixel(2, 0), std::out_of_range);
    EXPECT_THROW(texture.SetPixel(0, -1, {}), std::out_of_range);
}

TEST(RenderTextureTest, ReadPixelsCopiesAtTheOffsetAndDropsWhatFallsOutside) {
    RenderTexture target(2, 2);
    target.Surface().SetPixel(0, 0, {10, 0, 0, 255});
    target.Surface().SetPixel(1, 1, {20, 0, 0, 255});

    Texture2D same(2, 2);
    target.ReadPixels(same);
    EXPECT_TRUE(std::equal(same.Pixels().begin(), same.Pixels().end(), target.Surface().Pixels().begin()));

    Texture2D shifted(2, 2);
    // Each pixel moves by the offset: (0, 0) lands on (1, 1) and the other three fall outside and
    // are dropped.
    target.ReadPixels(shifted, 1, 1);
    EXPECT_EQ(shifted.GetPixel(1, 1), (Color32{10, 0, 0, 255}));
    EXPECT_EQ(shifted.GetPixel(0, 0), (Color32{}));

    Texture2D before(2, 2);
    // A negative offset shifts the other way, so (1, 1) lands on (0, 0).
    target.ReadPixels(before, -1, -1);
    EXPECT_EQ(before.GetPixel(0, 0), (Color32{20, 0, 0, 255}));
}

TEST(SpriteTest, WholeTextureSpriteHasCentrePivotAndHundredPixelsPerUnit) {
    auto texture = std::make_shared<Texture2D>(200, 50);
    auto sprite = Sprite::Create(texture);
    EXPECT_EQ(sprite->Texture(), texture);
    EXPECT_EQ(sprite->TextureRect(), (Rect{0, 0, 200, 50}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
    // Pixels divided by 100 per unit: 200 / 100 = 2 and 50 / 100 = 0.5.
    EXPECT_EQ(sprite->Size(), glm::vec2(2.0f, 0.5f));
}

TEST(SpriteTest, RefusesRectsOutsideTheTextureAndMissingTextures) {
    auto texture = std::make_shared<Texture2D>(10, 10);
    // 5 + 6 = 11 reaches past the width of 10.
    EXPECT_THROW(Sprite::Create(texture, Rect{5, 0, 6, 10}), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(texture, Rect{0, 0, 10, 10}, {0.5f, 0.5f}, 0.0f), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(nullptr), std::invalid_argument);
}

TEST(SpriteTest, BorderMustFitInsideTheRect) {
    auto texture = std::make_shared<Texture2D>(40, 20);
    const Rect whole{0, 0, 40, 20};
    EXPECT_EQ(Sprite::Create(texture, whole)->Border(), glm::vec4(0.0f));
    // Opposite borders may meet but not overlap: 10 + 30 = 40 and 5 + 15 = 20 just fit.
    EXPECT_EQ(Sprite::Create(texture, whole, {0.5f, 0.5f}, 100.0f, {10, 5, 30, 15})->Border(),
              glm::vec4(10, 5, 30, 15));
    // 20 + 21 = 41 and 10 + 11 = 21 are one too many. NaN makes ordered comparisons false, so a
    // plain range test could let it through.
    for (glm::vec4 border : {glm::vec4(-1, 0, 0, 0), glm::vec4(20, 0, 21, 0), glm::vec4(0, 10, 0, 11),
                             glm::vec4(0, 0, 0, std::nanf(""))}) {
        EXPECT_THROW(Sprite::Create(texture, whole, {0.5f, 0.5f}, 100.0f, border), std::invalid_argument);
    }
}

TEST(Texture2DTest, EveryWriteMovesTheContentVersion) {
    Texture2D texture(2, 2);
    // The const reference selects the read-only overloads. Through the non-const texture, Pixels()
    // and Row() give writable access and must move the version.
    const Texture2D& reader = texture;
    auto version = texture.ContentVersion();
    reader.Pixels();
    reader.Row(1);
    EXPECT_EQ(texture.ContentVersion(), version) << "reading changes nothing";

    texture.SetPixel(0, 0, {1, 2, 3, 4});
    EXPECT_GT(texture.ContentVersion(), version);
    version = texture.ContentVersion();
    texture.Pixels()[0] = 9;
    EXPECT_GT(texture.ContentVersion(), version);
    version = texture.ContentVersion();
    texture.Row(1)[0] = 9;
    EXPECT_GT(texture.ContentVersion(), version);
}

}  // namespace
}  // namespace engine
