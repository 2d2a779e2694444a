/*
 * Streams messages through one OpenSSL cipher context. The constructor checks key and IV and loads
 * the key; Update feeds the input in pieces, Finish flushes the last block, and the private
 * Restart rewinds the context to the stored _iv. The Bytes overloads grow the caller's buffer,
 * call the span overloads and trim it to what was written.
 */
#include "engine/crypto/AesCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace engine::crypto {
namespace {

// EVP counts bytes in int; longer inputs go through in pieces of this many
// bytes (a whole number of blocks).
constexpr std::size_t MAX_PIECE = std::size_t{1} << 30;

const EVP_CIPHER* CipherFor(AesMode mode) {
    return mode == AesMode::Cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
}

std::size_t IvSizeFor(AesMode mode) {
    return mode == AesMode::Cbc ? AesCipher::BLOCK_SIZE : 0;
}

void CheckIv(AesMode mode, ByteView iv) {
    if (iv.size() != IvSizeFor(mode)) {
        throw std::invalid_argument(mode == AesMode::Cbc ? "AES-CBC needs a 16-byte IV" : "AES-ECB takes no IV");
    }
}

void CheckRoom(std::size_t available, std::size_t needed) {
    if (available < needed) {
        throw std::invalid_argument("AES output buffer too small");
    }
}

}  // namespace

AesCipher::AesCipher(AesMode mode, CipherDirection direction, ByteView key, ByteView iv) : _mode(mode) {
    if (key.size() != KEY_SIZE) {
        throw std::invalid_argument("AES-128 needs a 16-byte key");
    }
    CheckIv(mode, iv);
    // Kept because each Restart needs the IV again; for ECB iv is empty and _iv stays zero and
    // unused.
    std::copy(iv.begin(), iv.end(), _iv.begin());
    _context = EVP_CIPHER_CTX_new();
    if (_context == nullptr) {
        throw std::runtime_error("cannot create an AES context");
    }
    const int encrypt = direction == CipherDirection::Encrypt ? 1 : 0;
    const unsigned char* ivData = mode == AesMode::Cbc ? _iv.data() : nullptr;
    if (EVP_CipherInit_ex(_context, CipherFor(mode), nullptr, key.data(), ivData, encrypt) != 1) {
        // The destructor does not run when the constructor throws, so the context is freed here.
        EVP_CIPHER_CTX_free(_context);
        ERR_clear_error();
        throw std::runtime_error("cannot set up the AES cipher");
    }
}

AesCipher::~AesCipher() {
    EVP_CIPHER_CTX_free(_context);
}

AesCipher::AesCipher(AesCipher&& other) noexcept
    : _context(std::exchange(other._context, nullptr)), _mode(other._mode), _iv(other._iv) {}

// Swapping hands the old context to other, whose destructor frees it; self-assignment changes
// nothing.
AesCipher& AesCipher::operator=(AesCipher&& other) noexcept {
    std::swap(_context, other._context);
    std::swap(_mode, other._mode);
    std::swap(_iv, other._iv);
    return *this;
}

std::optional<std::size_t> AesCipher::Update(ByteView input, std::span<std::uint8_t> output) {
    // Bytes held back from an earlier call can come out now: with 15 pending, 1 more byte of
    // plaintext yields 16. A throw here comes before the context is touched, so the message can go
    // on with a larger buffer.
    CheckRoom(output.size(), input.size() + BLOCK_SIZE);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += MAX_PIECE) {
        const int piece = static_cast<int>(std::min(MAX_PIECE, input.size() - offset));
        int count = 0;
        if (EVP_CipherUpdate(_context, output.data() + written, &count, input.data() + offset, piece) != 1) {
            Restart();
            return std::nullopt;
        }
        written += static_cast<std::size_t>(count);
    }
    return written;
}

bool AesCipher::Update(ByteView input, Bytes& output) {
    const std::size_t start = output.size();
    output.resize(start + input.size() + BLOCK_SIZE);
    const std::optional<std::size_t> written = Update(input, std::span(output).subspan(start));
    // On failure the buffer shrinks back to its old length, so the caller's earlier bytes stay and
    // no partial output is added.
    output.resize(start + written.value_or(0));
    return written.has_value();
}

std::optional<std::size_t> AesCipher::Finish(std::span<std::uint8_t> output) {
    CheckRoom(output.size(), BLOCK_SIZE);
    int count = 0;
    const bool finished = EVP_CipherFinal_ex(_context, output.data(), &count) == 1;
    // Runs before the result is looked at, so both outcomes leave the cipher ready for a new
    // message.
    Restart();
    if (!finished) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(count);
}

bool AesCipher::Finish(Bytes& output) {
    const std::size_t start = output.size();
    output.resize(start + BLOCK_SIZE);
    const std::optional<std::size_t> written = Finish(std::span(output).subspan(start));
    output.resize(start + written.value_or(0));
    return written.has_value();
}

void AesCipher::Restart(ByteView iv) {
    // Checked before the copy, so a refused IV leaves _iv as it was.
    CheckIv(_mode, iv);
    std::copy(iv.begin(), iv.end(), _iv.begin());
    Restart();
}

void AesCipher::Restart() {
    // A failed operation leaves its reason on this thread's OpenSSL error
    // queue, where a later TLS call on the same thread would mistake it for
    // its own failure.
    ERR_clear_error();
    const unsigned char* ivData = _mode == AesMode::Cbc ? _iv.data() : nullptr;
    // Null cipher and key keep the ones already loaded, and -1 keeps the direction; only the IV
    // and the buffered data are reset.
    if (EVP_CipherInit_ex(_context, nullptr, nullptr, nullptr, ivData, -1) != 1) {
        ERR_clear_error();
        throw std::runtime_error("cannot restart the AES cipher");
    }
}

}  // namespace engine::crypto
