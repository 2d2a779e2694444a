/*
 * Saves drawn frames through the screen capture and checks both the written picture and the result
 * given to the callback. A request only takes effect with the next draw, so the Capture helper
 * asks, draws and returns the outcome in one step. One test decodes the file and compares it with
 * the renderer's frame, the other makes the write fail.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"
#include "engine/render/ScreenCapture.h"
#include "support/TempDir.h"

namespace engine::rendertest {
namespace {

class ScreenCaptureTest : public RenderScene {
protected:
    ScreenCaptureTest() {
        AddImage("Red", 10, 20, 50, 40, RED);
        AddImage("Green", 100, 200, 30, 30, GREEN);
    }

    std::optional<bool> Capture(const std::filesystem::path& path) {
        std::optional<bool> result;
        // The callback writes to a local by reference, so it must run before this method returns,
        // which the Draw below brings about. An empty result would mean it was never called, and
        // equals neither true nor false.
        render::ScreenCapture::CaptureScreenshot(path.string(), [&](bool ok) { result = ok; });
        EXPECT_FALSE(result.has_value()) << "served only once the frame is drawn";
        Draw();
        return result;
    }

    TempDir dir;
};

TEST_F(ScreenCaptureTest, PngHoldsTheDrawnFrame) {
    auto path = dir / "shot.png";
    EXPECT_EQ(Capture(path), true);

    auto bytes = Files::ReadBytes(path);
    ASSERT_TRUE(bytes);
    auto decoded = ImageCodec::Decode(*bytes);
    ASSERT_TRUE(decoded);
    const Texture2D& frame = renderer->Frame();
    ASSERT_EQ(decoded->Width(), frame.Width());
    ASSERT_EQ(decoded->Height(), frame.Height());
    EXPECT_TRUE(std::ranges::equal(decoded->Pixels(), frame.Pixels()));
    // Screen point (110, 210) lies in the green square; image rows count from the top, so y is
    // turned over.
    EXPECT_EQ(decoded->GetPixel(110, HEIGHT - 1 - 210), GREEN);
}

TEST_F(ScreenCaptureTest, FailedWriteReportsFalseAndLeavesNoFile) {
    std::vector<std::string> errors;
    auto subscription = Log::MessageReceived().Add([&](LogKind kind, const std::string& message, const std::string&) {
        if (kind == LogKind::Error) {
            errors.push_back(message);
        }
    });
    // A directory stands where the picture should go, so the final move fails.
    auto path = dir / "shot.png";
    std::filesystem::create_directory(path);

    EXPECT_EQ(Capture(path), false);
    // Removed before the last capture, whose errors must not be counted, and while the captured
    // list still exists.
    Log::MessageReceived().Remove(subscription);

    EXPECT_EQ(errors.size(), 1u);
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        left.push_back(entry.path());
    }
    EXPECT_EQ(left, std::vector<std::filesystem::path>{path});
    // The directory listing does not descend, so the blocking directory is checked for leftovers
    // separately.
    EXPECT_TRUE(std::filesystem::is_empty(path));

    EXPECT_EQ(Capture(dir / "missing" / "shot.png"), false) << "a directory that does not exist";
}

}  // namespace
}  // namespace engine::rendertest
