/*
 * Turns plain bytes into the cipher envelope and back, beside separate one-step CBC, ECB and XOR
 * transforms. Encrypt picks the form by input length, writes the header and enciphers straight
 * into the output buffer. Decrypt reads the header back and takes the matching path; in the
 * chunked one the lengths are walked in full before any deciphering. Internal helpers throw
 * EnvelopeFault, which Decrypt logs and turns into an empty answer, and the text and JSON variants
 * build on that answer.
 */
#include "app/foundation/CryptoUtils.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include "app/foundation/CipherConfig.h"
#include "engine/core/Log.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/AesCipher.h"
#include "engine/crypto/Base64.h"
#include "engine/io/Settings.h"

namespace ktplox {

namespace {

using engine::crypto::AesCipher;
using engine::crypto::AesMode;
using engine::crypto::ByteView;
using engine::crypto::Bytes;
using engine::crypto::CipherDirection;

constexpr std::size_t LENGTH_SIZE = 4;

// A fault inside an envelope that Decrypt reports to the platform log.
class EnvelopeFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Little-endian whatever the host order: bytes 10 01 00 00 (hex) give 0x110, that is 272. The
// caller must make sure that four bytes are there, as nothing is checked here.
std::uint32_t ReadLength(ByteView data, std::size_t offset) {
    return static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data[offset + 2]) << 16) | (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}

// Inverse of ReadLength. It overwrites bytes already in the buffer, so the caller must have grown
// output to offset + LENGTH_SIZE first.
void WriteLength(Bytes& output, std::size_t offset, std::uint32_t length) {
    for (std::size_t i = 0; i < LENGTH_SIZE; ++i) {
        output[offset + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
}

// The short form stores neither IV nor length, so everything after the header is cipher text and
// the IV must be the same fixed one on both sides.
Bytes DecryptShortForm(const CipherConfig& config, ByteView ciphertext) {
    const Bytes zeroIv(CryptoUtils::AES_BLOCK_SIZE, 0);
    std::optional<Bytes> plain = engine::crypto::Aes::CbcDecrypt(ciphertext, config.Key, zeroIv);
    if (!plain) {
        throw EnvelopeFault("ciphertext is not whole blocks or its padding is bad");
    }
    return std::move(*plain);
}

// Walks the chunk lengths before anything is allocated, so a length the
// input cannot hold never turns into a buffer of that size. An empty result
// with ok false is a length beyond the whole envelope: silently refused.
struct ChunkList {
    std::vector<ByteView> chunks;
    std::size_t totalLength = 0;
    bool ok = true;
};

ChunkList FindChunks(ByteView body, std::size_t envelopeLength) {
    ChunkList list;
    std::size_t offset = 0;
    while (true) {
        // offset never passes body.size(), so this unsigned subtraction cannot wrap. Running out
        // of bytes here means the zero terminator is absent, which is a fault even after complete
        // chunks.
        if (body.size() - offset < LENGTH_SIZE) {
            throw EnvelopeFault("envelope ends before a chunk length");
        }
        const std::uint32_t length = ReadLength(body, offset);
        offset += LENGTH_SIZE;
        // Only the terminator ends the walk successfully; bytes after it are ignored.
        if (length == 0) {
            return list;
        }
        // This test must come before the next one to keep the two outcomes apart. With 100 bytes
        // after the header, 80 remain past the IV and the first length: a length of 101 is refused
        // silently, while 90 throws and gets logged.
        if (length > envelopeLength) {
            list.ok = false;
            return list;
        }
        if (length > body.size() - offset) {
            throw EnvelopeFault("envelope ends inside a chunk");
        }
        list.chunks.push_back(body.subspan(offset, length));
        list.totalLength += length;
        offset += length;
    }
}

// Every chunk is a message of its own under the stored IV; the plain texts
// go one after the other straight into one buffer.
Bytes DecryptChunkedForm(const CipherConfig& config, ByteView afterHeader, std::size_t envelopeLength) {
    if (afterHeader.size() < CryptoUtils::AES_BLOCK_SIZE) {
        return {};
    }
    const ByteView iv = afterHeader.first(CryptoUtils::AES_BLOCK_SIZE);
    const ChunkList list = FindChunks(afterHeader.subspan(CryptoUtils::AES_BLOCK_SIZE), envelopeLength);
    if (!list.ok) {
        return {};
    }
    // Padding makes each cipher text longer than its plain text, so the summed chunk lengths bound
    // the output; the extra block is working room for the cipher. The resize at the end cuts the
    // buffer to what was written.
    Bytes plain(list.totalLength + AesCipher::BLOCK_SIZE);
    AesCipher cipher(AesMode::Cbc, CipherDirection::Decrypt, config.Key, iv);
    std::size_t written = 0;
    for (ByteView chunk : list.chunks) {
        const std::optional<std::size_t> body = cipher.Update(chunk, std::span(plain).subspan(written));
        // Finish writes directly behind what Update produced, and runs only if Update succeeded.
        // One bad chunk discards the whole result, including chunks already deciphered.
        const std::optional<std::size_t> tail =
            body ? cipher.Finish(std::span(plain).subspan(written + *body)) : std::nullopt;
        if (!tail) {
            throw EnvelopeFault("chunk is not whole blocks or its padding is bad");
        }
        written += *body + *tail;
    }
    plain.resize(written);
    return plain;
}

std::string AsText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Looks the key up on every call and throws when the setting is not Base64 or does not decode to
// exactly KEY_SIZE bytes, so no ECB operation runs with a key of the wrong length.
Bytes EcbKey() {
    const std::string text = engine::Settings::GetString(CryptoUtils::ECB_KEY_SETTING);
    std::optional<Bytes> key = engine::crypto::Base64::Decode(text);
    if (!key || key->size() != AesCipher::KEY_SIZE) {
        throw std::runtime_error(std::string("AES-ECB key not configured: setting ") + CryptoUtils::ECB_KEY_SETTING);
    }
    return std::move(*key);
}

}  // namespace

Bytes CryptoUtils::Encrypt(std::string_view text) {
    return Encrypt(engine::crypto::AsBytes(text));
}

Bytes CryptoUtils::Encrypt(ByteView plain) {
    // Padding adds up to AES_BLOCK_SIZE bytes, so this limit keeps the cipher text length within
    // the 32-bit length field.
    if (plain.empty() || plain.size() > std::numeric_limits<std::uint32_t>::max() - AES_BLOCK_SIZE) {
        return {};
    }
    try {
        const CipherConfig config(plain.size() < CHUNKED_FORM_MIN_LENGTH);
        const Bytes iv = config.GenerateIV();
        Bytes envelope;
        // Room for the larger form: the IV, at most one block of padding, the chunk length and the
        // terminator. Appending then needs no reallocation.
        envelope.reserve(CipherConfig::CONFIG_HEADER_BYTE_COUNT + 2 * AES_BLOCK_SIZE + 2 * LENGTH_SIZE +
                         plain.size());
        config.Write(envelope);
        std::size_t lengthOffset = 0;
        if (!config.SimpleChunk) {
            envelope.insert(envelope.end(), iv.begin(), iv.end());
            lengthOffset = envelope.size();
            // The cipher text length is known only after Finish, so its place is held here and
            // filled in later. For 257 plain bytes padding gives 272, stored as 10 01 00 00 (hex).
            envelope.resize(envelope.size() + LENGTH_SIZE);
        }
        const std::size_t cipherStart = envelope.size();
        AesCipher cipher(AesMode::Cbc, CipherDirection::Encrypt, config.Key, iv);
        // Both calls append to envelope, behind the header and any IV. On failure the partly
        // written envelope is dropped.
        if (!cipher.Update(plain, envelope) || !cipher.Finish(envelope)) {
            return {};
        }
        if (!config.SimpleChunk) {
            WriteLength(envelope, lengthOffset, static_cast<std::uint32_t>(envelope.size() - cipherStart));
            envelope.resize(envelope.size() + LENGTH_SIZE);  // the zero terminator
        }
        return envelope;
    } catch (const std::exception&) {
        return {};
    }
}

std::string CryptoUtils::EncryptToBase64String(std::string_view text) {
    const Bytes envelope = Encrypt(text);
    return envelope.empty() ? std::string() : engine::crypto::Base64::Encode(envelope);
}

Bytes CryptoUtils::Decrypt(ByteView envelope) {
    if (envelope.empty()) {
        return {};
    }
    try {
        const std::optional<CipherConfig> config = CipherConfig::Create(envelope);
        if (!config) {
            return {};
        }
        // The header must be complete for this subspan to be valid, so Create has to answer none
        // for anything shorter.
        const ByteView afterHeader = envelope.subspan(CipherConfig::CONFIG_HEADER_BYTE_COUNT);
        return config->SimpleChunk ? DecryptShortForm(*config, afterHeader)
                                   : DecryptChunkedForm(*config, afterHeader, afterHeader.size());
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("decrypt envelope fail: ") + error.what());
        return {};
    }
}

std::optional<std::string> CryptoUtils::DecryptToString(ByteView envelope) {
    const Bytes plain = Decrypt(envelope);
    if (plain.empty()) {
        return std::nullopt;
    }
    return AsText(plain);
}

std::optional<JSON> CryptoUtils::DecryptToJSONObject(ByteView envelope) {
    const std::optional<std::string> text = DecryptToString(envelope);
    if (!text) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object either, so the one test below covers both cases.
    JSON parsed = JSON::parse(*text, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

Bytes CryptoUtils::AesTransform(ByteView input, ByteView key, ByteView iv, bool encrypt) {
    if (encrypt) {
        return engine::crypto::Aes::CbcEncrypt(input, key, iv);
    }
    std::optional<Bytes> plain = engine::crypto::Aes::CbcDecrypt(input, key, iv);
    if (!plain) {
        throw std::runtime_error("AES-CBC: data is not whole blocks or its padding is bad");
    }
    return std::move(*plain);
}

Bytes CryptoUtils::AesECBEncrypt(ByteView input, ByteView key) {
    return AesECBTransform(input, key, true);
}

Bytes CryptoUtils::AesECBTransform(ByteView input, ByteView /*key*/, bool encrypt) {
    const Bytes key = EcbKey();
    if (encrypt) {
        return engine::crypto::Aes::EcbEncrypt(input, key);
    }
    std::optional<Bytes> plain = engine::crypto::Aes::EcbDecrypt(input, key);
    if (!plain) {
        throw std::runtime_error("AES-ECB: data is not whole blocks or its padding is bad");
    }
    return std::move(*plain);
}

Bytes CryptoUtils::XOREncrypt(std::string_view text, std::string_view key) {
    return XOREncrypt(engine::crypto::AsBytes(text), engine::crypto::AsBytes(key));
}

// Applying it twice with the same key restores the input. The key repeats: with a 2-byte key,
// input byte 5 uses key byte 1. When both input and key are empty the loop never runs, so there is
// no modulo by zero.
Bytes CryptoUtils::XOREncrypt(ByteView input, ByteView key) {
    if (key.empty() && !input.empty()) {
        throw std::invalid_argument("XOR needs a non-empty key");
    }
    Bytes output(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        output[i] = input[i] ^ key[i % key.size()];
    }
    return output;
}

}  // namespace ktplox
