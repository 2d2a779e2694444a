/*
 * Computes MD5 digests in one OpenSSL call, which the text and hexadecimal forms all reach through
 * Hash.
 */
#include "engine/crypto/Md5.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>

#include "engine/crypto/Hex.h"

namespace engine::crypto {

Md5::Digest Md5::Hash(ByteView data) {
    Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != DIGEST_SIZE) {
        // Cleared so that a later OpenSSL call on this thread does not find this error in the
        // queue.
        ERR_clear_error();
        throw std::runtime_error("MD5 is not available");
    }
    return digest;
}

Md5::Digest Md5::Hash(std::string_view text) {
    return Hash(AsBytes(text));
}

std::string Md5::HexDigest(ByteView data) {
    return Hex::Encode(Hash(data));
}

std::string Md5::HexDigest(std::string_view text) {
    return Hex::Encode(Hash(text));
}

}  // namespace engine::crypto
