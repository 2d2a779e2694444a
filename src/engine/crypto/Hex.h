#pragma once

#include <string>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

class Hex {
public:
    // Two lowercase digits per byte, no separator: {0x0A, 0xFF} -> "0aff".
    static std::string Encode(ByteView data);
};

}  // namespace engine::crypto
