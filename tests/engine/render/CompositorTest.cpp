/*
 * Builds small UI scenes on the 200 x 300 canvas of the RenderScene fixture, renders them and
 * compares single pixels with the colours the layout, masking, blending and sorting should give.
 * Each test adds nodes and sets their fields, calls Draw to run one step of the loop, then reads
 * the finished frame through PixelAt, which counts rows from the bottom. A change made after a
 * Draw shows up only in the next frame, so tests that alter a mask, a UV rect or a sorting order
 * draw again before they probe. Tests that loop over cases destroy their image at the end of each
 * round.
 */
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"

namespace engine::rendertest {
namespace {

using CompositorTest = RenderScene;

// The boxes overlap in x 40 to 60 and y 40 to 60, so the probe at (45, 45) tells which one is
// drawn last. The other probes lie in one box only or in neither.
TEST_F(CompositorTest, ImagesShowTheirColourInTheirRectOnBlack) {
    AddImage("Red", 10, 20, 50, 40, RED);
    AddImage("Green", 40, 40, 50, 50, GREEN);  // later siblings draw on top
    Draw();

    EXPECT_EQ(PixelAt(15, 25), RED);
    EXPECT_EQ(PixelAt(45, 45), GREEN);
    EXPECT_EQ(PixelAt(85, 85), GREEN);
    EXPECT_EQ(PixelAt(5, 25), BLACK);
    EXPECT_EQ(PixelAt(15, 65), BLACK);
    // Rows are top first: the red box near the bottom lies in the last rows.
    EXPECT_EQ(renderer->Frame().GetPixel(15, HEIGHT - 1 - 25), RED);
    EXPECT_EQ(renderer->Frame().Width(), WIDTH);
    EXPECT_EQ(renderer->Frame().Height(), HEIGHT);
}

// Anchors, pivots, offsets and scales are all uneven here, so a term dropped or applied to the
// wrong axis moves the box. The expected place comes from ScreenRect, so the test checks that
// drawing agrees with the layout, not that the layout itself is right.
TEST_F(CompositorTest, ImagesFillTheirScreenRectThroughAnchorsPivotsAndScales) {
    ui->canvas().GetComponent<ui::Canvas>()->SetScaleFactor(0.5f);
    Node& column = ui->AddNode("Column", {0, 0});
    auto& columnRect = ui::RectTransform::Of(column);
    columnRect.anchorMin = {0.1f, 0.2f};
    columnRect.anchorMax = {0.6f, 0.9f};
    columnRect.pivot = {0.25f, 0.75f};
    columnRect.anchoredPosition = {12, -30};
    columnRect.sizeDelta = {-20, 10};
    column.transform().SetLocalScale({1.5f, 0.8f, 1.0f});
    Node& cell = ui->AddNode("Cell", {64, 48}, {-20, 36}, &column);
    ui::RectTransform::Of(cell).pivot = {1.0f, 0.0f};
    cell.transform().SetLocalScale({0.5f, 2.0f, 1.0f});
    cell.AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    Draw();

    Rect box = ui::RectTransform::Of(cell).ScreenRect();
    // Guards the probes below: in a box only a pixel or two wide the inner corners could cross
    // over and the test would say nothing.
    ASSERT_GT(box.width, 4.0f);
    ASSERT_GT(box.height, 4.0f);
    // Rounding goes inwards to find pixels that lie wholly in the box. With edges at 10.3 and
    // 20.7, left is 11 and right is 19, the pixel spanning 19 to 20.
    int left = static_cast<int>(std::ceil(box.x));
    int right = static_cast<int>(std::floor(box.x + box.width)) - 1;
    int bottom = static_cast<int>(std::ceil(box.y));
    int top = static_cast<int>(std::floor(box.y + box.height)) - 1;
    for (auto [x, y] : {std::pair{left, bottom}, {right, bottom}, {left, top}, {right, top}}) {
        EXPECT_EQ(PixelAt(x, y), GREEN) << x << ", " << y;
    }
    // Two pixels further out is clear of the box even when its edge cuts through a pixel: with the
    // left edge at 10.3 the probe is pixel 9, which ends at 10. The partly covered pixel between
    // is not judged.
    for (auto [x, y] : {std::pair{left - 2, bottom}, {right + 2, top}, {left, bottom - 2}, {right, top + 2}}) {
        EXPECT_EQ(PixelAt(x, y), BLACK) << x << ", " << y;
    }
}

// Texture, colour and tint multiply per channel. The second image is cyan at alpha 0.5 over black,
// so green and blue come to 127.5, and the tolerance of 1 accepts either rounding.
TEST_F(CompositorTest, SpriteIsTintedByColourAndTransition) {
    auto& image = AddImage("Picture", 0, 0, 40, 40, WHITE);
    image.sprite = Sprite::Create(SolidTexture(4, 4, WHITE));
    image.color = {1.0f, 0.0f, 0.0f, 1.0f};
    auto& tinted = AddImage("Tinted", 50, 0, 40, 40, WHITE);
    tinted.sprite = Sprite::Create(SolidTexture(4, 4, {0, 255, 255, 255}));
    tinted.SetTint({0.0f, 1.0f, 1.0f, 0.5f});
    Draw();

    EXPECT_EQ(PixelAt(20, 20), RED);
    Color32 half = PixelAt(70, 20);
    EXPECT_EQ(half.r, 0);
    EXPECT_NEAR(half.g, 128, 1);
    EXPECT_NEAR(half.b, 128, 1);
}

// Child positions count from the parent's lower-left corner: the content starts at 50 - 40 = 10
// and spans 10 to 210, "Inside" spans 60 to 70 and "Outside" 10 to 20. Without clipping to the
// window's 50 to 110, the last three probes would show green or red instead of black.
TEST_F(CompositorTest, RectMaskClipsDescendantsAndCanHideItsGraphic) {
    auto& window = AddImage("Window", 50, 50, 60, 60, BLUE);
    auto* mask = window.node().AddComponent<ui::Mask>();
    mask->showMaskGraphic = false;
    auto& content = AddImage("Content", -40, -40, 200, 200, GREEN, &window.node());
    AddImage("Inside", 50, 50, 10, 10, RED, &content.node());
    AddImage("Outside", 0, 0, 10, 10, RED, &content.node());
    Draw();

    EXPECT_EQ(PixelAt(55, 55), GREEN) << "inside the mask";
    EXPECT_EQ(PixelAt(65, 65), RED) << "a grandchild inside the mask";
    EXPECT_EQ(PixelAt(45, 80), BLACK) << "left of the mask";
    EXPECT_EQ(PixelAt(80, 115), BLACK) << "above the mask";
    EXPECT_EQ(PixelAt(15, 15), BLACK) << "a grandchild outside the mask";

    mask->showMaskGraphic = true;
    // The content covers the whole window, so it has to go before the mask's own blue graphic can
    // be seen.
    content.node().SetActive(false);
    Draw();
    EXPECT_EQ(PixelAt(80, 80), BLUE);
}

// The mask sprite is stretched to 100 pixels, so its opaque half ends near x = 50. Probes at 20
// and 80 stay clear of the blend between the two middle texels.
TEST_F(CompositorTest, SpriteMaskClipsByTheSpriteAlpha) {
    // The left half of the mask sprite is opaque, the right half clear.
    auto shape = std::make_shared<Texture2D>(4, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            shape->SetPixel(x, y, WHITE);
        }
    }
    auto& window = AddImage("Window", 0, 0, 100, 50, WHITE);
    window.sprite = Sprite::Create(shape);
    window.node().AddComponent<ui::Mask>()->showMaskGraphic = false;
    AddImage("Content", 0, 0, 100, 50, GREEN, &window.node());
    Draw();

    EXPECT_EQ(PixelAt(20, 25), GREEN);
    EXPECT_EQ(PixelAt(80, 25), BLACK);
}

TEST_F(CompositorTest, SlicedBordersKeepTheirSizeWhenStretched) {
    // A 30 x 30 sprite: a red border 10 pixels wide round a green middle.
    auto texture = SolidTexture(30, 30, RED);
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            texture->SetPixel(x, y, GREEN);
        }
    }
    auto sprite = Sprite::Create(texture, Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100.0f, {10, 10, 10, 10});
    struct Case {
        float width;
        float height;
    };
    // Each case stretches one axis much more than the other. Plain scaling would widen the 10
    // pixel border to 60 at width 180 and to about 83 at height 250, turning the probes at insets
    // 12 and 20 red. Both sizes fit on the 200 x 300 screen.
    for (Case c : std::vector<Case>{{180, 60}, {60, 250}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        auto& image = AddImage("Panel", 0, 0, c.width, c.height, WHITE);
        image.sprite = sprite;
        image.type = ui::Image::Type::Sliced;
        Draw();

        int right = static_cast<int>(c.width) - 1;
        int top = static_cast<int>(c.height) - 1;
        for (int inset : {0, 8}) {
            EXPECT_EQ(PixelAt(inset, top / 2), RED);
            EXPECT_EQ(PixelAt(right - inset, top / 2), RED);
            EXPECT_EQ(PixelAt(right / 2, inset), RED);
            EXPECT_EQ(PixelAt(right / 2, top - inset), RED);
        }
        for (int inset : {12, 20}) {
            EXPECT_EQ(PixelAt(inset, top / 2), GREEN);
            EXPECT_EQ(PixelAt(right - inset, top / 2), GREEN);
            EXPECT_EQ(PixelAt(right / 2, inset), GREEN);
            EXPECT_EQ(PixelAt(right / 2, top - inset), GREEN);
        }
        // Clears the canvas for the next case, whose panel has another shape and would leave parts
        // of this one visible.
        Destroy(&image.node());
    }
}

TEST_F(CompositorTest, SlicedPartsMeetWithoutSeamsOffThePixelGrid) {
    auto& image = AddImage("Panel", 0.5f, 0.25f, 100.3f, 60.6f, WHITE);
    image.sprite = Sprite::Create(SolidTexture(30, 30, WHITE), Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100.0f,
                                  {10.5f, 10.5f, 10.5f, 10.5f});
    image.type = ui::Image::Type::Sliced;
    Draw();

    // The line crosses the left, middle and right parts. It stops short of the panel's outer
    // edges, where a partly covered pixel need not be white.
    for (int x = 2; x < 99; ++x) {
        ASSERT_EQ(PixelAt(x, 30), WHITE) << x;
    }
    for (int y = 2; y < 59; ++y) {
        ASSERT_EQ(PixelAt(50, y), WHITE) << y;
    }
}

TEST_F(CompositorTest, FilledImagesShowTheirPart) {
    // One fill setting with the points it must paint and those it must leave black. As the cases
    // use it, origin 0 is left for Horizontal and bottom for Vertical and Radial360; 1 is right or
    // top for the straight fills, and 2 is the top for Radial360.
    struct Case {
        ui::Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        std::vector<glm::ivec2> shown;
        std::vector<glm::ivec2> hidden;
    };
    using Method = ui::Image::FillMethod;
    // Points relative to the centre of a 100 x 100 image.
    const std::vector<Case> cases = {
        {Method::Horizontal, 0, true, 0.5f, {{-40, 0}, {-5, 40}}, {{5, 0}, {40, -40}}},
        {Method::Horizontal, 1, true, 0.25f, {{40, 0}}, {{20, 0}, {-40, 0}}},
        {Method::Vertical, 0, true, 0.5f, {{0, -40}}, {{0, 5}}},
        {Method::Vertical, 1, true, 0.5f, {{0, 40}}, {{0, -5}}},
        // From the bottom a quarter turn clockwise covers the lower left.
        {Method::Radial360, 0, true, 0.25f, {{-20, -20}}, {{20, -20}, {-20, 20}, {20, 20}}},
        {Method::Radial360, 0, false, 0.25f, {{20, -20}}, {{-20, -20}, {-20, 20}, {20, 20}}},
        {Method::Radial360, 2, true, 0.5f, {{20, 20}, {20, -20}}, {{-20, 20}, {-20, -20}}},
        {Method::Radial360, 0, true, 1.0f, {{-40, -40}, {40, 40}}, {}},
        {Method::Radial360, 0, true, 0.0f, {}, {{-20, -20}, {20, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                        << " clockwise " << c.clockwise << " amount " << c.amount);
        // The image spans 50 to 150 on both axes, which puts its centre at (100, 100), the offset
        // added to each point below. A horizontal fill of 0.25 from the right thus covers offsets
        // 25 to 50: 40 is painted and 20 is not.
        auto& image = AddImage("Fill", 50, 50, 100, 100, GREEN);
        image.type = ui::Image::Type::Filled;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.fillAmount = c.amount;
        Draw();
        for (glm::ivec2 point : c.shown) {
            EXPECT_EQ(PixelAt(100 + point.x, 100 + point.y), GREEN) << point.x << ", " << point.y;
        }
        for (glm::ivec2 point : c.hidden) {
            EXPECT_EQ(PixelAt(100 + point.x, 100 + point.y), BLACK) << point.x << ", " << point.y;
        }
        Destroy(&image.node());
    }
}

// A 2:1 sprite in a 100 x 100 box shrinks to 100 x 50. About the central pivot that leaves y 25 to
// 75, so y = 30 is red while 20 and 80 are black.
TEST_F(CompositorTest, PreserveAspectKeepsTheSpriteShapeAboutThePivot) {
    auto& image = AddImage("Wide", 0, 0, 100, 100, WHITE);
    image.sprite = Sprite::Create(SolidTexture(20, 10, RED));
    image.preserveAspect = true;
    // Pivot and position change together: with the pivot at the centre, (50, 50) keeps the box at
    // 0 to 100, where AddImage had put it.
    ui::RectTransform::Of(image.node()).pivot = {0.5f, 0.5f};
    ui::RectTransform::Of(image.node()).anchoredPosition = {50, 50};
    Draw();

    EXPECT_EQ(PixelAt(50, 50), RED);
    EXPECT_EQ(PixelAt(2, 30), RED);
    EXPECT_EQ(PixelAt(50, 20), BLACK) << "below the sprite's 2:1 box";
    EXPECT_EQ(PixelAt(50, 80), BLACK) << "above it";
}

TEST_F(CompositorTest, RawImageShowsThePartItsUvRectPicks) {
    // Quarters of 2 x 2 pixels: red, green above blue, white.
    auto texture = std::make_shared<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Texture rows run from the top while uvRect counts from the bottom, so y < 2 is the
            // upper half and a UV origin of (0, 0) picks the blue quarter.
            texture->SetPixel(x, y, y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE));
        }
    }
    // The 40 pixel box shows 2 x 2 texels, 20 pixels each. Filtering reaches half a texel, 10
    // pixels, in from an edge shared with another quarter, so the probes keep at least 15 away.
    auto* raw = AddBox("Raw", 0, 0, 40, 40).AddComponent<ui::RawImage>();
    raw->texture = texture;
    raw->uvRect = {0.5f, 0.5f, 0.5f, 0.5f};  // the upper right quarter
    Draw();

    // Away from the edges, where filtering mixes in the neighbouring quarters.
    EXPECT_EQ(PixelAt(15, 15), GREEN);
    EXPECT_EQ(PixelAt(25, 25), GREEN);

    raw->uvRect = {0.0f, 0.0f, 0.5f, 0.5f};
    Draw();
    EXPECT_EQ(PixelAt(15, 25), BLUE);
}

// The panel blends to 0.5 x 255, about 128. The child's alpha is 0.5 x 0.5 = 0.25, giving 0.25 x
// 255 + 0.75 x 128, about 160. Were the groups not multiplied, the child would give about 191.
TEST_F(CompositorTest, CanvasGroupAlphaMultipliesDownTheTree) {
    auto& panel = AddImage("Panel", 0, 0, 100, 100, WHITE);
    auto* outer = panel.node().AddComponent<ui::CanvasGroup>();
    outer->alpha = 0.5f;
    auto& child = AddImage("Child", 50, 0, 50, 50, WHITE, &panel.node());
    child.node().AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    Draw();

    EXPECT_NEAR(PixelAt(20, 80).r, 128, 1);
    EXPECT_NEAR(PixelAt(70, 20).r, 160, 2) << "a quarter of white over the half-white panel";

    // Zero on the outer group must hide the child too, although the child's own group still says
    // 0.5.
    outer->alpha = 0.0f;
    Draw();
    for (glm::ivec2 point : {glm::ivec2{20, 80}, glm::ivec2{70, 20}, glm::ivec2{99, 99}}) {
        EXPECT_EQ(PixelAt(point.x, point.y), BLACK);
    }
}

// The overlay canvas is created after the fixture's canvas, so drawing in creation order would
// leave green on top. Orders 10 against 5 must put red there instead.
TEST_F(CompositorTest, CanvasesDrawInSortingOrder) {
    AddImage("Bottom", 0, 0, 100, 100, RED);
    auto* overlay = Node::Create("Overlay");
    overlay->AddComponent<ui::Canvas>()->sortingOrder = 5;
    auto& popup = AddImage("Popup", 0, 0, 50, 50, GREEN, overlay);
    ui->canvas().GetComponent<ui::Canvas>()->sortingOrder = 10;
    Draw();
    EXPECT_EQ(PixelAt(20, 20), RED) << "the first canvas sorts above";

    // A nested canvas that overrides sorting lifts its tree above both.
    auto* lifted = &AddBox("Lifted", 0, 0, 30, 30, &popup.node());
    auto* nested = lifted->AddComponent<ui::Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 20;
    AddImage("Badge", 0, 0, 30, 30, BLUE, lifted);
    Draw();
    EXPECT_EQ(PixelAt(10, 10), BLUE);
    EXPECT_EQ(PixelAt(40, 40), RED);

    // The order of 20 stays set but no longer counts: the badge falls back to the overlay's order
    // 5, beneath the red image at 10.
    nested->overrideSorting = false;
    Draw();
    EXPECT_EQ(PixelAt(10, 10), RED) << "drawn with its parent's canvas again";
}

// Deactivating a node hides its whole subtree, although the child's own flag is untouched.
// Disabling the image component stops just that graphic while its node stays active.
TEST_F(CompositorTest, InactiveNodesAndDisabledGraphicsDrawNothing) {
    auto& hidden = AddImage("Hidden", 0, 0, 50, 50, RED);
    AddImage("Child", 0, 0, 50, 50, GREEN, &hidden.node());
    hidden.node().SetActive(false);
    auto& disabled = AddImage("Disabled", 60, 0, 50, 50, RED);
    disabled.SetEnabled(false);
    Draw();

    EXPECT_EQ(PixelAt(20, 20), BLACK);
    EXPECT_EQ(PixelAt(80, 20), BLACK);
}

}  // namespace
}  // namespace engine::rendertest
