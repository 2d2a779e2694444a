/*
 * Provides the fixture and colours for tests that compare rendered UI pixels. Constructing a
 * RenderScene sets the global screen size, builds a test canvas and registers a FrameRenderer with
 * Application; AddBox and AddImage then place nodes, Draw runs one step and PixelAt reads the
 * frame. The screen size and renderer are global state, which the destructor resets for whatever
 * runs next in the process.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "engine/render/FrameRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace engine::rendertest {

constexpr Color32 BLACK{0, 0, 0, 255};
constexpr Color32 RED{255, 0, 0, 255};
constexpr Color32 GREEN{0, 255, 0, 255};
constexpr Color32 BLUE{0, 0, 255, 255};
constexpr Color32 WHITE{255, 255, 255, 255};

inline std::shared_ptr<Texture2D> SolidTexture(int width, int height, Color32 color) {
    auto texture = std::make_shared<Texture2D>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture->SetPixel(x, y, color);
        }
    }
    return texture;
}

// A small screen with a scale-1 canvas whose frames a FrameRenderer draws
// at the end of each step; pixels are read in screen coordinates (origin
// at the bottom left), as the UI places things.
class RenderScene : public ::testing::Test {
protected:
    static constexpr int WIDTH = 200;
    static constexpr int HEIGHT = 300;

    // The screen gets its size before the canvas and the renderer are created, so both start out
    // with 200 x 300.
    RenderScene() {
        Screen::SetSize(WIDTH, HEIGHT);
        ui = std::make_unique<testing::UiTestCanvas>();
        renderer = std::make_unique<render::FrameRenderer>();
        Application::SetRenderer(renderer.get());
    }

    ~RenderScene() override {
        // Application was given a raw pointer, and the renderer is freed right after this body, so
        // it must be unregistered first.
        Application::SetRenderer(nullptr);
        Screen::SetSize(1080, 1920);
    }

    // A node whose lower-left corner is at (x, y) of the screen.
    Node& AddBox(const std::string& name, float x, float y, float width, float height, Node* parent = nullptr) {
        Node& node = ui->AddNode(name, {width, height}, {0.0f, 0.0f}, parent);
        auto& rect = ui::RectTransform::Of(node);
        // With both anchors and the pivot at zero, the position counts from the parent's
        // lower-left corner: a child at -40 in a window at 50 starts at 10 on the screen.
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.pivot = {0.0f, 0.0f};
        rect.anchoredPosition = {x, y};
        return node;
    }

    ui::Image& AddImage(const std::string& name, float x, float y, float width, float height, Color32 color,
                        Node* parent = nullptr) {
        auto* image = AddBox(name, x, y, width, height, parent).AddComponent<ui::Image>();
        // Bytes map to the 0 to 1 range, so 255 becomes exactly 1 and the constants above come
        // back unchanged in the frame.
        image->color = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
        return *image;
    }

    void Draw() { loop.Step(); }

    // Frame rows run from the top, so y = 25 reads row 300 - 1 - 25 = 274. The pixels are those of
    // the last Draw.
    Color32 PixelAt(int x, int y) const { return renderer->Frame().GetPixel(x, HEIGHT - 1 - y); }

    testing::Loop loop;
    std::unique_ptr<testing::UiTestCanvas> ui;
    std::unique_ptr<render::FrameRenderer> renderer;
};

}  // namespace engine::rendertest
