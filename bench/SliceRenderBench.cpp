// The slice pipeline's speed. Ours and OpenCV's blur are compared in one
// process, alternating, on a machine that other work shares; read the medians:
//   bench_SliceRenderBench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//                          --benchmark_report_aggregates_only=true
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/core/testing/Loop.h"
#include "engine/render/EyepieceRasterizer.h"
#include "engine/render/GaussianBlur.h"
#include "engine/render/TextureCameraRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/PostProcessEffect.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using engine::render::EyepieceRasterizer;
using engine::render::GaussianBlur;

// The frame, the buffer between the two passes and the camera's target all have this side, so the
// rig's Blur buffer always fits the picture it is given.
constexpr int SLICE_SIDE = 513;
// Indexed by the benchmark argument without a bounds check. DenseRange(0, 3) in both blur
// registrations covers exactly these four entries, so a change in their number has to be made
// there too.
constexpr float BLUR_SIZES[] = {0.02f, 0.1f, 0.166f, 0.2f};
// The blur size of the whole-frame benchmarks.
constexpr float FRAME_BLUR_SIZE = 0.166f;

// A slice image with detail at every scale: rings and a fine grid.
std::shared_ptr<Texture2D> SliceImage(int side) {
    auto texture = std::make_shared<Texture2D>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int dx = x - side / 2;
            int dy = y - side / 2;
            // Squared distance from the centre, wrapped to a byte. 100 pixels right of the centre
            // gives 10000 / 97 = 103; the top left corner of a 1024 image gives 524288 / 97 =
            // 5405, which wraps to 29.
            auto ring = static_cast<std::uint8_t>(((dx * dx + dy * dy) / 97) % 256);
            auto grid = static_cast<std::uint8_t>((x % 7 == 0 || y % 11 == 0) ? 255 : 40);
            // The cast keeps the low eight bits of x ^ y: x = 300, y = 5 gives 297, stored as 41.
            // Alpha is 255 everywhere, so the image is opaque throughout.
            texture->SetPixel(x, y, {ring, grid, static_cast<std::uint8_t>(x ^ y), 255});
        }
    }
    return texture;
}

// The view is given the sprite's address, so the sprite has to stay alive while the view is in
// use.
engine::render::EyepieceView Eyepiece(const engine::Sprite& sprite) { return {&sprite, {0.1f, -0.2f}, 5.0f, 5.0f, 1.8f}; }

const Texture2D& EyepieceFrame() {
    // Drawn on the first call and kept for the whole run, so both blurs read identical pixels. The
    // large sprite is released once the picture is drawn.
    static const auto frame = [] {
        auto sprite = engine::Sprite::Create(SliceImage(1024));
        auto picture = std::make_shared<Texture2D>(SLICE_SIDE, SLICE_SIDE);
        EyepieceRasterizer::Draw(Eyepiece(*sprite), *picture);
        return picture;
    }();
    return *frame;
}

// Wraps the texture's own pixels without copying, so the texture must outlive the Mat. The
// const_cast is there because Mat takes a mutable pointer; use the result as a source only, since
// writing to it would change a const texture. Rows are taken as tightly packed, four bytes a
// pixel.
cv::Mat AsMat(const Texture2D& texture) {
    return {texture.Height(), texture.Width(), CV_8UC4, const_cast<std::uint8_t*>(texture.Pixels().data())};
}

// Taps hold one half of a symmetric kernel, centre first, in 256ths. Three taps give radius 2 and
// five entries, where k = -2 and k = 2 both read taps[2]; a tap of 64 becomes 0.25.
cv::Mat KernelOf(float blurSize) {
    auto taps = GaussianBlur::Taps(blurSize);
    int radius = static_cast<int>(taps.size()) - 1;
    cv::Mat kernel(2 * radius + 1, 1, CV_32F);
    for (int k = -radius; k <= radius; ++k) {
        kernel.at<float>(k + radius) = static_cast<float>(taps[static_cast<std::size_t>(std::abs(k))]) / 256.0f;
    }
    return kernel;
}

// Columns reads what Rows wrote, so the order is fixed. The caller supplies the middle buffer,
// which keeps its allocation out of the timed loop.
void OurBlur(const Texture2D& source, Texture2D& between, Texture2D& into, float blurSize) {
    GaussianBlur::Rows(source, between, blurSize);
    GaussianBlur::Columns(between, into, blurSize);
}

void OpenCvBlur(const cv::Mat& source, cv::Mat& into, const cv::Mat& kernel) {
    // The one kernel serves both directions. Depth -1 keeps the source's 8-bit channels, the
    // anchor (-1, -1) is the kernel's centre, and pixels beyond the edge repeat the border pixel.
    cv::sepFilter2D(source, into, -1, kernel, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
}

// Both blurs must do the same work: equal within 1 per channel.
bool Agree(float blurSize) {
    const Texture2D& source = EyepieceFrame();
    Texture2D between(SLICE_SIDE, SLICE_SIDE);
    Texture2D ours(SLICE_SIDE, SLICE_SIDE);
    OurBlur(source, between, ours, blurSize);
    cv::Mat theirs;
    OpenCvBlur(AsMat(source), theirs, KernelOf(blurSize));
    cv::Mat difference;
    cv::absdiff(AsMat(ours), theirs, difference);
    double largest = 0.0;
    // minMaxLoc needs a single channel for this, so the four channels are laid side by side: 513 x
    // 513 pixels become 513 rows of 2052 values, and alpha is compared as well.
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return largest <= 1.0;
}

void BM_SliceBlurOurs(benchmark::State& state) {
    float blurSize = BLUR_SIZES[state.range(0)];
    // Runs before the timed loop, so it costs nothing in the result. A mismatch reports an error
    // in place of a time for work that isn't comparable.
    if (!Agree(blurSize)) {
        state.SkipWithError("the two blurs disagree by more than 1");
        return;
    }
    const Texture2D& source = EyepieceFrame();
    Texture2D between(SLICE_SIDE, SLICE_SIDE);
    Texture2D into(SLICE_SIDE, SLICE_SIDE);
    for (auto _ : state) {
        OurBlur(source, between, into, blurSize);
        benchmark::DoNotOptimize(std::as_const(into).Pixels().data());
    }
    state.SetLabel("blur size " + std::to_string(blurSize));
}
BENCHMARK(BM_SliceBlurOurs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SliceBlurOpenCv(benchmark::State& state) {
    float blurSize = BLUR_SIZES[state.range(0)];
    // Keeps OpenCV from spreading the filter over several threads. The setting is process-wide and
    // stays in force after this benchmark.
    cv::setNumThreads(1);
    cv::Mat source = AsMat(EyepieceFrame());
    cv::Mat kernel = KernelOf(blurSize);
    // Left empty: the first filter call allocates it, and later calls reuse it because size and
    // type stay the same.
    cv::Mat into;
    for (auto _ : state) {
        OpenCvBlur(source, into, kernel);
        benchmark::DoNotOptimize(into.data);
    }
    state.SetLabel("blur size " + std::to_string(blurSize));
}
BENCHMARK(BM_SliceBlurOpenCv)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The drawing stage alone of the whole eyepiece frame.
void BM_EyepieceDraw(benchmark::State& state) {
    auto sprite = engine::Sprite::Create(SliceImage(1024));
    Texture2D picture(SLICE_SIDE, SLICE_SIDE);
    for (auto _ : state) {
        EyepieceRasterizer::Draw(Eyepiece(*sprite), picture);
        benchmark::DoNotOptimize(std::as_const(picture).Pixels().data());
    }
}
BENCHMARK(BM_EyepieceDraw)->Unit(benchmark::kMillisecond);

// The stages of one eyepiece frame timed one by one: the counters are each
// stage's share of the frame.
void BM_EyepieceFrameStages(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto sprite = engine::Sprite::Create(SliceImage(1024));
    Texture2D picture(SLICE_SIDE, SLICE_SIDE);
    Texture2D between(SLICE_SIDE, SLICE_SIDE);
    Texture2D into(SLICE_SIDE, SLICE_SIDE);
    Clock::duration drawing{};
    Clock::duration rows{};
    Clock::duration columns{};
    for (auto _ : state) {
        // Each reading ends one stage and starts the next, so the three intervals join without a
        // gap.
        auto start = Clock::now();
        EyepieceRasterizer::Draw(Eyepiece(*sprite), picture);
        auto drawn = Clock::now();
        GaussianBlur::Rows(picture, between, FRAME_BLUR_SIZE);
        auto rowsDone = Clock::now();
        GaussianBlur::Columns(between, into, FRAME_BLUR_SIZE);
        auto end = Clock::now();
        benchmark::DoNotOptimize(std::as_const(into).Pixels().data());
        drawing += drawn - start;
        rows += rowsDone - drawn;
        columns += end - rowsDone;
    }
    // The total is the sum of the three stages, so the shares add up to 1 whatever the iteration
    // count: 2, 1 and 1 ms give 0.5, 0.25 and 0.25.
    double frame = std::chrono::duration<double>(drawing + rows + columns).count();
    state.counters["draw"] = std::chrono::duration<double>(drawing).count() / frame;
    state.counters["rows"] = std::chrono::duration<double>(rows).count() / frame;
    state.counters["columns"] = std::chrono::duration<double>(columns).count() / frame;
    state.SetLabel("shares at blur size 0.166");
}
BENCHMARK(BM_EyepieceFrameStages)->Unit(benchmark::kMillisecond);

// The eyepiece rig as the scene holds it, drawn by the texture camera renderer.
class EyepieceRig {
public:
    EyepieceRig() {
        engine::Node* rig = engine::Node::Create("EyepieceRig");
        engine::Node* cameraNode = engine::Node::Create("EyepieceCamera", rig);
        cameraNode->transform().SetLocalPosition({0, 0, -10});
        camera = cameraNode->AddComponent<engine::scene3d::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.5f);
        camera->SetTargetTexture(std::make_shared<engine::RenderTexture>(SLICE_SIDE, SLICE_SIDE));
        blur = cameraNode->AddComponent<Blur>();
        sprite = engine::Node::Create("SliceSprite", rig)->AddComponent<engine::scene3d::SpriteRenderer>();
        sprite->SetSprite(engine::Sprite::Create(SliceImage(1024)));
        sprite->SetMaskInteraction(engine::scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);
        engine::Node* mask = engine::Node::Create("SliceMask", rig);
        mask->AddComponent<engine::scene3d::SpriteMask>()->SetSprite(engine::Sprite::Create(SliceImage(100)));
        mask->transform().SetLocalScale({5, 5, 5});
        light = engine::Node::Create("SliceLight", rig)->AddComponent<engine::scene3d::Light>();
        light->SetIntensity(1.8f);
    }

    // The two blur passes through a temporary, as the slice effect runs them.
    class Blur : public engine::scene3d::PostProcessEffect {
    public:
        void OnRenderImage(const Texture2D& source, Texture2D& destination) override {
            GaussianBlur::Rows(source, between, blurSize);
            GaussianBlur::Columns(between, destination, blurSize);
        }
        // Reports the counter alone: a new blurSize leaves it as it was unless version is raised
        // too.
        std::uint64_t SettingsVersion() const override { return version; }

        float blurSize = FRAME_BLUR_SIZE;
        std::uint64_t version = 0;
        Texture2D between{SLICE_SIDE, SLICE_SIDE};
    };

    // Being the first member, the loop exists before the constructor body creates any node and is
    // destroyed after the other members.
    engine::testing::Loop loop;
    engine::scene3d::Camera* camera = nullptr;
    engine::scene3d::SpriteRenderer* sprite = nullptr;
    engine::scene3d::Light* light = nullptr;
    Blur* blur = nullptr;
};

void BM_EyepieceFrameChanged(benchmark::State& state) {
    EyepieceRig rig;
    engine::render::TextureCameraRenderer renderer;
    for (auto _ : state) {
        // A new settings version on each pass makes the frame count as changed; without it the
        // loop would time the unchanged case.
        ++rig.blur->version;
        renderer.RenderFrame();
    }
    state.SetLabel("draw + both passes at blur size 0.166");
}
BENCHMARK(BM_EyepieceFrameChanged)->Unit(benchmark::kMillisecond);

void BM_EyepieceFrameUnchanged(benchmark::State& state) {
    EyepieceRig rig;
    engine::render::TextureCameraRenderer renderer;
    // Does the one real draw before timing starts, so the loop meets only a frame that is already
    // up to date.
    renderer.RenderFrame();
    for (auto _ : state) {
        renderer.RenderFrame();
    }
    // The draw before the loop accounts for the 1. A single redraw inside the loop would make it 2
    // and turn the result into an error.
    if (renderer.DrawCount() != 1) {
        state.SkipWithError("an unchanged frame was drawn again");
    }
}
BENCHMARK(BM_EyepieceFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
