/*
 * Forwards to the engine's MD5, hex and Base64 codecs and keeps no state. CacheManager chains the
 * first two to name its files.
 */
#include "app/foundation/CryptoExtensions.h"

#include <optional>
#include <stdexcept>

#include "engine/crypto/Base64.h"
#include "engine/crypto/Hex.h"

namespace ktplox {

engine::crypto::Md5::Digest CryptoExtensions::MD5ToBytes(std::string_view text) {
    return engine::crypto::Md5::Hash(text);
}

engine::crypto::Md5::Digest CryptoExtensions::MD5Bytes(engine::crypto::ByteView bytes) {
    return engine::crypto::Md5::Hash(bytes);
}

std::string CryptoExtensions::Hex(engine::crypto::ByteView bytes) {
    return engine::crypto::Hex::Encode(bytes);
}

engine::crypto::Bytes CryptoExtensions::Base64Decode(std::string_view text) {
    std::optional<engine::crypto::Bytes> bytes = engine::crypto::Base64::DecodeUrlSafe(text);
    // The decoder reports malformed text as an empty optional; it becomes an exception here, so an
    // empty result can only mean that the text decoded to no bytes.
    if (!bytes) {
        throw std::invalid_argument("not a URL-safe Base64 text");
    }
    return std::move(*bytes);
}

}  // namespace ktplox
