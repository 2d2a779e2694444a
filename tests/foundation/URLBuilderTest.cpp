/*
 * Pins the exact query text that URLBuilder produces. Tests chain AppendParameter calls onto a
 * builder made from BASE and compare ToString with a literal, so a change in escaping, order or
 * separators shows up as a different string.
 */
#include "app/foundation/URLBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ktplox {
namespace {

// Has no query of its own, so the first pair is joined with "?" and later ones with "&".
constexpr const char* BASE = "https://analytics.example.test/action/talmorith";

struct EncodingCase {
    const char* value;
    const char* sent;
};

TEST(URLBuilderTest, ValuesAreSentInTheFormEncodingOfHtmlForms) {
    // Escapes are lowercase hex, one per UTF-8 byte: "中" is three bytes and becomes "%e4%b8%ad". A
    // space becomes "+", so a literal "+" must be sent as "%2b".
    const EncodingCase cases[] = {
        {"a b", "a+b"},
        {"中", "%e4%b8%ad"},
        {"~", "%7e"},
        {"!()*-._", "!()*-._"},
        {"AZaz09", "AZaz09"},
        {"", ""},
        {"&=+?/#%", "%26%3d%2b%3f%2f%23%25"},
        {"'\"<>", "%27%22%3c%3e"},
        {"line\r\nnext", "line%0d%0anext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(URLBuilder(BASE).AppendParameter("v", c.value).ToString(), std::string(BASE) + "?v=" + c.sent);
    }
}

TEST(URLBuilderTest, PairsKeepTheirOrderAndEmptyValuesStillSendTheirName) {
    const std::string url = URLBuilder(BASE)
                                .AppendParameter("r11", "M1")
                                .AppendParameter("r11", "")
                                .AppendParameter("a1", std::int64_t{1002})
                                .AppendParameter("r53", std::int64_t{-1700000000123})
                                .ToString();
    EXPECT_EQ(url, std::string(BASE) + "?r11=M1&r11=&a1=1002&r53=-1700000000123");
}

// The skipped pair must leave no trace: no "?" when it is the sole pair, no doubled "&" between
// two others.
TEST(URLBuilderTest, AnEmptyNameAppendsNothing) {
    EXPECT_EQ(URLBuilder(BASE).AppendParameter("", "x").ToString(), BASE);
    EXPECT_EQ(URLBuilder(BASE).AppendParameter("a", "1").AppendParameter("", "x").AppendParameter("b", "2").ToString(),
              std::string(BASE) + "?a=1&b=2");
}

}  // namespace
}  // namespace ktplox
