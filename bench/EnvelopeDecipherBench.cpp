// Deciphering a 4 MiB chunked envelope against plain OpenSSL EVP AES-128-CBC
// over the same ciphertext: the envelope's framing should cost next to
// nothing (no staging copies). "speed_vs_raw" of BM_EnvelopeAgainstRaw is
// the envelope's speed over raw EVP's, measured side by side in one run.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/foundation/CipherConfig.h"
#include "app/foundation/CryptoUtils.h"

namespace {

using ktplox::CipherConfig;
using ktplox::CryptoUtils;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t PLAIN_SIZE = 4 * 1024 * 1024;
constexpr std::size_t HEADER_SIZE = 4;
constexpr std::size_t IV_SIZE = 16;
constexpr std::size_t LENGTH_SIZE = 4;

struct Fixture {
    Bytes envelope;
    Bytes key;
    Bytes iv;
    const std::uint8_t* ciphertext = nullptr;
    std::size_t ciphertextSize = 0;

    Fixture() {
        Bytes plain(PLAIN_SIZE);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
        }
        envelope = CryptoUtils::Encrypt(plain);
        if (envelope.size() < HEADER_SIZE + IV_SIZE + 2 * LENGTH_SIZE || envelope[3] != 0) {
            throw std::runtime_error("expected a chunked envelope; is the cipher key configured?");
        }
        const auto digest = CipherConfig(false).Key;
        key.assign(digest.begin(), digest.end());
        iv.assign(envelope.begin() + HEADER_SIZE, envelope.begin() + HEADER_SIZE + IV_SIZE);
        ciphertext = envelope.data() + HEADER_SIZE + IV_SIZE + LENGTH_SIZE;
        ciphertextSize = envelope.size() - HEADER_SIZE - IV_SIZE - 2 * LENGTH_SIZE;
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

// What a caller of OpenSSL would write by hand: one context, one output buffer.
Bytes RawDecrypt(const Fixture& data) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    Bytes plain(data.ciphertextSize + IV_SIZE);
    int body = 0;
    int tail = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, data.key.data(), data.iv.data()) != 1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &body, data.ciphertext,
                          static_cast<int>(data.ciphertextSize)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + body, &tail) != 1) {
        throw std::runtime_error("raw decryption failed");
    }
    plain.resize(static_cast<std::size_t>(body + tail));
    return plain;
}

void BM_EnvelopeDecrypt(benchmark::State& state) {
    const Fixture& data = Data();
    for (auto _ : state) {
        Bytes plain = CryptoUtils::Decrypt(data.envelope);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.ciphertextSize));
}
BENCHMARK(BM_EnvelopeDecrypt)->Unit(benchmark::kMillisecond);

void BM_RawEvpDecrypt(benchmark::State& state) {
    const Fixture& data = Data();
    for (auto _ : state) {
        Bytes plain = RawDecrypt(data);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.ciphertextSize));
}
BENCHMARK(BM_RawEvpDecrypt)->Unit(benchmark::kMillisecond);

// Both in every iteration, alternating, so machine noise hits them alike.
// Each result is freed before the next decryption, so both reuse the same
// warm memory and the figure shows the framing rather than page faults.
void BM_EnvelopeAgainstRaw(benchmark::State& state) {
    const Fixture& data = Data();
    using Clock = std::chrono::steady_clock;
    Clock::duration envelopeTime{};
    Clock::duration rawTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        std::size_t envelopeSize = 0;
        {
            const Bytes plain = CryptoUtils::Decrypt(data.envelope);
            benchmark::DoNotOptimize(plain.data());
            envelopeSize = plain.size();
        }
        const auto middle = Clock::now();
        std::size_t rawSize = 0;
        {
            const Bytes plain = RawDecrypt(data);
            benchmark::DoNotOptimize(plain.data());
            rawSize = plain.size();
        }
        const auto end = Clock::now();
        envelopeTime += middle - start;
        rawTime += end - middle;
        if (envelopeSize != rawSize) {
            state.SkipWithError("the two decryptions disagree");
            break;
        }
    }
    const double envelopeMs = std::chrono::duration<double, std::milli>(envelopeTime).count();
    const double rawMs = std::chrono::duration<double, std::milli>(rawTime).count();
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["envelope_ms"] = envelopeMs / iterations;
    state.counters["raw_ms"] = rawMs / iterations;
    state.counters["speed_vs_raw"] = envelopeMs > 0 ? rawMs / envelopeMs : 0;
}
BENCHMARK(BM_EnvelopeAgainstRaw)->Unit(benchmark::kMillisecond);

}  // namespace
