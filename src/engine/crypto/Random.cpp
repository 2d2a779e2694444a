/*
 * Fills buffers with random bytes from OpenSSL, with Generate allocating the buffer and Fill doing
 * the work.
 */
#include "engine/crypto/Random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace engine::crypto {
namespace {

// RAND_bytes takes its count as int, so larger requests are split.
constexpr std::size_t MAX_PIECE = std::size_t{1} << 30;

}  // namespace

Bytes Random::Generate(std::size_t count) {
    Bytes bytes(count);
    Fill(bytes);
    return bytes;
}

void Random::Fill(std::span<std::uint8_t> output) {
    for (std::size_t offset = 0; offset < output.size(); offset += MAX_PIECE) {
        const int piece = static_cast<int>(std::min(MAX_PIECE, output.size() - offset));
        if (RAND_bytes(output.data() + offset, piece) != 1) {
            ERR_clear_error();
            // Earlier pieces may already be filled, so the buffer must not be used after this.
            throw std::runtime_error("the secure random generator failed");
        }
    }
}

}  // namespace engine::crypto
