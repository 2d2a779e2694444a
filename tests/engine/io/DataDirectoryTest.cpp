#include "engine/io/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/TempDir.h"

namespace engine {
namespace {

TEST(DataDirectoryTest, IsTheTestDirectoryWhileATempDirLives) {
    TempDir dir;
    EXPECT_EQ(DataDirectory::Path(), dir.Path());
}

TEST(DataDirectoryTest, IsCreatedWithItsParentsOnFirstUse) {
    TempDir dir;
    Settings::Set("data_dir", (dir / "a" / "b").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "a" / "b");
    EXPECT_TRUE(Files::IsDirectory(dir / "a" / "b"));
}

TEST(DataDirectoryTest, AnEmptySettingMeansThePlatformDefault) {
    TempDir dir;
    Settings::Set("data_dir", "");
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(DataDirectory::Path(), dir / "xdg" / "ktplox");

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(DataDirectory::Path(), dir / "home" / ".local" / "share" / "ktplox");
}

TEST(DataDirectoryTest, FailsWhenTheDirectoryCannotBeCreated) {
    TempDir dir;
    Files::WriteText(dir / "file", "x");
    Settings::Set("data_dir", (dir / "file" / "data").string());
    EXPECT_THROW(DataDirectory::Path(), IOException);
}

}  // namespace
}  // namespace engine
