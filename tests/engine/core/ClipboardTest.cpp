/*
 * Checks that clipboard text stays in the process until a hook with both a reader and a writer is
 * set, and that reads and writes then go through that hook.
 */
#include "engine/core/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ProcessState.h"

namespace engine {
namespace {

TEST(ClipboardTest, KeepsTextInTheProcessUntilTheHostsHookIsSet) {
    testing::ProcessStateGuard reset;
    Clipboard::SetText("copied");
    EXPECT_EQ(Clipboard::GetText(), "copied");

    std::string system = "from the system";
    Clipboard::SetHook({[&] { return system; }, [&](const std::string& text) { system = text; }});
    EXPECT_EQ(Clipboard::GetText(), "from the system");
    Clipboard::SetText("mine");
    EXPECT_EQ(system, "mine");

    // A hook that cannot read or cannot write is no hook.
    Clipboard::SetHook({nullptr, [&](const std::string& text) { system = text; }});
    EXPECT_EQ(Clipboard::GetText(), "");
    // With its reader missing, the hook's writer is not used either, so the outside string keeps
    // "mine".
    Clipboard::SetText("kept here");
    EXPECT_EQ(system, "mine");
    EXPECT_EQ(Clipboard::GetText(), "kept here");
}

}  // namespace
}  // namespace engine
