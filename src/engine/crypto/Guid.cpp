/*
 * Builds GUIDs from 16 random bytes with the version and variant bits overwritten, and formats
 * them through Hex.
 */
#include "engine/crypto/Guid.h"

#include "engine/crypto/Hex.h"
#include "engine/crypto/Random.h"

namespace engine::crypto {

Guid Guid::NewGuid() {
    std::array<std::uint8_t, 16> value;
    Random::Fill(value);
    value[6] = static_cast<std::uint8_t>((value[6] & 0x0F) | 0x40);  // version 4: random
    value[8] = static_cast<std::uint8_t>((value[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(value);
}

std::string Guid::ToStringN() const {
    return Hex::Encode(_value);
}

std::string Guid::ToStringD() const {
    std::string text = ToStringN();
    // Goes from the back, since each insertion shifts only what follows it and the smaller
    // positions stay right.
    for (const std::size_t position : {20, 16, 12, 8}) {
        text.insert(position, 1, '-');
    }
    return text;
}

}  // namespace engine::crypto
