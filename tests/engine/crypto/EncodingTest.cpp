/*
 * Checks the MD5, hexadecimal and Base64 helpers against published reference values and pins what
 * the Base64 decoders do with malformed text. Both decoders answer with an optional that is empty
 * on refusal, which AsText carries over to strings so that results compare directly with the
 * tables.
 */
#include "engine/crypto/Base64.h"
#include "engine/crypto/Hex.h"
#include "engine/crypto/Md5.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HexBytes.h"

namespace engine::crypto {
namespace {

// Keeps a refused text (nullopt) apart from a valid empty result, which a plain string could not
// do.
std::optional<std::string> AsText(const std::optional<Bytes>& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

TEST(Md5Test, HashesTheReferenceTexts) {
    EXPECT_EQ(Md5::HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex::Encode(Md5::Hash(AsBytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(HexTest, WritesTwoLowercaseDigitsPerByte) {
    EXPECT_EQ(Hex::Encode(FromHex("0aff")), "0aff");
    EXPECT_EQ(Hex::Encode(Bytes{}), "");
}

// RFC 4648, section 10.
const std::pair<std::string, std::string> RFC_VECTORS[] = {
    {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, EncodesAndDecodesTheReferenceVectors) {
    for (const auto& [plain, encoded] : RFC_VECTORS) {
        EXPECT_EQ(Base64::Encode(plain), encoded);
        EXPECT_EQ(AsText(Base64::Decode(encoded)), plain) << encoded;
    }
}

TEST(Base64Test, StrictDecodingRefusesMalformedText) {
    // Covers missing, misplaced and surplus padding, white space, and characters outside the
    // standard alphabet, among them the URL-safe - and _.
    for (const char* text : {"Zm9", "Zm9v\n", " Zm9v", "Zm=v", "Zm9v====", "Z===", "Zm9*", "Zm-_"}) {
        EXPECT_EQ(Base64::Decode(text), std::nullopt) << text;
    }
}

TEST(Base64Test, UrlSafeDecodingMapsTheAlphabetAndRestoresPadding) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Zg", "f"},            // 2 mod 4: "==" added
        {"Zm8", "fo"},          // 3 mod 4: "=" added
        {"Zm9v", "foo"},        // 0 mod 4: left alone
        {"Zm9vY", std::nullopt},  // 1 mod 4 cannot be Base64
        {"Zm*v", std::nullopt},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(AsText(Base64::DecodeUrlSafe(text)), plain) << text;
    }
    // The text becomes +/8 and gains one "=". Its values 62, 63 and 60 are the bits 111110 111111
    // 111100, which give the bytes fb ff.
    EXPECT_EQ(Base64::DecodeUrlSafe("-_8"), FromHex("fbff"));
    EXPECT_EQ(Base64::DecodeUrlSafe("-_8"), Base64::Decode("+/8="));
}

}  // namespace
}  // namespace engine::crypto
