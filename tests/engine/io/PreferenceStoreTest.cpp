/*
 * Checks a store of strings and 32-bit integers kept in one JSON file. A set reaches the file at
 * once, so the tests open a second store on the same path to see what is on disk; Save repeats a
 * write that failed before. Reading a missing key, or one of the other type, gives the caller's
 * default, and a damaged file counts as empty. Text that is not UTF-8 is refused before anything
 * is written.
 */
#include "engine/io/PreferenceStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/io/IOException.h"
#include "support/TempDir.h"

namespace engine {
namespace {

class PreferenceStoreTest : public ::testing::Test {
protected:
    TempDir _dir;
    std::filesystem::path _file = _dir / "prefs.json";
};

TEST_F(PreferenceStoreTest, ValuesSurviveAReopenWithoutSave) {
    {
        PreferenceStore store(_file);
        store.SetString("ktplox-uid", "0123abc");
        store.SetString("empty", "");
        // Multi-byte characters, quotes and a line break come back unchanged only if the JSON
        // escaping works in both directions.
        store.SetString("text", "课程 \"quoted\"\n");
        store.SetInt("IsPrivacyGranted", 2);
        store.SetInt("min", std::numeric_limits<std::int32_t>::min());
        store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    }
    PreferenceStore reopened(_file);
    EXPECT_EQ(reopened.GetString("ktplox-uid"), "0123abc");
    // An empty string is a value of its own: the key exists and the default is not used.
    EXPECT_TRUE(reopened.HasKey("empty"));
    EXPECT_EQ(reopened.GetString("empty", "default"), "");
    EXPECT_EQ(reopened.GetString("text"), "课程 \"quoted\"\n");
    EXPECT_EQ(reopened.GetInt("IsPrivacyGranted"), 2);
    EXPECT_EQ(reopened.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reopened.GetInt("max"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(PreferenceStoreTest, MissingKeysAndKeysOfTheOtherTypeAnswerTheDefault) {
    PreferenceStore store(_file);
    store.SetString("text", "5");
    store.SetInt("number", 5);

    EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(store.GetInt("absent", -1), -1);
    // The text "5" is not converted to a number, nor the number 5 to text below.
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetString("number", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("absent"));
}

TEST_F(PreferenceStoreTest, ASetReplacesTheValueAndItsType) {
    PreferenceStore store(_file);
    store.SetString("key", "text");
    store.SetInt("key", 7);
    // The first store is still open here, so the value was written by the set itself and not on
    // destruction.
    EXPECT_EQ(PreferenceStore(_file).GetInt("key"), 7);
    EXPECT_EQ(PreferenceStore(_file).GetString("key", "none"), "none");
}

TEST_F(PreferenceStoreTest, DeletionsSurviveAReopen) {
    {
        PreferenceStore store(_file);
        store.SetString("a", "1");
        store.SetString("b", "2");
        store.SetInt("c", 3);
        store.DeleteKey("a");
        // Deleting an unknown key does nothing and does not fail.
        store.DeleteKey("never-set");
    }
    {
        PreferenceStore store(_file);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_TRUE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        store.DeleteAll();
    }
    PreferenceStore store(_file);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST_F(PreferenceStoreTest, ADamagedFileStartsEmptyAndIsReplacedByTheNextChange) {
    // The text breaks off inside the second key. Even the complete pair "a" is not taken over,
    // because the file is not valid JSON as a whole.
    Files::WriteText(_file, "{\"a\": \"1\", trunc");
    PreferenceStore store(_file);
    EXPECT_FALSE(store.HasKey("a"));
    store.SetString("b", "2");
    EXPECT_EQ(PreferenceStore(_file).GetString("b"), "2");
}

TEST_F(PreferenceStoreTest, ValuesOfOtherKindsInTheFileAreIgnored) {
    // 4294967296 is 2^32 and does not fit 32 bits. It is left out rather than cut down to 0, and
    // the fraction 1.5 is not rounded.
    Files::WriteText(_file, R"({"s": "x", "i": 4, "big": 4294967296, "f": 1.5, "b": true, "o": {}})");
    PreferenceStore store(_file);
    EXPECT_EQ(store.GetString("s"), "x");
    EXPECT_EQ(store.GetInt("i"), 4);
    for (const char* key : {"big", "f", "b", "o"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
    }
}

TEST_F(PreferenceStoreTest, AFailedWriteKeepsTheValueAndSaveWritesItOnceTheDirectoryIsBack) {
    std::filesystem::path dir = _dir / "gone";
    Files::CreateDirectories(dir);
    PreferenceStore store(dir / "prefs.json");
    Files::Remove(dir);

    // The setter swallows the failed write and keeps the value in memory; the explicit Save
    // reports the failure to its caller.
    EXPECT_NO_THROW(store.SetString("kept", "yes"));
    EXPECT_EQ(store.GetString("kept"), "yes");
    EXPECT_THROW(store.Save(), IOException);

    // The directory has to be back first, as Save fails without it. Save then writes the value
    // still held in memory.
    Files::CreateDirectories(dir);
    store.Save();
    EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetString("kept"), "yes");
}

TEST_F(PreferenceStoreTest, RefusesTextThatIsNotUtf8) {
    PreferenceStore store(_file);
    // 0xFF and 0xFE occur in no UTF-8 text, and 0xC3 opens a two-byte character whose second byte
    // is missing here. Keys are therefore checked as well as values.
    EXPECT_THROW(store.SetString("key", "\xFF\xFE"), std::invalid_argument);
    EXPECT_THROW(store.SetInt("\xC3", 1), std::invalid_argument);
    EXPECT_FALSE(Files::Exists(_file));
}

TEST_F(PreferenceStoreTest, TheDefaultStoreLivesInTheDataDirectory) {
    // No path is given: the fixture's living TempDir serves as the data directory, so the default
    // store writes there.
    PreferenceStore::Default().SetInt("n", 1);
    EXPECT_EQ(PreferenceStore::Default().File(), _dir / PreferenceStore::FILE_NAME);
    EXPECT_EQ(PreferenceStore(_dir / PreferenceStore::FILE_NAME).GetInt("n"), 1);
}

}  // namespace
}  // namespace engine
