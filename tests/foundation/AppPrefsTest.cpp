/*
 * Checks how AppPrefs turns typed values into entries of the default engine preference store and
 * back. Each test writes through one side and reads through the other: raw text put in the store
 * must come out as a typed value or the default, and typed puts must leave a known text or integer
 * behind. Booleans and longs travel as text, integers and strings in the store's own types. The
 * last test reads the same file through a second store.
 */
#include "app/foundation/AppPrefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "appsupport/AppState.h"
#include "engine/io/PreferenceStore.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

class AppPrefsTest : public ::testing::Test {
protected:
    // What another writer (or an older version) left in the store.
    static void StoreRaw(const std::string& name, const std::string& text) {
        // Skips the typed setters but still goes through GetName, so the typed getters look up
        // this same entry.
        engine::PreferenceStore::Default().SetString(AppPrefs::GetName(name), text);
    }
    static std::string RawText(const std::string& name) {
        // The marker text tells a missing entry from one that holds empty text.
        return engine::PreferenceStore::Default().GetString(AppPrefs::GetName(name), "<absent>");
    }

    ktplox::testing::AppStateGuard appState;  // first: put back after everything else is gone
    TempDir _dataDir;
};

TEST_F(AppPrefsTest, EveryNameIsStoredUnderThePrefix) {
    EXPECT_EQ(AppPrefs::GetName("uid"), "ktplox-uid");
    AppPrefs::PutString("uid", "abc");
    EXPECT_EQ(engine::PreferenceStore::Default().GetString("ktplox-uid", ""), "abc");
    EXPECT_FALSE(engine::PreferenceStore::Default().HasKey("uid"));
}

struct BooleanCase {
    std::optional<std::string> stored;  // none: never written
    bool defaultValue;
    bool expected;
};

TEST_F(AppPrefsTest, BooleanReadsOnlyOneAsTrue) {
    const BooleanCase cases[] = {
        {"1", false, true},     {"0", true, false},  {"true", true, false}, {"yes", true, false},
        {"", true, true},       {"", false, false},  {std::nullopt, true, true},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<absent>") + (c.defaultValue ? " default true" : " default false"));
        // Rows share one name, so without this delete a row with nothing stored would read the
        // text of the row before it.
        engine::PreferenceStore::Default().DeleteKey(AppPrefs::GetName("flag"));
        if (c.stored) {
            StoreRaw("flag", *c.stored);
        }
        // Empty text counts as unset and yields the default, while other text such as "yes" gives
        // false even when the default is true.
        EXPECT_EQ(AppPrefs::GetBoolean("flag", c.defaultValue), c.expected);
    }
}

TEST_F(AppPrefsTest, BooleanIsStoredAsOneOrZero) {
    AppPrefs::PutBoolean("on", true);
    AppPrefs::PutBoolean("off", false);
    EXPECT_EQ(RawText("on"), "1");
    EXPECT_EQ(RawText("off"), "0");
    EXPECT_TRUE(AppPrefs::GetBoolean("on", false));
    EXPECT_FALSE(AppPrefs::GetBoolean("off", true));
}

struct LongCase {
    std::string stored;
    std::int64_t expected;  // with default 77
};

TEST_F(AppPrefsTest, LongReadsDecimalTextElseTheDefault) {
    // The whole text must be a number that fits: "12abc" does not become 12, and one past the
    // maximum gives 77 instead of wrapping or clamping.
    const LongCase cases[] = {
        {"-5", -5},
        {"0", 0},
        {"1700000000", 1700000000},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 77},  // out of range
        {"12abc", 77},
        {"abc", 77},
        {"", 77},
        {" 12", 77},
        {"1.5", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stored \"" + c.stored + "\"");
        StoreRaw("time", c.stored);
        EXPECT_EQ(AppPrefs::GetLong("time", 77), c.expected);
    }
    // Needs a name of its own, because "time" already holds text from the loop.
    EXPECT_EQ(AppPrefs::GetLong("never-written", 77), 77);
}

TEST_F(AppPrefsTest, LongIsStoredAsDecimalText) {
    AppPrefs::PutLong("time", -5);
    EXPECT_EQ(RawText("time"), "-5");
    EXPECT_EQ(AppPrefs::GetLong("time", 0), -5);
    // The minimum is the edge case for the sign, as its magnitude has no positive int64
    // counterpart.
    AppPrefs::PutLong("time", std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(AppPrefs::GetLong("time", 0), std::numeric_limits<std::int64_t>::min());
}

TEST_F(AppPrefsTest, ABadLongStaysStoredUntilTheNextPut) {
    StoreRaw("time", "12abc");
    EXPECT_EQ(AppPrefs::GetLong("time", 3), 3);
    // Reading falls back to the default without repairing or deleting the entry; only the
    // following put replaces it.
    EXPECT_EQ(RawText("time"), "12abc");
    AppPrefs::PutLong("time", 12);
    EXPECT_EQ(RawText("time"), "12");
}

TEST_F(AppPrefsTest, IntegersAndTextsAreStoredNatively) {
    AppPrefs::PutInt("granted", 2);
    AppPrefs::PutString("version", "1.2");
    EXPECT_EQ(engine::PreferenceStore::Default().GetInt(AppPrefs::GetName("granted"), -1), 2);
    EXPECT_EQ(AppPrefs::GetInt("granted", 0), 2);
    EXPECT_EQ(AppPrefs::GetString("version", ""), "1.2");
    EXPECT_EQ(AppPrefs::GetInt("absent", 9), 9);
    EXPECT_EQ(AppPrefs::GetString("absent", "fallback"), "fallback");
}

TEST_F(AppPrefsTest, ValuesSurviveReopeningTheStore) {
    AppPrefs::PutString("uid", "0123456789abcdef0123456789abcdef");
    AppPrefs::PutInt("IsPrivacyGranted", 1);
    AppPrefs::PutBoolean("GuideCompleteV2", true);
    AppPrefs::PutLong("LastRunTime", 1700000000123);

    // No explicit save comes before this, so the puts above must already be readable from the
    // file.
    engine::PreferenceStore reopened(engine::PreferenceStore::Default().File());
    EXPECT_EQ(reopened.GetString("ktplox-uid", ""), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(reopened.GetInt("ktplox-IsPrivacyGranted", 0), 1);
    EXPECT_EQ(reopened.GetString("ktplox-GuideCompleteV2", ""), "1");
    EXPECT_EQ(reopened.GetString("ktplox-LastRunTime", ""), "1700000000123");
}

}  // namespace
}  // namespace ktplox
