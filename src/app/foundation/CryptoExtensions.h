#pragma once

#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"
#include "engine/crypto/Md5.h"

namespace ktplox {

// Digests and encodings used across the app.
class CryptoExtensions {
public:
    // The MD5 of the text's UTF-8 bytes.
    static engine::crypto::Md5::Digest MD5ToBytes(std::string_view text);
    static engine::crypto::Md5::Digest MD5Bytes(engine::crypto::ByteView bytes);
    // Two lowercase hexadecimal digits per byte: {0x0A, 0xFF} -> "0aff".
    static std::string Hex(engine::crypto::ByteView bytes);
    // URL-safe Base64 as the API sends it ("-" and "_", padding optional).
    // A length of 1 mod 4 or a character outside the alphabet throws
    // std::invalid_argument.
    static engine::crypto::Bytes Base64Decode(std::string_view text);
};

}  // namespace ktplox
