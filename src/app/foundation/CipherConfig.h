#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"
#include "engine/crypto/Md5.h"

namespace ktplox {

// One cipher envelope's header and key: the 4-byte header (magic 43186
// little-endian, scheme/version byte 0x11, flags) and the AES-128 key, the MD5
// of the key text shared with the server.
class CipherConfig {
public:
    static constexpr std::uint16_t MAGIC_NUMBER = 43186;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint8_t TYPE_ZUNDRA = 1;
    static constexpr std::size_t CONFIG_HEADER_BYTE_COUNT = 4;
    static constexpr std::int32_t IV_SIZE = 16;
    // Flags bit 2: the short form (ciphertext in one piece, zero IV, not stored).
    static constexpr std::uint8_t SIMPLE_CHUNK_FLAG = 0x04;
    // Flags bits 0 and 1 must be clear.
    static constexpr std::uint8_t RESERVED_FLAGS = 0x03;
    // The setting that holds the key text.
    static constexpr const char* KEY_TEXT_SETTING = "cipher_key_text";

    // The key text every envelope uses, from the settings. Throws
    // std::runtime_error when it is not configured.
    static std::string ZundraKey0();

    CipherConfig(std::string_view keyText, bool simple);
    explicit CipherConfig(bool simple);

    // Reads the header at the start of data; none when it is short, or the
    // magic, scheme, version or reserved flags do not match.
    static std::optional<CipherConfig> Create(engine::crypto::ByteView data);

    // Appends the 4 header bytes.
    void Write(engine::crypto::Bytes& output) const;

    // 16 zero bytes for the short form, else 16 random bytes.
    engine::crypto::Bytes GenerateIV() const;

    std::int32_t IVSize = IV_SIZE;
    engine::crypto::Md5::Digest Key{};
    bool SimpleChunk = false;
};

}  // namespace ktplox
