#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

// Base64 of RFC 4648. Decoding is strict and answers nullopt instead of
// throwing: no whitespace, no characters outside the alphabet, "=" only as
// the final padding of a text whose length is a multiple of 4.
class Base64 {
public:
    // Standard alphabet with "=" padding, one line.
    static std::string Encode(ByteView data);
    static std::string Encode(std::string_view text);

    static std::optional<Bytes> Decode(std::string_view text);

    // The URL-safe form as the API sends it: "-" stands for "+", "_" for "/",
    // and the padding may be left off. The text is mapped to the standard
    // alphabet, "==" is added when its length is 2 mod 4 and "=" when 3 mod 4,
    // and the result is decoded as standard Base64. A length of 1 mod 4 and any
    // other character fail.
    static std::optional<Bytes> DecodeUrlSafe(std::string_view text);
};

}  // namespace engine::crypto
