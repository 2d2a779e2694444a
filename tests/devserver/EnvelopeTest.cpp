/*
 * Checks the cipher envelope in both directions: sealed sizes and header bytes, round trips, byte
 * equality with stored vectors, and refusal of damaged input. The fixture makes one Envelope from
 * the key text in the settings, and the tests share the small helpers that read vectors and build
 * plain data. Open reports refused input as nullopt, which is what the damage cases compare
 * against.
 */
#include "devserver/Envelope.h"

#include "devserver/Server.h"
#include "engine/io/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace devserver {
namespace {

// The packaged key text, which the checked-in vectors were made with.
std::string KeyText() { return engine::Settings::GetString(KEY_TEXT_SETTING); }

Bytes ReadData(const std::string& name) {
    std::ifstream file(std::string(KTPLOX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    // A missing file is reported here but does not stop the helper, which then returns no bytes.
    EXPECT_TRUE(file) << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes Plain(std::size_t size) {
    Bytes plain(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Because 7 is odd, the values repeat only after 256 bytes (3, 10, 17 and so on), so
        // swapped or lost blocks within that span change the result.
        plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return plain;
}

class EnvelopeTest : public ::testing::Test {
protected:
    Envelope envelope{KeyText()};
};

TEST_F(EnvelopeTest, SealsEachLengthInTheFormAndSizeOfTheWireFormat) {
    struct Case {
        std::size_t plain;
        std::size_t sealed;
        int flags;  // -1: no header at all
    };
    // Padding always adds 1 to 16 bytes, so 16 plain bytes become 32 and 256 become 272. At 257
    // the form changes: header 4, IV 16, chunk length 4, ciphertext 272 and terminator 4 make 300
    // bytes. Empty input stays empty.
    const Case cases[] = {
        {0, 0, -1},
        {1, 4 + 16, 0x04},
        {16, 4 + 32, 0x04},
        {256, 4 + 272, 0x04},                 // the longest short form
        {257, 4 + 16 + 4 + 272 + 4, 0x00},    // the shortest chunked form
        {4096, 4 + 16 + 4 + 4112 + 4, 0x00},
    };
    for (const Case& c : cases) {
        const Bytes plain = Plain(c.plain);
        const Bytes sealed = envelope.Seal(plain);
        ASSERT_EQ(sealed.size(), c.sealed) << c.plain;
        // The empty envelope has no bytes to index, so its header checks are skipped.
        if (c.flags >= 0) {
            EXPECT_EQ(sealed[0], 0xB2);
            EXPECT_EQ(sealed[1], 0xA8);
            EXPECT_EQ(sealed[2], 0x11);
            EXPECT_EQ(sealed[3], c.flags) << c.plain;
        }
        EXPECT_EQ(envelope.Open(sealed), plain) << c.plain;
    }
}

TEST_F(EnvelopeTest, ChunkedFormStoresOneChunkAndTheTerminator) {
    const Bytes sealed = envelope.Seal(Plain(257));
    // The length follows the 4-byte header and the 16-byte IV, hence offset 20.
    const Bytes chunkLength(sealed.begin() + 20, sealed.begin() + 24);
    const Bytes terminator(sealed.end() - 4, sealed.end());
    EXPECT_EQ(chunkLength, (Bytes{0x10, 0x01, 0, 0}));  // 272, little-endian
    EXPECT_EQ(terminator, (Bytes{0, 0, 0, 0}));
    // A fresh IV every time.
    const Bytes again = envelope.Seal(Plain(257));
    EXPECT_NE(Bytes(sealed.begin() + 4, sealed.begin() + 20), Bytes(again.begin() + 4, again.begin() + 20));
}

// The vectors in data/ were made by make-vectors.sh with the openssl tool.
TEST_F(EnvelopeTest, MatchesTheShortFormMadeByTheOpensslTool) {
    const Bytes plain = ReadData("short-envelope.txt");
    const Bytes vector = ReadData("short-envelope.bin");
    // Sealing can be compared with a stored file because the short form carries no IV: its size is
    // the header plus whole cipher blocks, and equal input gives equal bytes.
    EXPECT_EQ(envelope.Seal(plain), vector);
    EXPECT_EQ(envelope.Open(vector), plain);
}

TEST_F(EnvelopeTest, OpensTwoChunksMadeByTheOpensslToolAndSealsThemAlike) {
    const std::string first = "first chunk of the chunked form, ";
    const std::string second = "second chunk: 你好";
    const Bytes iv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Bytes vector = ReadData("chunked-envelope.bin");

    EXPECT_EQ(envelope.Open(vector), ReadData("chunked-envelope.txt"));
    const ByteView pieces[] = {engine::crypto::AsBytes(first), engine::crypto::AsBytes(second)};
    // Seal draws a fresh IV, so a fixed chunked vector can only be matched through SealChunks,
    // where the test supplies the IV and decides where the chunks divide.
    EXPECT_EQ(envelope.SealChunks(pieces, iv), vector);
}

TEST_F(EnvelopeTest, RefusesBrokenEnvelopes) {
    const Bytes shortForm = ReadData("short-envelope.bin");
    const Bytes chunked = ReadData("chunked-envelope.bin");
    const auto changed = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const auto cut = [](const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); };
    // Each case spoils one thing in a valid vector. The first chunk's 33 plain bytes pad to 48, so
    // cutting at 40 leaves 16 of them after the 24 bytes before it: a whole block, yet less than
    // announced. Byte 22 is the third byte of the little-endian length, so setting it to 1 adds
    // 65536.
    const std::pair<const char*, Bytes> cases[] = {
        {"magic", changed(shortForm, 1, 0xA9)},
        {"scheme", changed(shortForm, 2, 0x21)},
        {"version", changed(shortForm, 2, 0x12)},
        {"flags bit 0", changed(shortForm, 3, 0x05)},
        {"flags bit 1", changed(shortForm, 3, 0x06)},
        {"header only part", cut(shortForm, 3)},
        {"short IV", cut(chunked, 12)},
        {"no terminator", cut(chunked, chunked.size() - 4)},
        {"chunk cut", cut(chunked, 40)},
        {"chunk longer than the data", changed(chunked, 22, 0x01)},
        {"ciphertext not whole blocks", cut(shortForm, shortForm.size() - 1)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(envelope.Open(bytes), std::nullopt) << name;
    }
    EXPECT_EQ(Envelope("another key").Open(shortForm), std::nullopt);
}

TEST_F(EnvelopeTest, IgnoresTheUnusedHighFlagBits) {
    Bytes vector = ReadData("short-envelope.bin");
    // 0xFC keeps bit 2, which marks the short form, and leaves bits 0 and 1 clear, since those are
    // refused above. Only bits 3 to 7 differ from the vector.
    vector[3] = 0xFC;
    EXPECT_EQ(envelope.Open(vector), ReadData("short-envelope.txt"));
}

}  // namespace
}  // namespace devserver
