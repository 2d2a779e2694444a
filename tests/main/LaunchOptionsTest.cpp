/*
 * Checks how LaunchOptions::Parse reads a command line: which options it fills in, which defaults
 * remain, and which input it refuses with std::invalid_argument.
 */
#include "main/LaunchOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ktplox {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchOptionsTest, WindowAndHeadlessRunsTakeTheirArguments) {
    // No arguments at all means a window of 540 by 960.
    auto window = LaunchOptions::Parse({});
    EXPECT_FALSE(window.headless);
    EXPECT_EQ(window.width, 540);
    EXPECT_EQ(window.height, 960);

    auto headless = LaunchOptions::Parse({"--headless", "--size", "1080x1920", "--script", "a.script", "--shots", "out"});
    EXPECT_TRUE(headless.headless);
    EXPECT_EQ(headless.width, 1080);
    EXPECT_EQ(headless.height, 1920);
    EXPECT_EQ(headless.script, "a.script");
    EXPECT_EQ(headless.shots, "out");
    EXPECT_EQ(headless.scene, "");

    EXPECT_EQ(LaunchOptions::Parse({"--scene", "RoomTest"}).scene, "RoomTest");
}

TEST(LaunchOptionsTest, MalformedCommandLinesAreRefused) {
    // The sizes cover a missing value, a missing height, zero, an empty part, a third part, a
    // negative number and a width that is too large. The rest are incomplete combinations, an
    // unknown option and a scene without its name.
    for (const Args& arguments : {Args{"--size"}, Args{"--size", "540"}, Args{"--size", "0x960"},
                                  Args{"--size", "540x"}, Args{"--size", "540x960x2"}, Args{"--size", "-5x9"},
                                  Args{"--size", "99999x960"}, Args{"--headless", "--script", "a"},
                                  Args{"--shots", "out"}, Args{"--fullscreen"}, Args{"--scene"}}) {
        EXPECT_THROW(LaunchOptions::Parse(arguments), std::invalid_argument) << ::testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace ktplox
