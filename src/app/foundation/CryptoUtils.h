#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/JSONExtensions.h"
#include "engine/crypto/Bytes.h"

namespace ktplox {

// The app's cipher envelope and the plain transforms beside it.
//
// Envelope: the CipherConfig header, then AES-128-CBC with PKCS#7 either in
// one piece under a zero IV (the short form, for inputs of at most 256
// bytes) or as a stored IV followed by length-prefixed chunks and a zero
// terminator (the chunked form; written with one chunk, read with any
// number).
//
// The envelope routines never throw: every failure is an empty answer (or
// none). Decrypt writes failures met while reading or deciphering to the
// platform error log; a bad header, a short IV or a chunk length beyond the
// input are silent. Thread-safe: nothing is shared between calls.
class CryptoUtils {
public:
    static constexpr std::size_t AES_BLOCK_SIZE = 16;
    // Inputs shorter than this get the short form.
    static constexpr std::size_t CHUNKED_FORM_MIN_LENGTH = 257;
    // The setting with the Base64 text of the AES-ECB key.
    static constexpr const char* ECB_KEY_SETTING = "cipher_ecb_key";

    static engine::crypto::Bytes Encrypt(std::string_view text);
    static engine::crypto::Bytes Encrypt(engine::crypto::ByteView plain);
    // Standard Base64 of Encrypt(text); "" when that is empty.
    static std::string EncryptToBase64String(std::string_view text);

    static engine::crypto::Bytes Decrypt(engine::crypto::ByteView envelope);
    // None when Decrypt gives nothing (an empty plain text included).
    static std::optional<std::string> DecryptToString(engine::crypto::ByteView envelope);
    // None unless the plain text is a JSON object.
    static std::optional<JSON> DecryptToJSONObject(engine::crypto::ByteView envelope);

    // AES-128-CBC with PKCS#7 in one step; failures (a bad key or IV size,
    // undecipherable data) throw.
    static engine::crypto::Bytes AesTransform(engine::crypto::ByteView input, engine::crypto::ByteView key,
                                              engine::crypto::ByteView iv, bool encrypt);

    // AES-128-ECB with PKCS#7 under the configured ECB key; the key argument
    // is accepted for the callers' sake and not used. Failures throw.
    static engine::crypto::Bytes AesECBEncrypt(engine::crypto::ByteView input, engine::crypto::ByteView key);
    static engine::crypto::Bytes AesECBTransform(engine::crypto::ByteView input, engine::crypto::ByteView key,
                                                 bool encrypt);

    // Byte i of the output is input[i] ^ key[i % key length]; an empty key
    // with a non-empty input throws std::invalid_argument.
    static engine::crypto::Bytes XOREncrypt(std::string_view text, std::string_view key);
    static engine::crypto::Bytes XOREncrypt(engine::crypto::ByteView input, engine::crypto::ByteView key);
};

}  // namespace ktplox
