/*
 * Handles a whole message in one call by running a temporary AesCipher through Update and Finish.
 * Run reports a failure as nullopt, which the deciphering methods hand on, while RunEncrypt turns
 * it into an exception because a plaintext of any length is valid.
 */
#include "engine/crypto/Aes.h"

#include <stdexcept>

#include "engine/crypto/AesCipher.h"

namespace engine::crypto {
namespace {

std::optional<Bytes> Run(AesCipher&& cipher, ByteView input) {
    // One block more than the input holds every output, padding included.
    Bytes output(input.size() + AesCipher::BLOCK_SIZE);
    const std::optional<std::size_t> body = cipher.Update(input, std::span(output));
    if (!body) {
        return std::nullopt;
    }
    // Update writes no more than the input's size, so a full block of room is left here.
    // Enciphering 20 bytes: the buffer holds 36, Update writes 16, Finish 16, and 32 remain.
    const std::optional<std::size_t> tail = cipher.Finish(std::span(output).subspan(*body));
    if (!tail) {
        return std::nullopt;
    }
    output.resize(*body + *tail);
    return output;
}

Bytes RunEncrypt(AesCipher&& cipher, ByteView plain) {
    std::optional<Bytes> output = Run(std::move(cipher), plain);
    if (!output) {
        throw std::runtime_error("AES encryption failed");
    }
    return std::move(*output);
}

}  // namespace

Bytes Aes::CbcEncrypt(ByteView plain, ByteView key, ByteView iv) {
    return RunEncrypt(AesCipher(AesMode::Cbc, CipherDirection::Encrypt, key, iv), plain);
}

std::optional<Bytes> Aes::CbcDecrypt(ByteView cipher, ByteView key, ByteView iv) {
    return Run(AesCipher(AesMode::Cbc, CipherDirection::Decrypt, key, iv), cipher);
}

Bytes Aes::EcbEncrypt(ByteView plain, ByteView key) {
    return RunEncrypt(AesCipher(AesMode::Ecb, CipherDirection::Encrypt, key), plain);
}

std::optional<Bytes> Aes::EcbDecrypt(ByteView cipher, ByteView key) {
    return Run(AesCipher(AesMode::Ecb, CipherDirection::Decrypt, key), cipher);
}

}  // namespace engine::crypto
