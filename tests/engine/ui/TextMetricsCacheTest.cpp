#include <gtest/gtest.h>

#include "engine/ui/TextMetricsCache.h"

namespace engine::uitest {
namespace {

TEST(TextMetricsCacheTest, FindsByContentSettingsAndWrapWidth) {
    TextMetricsCache cache;
    TextGenerationSettings settings;
    cache.Store("leaf", settings, 0.0f, {40.0f, 14.0f, 1});

    ASSERT_TRUE(cache.Find("leaf", settings, 0.0f).has_value());
    EXPECT_FLOAT_EQ(cache.Find("leaf", settings, 0.0f)->width, 40.0f);
    EXPECT_FALSE(cache.Find("leaf", settings, 30.0f).has_value());
    EXPECT_FALSE(cache.Find("leaves", settings, 0.0f).has_value());
    TextGenerationSettings other = settings;
    other.fontStyle = FontStyle::Italic;
    EXPECT_FALSE(cache.Find("leaf", other, 0.0f).has_value());
    other = settings;
    other.font = "leaf";  // the font's name is no part of the content
    EXPECT_FALSE(cache.Find("", other, 0.0f).has_value());
}

TEST(TextMetricsCacheTest, KeepsWhatIsInUseAndDropsWhatIsNot) {
    TextMetricsCache cache(2);
    TextGenerationSettings settings;
    cache.Store("a", settings, 0.0f, {1.0f, 1.0f, 1});
    cache.Store("b", settings, 0.0f, {2.0f, 1.0f, 1});
    cache.Store("c", settings, 0.0f, {3.0f, 1.0f, 1});  // a and b are now the older generation
    EXPECT_TRUE(cache.Find("a", settings, 0.0f).has_value());  // in use: back in the newer
    cache.Store("d", settings, 0.0f, {4.0f, 1.0f, 1});  // c and a older, b dropped

    EXPECT_TRUE(cache.Find("a", settings, 0.0f).has_value());
    EXPECT_FALSE(cache.Find("b", settings, 0.0f).has_value());
    EXPECT_TRUE(cache.Find("d", settings, 0.0f).has_value());
}

}  // namespace
}  // namespace engine::uitest
