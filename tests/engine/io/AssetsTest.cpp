/*
 * Checks how asset names turn into paths: a relative name is looked up under the directory given
 * by an environment variable, and a name that could point elsewhere throws std::invalid_argument.
 * A missing asset is an ordinary answer, false or an empty optional. The last test covers the
 * check of a single path component, which returns a bool instead of throwing.
 */
#include "engine/io/Assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace engine {
namespace {

TEST(AssetsTest, FindsAssetsByRelativeNameUnderTheAssetsDirectory) {
    TempDir assets;
    Files::CreateDirectories(assets / "farm");
    Files::WriteText(assets / "farm" / "crops.json", "[1]");
    testing::ScopedEnvironment environment;
    environment.Set("KTPLOX_ASSETS_DIR", assets.Path().string());

    EXPECT_EQ(Assets::Path("farm/crops.json"), assets / "farm" / "crops.json");
    EXPECT_TRUE(Assets::Exists("farm/crops.json"));
    EXPECT_EQ(Assets::ReadText("farm/crops.json"), "[1]");
    EXPECT_EQ(Assets::ReadBytes("farm/crops.json"), (std::vector<std::uint8_t>{'[', '1', ']'}));
    EXPECT_FALSE(Assets::Exists("farm/none.json"));
    EXPECT_EQ(Assets::ReadBytes("farm/none.json"), std::nullopt);
}

TEST(AssetsTest, RefusesNamesThatCouldLeaveTheAssetsDirectory) {
    // Names with empty or "." components and with backslashes are refused as well. The last name
    // is given its length, 15, to keep the NUL and the x behind it; without it the string would
    // end at settings.json.
    for (const std::string& name : std::vector<std::string>{"../settings.json", "/etc/passwd", "farm/../../x", "farm\\crops.json", "", "farm//x",
                             "./settings.json", "farm/", std::string("settings.json\0x", 15)}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Assets::Path(name), std::invalid_argument);
        EXPECT_THROW(Assets::ReadBytes(name), std::invalid_argument);
    }
}

TEST(PathSafetyTest, AcceptsOnlySingleOrdinaryNames) {
    struct Case {
        std::string text;
        bool safe;
    };
    // Dots are refused only as the whole names "." and "..", so "..." and ".hidden" pass. The
    // length 3 keeps the NUL byte inside the last text.
    for (const Case& c : std::vector<Case>{{"1234567", true},
                                           {"report-i1-2-3.png", true},
                                           {"...", true},
                                           {".hidden", true},
                                           {"", false},
                                           {".", false},
                                           {"..", false},
                                           {"a/b", false},
                                           {"/", false},
                                           {"a\\b", false},
                                           {std::string("a\0b", 3), false}}) {
        EXPECT_EQ(IsSafePathComponent(c.text), c.safe) << c.text;
    }
}

}  // namespace
}  // namespace engine
