/*
 * Checks EyepieceRasterizer::Draw, which paints a sprite as seen through a round, lit eyepiece
 * into a 513 x 513 picture. The central test compares every byte with ByDefinition, a slow
 * per-pixel reference written out in this file; the others check single properties such as scale,
 * light gain and the mask's rim by numbers worked out by hand. Test sprites are generated in code,
 * and an EyepieceView holds only a raw pointer to its sprite, so each test keeps the shared_ptr
 * alive while it draws.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/render/EyepieceRasterizer.h"

namespace engine::rendertest {
namespace {

using render::EyepieceRasterizer;
using render::EyepieceView;

// An odd side gives the picture a true centre pixel, 256, whose middle lies at 256.5, exactly half
// of 513.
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
            // For side 1024 and width 10 the lit columns are 507 to 516, which span 507 to 517 and
            // so centre on 512, the middle of the texture.
            bool lit = x >= side / 2 - width / 2 && x < side / 2 - width / 2 + width;
            texture->SetPixel(x, y, lit ? Color32{255, 255, 255, 255} : BLACK);
        }
    }
    return Sprite::Create(texture);
}

// The eyepiece at magnification 80: view 5 units high, the mask 5 across, full light.
EyepieceView Eyepiece(const std::shared_ptr<Sprite>& sprite) {
    // The view borrows the sprite. Passing a temporary shared_ptr would leave the pointer dangling
    // once the full expression ends, so callers hold the sprite in a local.
    return {sprite.get(), {0.0f, 0.0f}, 5.0f, 5.0f, 2.0f};
}

// Lit columns of the middle row.
int LitWidth(const Texture2D& picture) {
    // The row is taken from SIDE, not from the picture, so the picture must be SIDE pixels high. A
    // blurred border column counts once it is brighter than half.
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
    // With no lit pixel the result is -1, a column that cannot occur, which also avoids dividing
    // by zero.
    return count == 0 ? -1.0 : sum / count;
}

// 651 x 509 texels cut from a larger texture, alpha varying, pivot off the
// centre, 130 texels per unit.
std::shared_ptr<Sprite> Translucent() {
    // The cut leaves at least 10 texels of the same pattern on every side. A renderer that read
    // past the sprite's rect would pick up those colours instead of clear black and differ from
    // the reference.
    auto texture = std::make_shared<Texture2D>(700, 530);
    for (int y = 0; y < 530; ++y) {
        for (int x = 0; x < 700; ++x) {
            auto alpha = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            texture->SetPixel(x, y, {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y ^ x),
                                     static_cast<std::uint8_t>(y * 5), alpha});
        }
    }
    return Sprite::Create(texture, {20, 10, 651, 509}, {0.3f, 0.6f}, 130.0f);
}

// Adding 0.5 before the truncating cast rounds to nearest: 199.6 becomes 200.1 and then 200. The
// clamp comes before the cast because converting a float outside the byte's range is undefined.
std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

// The picture pixel by pixel, straight from the drawing's definition: the
// pixel centre's texel position, the four texels around it weighted
// bilinearly (those outside the sprite count as clear black), the light's
// gain and the mask's coverage.
Texture2D ByDefinition(const EyepieceView& view) {
    // The result is compared byte for byte with the renderer's, so even a reordering of the float
    // arithmetic below can tip a rounding and fail the test.
    Texture2D picture(SIDE, SIDE);
    const Sprite& sprite = *view.sprite;
    const Rect& rect = sprite.TextureRect();
    // Coordinates count from the sprite's rect, not from the texture. Empty means outside the
    // sprite, and such a corner adds nothing to the sum while the other weights stay as they are,
    // so the sprite's edge fades to black.
    auto texel = [&](int x, int y) -> std::optional<Color32> {
        if (x < 0 || y < 0 || x >= static_cast<int>(rect.width) || y >= static_cast<int>(rect.height)) {
            return std::nullopt;
        }
        return sprite.Texture()->GetPixel(static_cast<int>(rect.x) + x, static_cast<int>(rect.y) + y);
    };
    // At view height 5 this is 513 / 5 = 102.6 pixels per unit, and a mask 5 across gets a radius
    // of 256.5 pixels.
    float perUnit = static_cast<float>(SIDE) / view.viewHeight;
    float centre = static_cast<float>(SIDE) * 0.5f;
    float radius = view.maskDiameter * 0.5f * perUnit;
    float gain = std::clamp(view.lightIntensity / 2.0f, 0.0f, 1.0f);
    float pivotU = sprite.Pivot().x * rect.width;
    // The pivot counts from the bottom but texel rows run from the top, hence the flip: pivot 0.6
    // of 509 rows lies 203.6 rows down.
    float pivotV = (1.0f - sprite.Pivot().y) * rect.height;
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) {
            float dx = static_cast<float>(i) + 0.5f - centre;
            // Pixel rows run downwards while dy points up, so the row is subtracted here and the
            // column is added above.
            float dy = centre - static_cast<float>(j) - 0.5f;
            // The rim is one pixel wide: a pixel centre exactly on the circle gets 0.5, half a
            // pixel further in gets 1 and half a pixel further out gets 0.
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            // The final 0.5 moves from texel edges to texel centres. For 1025 texels with a
            // central pivot the middle pixel gives 512.5 - 0.5 = 512, a whole number, so one texel
            // supplies the full weight.
            float u = (dx / perUnit - view.spriteOffset.x) * sprite.PixelsPerUnit() + pivotU - 0.5f;
            float v = pivotV - (dy / perUnit - view.spriteOffset.y) * sprite.PixelsPerUnit() - 0.5f;
            // Floor, not a plain cast, because u can be negative left of the sprite: -0.3 must
            // give column -1 with fraction 0.7, where truncation would give column 0 with fraction
            // -0.3.
            auto x = static_cast<int>(std::floor(u));
            auto y = static_cast<int>(std::floor(v));
            float fx = u - static_cast<float>(x);
            float fy = v - static_cast<float>(y);
            struct Corner {
                int x;
                int y;
                float weight;
            };
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            for (Corner corner : {Corner{x, y, (1.0f - fx) * (1.0f - fy)}, Corner{x + 1, y, fx * (1.0f - fy)},
                                  Corner{x, y + 1, (1.0f - fx) * fy}, Corner{x + 1, y + 1, fx * fy}}) {
                if (auto color = texel(corner.x, corner.y)) {
                    // Each colour is weighted by its own alpha, which composes the sprite over
                    // black. A clear texel therefore adds none of its hidden colour.
                    float alphaWeight = corner.weight * static_cast<float>(color->a) * (1.0f / 255.0f);
                    rgb[0] += alphaWeight * static_cast<float>(color->r);
                    rgb[1] += alphaWeight * static_cast<float>(color->g);
                    rgb[2] += alphaWeight * static_cast<float>(color->b);
                }
            }
            float scale = gain * coverage;
            picture.SetPixel(i, j, coverage <= 0.0f ? BLACK
                                                    : Color32{ToByte(rgb[0] * scale), ToByte(rgb[1] * scale),
                                                              ToByte(rgb[2] * scale), 255});
        }
    }
    return picture;
}

TEST(EyepieceRasterizerTest, EveryPixelIsTheDefinitionsAtAnyStageMagnificationAndLight) {
    // Stage moves that bring the sprite's edges into view, magnifications 80,
    // 200 and 320, masks that fill the view or half of it (their rim inside
    // the picture), full, partial and clamped light.
    struct Case {
        glm::vec2 stage;
        float viewHeight;
        float maskDiameter;
        float intensity;
    };
    auto opaque = Gradient(1025);
    auto translucent = Translucent();
    for (const auto& sprite : {opaque, translucent}) {
        // The last case pushes the translucent sprite wholly out of view: it is about 5 units
        // wide, and its left edge lands near x = 5.5, while the view ends at 2.5. The picture must
        // then be all black.
        for (Case c : {Case{{0.0f, 0.0f}, 5.0f, 5.0f, 2.0f}, Case{{0.1f, -0.2f}, 5.0f, 5.0f, 1.8f},
                       Case{{3.9f, 0.0f}, 5.0f, 4.0f, 1.0f}, Case{{-4.4f, 3.7f}, 5.0f, 2.5f, 9.0f},
                       Case{{0.37f, 0.011f}, 2.0f, 2.0f, 0.4f}, Case{{-2.6f, -1.9f}, 1.25f, 0.6f, 1.3f},
                       Case{{7.0f, 0.0f}, 5.0f, 5.0f, 2.0f}}) {
            EyepieceView view{sprite.get(), c.stage, c.viewHeight, c.maskDiameter, c.intensity};
            Texture2D drawn(SIDE, SIDE);
            EyepieceRasterizer::Draw(view, drawn);
            Texture2D expected = ByDefinition(view);
            // Both pictures are SIDE x SIDE, as this form of mismatch needs the second range to be
            // at least as long. The iterator equals the end when all bytes agree; otherwise its
            // offset divided by 4 bytes per pixel names the first wrong pixel.
            auto [at, _] = std::mismatch(drawn.Pixels().begin(), drawn.Pixels().end(), expected.Pixels().begin());
            auto pixel = (at - drawn.Pixels().begin()) / 4;
            EXPECT_EQ(at, drawn.Pixels().end()) << "first difference at pixel (" << pixel % SIDE << ", " << pixel / SIDE
                                                << ") with the stage at " << c.stage.x << ", " << c.stage.y
                                                << ", view " << c.viewHeight << ", mask " << c.maskDiameter
                                                << ", light " << c.intensity;
        }
    }
}

TEST(EyepieceRasterizerTest, TexelsLandOnPixelsAtTheCentreAndTheCornersAreBlack) {
    // 1025 texels at 100 per unit seen at 102.6 pixels per unit: the centre texel on the centre pixel.
    auto sprite = Gradient(1025);
    Texture2D picture(SIDE, SIDE);
    EyepieceRasterizer::Draw(Eyepiece(sprite), picture);
    // Red and green jump from 255 at texel 511 to 0 at texel 512, so a sampling position even a
    // tenth of a texel too low would lift them to about 25.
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
    // The gain is intensity / 2 held to 0 to 1: intensity 1 turns blue 200 into 100, and 9 would
    // give 4.5 but stops at 1.
    view.lightIntensity = 1.0f;
    EyepieceRasterizer::Draw(view, half);
    EXPECT_EQ(full.GetPixel(256, 256).b, 200);
    EXPECT_EQ(half.GetPixel(256, 256).b, 100);
    view.lightIntensity = 9.0f;
    EyepieceRasterizer::Draw(view, half);
    EXPECT_EQ(half.GetPixel(256, 256).b, 200) << "the gain stops at 1";
}

// The stripe is compared with itself before and after the move, so a constant offset in the
// sampling cancels out. The tolerance allows for LitCentre averaging whole columns.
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

// Ten texels are 0.1 unit. At view height 2 a unit is 256.5 pixels, which makes 25.65, and at
// height 5 it is 102.6, which makes 10.26. The mask stays at 2 units for the second drawing, still
// far wider than the stripe.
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
    // Coverage is radius - distance + 0.5, clamped: at 130 it is below 0 and black, at 126 it is
    // above 1 and full, and at 128 it is 0.75, which turns 200 into 150.
    EXPECT_EQ(picture.GetPixel(256 + 130, 256), BLACK);
    EXPECT_EQ(picture.GetPixel(256 + 126, 256).b, 200);
    EXPECT_EQ(picture.GetPixel(256 + 128, 256).b, 150) << "coverage 0.75 at the rim";
    // The picture still holds the last drawing, so black at the centre shows that Draw repaints it
    // even without a sprite.
    view.sprite = nullptr;
    EyepieceRasterizer::Draw(view, picture);
    EXPECT_EQ(picture.GetPixel(256, 256), BLACK) << "no sprite, black";
}

}  // namespace
}  // namespace engine::rendertest
