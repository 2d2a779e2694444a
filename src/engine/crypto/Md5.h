/*
 * Offers MD5 of bytes or text in one call, as raw digest or hexadecimal text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

class Md5 {
public:
    static constexpr std::size_t DIGEST_SIZE = 16;
    using Digest = std::array<std::uint8_t, DIGEST_SIZE>;

    // Throws std::runtime_error when OpenSSL cannot compute the digest; empty input is valid.
    static Digest Hash(ByteView data);
    static Digest Hash(std::string_view text);

    // The digest as 32 lowercase hexadecimal digits.
    static std::string HexDigest(ByteView data);
    static std::string HexDigest(std::string_view text);
};

}  // namespace engine::crypto
