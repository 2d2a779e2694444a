/*
 * Checks that EmbeddedApi starts a local server when no API host is configured and points the host
 * settings at it for as long as the object lives, and that it leaves configured hosts alone.
 */
#include "main/EmbeddedApi.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/Settings.h"

namespace ktplox {
namespace {

using engine::Settings;

class EmbeddedApiTest : public ::testing::Test {
protected:
    // Settings outlive a single test, so the hosts are unset to keep them from reaching the next
    // one.
    void TearDown() override {
        for (const char* name : {"api_host", "test_api_host", "analytics_host"}) {
            Settings::Unset(name);
        }
    }
};

TEST_F(EmbeddedApiTest, WithoutAnApiHostTheStandInServesAndEveryHostPointsAtIt) {
    Settings::Set("api_host", "");
    std::string served;
    {
        EmbeddedApi api;
        ASSERT_TRUE(api.IsServing());
        const std::string base = Settings::GetString("api_host");
        // rfind from position 0 can match only at the start, which makes this a prefix test that
        // leaves the port open.
        EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
        EXPECT_EQ(Settings::GetString("test_api_host"), base);
        // The analytics host is stored without a scheme, unlike the other two.
        EXPECT_EQ("http://" + Settings::GetString("analytics_host"), base);
        served = Settings::GetString("analytics_host");
    }
    // Gone with the stand-in, so nothing points at a closed port.
    EXPECT_NE(Settings::GetString("analytics_host"), served);
    EXPECT_NE(Settings::GetString("test_api_host"), "http://" + served);
}

TEST_F(EmbeddedApiTest, AConfiguredApiHostIsUsedAsItIs) {
    Settings::Set("api_host", "https://api.example.test");
    Settings::Set("analytics_host", "analytics.example.test");
    EmbeddedApi api;
    EXPECT_FALSE(api.IsServing());
    EXPECT_EQ(Settings::GetString("api_host"), "https://api.example.test");
    EXPECT_EQ(Settings::GetString("analytics_host"), "analytics.example.test");
}

}  // namespace
}  // namespace ktplox
