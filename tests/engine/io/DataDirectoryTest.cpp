#include "engine/io/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/ProcessState.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace engine {
namespace {

class DataDirectoryTest : public ::testing::Test {
protected:
    testing::ProcessStateGuard reset;
    testing::ScopedEnvironment environment;
};

TEST_F(DataDirectoryTest, IsTheTestDirectoryWhileATempDirLives) {
    TempDir dir;
    EXPECT_EQ(DataDirectory::Path(), dir.Path());
}

TEST_F(DataDirectoryTest, IsCreatedWithItsParentsOnFirstUse) {
    TempDir dir;
    Settings::Set("data_dir", (dir / "a" / "b").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "a" / "b");
    EXPECT_TRUE(Files::IsDirectory(dir / "a" / "b"));
}

TEST_F(DataDirectoryTest, AnEmptySettingMeansThePlatformDefault) {
    TempDir dir;
    Settings::Set("data_dir", "");
    environment.Set("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "xdg" / "ktplox");

    environment.Set("XDG_DATA_HOME", "relative/ignored");
    environment.Set("HOME", (dir / "home").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "home" / ".local" / "share" / "ktplox");
}

TEST_F(DataDirectoryTest, FailsWhenTheDirectoryCannotBeCreated) {
    TempDir dir;
    Files::WriteText(dir / "file", "x");
    Settings::Set("data_dir", (dir / "file" / "data").string());
    EXPECT_THROW(DataDirectory::Path(), IOException);
}

}  // namespace
}  // namespace engine
