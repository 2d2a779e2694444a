/*
 * Checks the order in which a setting is resolved: a value set in code beats the environment
 * variable, which beats settings.json, which beats the default the caller passes. A test writes
 * its JSON into a temporary directory and points KTPLOX_ASSETS_DIR at it before the first read,
 * then asks through the static Settings functions. Those hold state for the process, so the
 * fixture resets them as it is built. The last tests check how variable names are formed and what
 * the shipped file declares.
 */
#include "engine/io/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "support/ProcessState.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

// The settings file is read afresh in each test, and the environment
// variables set here stay within the test.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { Settings::Reset(); }

    void UseSettingsFile(const std::string& json) {
        Files::WriteText(_assets / "settings.json", json);
        environment.Set("KTPLOX_ASSETS_DIR", _assets.Path().string());
    }

    // Declared first, so destroyed last, after the environment and the directory have been put
    // away.
    testing::ProcessStateGuard _reset;
    testing::ScopedEnvironment environment;
    TempDir _assets;
};

TEST_F(SettingsTest, ReadsTypedValuesFromTheFile) {
    UseSettingsFile(R"({"host": "api.example", "port": 8443, "debug": true, "hosts": ["a", "b"], "off": null})");

    EXPECT_EQ(Settings::GetString("host"), "api.example");
    EXPECT_EQ(Settings::GetInt("port"), 8443);
    EXPECT_TRUE(Settings::GetBool("debug"));
    EXPECT_EQ(Settings::GetList("hosts"), (Strings{"a", "b"}));
    EXPECT_TRUE(Settings::Has("host"));
    // A key whose value is null counts as absent, though it stands in the file.
    EXPECT_FALSE(Settings::Has("off"));
}

TEST_F(SettingsTest, MissingAndMistypedValuesAnswerTheDefault) {
    UseSettingsFile(R"({"port": "not a number", "debug": "maybe", "hosts": [1, 2], "name": {"a": 1}})");

    EXPECT_EQ(Settings::GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(Settings::GetInt("absent", 7), 7);
    EXPECT_EQ(Settings::GetInt("port", 7), 7);
    EXPECT_TRUE(Settings::GetBool("debug", true));
    // Numbers in the array are not turned into text: the list is refused whole and the default
    // comes back.
    EXPECT_EQ(Settings::GetList("hosts", {"x"}), Strings{"x"});
    EXPECT_EQ(Settings::GetString("name", "fallback"), "fallback");
}

TEST_F(SettingsTest, EnvironmentOverridesTheFileAndSetOverridesBoth) {
    UseSettingsFile(R"({"api_host": "from-file", "retries": 1})");
    environment.Set("KTPLOX_API_HOST", "from-env");
    environment.Set("KTPLOX_RETRIES", "3");

    EXPECT_EQ(Settings::GetString("api_host"), "from-env");
    EXPECT_EQ(Settings::GetInt("retries"), 3);

    Settings::Set("api_host", "from-code");
    Settings::Set("retries", 9);
    EXPECT_EQ(Settings::GetString("api_host"), "from-code");
    EXPECT_EQ(Settings::GetInt("retries"), 9);

    // Taking away the value set in code would let the variable show again, so the variable goes
    // too before the file's value can answer.
    Settings::Unset("api_host");
    environment.Unset("KTPLOX_API_HOST");
    EXPECT_EQ(Settings::GetString("api_host"), "from-file");
}

TEST_F(SettingsTest, EnvironmentTextsConvertToTheTypeAsked) {
    UseSettingsFile("{}");
    struct Case {
        const char* text;
        std::int64_t asInt;  // -1: does not convert
        int asBool;          // -1: does not convert
        Strings asList;
    };
    std::vector<Case> cases = {
        {"42", 42, -1, {"42"}},
        {"-5", -5, -1, {"-5"}},
        {"1", 1, 1, {"1"}},
        {"0", 0, 0, {"0"}},
        {"Yes", -1, 1, {"Yes"}},
        {"off", -1, 0, {"off"}},
        {"12abc", -1, -1, {"12abc"}},
        {" a, b,,c ", -1, -1, {"a", "b", "c"}},
        {R"(["x, y", "z"])", -1, -1, {"x, y", "z"}},
        {"", -1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        environment.Set("KTPLOX_VALUE", c.text);
        // The text comes back untrimmed, and an empty variable still counts as set, so the
        // fallback stays unused.
        EXPECT_EQ(Settings::GetString("value", "fallback"), c.text);
        EXPECT_EQ(Settings::GetInt("value", -1), c.asInt);
        // Asking twice with opposite defaults tells a conversion from a fallback: 1 expects true
        // and true, 0 false and false, -1 false and true.
        EXPECT_EQ(Settings::GetBool("value", false), c.asBool == 1);
        EXPECT_EQ(Settings::GetBool("value", true), c.asBool != 0);
        // Plain text splits at commas, with blanks trimmed and empty pieces dropped, while a JSON
        // array keeps the comma inside "x, y".
        EXPECT_EQ(Settings::GetList("value", {"fallback"}), c.asList);
    }
}

TEST_F(SettingsTest, AMissingFileLeavesTheEnvironmentAndDefaults) {
    environment.Set("KTPLOX_ASSETS_DIR", (_assets / "nowhere").string());
    environment.Set("KTPLOX_NAME", "env");
    EXPECT_EQ(Settings::GetString("name"), "env");
    EXPECT_EQ(Settings::GetInt("other", 4), 4);
}

TEST(SettingsNames, EnvironmentNameIsUpperCasedWithOtherCharactersAsUnderscores) {
    EXPECT_EQ(Settings::EnvironmentName("data_dir"), "KTPLOX_DATA_DIR");
    EXPECT_EQ(Settings::EnvironmentName("vendor.key-2"), "KTPLOX_VENDOR_KEY_2");
}

using PackagedSettings = SettingsTest;

TEST_F(PackagedSettings, TheShippedFileDeclaresThePlatformSettings) {
    // A variable left over from the calling shell would win over the shipped file.
    environment.Unset("KTPLOX_ASSETS_DIR");
    environment.Unset("KTPLOX_DATA_DIR");
    environment.Unset("KTPLOX_CA_BUNDLE");
    EXPECT_EQ(Settings::AssetsDir(), std::filesystem::path(KTPLOX_ASSETS_DIR));
    EXPECT_TRUE(Settings::Has("data_dir"));
    EXPECT_TRUE(Settings::Has("ca_bundle"));
    EXPECT_EQ(Settings::GetInt("max_answer_bytes"), 16 * 1024 * 1024);
    EXPECT_EQ(Settings::GetInt("max_download_bytes"), 1024 * 1024 * 1024);
}

}  // namespace
}  // namespace engine
