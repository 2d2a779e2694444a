/*
 * Checks that the renderer draws a new frame only when something visible has changed. The fixture
 * builds a small scene and draws it once as a baseline; tests then change it, call Draw and
 * compare the renderer's DrawCount or a pixel with what they expect.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace engine::rendertest {
namespace {

class ChangeTrackingTest : public RenderScene {
protected:
    // The initialisers run in member order, and the group is added to the image's node, so image
    // must stay declared before group.
    ChangeTrackingTest()
        : texture(SolidTexture(4, 4, RED)),
          image(AddImage("Picture", 0, 0, 50, 50, WHITE)),
          text(*AddBox("Label", 60, 0, 100, 40).AddComponent<ui::Text>()),
          group(*image.node().AddComponent<ui::CanvasGroup>()) {
        image.sprite = Sprite::Create(texture);
        text.SetText("cells");
        Draw();
    }

    std::shared_ptr<Texture2D> texture;
    ui::Image& image;
    ui::Text& text;
    ui::CanvasGroup& group;
};

TEST_F(ChangeTrackingTest, UnchangedFramesAreNotDrawnAgain) {
    auto drawn = renderer->DrawCount();
    EXPECT_EQ(PixelAt(20, 20), RED);

    Draw();
    Draw();

    EXPECT_EQ(renderer->DrawCount(), drawn);
    EXPECT_EQ(PixelAt(20, 20), RED);
}

TEST_F(ChangeTrackingTest, EveryDrawnChangeDrawsOneNewFrame) {
    struct Case {
        std::string name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"colour", [&] { image.color = {0.5f, 0.5f, 0.5f, 1.0f}; }},
        {"tint", [&] { image.SetTint({1.0f, 0.0f, 0.0f, 1.0f}); }},
        {"sprite", [&] { image.sprite = Sprite::Create(SolidTexture(2, 2, BLUE)); }},
        {"text", [&] { text.SetText("tissue"); }},
        {"font size", [&] { text.fontSize = 30; }},
        {"active flag", [&] { text.node().SetActive(false); }},
        {"rect position", [&] { ui::RectTransform::Of(image.node()).anchoredPosition.x += 3; }},
        {"rect size", [&] { ui::RectTransform::Of(image.node()).sizeDelta.y -= 5; }},
        {"scale", [&] { image.node().transform().SetLocalScale({0.5f, 1.0f, 1.0f}); }},
        {"canvas group", [&] { group.alpha = 0.5f; }},
        {"sibling order", [&] { image.node().SetAsLastSibling(); }},
        {"texture content", [&] { texture->SetPixel(0, 0, GREEN); }},
        {"screen size", [&] { Screen::SetSize(WIDTH, HEIGHT - 10); }},
        {"enabled graphic", [&] { image.SetEnabled(false); }},
    };
    // The changes pile up on one scene, so each case starts from what the earlier ones left. The
    // count is therefore taken afresh each time, and the second Draw shows that the change was not
    // seen as new again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = renderer->DrawCount();
        c.change();
        Draw();
        EXPECT_EQ(renderer->DrawCount(), drawn + 1);
        Draw();
        EXPECT_EQ(renderer->DrawCount(), drawn + 1) << "settled after one frame";
    }
}

TEST_F(ChangeTrackingTest, NewTextureContentIsShown) {
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texture->SetPixel(x, y, GREEN);
        }
    }
    Draw();

    // A raised draw count would not reveal old texture data being drawn, so the pixel itself is
    // checked, at a point inside the 50 by 50 image.
    EXPECT_EQ(PixelAt(20, 20), GREEN);
}

}  // namespace
}  // namespace engine::rendertest
