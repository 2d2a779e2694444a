/*
 * Writes bytes as hexadecimal text, the high half of each byte first, in a string reserved at full
 * length.
 */
#include "engine/crypto/Hex.h"

namespace engine::crypto {

std::string Hex::Encode(ByteView data) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (const std::uint8_t byte : data) {
        text.push_back(DIGITS[byte >> 4]);
        text.push_back(DIGITS[byte & 0x0F]);
    }
    return text;
}

}  // namespace engine::crypto
