/*
 * Checks where the data directory lies and what its first use does to it. The path comes from the
 * data_dir setting or, if that is empty, from XDG_DATA_HOME and then HOME. Asking for it creates
 * the directory with its parents, limits it to its owner and sweeps out temporary files of crashed
 * writers. Settings and environment variables belong to the whole process, so these tests must not
 * run side by side in one process.
 */
#include "engine/io/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/ProcessState.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataDirectoryTest : public ::testing::Test {
protected:
    testing::ProcessStateGuard reset;
    testing::ScopedEnvironment environment;
};

TEST_F(DataDirectoryTest, IsTheTestDirectoryWhileATempDirLives) {
    // No setting is made here: a living TempDir is enough to redirect the data directory.
    TempDir dir;
    EXPECT_EQ(DataDirectory::Path(), dir.Path());
}

TEST_F(DataDirectoryTest, IsCreatedWithItsParentsOnFirstUse) {
    TempDir dir;
    Settings::Set("data_dir", (dir / "a" / "b").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "a" / "b");
    EXPECT_TRUE(Files::IsDirectory(dir / "a" / "b"));
}

// perms::all covers 07777, so the set-uid, set-gid and sticky bits take part in the comparison
// too.
fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST_F(DataDirectoryTest, IsPrivateToTheUserWhenCreated) {
    TempDir dir;
    Settings::Set("data_dir", (dir / "fresh").string());
    EXPECT_EQ(Mode(DataDirectory::Path()), fs::perms::owner_all);
}

TEST_F(DataDirectoryTest, AnExistingDirectoryIsTightenedAndSweptOfLeftoversOnFirstUse) {
    TempDir dir;
    const fs::path data = dir / "shared";
    fs::create_directories(data / "ktplox-caches");
    // Set explicitly, so that the directory starts open to others whatever the umask is.
    fs::permissions(data, fs::perms(0755));
    Files::WriteText(data / "ktplox-caches" / "icon.png", "kept");
    // One leftover lies in a subdirectory and one at the top, so the sweep has to descend.
    Files::WriteText(data / "ktplox-caches" / "icon.png.tmp-q1W2e3", "left by a crash");
    Files::WriteText(data / "ktplox-user.dat.tmp-Zz9Yy8", "left by a crash");
    Settings::Set("data_dir", data.string());

    EXPECT_EQ(DataDirectory::Path(), data);

    EXPECT_EQ(Mode(data), fs::perms::owner_all);
    EXPECT_TRUE(Files::Exists(data / "ktplox-caches" / "icon.png"));
    EXPECT_FALSE(Files::Exists(data / "ktplox-caches" / "icon.png.tmp-q1W2e3"));
    EXPECT_FALSE(Files::Exists(data / "ktplox-user.dat.tmp-Zz9Yy8"));
}

TEST_F(DataDirectoryTest, AnEmptySettingMeansThePlatformDefault) {
    TempDir dir;
    // The empty value has to be set, since the TempDir would otherwise decide the path.
    Settings::Set("data_dir", "");
    environment.Set("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "xdg" / "ktplox");

    // A relative XDG_DATA_HOME is passed over and HOME decides. The new answer also shows that the
    // path is worked out again after the environment changes.
    environment.Set("XDG_DATA_HOME", "relative/ignored");
    environment.Set("HOME", (dir / "home").string());
    EXPECT_EQ(DataDirectory::Path(), dir / "home" / ".local" / "share" / "ktplox");
}

TEST_F(DataDirectoryTest, FailsWhenTheDirectoryCannotBeCreated) {
    TempDir dir;
    Files::WriteText(dir / "file", "x");
    // Nothing can be created below a regular file, not even by root, so this fails for whichever
    // user runs it.
    Settings::Set("data_dir", (dir / "file" / "data").string());
    EXPECT_THROW(DataDirectory::Path(), IOException);
}

}  // namespace
}  // namespace engine
