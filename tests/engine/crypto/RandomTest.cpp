/*
 * Checks that random bytes come in the asked number and differ between two draws, and that a new
 * GUID is a version 4 one in both text forms.
 */
#include "engine/crypto/Guid.h"
#include "engine/crypto/Random.h"

#include <gtest/gtest.h>

#include <regex>

namespace engine::crypto {
namespace {

TEST(RandomTest, GivesTheAskedNumberOfFreshBytes) {
    EXPECT_TRUE(Random::Generate(0).empty());
    const Bytes first = Random::Generate(32);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_NE(first, Random::Generate(32));
}

TEST(GuidTest, WritesVersionFourInBothForms) {
    const Guid guid = Guid::NewGuid();
    const std::string n = guid.ToStringN();
    const std::string d = guid.ToStringD();

    // After 12 digits comes the version digit 4; digit 17 is 8, 9, a or b because the variant
    // fixes its top two bits to 10.
    EXPECT_TRUE(std::regex_match(n, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << n;
    EXPECT_TRUE(std::regex_match(d, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << d;
    EXPECT_EQ(std::regex_replace(d, std::regex("-"), ""), n);
    EXPECT_NE(Guid::NewGuid().ToStringN(), n);
}

}  // namespace
}  // namespace engine::crypto
