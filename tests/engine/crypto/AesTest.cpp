/*
 * Checks AES-128 in ECB and CBC mode with PKCS#7 padding, through both the one-shot calls and the
 * streaming cipher object. Published ciphertexts pin the encryption side; the round-trip and
 * streaming tests then feed on ciphertext made by that one-shot encryption. Bad data comes back
 * from decryption as an empty optional or a false Finish, while wrong key, IV or buffer sizes
 * throw std::invalid_argument. KEY, IV and PLAIN are constants shared by the tests.
 */
#include "engine/crypto/Aes.h"
#include "engine/crypto/AesCipher.h"
#include "engine/crypto/Hex.h"

#include <gtest/gtest.h>
#include <openssl/err.h>

#include <stdexcept>

#include "HexBytes.h"

namespace engine::crypto {
namespace {

const Bytes KEY = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes IV = FromHex("000102030405060708090a0b0c0d0e0f");
// NIST SP 800-38A, F.1 and F.2: four plain blocks and their ECB and CBC ciphertexts.
const Bytes PLAIN = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string ECB_BLOCKS =
    "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
    "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4";
const std::string CBC_BLOCKS =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";

TEST(AesTest, EnciphersTheStandardVectorsAndAddsAFullPaddingBlock) {
    const Bytes ecb = Aes::EcbEncrypt(PLAIN, KEY);
    const Bytes cbc = Aes::CbcEncrypt(PLAIN, KEY, IV);

    // The 64 plain bytes already fill four blocks, so the padding adds a fifth: 64 + 16 = 80.
    // Asserting the size first keeps first(64) and last(16) inside the result.
    ASSERT_EQ(ecb.size(), 80u);
    ASSERT_EQ(cbc.size(), 80u);
    EXPECT_EQ(Hex::Encode(ByteView(ecb).first(64)), ECB_BLOCKS);
    EXPECT_EQ(Hex::Encode(ByteView(cbc).first(64)), CBC_BLOCKS);
    // The key enciphering sixteen 0x10 bytes, as `openssl enc -aes-128-ecb` pads a whole block.
    EXPECT_EQ(Hex::Encode(ByteView(ecb).last(16)), "a254be88e037ddd9d79fb6411c3f9df8");
}

TEST(AesTest, PadsShortInputsAsTheOpensslToolDoes) {
    // printf abc | openssl enc -aes-128-{cbc,ecb} -K <KEY> [-iv <IV>]
    EXPECT_EQ(Hex::Encode(Aes::CbcEncrypt(AsBytes("abc"), KEY, IV)), "f327e7290b9b923d29d949db2c9f75cc");
    // Three bytes are filled up to one block with thirteen bytes of value 13, in ECB as in CBC.
    EXPECT_EQ(Hex::Encode(Aes::EcbEncrypt(AsBytes("abc"), KEY)), "0da7d34a2c0c32bd408e96dbd66f3ffe");
    // An empty message still becomes one block that holds nothing but padding.
    EXPECT_EQ(Aes::CbcEncrypt({}, KEY, IV).size(), 16u);
}

TEST(AesTest, DeciphersBackToThePlainText) {
    for (const std::size_t size : {0, 1, 15, 16, 17, 64, 1000}) {
        // PLAIN has 64 bytes, so std::min keeps the end iterator inside it for the size 1000. The
        // sizes 15, 16 and 17 lie on both sides of a block edge.
        const Bytes plain(PLAIN.begin(), PLAIN.begin() + static_cast<std::ptrdiff_t>(std::min(size, PLAIN.size())));
        EXPECT_EQ(Aes::CbcDecrypt(Aes::CbcEncrypt(plain, KEY, IV), KEY, IV), plain) << size;
        EXPECT_EQ(Aes::EcbDecrypt(Aes::EcbEncrypt(plain, KEY), KEY), plain) << size;
    }
}

TEST(AesTest, BadCiphertextIsAnEmptyAnswerAndLeavesNoOpensslError) {
    const Bytes cipher = Aes::CbcEncrypt(PLAIN, KEY, IV);
    // The length is valid, so the refusal below comes from the padding check after decryption and
    // not from the size check.
    const Bytes wrongKey = FromHex("000102030405060708090a0b0c0d0e0f");
    // 79 bytes are no multiple of 16, so the last block is incomplete.
    const Bytes cut(cipher.begin(), cipher.end() - 1);

    EXPECT_EQ(Aes::CbcDecrypt(cipher, wrongKey, IV), std::nullopt);
    EXPECT_EQ(Aes::CbcDecrypt(cut, KEY, IV), std::nullopt);
    EXPECT_EQ(Aes::CbcDecrypt({}, KEY, IV), std::nullopt);
    EXPECT_EQ(Aes::EcbDecrypt(cut, KEY), std::nullopt);
    // OpenSSL keeps errors in a queue per thread. An entry left by a failed decryption would be
    // taken for the error of a later, unrelated call.
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(AesTest, WrongKeyOrIvSizesAreRefused) {
    const Bytes shortKey(15);
    EXPECT_THROW(Aes::CbcEncrypt(PLAIN, shortKey, IV), std::invalid_argument);
    EXPECT_THROW(Aes::CbcDecrypt(PLAIN, KEY, shortKey), std::invalid_argument);
    // ECB has no use for an IV, so one of the right size is refused too.
    EXPECT_THROW(AesCipher(AesMode::Ecb, CipherDirection::Encrypt, KEY, IV), std::invalid_argument);
}

TEST(AesCipherTest, DeciphersPieceByPieceLikeOneShot) {
    const Bytes cipher = Aes::CbcEncrypt(PLAIN, KEY, IV);
    AesCipher decipher(AesMode::Cbc, CipherDirection::Decrypt, KEY, IV);
    Bytes plain;
    // 80 bytes in steps of 7 make eleven full pieces and a last one of 3. The pieces end inside
    // blocks, so the cipher has to hold partial blocks between the calls.
    for (std::size_t offset = 0; offset < cipher.size(); offset += 7) {
        const std::size_t length = std::min<std::size_t>(7, cipher.size() - offset);
        ASSERT_TRUE(decipher.Update(ByteView(cipher).subspan(offset, length), plain));
    }
    ASSERT_TRUE(decipher.Finish(plain));
    EXPECT_EQ(plain, PLAIN);
}

TEST(AesCipherTest, StartsEveryMessageAfreshAfterFinishEvenAFailedOne) {
    const Bytes cipher = Aes::CbcEncrypt(AsBytes("first message"), KEY, IV);
    AesCipher decipher(AesMode::Cbc, CipherDirection::Decrypt, KEY, IV);

    Bytes broken;
    // Ten bytes are less than a block, so they are only buffered, and Finish fails on the
    // incomplete block.
    ASSERT_TRUE(decipher.Update(ByteView(cipher).first(10), broken));
    EXPECT_FALSE(decipher.Finish(broken));

    Bytes plain;
    // There is no Restart before this: the failed Finish has to drop the ten buffered bytes and
    // return to the first IV, or this message would not decipher.
    ASSERT_TRUE(decipher.Update(cipher, plain));
    ASSERT_TRUE(decipher.Finish(plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "first message");

    const Bytes otherIv(16, 7);
    decipher.Restart(otherIv);
    // Update appends to its output, so the text of the previous message has to go first.
    plain.clear();
    ASSERT_TRUE(decipher.Update(Aes::CbcEncrypt(AsBytes("second"), KEY, otherIv), plain));
    ASSERT_TRUE(decipher.Finish(plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "second");
}

TEST(AesCipherTest, WritesIntoTheCallersBuffer) {
    AesCipher encipher(AesMode::Ecb, CipherDirection::Encrypt, KEY);
    // One block more than the input leaves room for the padding block that Finish writes after the
    // 64 bytes of the body.
    Bytes output(PLAIN.size() + AesCipher::BLOCK_SIZE);
    const std::optional<std::size_t> body = encipher.Update(PLAIN, std::span(output));
    ASSERT_EQ(body, 64u);
    ASSERT_EQ(encipher.Finish(std::span(output).subspan(*body)), 16u);
    EXPECT_EQ(Hex::Encode(ByteView(output).first(64)), ECB_BLOCKS);

    Bytes tooSmall(PLAIN.size());
    // 64 bytes would hold the body itself, yet Update wants more room than the input length and
    // throws.
    EXPECT_THROW(encipher.Update(PLAIN, std::span(tooSmall)), std::invalid_argument);
}

}  // namespace
}  // namespace engine::crypto
