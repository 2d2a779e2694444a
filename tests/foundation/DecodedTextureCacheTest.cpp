/*
 * Checks the byte budget of the texture cache: the order in which entries leave it, and what an
 * oversized entry does. The 16 x 16 textures cost 1024 bytes each, and the budgets are set around
 * that figure.
 */
#include "app/foundation/DecodedTextureCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ktplox {
namespace {

// 16 x 16 RGBA: 1 KiB each.
std::shared_ptr<engine::Texture2D> KiB() { return std::make_shared<engine::Texture2D>(16, 16); }

// Find counts as a use, so this probe itself reorders the entries and must come after the eviction
// under test.
std::vector<std::string> Kept(DecodedTextureCache& cache, const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (const auto& path : paths) {
        if (cache.Find(path)) {
            kept.push_back(path);
        }
    }
    return kept;
}

TEST(DecodedTextureCacheTest, TheLeastRecentlyUsedGoFirstOnceTheBudgetIsPassed) {
    // Room for two and a half textures: a third would make 3072 bytes, so one goes and 2048
    // remain.
    DecodedTextureCache cache(2560);
    const auto a = KiB();
    cache.Put("a", a);
    cache.Put("b", KiB());
    EXPECT_EQ(cache.Find("a"), a);  // now more recent than b
    cache.Put("c", KiB());
    EXPECT_EQ(cache.SizeBytes(), 2048u);
    EXPECT_THAT(Kept(cache, {"a", "b", "c"}), ::testing::ElementsAre("a", "c"));

    cache.Put("a", KiB());  // replacing counts once
    EXPECT_EQ(cache.SizeBytes(), 2048u);
    cache.Remove("c");
    EXPECT_THAT(Kept(cache, {"a", "b", "c"}), ::testing::ElementsAre("a"));
    cache.Clear();
    EXPECT_EQ(cache.SizeBytes(), 0u);
    EXPECT_EQ(cache.Find("a"), nullptr);
}

TEST(DecodedTextureCacheTest, ATextureLargerThanTheBudgetIsNotKeptAndDropsNothing) {
    DecodedTextureCache cache(2048);
    cache.Put("small", KiB());
    cache.Put("large", std::make_shared<engine::Texture2D>(32, 32));
    EXPECT_EQ(cache.Find("large"), nullptr);
    EXPECT_NE(cache.Find("small"), nullptr);
}

}  // namespace
}  // namespace ktplox
