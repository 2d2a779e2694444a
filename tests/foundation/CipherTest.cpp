/*
 * Checks the app's encrypted envelope format in both directions, along with the ciphers, digests
 * and Base64 helpers around it. An envelope is a four-byte header followed either by one AES-CBC
 * ciphertext under a zero IV, or by an IV and length-prefixed chunks that end with a zero length.
 * Envelopes come from the app itself, from helpers that assemble them by hand, from OpenSSL
 * fixtures and from the development server, so a mistake made alike in sealing and opening would
 * still show. The fixture counts error log entries, because some bad input must be refused
 * silently and some must be logged, while both give an empty answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/foundation/CipherConfig.h"
#include "app/foundation/CryptoExtensions.h"
#include "app/foundation/CryptoUtils.h"
#include "devserver/Envelope.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Md5.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/ProcessState.h"

namespace ktplox {
namespace {

using engine::crypto::Bytes;

// Fills the buffer with a run of 23 values: from 'a' it reaches 'w' at index 22 and starts over at
// 23. As 23 and the 16-byte AES block share no factor, neighbouring blocks differ and a lost or
// swapped block shows.
Bytes Repeat(std::size_t count, std::uint8_t value = 'a') {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value + i % 23);
    }
    return bytes;
}

Bytes ReadFixture(const std::string& name) {
    auto bytes = engine::Files::ReadBytes(std::string(KTPLOX_TEST_DATA_DIR) + "/" + name);
    if (!bytes) {
        // Without this failure a missing pair of fixtures would pass unnoticed, since deciphering
        // empty bytes gives empty bytes. The test continues after it.
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return *bytes;
}

void AppendLength(Bytes& output, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 272, or 0x110, is written as 10 01 00 00.
        output.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
}

void Append(Bytes& output, const Bytes& bytes) {
    output.insert(output.end(), bytes.begin(), bytes.end());
}

// The key as the server derives it, from the configured key text.
Bytes EnvelopeKey() {
    // An MD5 digest is 16 bytes, which is exactly an AES-128 key.
    const auto digest = engine::crypto::Md5::Hash(engine::Settings::GetString("cipher_key_text"));
    return Bytes(digest.begin(), digest.end());
}

// Fixed so that hand-built envelopes are the same on every run; its 16 bytes match the AES block.
const Bytes IV = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const Bytes CHUNKED_HEADER = {0xB2, 0xA8, 0x11, 0x00};

// A chunked envelope built by hand from the given chunks (each enciphered
// alone under the same IV); terminated unless told otherwise.
Bytes ChunkedEnvelope(const std::vector<Bytes>& plainChunks, bool terminated = true) {
    Bytes envelope = CHUNKED_HEADER;
    Append(envelope, IV);
    for (const Bytes& chunk : plainChunks) {
        // Each chunk is padded by itself, so 100 plain bytes become 112 and the length written is
        // that of the ciphertext.
        const Bytes cipher = engine::crypto::Aes::CbcEncrypt(chunk, EnvelopeKey(), IV);
        AppendLength(envelope, static_cast<std::uint32_t>(cipher.size()));
        Append(envelope, cipher);
    }
    if (terminated) {
        AppendLength(envelope, 0);
    }
    return envelope;
}

// Counts the platform log's error entries, which the app state turns into
// error reports.
class CipherTest : public testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::BindToCurrentThread();
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        _subscription = engine::Log::MessageReceived().Add(
            [this](engine::LogKind kind, const std::string&, const std::string&) {
                if (kind == engine::LogKind::Error) {
                    ++errorEntries;
                }
            });
    }
    void TearDown() override { engine::Log::MessageReceived().Remove(_subscription); }

    engine::testing::ProcessStateGuard processState;
    int errorEntries = 0;

private:
    engine::Log::Hook::Subscription _subscription = 0;
};

struct RoundTripCase {
    std::size_t plainLength;
    std::size_t envelopeLength;
    std::uint8_t flags;
};

TEST_F(CipherTest, RoundTripsWithTheFormChosenByLength) {
    // Padding always adds 1 to 16 bytes, so 16 plain bytes need 32. Up to 256 bytes the short form
    // is used; 257 switches to chunks and takes header 4, IV 16, length 4, ciphertext 272 and
    // terminator 4, which makes 300.
    const RoundTripCase cases[] = {
        {1, 4 + 16, 0x04},
        {15, 4 + 16, 0x04},
        {16, 4 + 32, 0x04},
        {256, 4 + 272, 0x04},
        {257, 4 + 16 + 4 + 272 + 4, 0x00},
        {4096, 4 + 16 + 4 + 4112 + 4, 0x00},
    };
    for (const RoundTripCase& row : cases) {
        SCOPED_TRACE(row.plainLength);
        const Bytes plain = Repeat(row.plainLength);
        const Bytes envelope = CryptoUtils::Encrypt(plain);
        // Fatal on purpose: the header bytes below are indexed without another size check.
        ASSERT_EQ(envelope.size(), row.envelopeLength);
        EXPECT_EQ(envelope[0], 0xB2);
        EXPECT_EQ(envelope[1], 0xA8);
        EXPECT_EQ(envelope[2], 0x11);
        EXPECT_EQ(envelope[3], row.flags);
        EXPECT_EQ(CryptoUtils::Decrypt(envelope), plain);
    }
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, EmptyInputsGiveEmptyAnswers) {
    // Empty input yields no bytes at all, not even a header, and does not count as an error.
    EXPECT_TRUE(CryptoUtils::Encrypt(Bytes{}).empty());
    EXPECT_TRUE(CryptoUtils::Encrypt(std::string_view()).empty());
    EXPECT_TRUE(CryptoUtils::Decrypt(Bytes{}).empty());
    EXPECT_EQ(CryptoUtils::EncryptToBase64String(""), "");
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, ChunkedEnvelopesGetAFreshIV) {
    const Bytes plain = Repeat(300);
    const Bytes first = CryptoUtils::Encrypt(plain);
    const Bytes second = CryptoUtils::Encrypt(plain);
    // Bytes 4 to 19 hold the IV. 300 plain bytes are over the 256 limit, so both envelopes are
    // chunked.
    EXPECT_NE(Bytes(first.begin() + 4, first.begin() + 20), Bytes(second.begin() + 4, second.begin() + 20));
    const Bytes shortForm = CryptoUtils::Encrypt(Repeat(20));
    EXPECT_EQ(shortForm, CryptoUtils::Encrypt(Repeat(20)));  // zero IV: the short form is deterministic
}

TEST_F(CipherTest, DecipheresEnvelopesMadeByOpenSSL) {
    // These envelopes owe nothing to Encrypt, so they pin the format itself and not just agreement
    // between the two methods.
    EXPECT_EQ(CryptoUtils::Decrypt(ReadFixture("envelope-short.bin")), ReadFixture("envelope-short.plain"));
    EXPECT_EQ(CryptoUtils::Decrypt(ReadFixture("envelope-chunked.bin")), ReadFixture("envelope-chunked.plain"));
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, TheServerOpensWhatTheAppSeals) {
    const devserver::Envelope server(engine::Settings::GetString("cipher_key_text"));
    // 256 and 257 sit on either side of the switch between the two forms, and both directions are
    // tried at each length.
    for (std::size_t length : {1u, 256u, 257u, 5000u}) {
        SCOPED_TRACE(length);
        const Bytes plain = Repeat(length);
        EXPECT_EQ(server.Open(CryptoUtils::Encrypt(plain)), std::optional<Bytes>(plain));
        EXPECT_EQ(CryptoUtils::Decrypt(server.Seal(plain)), plain);
    }
}

TEST_F(CipherTest, BadHeadersAreRefusedSilently) {
    const Bytes valid = CryptoUtils::Encrypt(Repeat(40));
    struct HeaderCase {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    // The third byte holds two half-bytes, the scheme high and the version low, so 0x21 changes
    // the first and 0x12 the second. In the flags, bits 0 and 1 must be clear, which is why 0xFF
    // fails too.
    const HeaderCase cases[] = {
        {"magic low byte", 0, 0xB3}, {"magic high byte", 1, 0xA9}, {"scheme 2", 2, 0x21},
        {"version 2", 2, 0x12},      {"flags bit 0", 3, 0x05},     {"flags bit 1", 3, 0x06},
        {"flags 0xFF", 3, 0xFF},
    };
    for (const HeaderCase& row : cases) {
        SCOPED_TRACE(row.name);
        Bytes envelope = valid;
        envelope[row.offset] = row.value;
        EXPECT_TRUE(CryptoUtils::Decrypt(envelope).empty());
    }
    // One byte short of a full header.
    EXPECT_TRUE(CryptoUtils::Decrypt(Bytes{0xB2, 0xA8, 0x11}).empty());
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, UpperFlagBitsAreIgnored) {
    const Bytes plain = Repeat(40);
    Bytes envelope = CryptoUtils::Encrypt(plain);
    // In binary this is 1111 1100: bits 0 and 1 are clear and bit 2 selects the short form, so the
    // envelope stays valid.
    envelope[3] = 0xFC;  // short form with bits 3-7 set
    EXPECT_EQ(CryptoUtils::Decrypt(envelope), plain);
}

TEST_F(CipherTest, HandBuiltTwoChunkEnvelopeJoinsThePlainTexts) {
    const Bytes first = Repeat(100, 'a');
    const Bytes second = Repeat(37, 'A');
    Bytes joined = first;
    Append(joined, second);
    // CBC chaining starts again from the envelope's IV at each chunk. Carrying the last block over
    // would garble the start of the second text.
    EXPECT_EQ(CryptoUtils::Decrypt(ChunkedEnvelope({first, second})), joined);
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, ChunkedEnvelopeWithoutChunksIsEmpty) {
    // The terminator comes straight after the IV. The answer looks the same as for a refused
    // envelope, so emptiness alone does not tell the two apart.
    EXPECT_TRUE(CryptoUtils::Decrypt(ChunkedEnvelope({})).empty());
}

TEST_F(CipherTest, MissingTerminatorIsAnEmptyAnswerAndLogged) {
    // The only chunk is intact, yet its text is dropped: without the closing zero length the
    // envelope counts as cut off.
    EXPECT_TRUE(CryptoUtils::Decrypt(ChunkedEnvelope({Repeat(100)}, false)).empty());
    EXPECT_EQ(errorEntries, 1);
}

TEST_F(CipherTest, ChunkLengthBeyondTheEnvelopeIsRefusedSilently) {
    const Bytes valid = ChunkedEnvelope({Repeat(100)});
    const std::size_t lengthOffset = 4 + 16;
    // The envelope has 4 + 16 + 4 + 112 + 4 = 140 bytes, so this is 137, one more than the size
    // less a length field. The larger values include ones that turn negative if read as signed
    // 32-bit numbers.
    const std::uint32_t beyond = static_cast<std::uint32_t>(valid.size() - 4 + 1);
    for (std::uint32_t length : {beyond, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        Bytes envelope = valid;
        for (int i = 0; i < 4; ++i) {
            envelope[lengthOffset + i] = static_cast<std::uint8_t>(length >> (8 * i));
        }
        EXPECT_TRUE(CryptoUtils::Decrypt(envelope).empty());
    }
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, ShortIVIsRefusedSilently) {
    Bytes envelope = CHUNKED_HEADER;
    envelope.insert(envelope.end(), IV.begin(), IV.begin() + 15);
    EXPECT_TRUE(CryptoUtils::Decrypt(envelope).empty());
    EXPECT_EQ(errorEntries, 0);
}

TEST_F(CipherTest, TruncatedOrUndecipherableDataIsAnEmptyAnswerAndLogged) {
    const Bytes chunked = ChunkedEnvelope({Repeat(100)});
    const Bytes shortForm = CryptoUtils::Encrypt(Repeat(100));
    Bytes wrongKey = shortForm;
    // The key stays right; changing one ciphertext byte scrambles its whole block when deciphered.
    // The short form is deterministic, so the outcome does not vary between runs.
    wrongKey.back() ^= 0x5A;  // the last block's padding no longer checks out
    struct FaultCase {
        const char* name;
        Bytes envelope;
    };
    // The first row keeps 126 of 140 bytes: the stated 112 passes the length check, but only 102
    // follow. The second stops after two of the four length bytes, and the third leaves 107
    // ciphertext bytes, not a multiple of 16.
    const FaultCase cases[] = {
        // The chunk's length fits the envelope, its bytes do not all arrive.
        {"chunk cut short", Bytes(chunked.begin(), chunked.end() - 14)},
        {"length cut short", Bytes(chunked.begin(), chunked.begin() + 22)},
        {"short form not whole blocks", Bytes(shortForm.begin(), shortForm.end() - 5)},
        {"short form with no ciphertext", Bytes(shortForm.begin(), shortForm.begin() + 4)},
        {"bad padding", wrongKey},
    };
    for (const FaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Reset per row, so that each fault has to log exactly one error by itself.
        errorEntries = 0;
        EXPECT_TRUE(CryptoUtils::Decrypt(row.envelope).empty());
        EXPECT_EQ(errorEntries, 1);
    }
}

TEST_F(CipherTest, TextAndJSONForms) {
    EXPECT_EQ(CryptoUtils::DecryptToString(CryptoUtils::Encrypt("标本 ok")), std::optional<std::string>("标本 ok"));
    EXPECT_EQ(CryptoUtils::DecryptToJSONObject(CryptoUtils::Encrypt(R"({"a":1})")), JSON::parse(R"({"a":1})"));
    // Valid JSON that is not an object and text that does not parse both give no value; neither
    // throws.
    EXPECT_EQ(CryptoUtils::DecryptToJSONObject(CryptoUtils::Encrypt("[1,2]")), std::nullopt);
    EXPECT_EQ(CryptoUtils::DecryptToJSONObject(CryptoUtils::Encrypt("not json")), std::nullopt);

    // A short envelope holding nothing but a padding block deciphers to no text at all.
    Bytes emptyPlain = {0xB2, 0xA8, 0x11, 0x04};
    // Enciphering nothing still yields one 16-byte block of padding, here under the zero IV that
    // the short form expects.
    Append(emptyPlain, engine::crypto::Aes::CbcEncrypt({}, EnvelopeKey(), Bytes(16, 0)));
    EXPECT_EQ(CryptoUtils::DecryptToString(emptyPlain), std::nullopt);

    const std::string base64 = CryptoUtils::EncryptToBase64String("{\"k\":\"v\"}");
    const auto envelope = engine::crypto::Base64::Decode(base64);
    ASSERT_TRUE(envelope.has_value());
    EXPECT_EQ(CryptoUtils::DecryptToString(*envelope), std::optional<std::string>("{\"k\":\"v\"}"));
}

TEST_F(CipherTest, HeaderReadAndWritten) {
    // Create parses a received header, while the constructor used below makes a new one; false
    // selects the chunked form.
    const auto simple = CipherConfig::Create(Bytes{0xB2, 0xA8, 0x11, 0x04});
    ASSERT_TRUE(simple.has_value());
    EXPECT_TRUE(simple->SimpleChunk);
    EXPECT_EQ(simple->IVSize, 16);
    EXPECT_EQ(simple->GenerateIV(), Bytes(16, 0));
    const Bytes key = EnvelopeKey();
    EXPECT_EQ(Bytes(simple->Key.begin(), simple->Key.end()), key);

    Bytes header;
    CipherConfig(false).Write(header);
    EXPECT_EQ(header, CHUNKED_HEADER);
    // Two separate configurations must not produce the same IV.
    EXPECT_NE(CipherConfig(false).GenerateIV(), CipherConfig(false).GenerateIV());
}

TEST_F(CipherTest, WithoutAKeyNothingIsEnciphered) {
    engine::Settings::Set("cipher_key_text", "");
    // Failure shows as an empty answer, not an exception, so callers have to test for it before
    // storing the result.
    EXPECT_TRUE(CryptoUtils::Encrypt(Repeat(10)).empty());
    EXPECT_TRUE(CryptoUtils::Decrypt(ReadFixture("envelope-short.bin")).empty());
}

TEST(CipherTransformsTest, AesCbcTransformRoundTripsAndFailsLoudly) {
    const Bytes key(16, 7);
    // 33 bytes fill two blocks and start a third, hence 48. The last argument picks enciphering or
    // deciphering.
    const Bytes cipher = CryptoUtils::AesTransform(Repeat(33), key, IV, true);
    EXPECT_EQ(cipher.size(), 48u);
    EXPECT_EQ(CryptoUtils::AesTransform(cipher, key, IV, false), Repeat(33));
    // 47 bytes are not whole blocks. Unlike Decrypt, this lower-level call throws.
    EXPECT_THROW(CryptoUtils::AesTransform(Bytes(cipher.begin(), cipher.end() - 1), key, IV, false),
                 std::runtime_error);
}

TEST(CipherTransformsTest, EcbUsesTheConfiguredKeyWhateverKeyIsPassed) {
    const std::string plain = "hello, vendor";
    // openssl enc -aes-128-ecb with the configured key.
    const std::string expected = "a93ff079060ed6f2ba7f55de4f30399d";
    // The key argument has no effect on the result, and the calls below even pass an empty one.
    // Honouring it would change this output.
    EXPECT_EQ(CryptoExtensions::Hex(CryptoUtils::AesECBEncrypt(engine::crypto::AsBytes(plain), Bytes(16, 1))),
              expected);
    const Bytes cipher = CryptoUtils::AesECBTransform(engine::crypto::AsBytes(plain), {}, true);
    const Bytes back = CryptoUtils::AesECBTransform(cipher, {}, false);
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
}

TEST(CipherTransformsTest, XorRepeatsTheKey) {
    EXPECT_EQ(CryptoUtils::XOREncrypt(Bytes{0x00, 0x0F, 0xF0}, Bytes{0xFF}), (Bytes{0xFF, 0xF0, 0x0F}));
    // The key runs 1, 2, 1, 2, 1, so 3 ^ 1 = 2, 4 ^ 2 = 6 and 5 ^ 1 = 4.
    EXPECT_EQ(CryptoUtils::XOREncrypt(Bytes{1, 2, 3, 4, 5}, Bytes{1, 2}), (Bytes{0, 0, 2, 6, 4}));
    EXPECT_EQ(CryptoUtils::XOREncrypt("ab", "\x01"), (Bytes{'a' ^ 1, 'b' ^ 1}));
    EXPECT_TRUE(CryptoUtils::XOREncrypt(Bytes{}, Bytes{}).empty());
    // With data but no key there is no byte to repeat, so the call throws; with no data either, it
    // returns empty.
    EXPECT_THROW(CryptoUtils::XOREncrypt(Bytes{1}, Bytes{}), std::invalid_argument);
}

TEST(CryptoExtensionsTest, DigestsAndHex) {
    // Digits are lower case and a leading zero is kept, two per byte.
    EXPECT_EQ(CryptoExtensions::Hex(Bytes{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(CryptoExtensions::Hex(CryptoExtensions::MD5ToBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CryptoExtensions::MD5Bytes(engine::crypto::AsBytes("abc")), CryptoExtensions::MD5ToBytes("abc"));
}

TEST(CryptoExtensionsTest, UrlSafeBase64) {
    struct Base64Case {
        const char* text;
        Bytes bytes;
    };
    // In "-_8" the characters stand for 62, 63 and 60; their 18 bits give 0xFB and 0xFF, with two
    // zero bits left over. The last row shows that text already padded is accepted as well.
    const Base64Case cases[] = {
        {"", {}},
        {"-_8", {0xFB, 0xFF}},          // 3 mod 4: one "=" added
        {"_w", {0xFF}},                 // 2 mod 4: two added
        {"YWJj", {'a', 'b', 'c'}},      // 0 mod 4: as is
        {"YQ==", {'a'}},
    };
    for (const Base64Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CryptoExtensions::Base64Decode(row.text), row.bytes);
    }
    // Five characters leave one over, which carries only 6 bits and cannot make a byte, so no
    // padding can complete it.
    EXPECT_THROW(CryptoExtensions::Base64Decode("YWJjZ"), std::invalid_argument);
    EXPECT_THROW(CryptoExtensions::Base64Decode("YW*j"), std::invalid_argument);
}

}  // namespace
}  // namespace ktplox
