/*
 * Checks that console output writes carriage return, newline and escape as visible text, leaving
 * the final newline as the only real line break.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(LogTest, AnEntryWithControlCharactersStaysOneConsoleLine) {
    ::testing::internal::CaptureStderr();
    Log::Console("server said: denied\r\nError: forged entry \x1b[2K");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "server said: denied\\r\\nError: forged entry \\u001b[2K\n");
}

}  // namespace
}  // namespace engine
