// A cache hit of an enciphered image, as the specimen caches serve slices and
// icons. Two images: "noise" (512 x 512, a PNG of about 1 MiB that barely
// compresses) and "photo" (a 1024 x 1024 slice-like picture of smooth cells
// with fine grain, whose decode is mostly inflate, like real slices).
//
// BM_CacheHit is the whole hit through CacheManager::CacheImage: read and
// decipher on a worker, back to the main thread through the frame loop,
// decode there. It runs with a warm heap (as a running app has) and a cold
// one (freed memory handed back to the system before each hit, so every
// buffer is faulted in anew). The decoded-texture memory cache is cleared
// before each hit so the decode is measured; BM_CacheHitKeptInMemory is the
// hit once the texture is kept. BM_Read, BM_Decipher and BM_Decode are the
// steps alone; the whole is their sum plus the hop to the worker and back.
// "faults" counts minor page faults per iteration.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/foundation/CacheManager.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/foundation/FileUtils.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"

namespace {

namespace fs = std::filesystem;
using ktplox::CacheManager;
using ktplox::CryptoUtils;
using ktplox::DecodedTextureCache;
using Bytes = std::vector<std::uint8_t>;

enum Image { NOISE = 0, PHOTO = 1 };

std::uint32_t NextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

Bytes NoisePng() {
    engine::Texture2D texture(512, 512);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : texture.Pixels()) {
        byte = static_cast<std::uint8_t>(NextRandom(state));
    }
    return engine::ImageCodec::EncodePNG(texture);
}

// Rounded cells with darker walls and a little grain, opaque.
Bytes PhotoPng() {
    constexpr int SIDE = 1024;
    constexpr float CELL = 64.0f;
    engine::Texture2D texture(SIDE, SIDE);
    std::uint32_t state = 88172645u;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const float u = std::fmod(static_cast<float>(x) + 0.5f * static_cast<float>(y / 64 % 2) * CELL, CELL);
            const float v = std::fmod(static_cast<float>(y), CELL);
            const float edge = std::fmin(std::fmin(u, CELL - u), std::fmin(v, CELL - v)) / (CELL / 2);
            const int grain = static_cast<int>(NextRandom(state) % 7);
            const auto shade = [&](float base, float wall) {
                return static_cast<std::uint8_t>(wall + (base - wall) * std::sqrt(edge) + static_cast<float>(grain));
            };
            texture.SetPixel(x, y, {shade(200, 90), shade(150, 40), shade(190, 120), 255});
        }
    }
    return engine::ImageCodec::EncodePNG(texture);
}

struct Sample {
    std::string url;
    std::string path;
    Bytes png;
    Bytes envelope;
};

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("ktplox-cache-bench-" + std::to_string(::getpid()));
    std::unique_ptr<CacheManager> cache;
    Sample samples[2];

    Fixture() {
        cache = std::make_unique<CacheManager>(dir.string(), true, 1);
        Add(NOISE, "https://cdn.example.com/slices/noise.png", NoisePng());
        Add(PHOTO, "https://cdn.example.com/slices/photo.png", PhotoPng());
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void Add(Image image, std::string url, Bytes png) {
        Sample& sample = samples[image];
        sample.url = std::move(url);
        sample.png = std::move(png);
        sample.envelope = CryptoUtils::Encrypt(sample.png);
        if (sample.envelope.empty()) {
            throw std::runtime_error("enciphering failed; is the cipher key configured?");
        }
        sample.path = cache->GetPathForURL(sample.url);
        engine::Files::WriteBytes(sample.path, sample.envelope);
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

const Sample& SampleOf(const benchmark::State& state) { return Data().samples[state.range(0)]; }

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs body once an iteration and reports the image size and the faults per iteration.
void Measure(benchmark::State& state, const std::function<void()>& beforeEach, const std::function<bool()>& body) {
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        beforeEach();
        const long before = MinorFaults();
        state.ResumeTiming();
        if (!body()) {
            state.SkipWithError("the step gave no result");
            break;
        }
        faults += MinorFaults() - before;
    }
    const auto& sample = SampleOf(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.png.size()));
    state.counters["png_bytes"] = static_cast<double>(sample.png.size());
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

bool CacheHit(engine::testing::Loop& loop, const std::string& url) {
    auto task = Data().cache->CacheImage(url);
    return loop.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(10), 0.0) && task.Result();
}

// range(0): the image; range(1): 1 for a cold heap.
void BM_CacheHit(benchmark::State& state) {
    engine::testing::Loop loop;
    const bool cold = state.range(1) == 1;
    Measure(
        state,
        [cold] {
            DecodedTextureCache::Shared().Clear();
            if (cold) {
                malloc_trim(0);
            }
        },
        [&] { return CacheHit(loop, SampleOf(state).url); });
}

void BM_CacheHitKeptInMemory(benchmark::State& state) {
    engine::testing::Loop loop;
    const std::string& url = SampleOf(state).url;
    CacheHit(loop, url);
    Measure(state, [] {}, [&] { return CacheHit(loop, url); });
}

void BM_Read(benchmark::State& state) {
    Measure(state, [] {}, [&] { return engine::Files::ReadBytes(SampleOf(state).path).has_value(); });
}

void BM_Decipher(benchmark::State& state) {
    Measure(state, [] {}, [&] { return !CryptoUtils::Decrypt(SampleOf(state).envelope).empty(); });
}

void BM_Decode(benchmark::State& state) {
    Measure(state, [] {}, [&] { return ktplox::FileUtils::LoadImage(SampleOf(state).png) != nullptr; });
}

BENCHMARK(BM_CacheHit)
    ->ArgNames({"photo", "cold"})
    ->ArgsProduct({{NOISE, PHOTO}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CacheHitKeptInMemory)->ArgName("photo")->Arg(NOISE)->Arg(PHOTO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->ArgName("photo")->Arg(NOISE)->Arg(PHOTO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decipher)->ArgName("photo")->Arg(NOISE)->Arg(PHOTO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->ArgName("photo")->Arg(NOISE)->Arg(PHOTO)->Unit(benchmark::kMillisecond);

}  // namespace
