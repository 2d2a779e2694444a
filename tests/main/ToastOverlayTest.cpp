#include "main/ToastOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ktplox {
namespace {

// fontconfig loses a few bytes parsing its configuration, once a process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

// A window's worth of white pixels drawn by SDL's software renderer.
class ToastOverlayTest : public ::testing::Test {
protected:
    ToastOverlayTest()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface),
          renderer(SDL_CreateSoftwareRenderer(surface.get()), SDL_DestroyRenderer) {
        SDL_SetRenderDrawColor(renderer.get(), 255, 255, 255, 255);
        SDL_RenderClear(renderer.get());
    }

    SDL_Color PixelAt(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        const Uint8* pixel = row + x * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    // The rows (top, bottom) where the centre column is not white.
    std::pair<int, int> DarkRowsAtCentre() const {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < HEIGHT; ++y) {
            if (PixelAt(WIDTH / 2, y).r < 128 && PixelAt(WIDTH / 2 - 100, y).r < 200) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return {top, bottom};
    }

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer;
    ToastOverlay toast;
};

TEST_F(ToastOverlayTest, AToastSitsOnADarkPlateAtTheBottomCentre) {
    ASSERT_TRUE(renderer);
    toast.Draw(renderer.get(), std::string("保存成功 saved to the album"), WIDTH, HEIGHT);
    SDL_RenderPresent(renderer.get());

    auto [top, bottom] = DarkRowsAtCentre();
    ASSERT_GE(top, 0) << "no plate drawn";
    EXPECT_GT(top, HEIGHT * 3 / 4);
    EXPECT_LT(bottom, HEIGHT * 95 / 100);
    // Left and right of the plate the frame shows through.
    EXPECT_EQ(PixelAt(5, (top + bottom) / 2).r, 255);
    EXPECT_EQ(PixelAt(WIDTH - 5, (top + bottom) / 2).r, 255);
    EXPECT_EQ(PixelAt(WIDTH / 2, HEIGHT / 2).r, 255);
}

TEST_F(ToastOverlayTest, NoToastDrawsNothing) {
    ASSERT_TRUE(renderer);
    toast.Draw(renderer.get(), std::nullopt, WIDTH, HEIGHT);
    toast.Draw(renderer.get(), std::string(), WIDTH, HEIGHT);
    SDL_RenderPresent(renderer.get());
    EXPECT_EQ(DarkRowsAtCentre().first, -1);
}

}  // namespace
}  // namespace ktplox
