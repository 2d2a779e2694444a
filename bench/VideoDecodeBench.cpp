// Decoding and uploading a portrait 720 x 1280 video at 30 fps, as the
// campaign and splash-ad videos play: per iteration one picture is decoded,
// converted to RGBA at the texture's size and copied into the render texture
// (what the player does per shown picture, the worker's and the main
// thread's share together). The target is under 8 ms of CPU time per
// picture. The clip is made with FFmpeg's encoders (libx264 when the FFmpeg
// build has it; the "encoder" label names the one used), with moving grain
// so every picture carries real data.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devserver/VideoClip.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoDecoder.h"

namespace {

constexpr int WIDTH = 720;
constexpr int HEIGHT = 1280;

// The clip in a temporary file for the program's run.
struct Clip {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ktplox-bench-" + std::to_string(getpid()) + ".mp4");
    Clip() {
        devserver::VideoClipShape shape;
        shape.width = WIDTH;
        shape.height = HEIGHT;
        shape.seconds = 2.0;
        std::ofstream(path, std::ios::binary) << devserver::VideoClip::EncodeMp4(shape);
    }
    ~Clip() { std::filesystem::remove(path); }
};

const std::filesystem::path& ClipPath() {
    static const Clip clip;
    return clip.path;
}

void BM_DecodeAndUpload(benchmark::State& state) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    engine::VideoDecoder decoder(ClipPath().string(), cancel);
    engine::RenderTexture texture(WIDTH, HEIGHT);
    std::vector<engine::DecodedAudio> audio;
    for (auto _ : state) {
        auto picture = decoder.NextFrame(WIDTH, HEIGHT, audio);
        if (!picture) {
            decoder.Rewind();
            picture = decoder.NextFrame(WIDTH, HEIGHT, audio);
        }
        std::memcpy(texture.Surface().Pixels().data(), picture->rgba.data(), picture->rgba.size());
        audio.clear();
        benchmark::DoNotOptimize(texture.Surface().Pixels().data());
    }
    state.SetLabel("encoder " + devserver::VideoClip::VideoEncoderName());
}
BENCHMARK(BM_DecodeAndUpload)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
