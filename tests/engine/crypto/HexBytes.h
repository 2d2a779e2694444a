#pragma once

#include <string>
#include <string_view>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

// Test vectors are written as hexadecimal text.
inline Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

}  // namespace engine::crypto
