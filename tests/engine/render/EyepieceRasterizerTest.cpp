#include <memory>

#include <gtest/gtest.h>

#include "engine/render/EyepieceRasterizer.h"

namespace engine::rendertest {
namespace {

using render::EyepieceRasterizer;
using render::EyepieceView;

constexpr int SIDE = 513;
constexpr Color32 BLACK{0, 0, 0, 255};

// A sprite of side x side texels, each texel's red its column mod 256 and
// green its row mod 256, blue 200; 100 texels per unit.
std::shared_ptr<Sprite> Gradient(int side) {
    auto texture = std::make_shared<Texture2D>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            texture->SetPixel(x, y, {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256), 200, 255});
        }
    }
    return Sprite::Create(texture);
}

// One bright texel column `width` texels wide, centred, on black.
std::shared_ptr<Sprite> Stripe(int side, int width) {
    auto texture = std::make_shared<Texture2D>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            bool lit = x >= side / 2 - width / 2 && x < side / 2 - width / 2 + width;
            texture->SetPixel(x, y, lit ? Color32{255, 255, 255, 255} : BLACK);
        }
    }
    return Sprite::Create(texture);
}

// The eyepiece at magnification 80: view 5 units high, the mask 5 across, full light.
EyepieceView Eyepiece(const std::shared_ptr<Sprite>& sprite) {
    return {sprite.get(), {0.0f, 0.0f}, 5.0f, 5.0f, 2.0f};
}

// Lit columns of the middle row.
int LitWidth(const Texture2D& picture) {
    int width = 0;
    for (int x = 0; x < picture.Width(); ++x) {
        width += picture.GetPixel(x, SIDE / 2).r > 127 ? 1 : 0;
    }
    return width;
}

// The mean column of the lit pixels of the middle row.
double LitCentre(const Texture2D& picture) {
    double sum = 0.0;
    int count = 0;
    for (int x = 0; x < picture.Width(); ++x) {
        if (picture.GetPixel(x, SIDE / 2).r > 127) {
            sum += x;
            ++count;
        }
    }
    return count == 0 ? -1.0 : sum / count;
}

TEST(EyepieceRasterizerTest, TexelsLandOnPixelsAtTheCentreAndTheCornersAreBlack) {
    // 1025 texels at 100 per unit seen at 102.6 pixels per unit: the centre texel on the centre pixel.
    auto sprite = Gradient(1025);
    Texture2D picture(SIDE, SIDE);
    EyepieceRasterizer::Draw(Eyepiece(sprite), picture);
    EXPECT_EQ(picture.GetPixel(256, 256), (Color32{512 % 256, 512 % 256, 200, 255}));
    for (auto [x, y] : {std::pair{0, 0}, {SIDE - 1, 0}, {0, SIDE - 1}, {SIDE - 1, SIDE - 1}}) {
        EXPECT_EQ(picture.GetPixel(x, y), BLACK) << x << ", " << y;
    }
}

TEST(EyepieceRasterizerTest, HalfTheLightHalvesTheColour) {
    auto sprite = Gradient(1025);
    Texture2D full(SIDE, SIDE);
    Texture2D half(SIDE, SIDE);
    EyepieceView view = Eyepiece(sprite);
    EyepieceRasterizer::Draw(view, full);
    view.lightIntensity = 1.0f;
    EyepieceRasterizer::Draw(view, half);
    EXPECT_EQ(full.GetPixel(256, 256).b, 200);
    EXPECT_EQ(half.GetPixel(256, 256).b, 100);
    view.lightIntensity = 9.0f;
    EyepieceRasterizer::Draw(view, half);
    EXPECT_EQ(half.GetPixel(256, 256).b, 200) << "the gain stops at 1";
}

TEST(EyepieceRasterizerTest, AOneUnitStageMoveShiftsByThePixelsOfAUnit) {
    auto sprite = Stripe(1024, 10);
    Texture2D centred(SIDE, SIDE);
    Texture2D moved(SIDE, SIDE);
    EyepieceView view = Eyepiece(sprite);
    EyepieceRasterizer::Draw(view, centred);
    view.spriteOffset = {1.0f, 0.0f};
    EyepieceRasterizer::Draw(view, moved);
    // 513 / 5 = 102.6 pixels per unit.
    EXPECT_NEAR(LitCentre(moved) - LitCentre(centred), 102.6, 0.6);
}

TEST(EyepieceRasterizerTest, AtTwoHundredTimesATenTexelFeatureIsTwentyFivePixelsWide) {
    auto sprite = Stripe(1024, 10);
    Texture2D picture(SIDE, SIDE);
    EyepieceView view = Eyepiece(sprite);
    // Magnification 200: orthographic size 1.0, mask 2.0.
    view.viewHeight = 2.0f;
    view.maskDiameter = 2.0f;
    EyepieceRasterizer::Draw(view, picture);
    EXPECT_NEAR(LitWidth(picture), 25.65, 1.0);
    view.viewHeight = 5.0f;
    EyepieceRasterizer::Draw(view, picture);
    EXPECT_NEAR(LitWidth(picture), 10.26, 1.0);
}

TEST(EyepieceRasterizerTest, TheMaskCoversOutsideItsCircleWithASoftRim) {
    auto sprite = Gradient(1025);
    Texture2D picture(SIDE, SIDE);
    EyepieceView view = Eyepiece(sprite);
    view.maskDiameter = 2.5f;  // radius 128.25 pixels
    EyepieceRasterizer::Draw(view, picture);
    EXPECT_EQ(picture.GetPixel(256 + 130, 256), BLACK);
    EXPECT_EQ(picture.GetPixel(256 + 126, 256).b, 200);
    EXPECT_EQ(picture.GetPixel(256 + 128, 256).b, 150) << "coverage 0.75 at the rim";
    view.sprite = nullptr;
    EyepieceRasterizer::Draw(view, picture);
    EXPECT_EQ(picture.GetPixel(256, 256), BLACK) << "no sprite, black";
}

}  // namespace
}  // namespace engine::rendertest
