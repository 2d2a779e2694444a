/*
 * Seals plain bytes into the cipher envelope and opens envelopes again, with an AES key derived
 * once in the constructor. Seal picks the form by size and hands longer texts to SealChunks. Open
 * walks the bytes with a Reader, checks the header, then either deciphers the rest in one go or
 * collects chunks until the zero length. Malformed input ends in nullopt, not in an exception
 * thrown here.
 */
#include "devserver/Envelope.h"

#include "engine/crypto/Aes.h"
#include "engine/crypto/AesCipher.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/Random.h"

namespace devserver {
namespace {

using engine::crypto::Aes;
using engine::crypto::AesCipher;
using engine::crypto::AesMode;
using engine::crypto::CipherDirection;

constexpr std::array<std::uint8_t, Envelope::IV_SIZE> ZERO_IV{};

// Least significant byte first: 300 (0x12C) is written as 2C 01 00 00.
void AppendUint32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendHeader(Bytes& out, bool shortForm) {
    out.push_back(static_cast<std::uint8_t>(Envelope::MAGIC & 0xFF));
    out.push_back(static_cast<std::uint8_t>(Envelope::MAGIC >> 8));
    out.push_back(Envelope::SCHEME_AND_VERSION);
    out.push_back(shortForm ? Envelope::SHORT_FORM_FLAG : 0);
}

// Reads the envelope front to back; every read answers false when the data ends early.
class Reader {
public:
    explicit Reader(ByteView data) : _data(data) {}

    bool Take(std::size_t count, ByteView& out) {
        // Subtracting, not adding, keeps a huge count from overflowing; the offset never passes
        // the size, so the difference cannot wrap.
        if (_data.size() - _offset < count) {
            return false;
        }
        // The view points into the envelope's own bytes, so those must outlive it.
        out = _data.subspan(_offset, count);
        _offset += count;
        return true;
    }

    bool TakeUint32(std::uint32_t& value) {
        ByteView bytes;
        if (!Take(4, bytes)) {
            return false;
        }
        value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return true;
    }

    ByteView Rest() const { return _data.subspan(_offset); }

private:
    ByteView _data;
    std::size_t _offset = 0;
};

// The header must hold four bytes, which Open makes sure of by calling Take first.
bool IsKnownHeader(ByteView header) {
    const unsigned magic = header[0] | header[1] << 8;
    // Flag bits 3 to 7 carry nothing and are ignored; bits 0 and 1 are reserved.
    return magic == Envelope::MAGIC && header[2] == Envelope::SCHEME_AND_VERSION && (header[3] & 0x03) == 0;
}

// A chunk length beyond the data fails like a cut chunk: nothing is read or allocated for it.
std::optional<Bytes> OpenChunks(Reader& reader, AesCipher& cipher) {
    Bytes plain;
    for (;;) {
        std::uint32_t length = 0;
        if (!reader.TakeUint32(length)) {
            return std::nullopt;
        }
        // The closing zero is required: data that merely ends after a chunk fails at the length
        // read above.
        if (length == 0) {
            return plain;
        }
        ByteView chunk;
        if (!reader.Take(length, chunk)) {
            return std::nullopt;
        }
        // Each chunk carries its own padding, so it is finished on its own. The next chunk was
        // enciphered from the same IV, so the shared cipher has to start there again after Finish.
        if (!cipher.Update(chunk, plain) || !cipher.Finish(plain)) {
            return std::nullopt;
        }
    }
}

}  // namespace

Envelope::Envelope(std::string_view keyText) : _key(engine::crypto::Md5::Hash(keyText)) {}

Bytes Envelope::Seal(ByteView plain) const {
    if (plain.empty()) {
        return {};
    }
    // At the limit, 256 plain bytes gain a whole padding block: 272 bytes of ciphertext, 276 with
    // the header. One byte more switches to the chunked form.
    if (plain.size() <= SHORT_FORM_LIMIT) {
        Bytes out;
        AppendHeader(out, true);
        const Bytes cipher = Aes::CbcEncrypt(plain, _key, ZERO_IV);
        out.insert(out.end(), cipher.begin(), cipher.end());
        return out;
    }
    const Bytes iv = engine::crypto::Random::Generate(IV_SIZE);
    const ByteView pieces[] = {plain};
    return SealChunks(pieces, iv);
}

Bytes Envelope::Seal(std::string_view text) const {
    return Seal(engine::crypto::AsBytes(text));
}

Bytes Envelope::SealChunks(std::span<const ByteView> pieces, ByteView iv) const {
    Bytes out;
    AppendHeader(out, false);
    out.insert(out.end(), iv.begin(), iv.end());
    for (const ByteView piece : pieces) {
        // Every piece starts from the same IV, which lets a reader decipher it without the chunks
        // before it.
        const Bytes cipher = Aes::CbcEncrypt(piece, _key, iv);
        AppendUint32(out, static_cast<std::uint32_t>(cipher.size()));
        out.insert(out.end(), cipher.begin(), cipher.end());
    }
    AppendUint32(out, 0);
    return out;
}

std::optional<Bytes> Envelope::Open(ByteView envelope) const {
    // Mirrors Seal, which turns an empty text into no bytes, not even a header.
    if (envelope.empty()) {
        return Bytes{};
    }
    Reader reader(envelope);
    ByteView header;
    if (!reader.Take(HEADER_SIZE, header) || !IsKnownHeader(header)) {
        return std::nullopt;
    }
    if ((header[3] & SHORT_FORM_FLAG) != 0) {
        return Aes::CbcDecrypt(reader.Rest(), _key, ZERO_IV);
    }
    ByteView iv;
    if (!reader.Take(IV_SIZE, iv)) {
        return std::nullopt;
    }
    AesCipher cipher(AesMode::Cbc, CipherDirection::Decrypt, _key, iv);
    return OpenChunks(reader, cipher);
}

}  // namespace devserver
