#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "engine/crypto/Bytes.h"

struct evp_cipher_ctx_st;

namespace engine::crypto {

enum class AesMode { Cbc, Ecb };
enum class CipherDirection { Encrypt, Decrypt };

// An AES-128 cipher with PKCS#7 padding that takes a message piece by piece,
// so large inputs are (de)ciphered straight into the caller's buffer without
// staging copies. One context is set up once and reused for message after
// message with the same key.
//
// Key and IV sizes are checked on construction (std::invalid_argument: they
// are the caller's constants, not data). Data faults - a ciphertext that is
// not whole blocks, bad padding - never throw: Update/Finish answer nullopt
// or false. After Finish (successful or not) or a failed Update the cipher
// stands at the start of a new message with the same key and IV.
// Not thread-safe; use one cipher per thread.
class AesCipher {
public:
    static constexpr std::size_t KEY_SIZE = 16;
    static constexpr std::size_t BLOCK_SIZE = 16;

    // iv: 16 bytes for CBC; must be empty for ECB.
    AesCipher(AesMode mode, CipherDirection direction, ByteView key, ByteView iv = {});
    ~AesCipher();
    AesCipher(AesCipher&& other) noexcept;
    AesCipher& operator=(AesCipher&& other) noexcept;
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Writes the output for input into output, which must hold at least
    // input.size() + BLOCK_SIZE bytes; answers the count written.
    std::optional<std::size_t> Update(ByteView input, std::span<std::uint8_t> output);
    // Appends the output for input to output (input must not lie inside output,
    // which may move as it grows).
    bool Update(ByteView input, Bytes& output);

    // Ends the message: output (at least BLOCK_SIZE bytes) gets the last
    // block, padded when enciphering, checked and unpadded when deciphering.
    std::optional<std::size_t> Finish(std::span<std::uint8_t> output);
    bool Finish(Bytes& output);

    // Starts a new message with the same key; CBC takes this IV from now on.
    void Restart(ByteView iv);

private:
    void Restart();

    evp_cipher_ctx_st* _context = nullptr;
    AesMode _mode;
    std::array<std::uint8_t, BLOCK_SIZE> _iv{};
};

}  // namespace engine::crypto
