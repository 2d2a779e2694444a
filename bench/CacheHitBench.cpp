// A cache hit of an enciphered image of about 1 MiB, as the specimen caches
// serve slice images: BM_CacheHit goes through CacheManager::CacheImage (read
// and decipher on a worker, decode back on the main thread), and the three
// steps run alone in BM_Read, BM_Decipher and BM_Decode so each one's share
// of the whole can be read off side by side.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/foundation/CacheManager.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/FileUtils.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"

namespace {

namespace fs = std::filesystem;
using ktplox::CacheManager;
using ktplox::CryptoUtils;
using Bytes = std::vector<std::uint8_t>;

// Noise barely compresses: 512 x 512 RGBA makes a PNG of a little over 1 MiB.
constexpr int SIDE = 512;
constexpr const char* URL = "https://cdn.example.com/slices/1001-b.png";

Bytes NoisePng() {
    engine::Texture2D texture(SIDE, SIDE);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : texture.Pixels()) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return engine::ImageCodec::EncodePNG(texture);
}

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("ktplox-cache-bench-" + std::to_string(::getpid()));
    std::unique_ptr<CacheManager> cache;
    std::string path;
    Bytes png;
    Bytes envelope;

    Fixture() {
        cache = std::make_unique<CacheManager>(dir.string(), true, 1);
        png = NoisePng();
        envelope = CryptoUtils::Encrypt(png);
        if (envelope.empty()) {
            throw std::runtime_error("enciphering failed; is the cipher key configured?");
        }
        path = cache->GetPathForURL(URL);
        engine::Files::WriteBytes(path, envelope);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void SetSizes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().png.size()));
    state.counters["png_bytes"] = static_cast<double>(Data().png.size());
}

void BM_CacheHit(benchmark::State& state) {
    const Fixture& data = Data();
    engine::testing::Loop loop;
    for (auto _ : state) {
        auto task = data.cache->CacheImage(URL);
        if (!loop.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(10), 0.0) || !task.Result()) {
            state.SkipWithError("the cache hit gave no image");
            break;
        }
        benchmark::DoNotOptimize(task.Result());
    }
    SetSizes(state);
}

void BM_Read(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Files::ReadBytes(Data().path));
    }
    SetSizes(state);
}

void BM_Decipher(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CryptoUtils::Decrypt(Data().envelope));
    }
    SetSizes(state);
}

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ktplox::FileUtils::LoadImage(Data().png));
    }
    SetSizes(state);
}

BENCHMARK(BM_CacheHit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

}  // namespace
