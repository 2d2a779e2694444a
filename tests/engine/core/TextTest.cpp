/*
 * Checks text helpers that work on UTF-8 strings but measure and cut them in UTF-16 code units,
 * along with reading one character at a byte offset and escaping control characters. Much of the
 * data is malformed on purpose, because the helpers must give a defined result for broken bytes
 * too. The two parameterised suites take their cases from tables, and the rest are written out in
 * place.
 */
#include <gtest/gtest.h>

#include "engine/core/Text.h"

namespace engine {
namespace {

struct LengthCase {
    const char* name;
    std::string text;
    std::size_t units;
};

class Utf16LengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Utf16LengthTest, CountsCodeUnits) { EXPECT_EQ(Utf16Length(GetParam().text), GetParam().units); }

// The emoji case counts 1 + 2 + 1 = 4 units. An encoded surrogate and an overlong form are not
// valid UTF-8, so their bytes count one by one, giving 3 and 2. Some literals are split in two
// because a hex escape would otherwise swallow the following b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16LengthTest,
    ::testing::Values(LengthCase{"Empty", "", 0}, LengthCase{"Ascii", "abc", 3},
                      LengthCase{"Chinese", "再按一次", 4},                     // three bytes each, one unit
                      LengthCase{"Emoji", "a\xF0\x9F\x98\x80" "b", 4},          // a pair of units
                      LengthCase{"LoneContinuationByte", "a\x80" "b", 3},      // each invalid byte one unit
                      LengthCase{"TruncatedSequence", "\xE5\x86", 2},
                      LengthCase{"EncodedSurrogate", "\xED\xA0\x80", 3},
                      LengthCase{"Overlong", "\xC0\xAF", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Start and length count UTF-16 units, while the texts themselves are UTF-8.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t start;
    std::size_t length;
    std::string expected;
};

class Utf16SubstringTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(Utf16SubstringTest, CutsWithoutSplittingAPair) {
    EXPECT_EQ(Utf16Substring(GetParam().text, GetParam().start, GetParam().length), GetParam().expected);
}

// Four bytes in UTF-8, and a surrogate pair, thus two units, in UTF-16.
const std::string SMILE = "\xF0\x9F\x98\x80";

// In a, smile, b the units are a at 0, the pair at 1 and 2, and b at 3. A cut of length 2 from 0
// ends inside the pair and leaves just a; a start at 2 skips the rest of the pair and gives b. The
// huge length must not wrap when added to the start. An invalid byte comes out as U+FFFD, three
// bytes long.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16SubstringTest,
    ::testing::Values(CutCase{"WholeText", "abc", 0, 10, "abc"}, CutCase{"Prefix", "再按一次", 0, 2, "再按"},
                      CutCase{"EndInsideAPairDropsIt", "a" + SMILE + "b", 0, 2, "a"},
                      CutCase{"EndAfterAPairKeepsIt", "a" + SMILE + "b", 0, 3, "a" + SMILE},
                      CutCase{"StartInsideAPairDropsIt", "a" + SMILE + "b", 2, 5, "b"},
                      CutCase{"Middle", "abcdef", 2, 3, "cde"}, CutCase{"StartPastTheEnd", "abc", 5, 2, ""},
                      CutCase{"HugeLength", "abc", 1, static_cast<std::size_t>(-1), "bc"},
                      CutCase{"InvalidByteBecomesReplacement", "a\xFF" "b", 0, 2, "a\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16CutTest, CutsToAtMostTheGivenUnits) {
    // Two smiles are 4 units. A limit of 3 falls inside the second pair, so only the first is
    // kept.
    EXPECT_EQ(Utf16Cut(SMILE + SMILE, 3), SMILE);
    EXPECT_EQ(Utf16Cut("hello", 0), "");
}

TEST(CharacterAtTest, TakesWholeSequencesAndBrokenOnesAByteAtATime) {
    // Byte offsets: a is at 0, the smile at 1 to 4, the lone lead byte at 5, b at 6 and a stray
    // continuation byte at 7. The lead byte has no continuation after it, so it is returned alone
    // and b stays a character of its own.
    const std::string text = "a" + SMILE + "\xE4" "b\x80";
    EXPECT_EQ(CharacterAt(text, 0), "a");
    EXPECT_EQ(CharacterAt(text, 1), SMILE);
    EXPECT_EQ(CharacterAt(text, 5), "\xE4");
    EXPECT_EQ(CharacterAt(text, 6), "b");
    EXPECT_EQ(CharacterAt(text, 7), "\x80");
}

TEST(EscapeControlCharactersTest, WritesControlsOutAndLeavesTheRest) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    for (const auto& [text, escaped] : {
             Case{"msg\r\n2026-01-01 00:00:00 1/1 KT-PLOX/Info: forged", "msg\\r\\n2026-01-01 00:00:00 1/1 KT-PLOX/Info: forged"},
             Case{"\x1b[2K\x1b[1Agreen", "\\u001b[2K\\u001b[1Agreen"},
             Case{"tab\tbell\x07" "del\x7f", "tab\\tbell\\u0007del\\u007f"},
             Case{"next line \xc2\x85 csi \xc2\x9b", "next line \\u0085 csi \\u009b"},
             Case{"\xe8\xaf\xb7 no\xc2\xa0" "break \\n kept", "\xe8\xaf\xb7 no\xc2\xa0" "break \\n kept"},
             Case{"broken \x85 \xc2", "broken \x85 \xc2"},
         }) {
        EXPECT_EQ(EscapeControlCharacters(text), escaped) << text;
    }
    // The length is given explicitly because a plain C string would end at the NUL: 3 + 1 + 3 = 7
    // bytes.
    EXPECT_EQ(EscapeControlCharacters(std::string("nul\0end", 7)), "nul\\u0000end");
}

}  // namespace
}  // namespace engine
