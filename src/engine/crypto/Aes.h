#pragma once

#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine::crypto {

// One-shot AES-128 with PKCS#7 padding (see AesCipher for piecewise work).
// Keys are 16 bytes and CBC IVs 16 bytes; a wrong size throws
// std::invalid_argument. Deciphering answers nullopt when the data is not a
// whole number of blocks or its padding is bad; it never throws for data.
class Aes {
public:
    static Bytes CbcEncrypt(ByteView plain, ByteView key, ByteView iv);
    static std::optional<Bytes> CbcDecrypt(ByteView cipher, ByteView key, ByteView iv);

    static Bytes EcbEncrypt(ByteView plain, ByteView key);
    static std::optional<Bytes> EcbDecrypt(ByteView cipher, ByteView key);
};

}  // namespace engine::crypto
