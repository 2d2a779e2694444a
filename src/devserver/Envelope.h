#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace devserver {

using engine::crypto::ByteView;
using engine::crypto::Bytes;

// The server's side of the cipher envelope that protects API answers:
//   header  magic 43186 (16-bit little-endian: B2 A8), 0x11 (scheme 1 << 4 | version 1), flags
//   short   flags 0x04: AES-128-CBC/PKCS#7 ciphertext of the whole text, zero IV not stored
//   chunked flags 0x00: 16-byte IV, then chunks (32-bit little-endian length N > 0, N bytes of
//           ciphertext, each enciphered alone with that IV), then a 32-bit zero
// The AES key is the MD5 digest of the key text shared with the app.
// Written from the wire format alone, apart from the app's reader, so that
// tests between the two check the format itself.
class Envelope {
public:
    static constexpr std::uint16_t MAGIC = 43186;
    static constexpr std::uint8_t SCHEME_AND_VERSION = 0x11;
    static constexpr std::uint8_t SHORT_FORM_FLAG = 0x04;
    static constexpr std::size_t HEADER_SIZE = 4;
    static constexpr std::size_t IV_SIZE = 16;
    // Plain texts up to this length are sealed in the short form.
    static constexpr std::size_t SHORT_FORM_LIMIT = 256;

    explicit Envelope(std::string_view keyText);

    // Short form up to SHORT_FORM_LIMIT bytes, else one chunk under a fresh
    // random IV. An empty text seals to no bytes at all, as the app's writer does.
    Bytes Seal(ByteView plain) const;
    Bytes Seal(std::string_view text) const;

    // The chunked form with the given IV and one chunk per piece (readers
    // must accept any number of chunks, though the app writes only one).
    Bytes SealChunks(std::span<const ByteView> pieces, ByteView iv) const;

    // nullopt for anything that is not a whole, valid envelope under this key.
    // No bytes open to no bytes.
    std::optional<Bytes> Open(ByteView envelope) const;

private:
    std::array<std::uint8_t, 16> _key;
};

}  // namespace devserver
