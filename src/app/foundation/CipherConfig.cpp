/*
 * Builds and parses the 4-byte header that opens a cipher envelope and derives the key that goes
 * with it. Create and Write mirror each other, so a change to the layout must be made in both.
 */
#include "app/foundation/CipherConfig.h"

#include <stdexcept>

#include "engine/crypto/Random.h"
#include "engine/io/Settings.h"

namespace ktplox {

std::string CipherConfig::ZundraKey0() {
    std::string keyText = engine::Settings::GetString(KEY_TEXT_SETTING);
    if (keyText.empty()) {
        throw std::runtime_error(std::string("cipher key not configured: setting ") + KEY_TEXT_SETTING);
    }
    return keyText;
}

// An MD5 digest is 16 bytes, exactly the length of an AES-128 key, so key text of any length fits.
CipherConfig::CipherConfig(std::string_view keyText, bool simple)
    : Key(engine::crypto::Md5::Hash(keyText)), SimpleChunk(simple) {}

CipherConfig::CipherConfig(bool simple) : CipherConfig(ZundraKey0(), simple) {}

std::optional<CipherConfig> CipherConfig::Create(engine::crypto::ByteView data) {
    if (data.size() < CONFIG_HEADER_BYTE_COUNT) {
        return std::nullopt;
    }
    // Low byte first: 0xB2, 0xA8 gives 0xA8B2, which is 43186.
    const auto magic = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::uint8_t scheme = data[2];
    const std::uint8_t flags = data[3];
    if (magic != MAGIC_NUMBER || (scheme & 0x0F) != VERSION || (scheme >> 4) != TYPE_ZUNDRA ||
        (flags & RESERVED_FLAGS) != 0) {
        return std::nullopt;
    }
    // Reads the key text from the settings, so a valid header still throws when no key is
    // configured.
    return CipherConfig((flags & SIMPLE_CHUNK_FLAG) != 0);
}

void CipherConfig::Write(engine::crypto::Bytes& output) const {
    output.push_back(static_cast<std::uint8_t>(MAGIC_NUMBER & 0xFF));
    output.push_back(static_cast<std::uint8_t>(MAGIC_NUMBER >> 8));
    output.push_back(static_cast<std::uint8_t>((TYPE_ZUNDRA << 4) | (VERSION & 0x0F)));
    // A short-form header comes out as B2 A8 11 04, any other as B2 A8 11 00.
    output.push_back(SimpleChunk ? SIMPLE_CHUNK_FLAG : 0);
}

engine::crypto::Bytes CipherConfig::GenerateIV() const {
    return SimpleChunk ? engine::crypto::Bytes(IV_SIZE, 0) : engine::crypto::Random::Generate(IV_SIZE);
}

}  // namespace ktplox
