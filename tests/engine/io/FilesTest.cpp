/*
 * Checks the basic file helpers, each test in its own temporary directory: exact binary content,
 * removal, directory creation, private files and free space. Reading something that is not there
 * gives an empty optional and removing it does nothing, while a failed creation throws
 * IOException.
 */
#include "engine/io/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/DiskSpace.h"
#include "support/TempDir.h"

namespace engine {
namespace {

TEST(FilesTest, ReadsBackBinaryContentAndAnswersNothingForMissingFilesAndDirectories) {
    TempDir dir;
    // The NUL, newline and 0xFF bytes would expose a text conversion or a read that stops at the
    // first NUL.
    std::vector<std::uint8_t> bytes = {0, 1, 0xFF, '\n', 0, 42};
    Files::WriteBytes(dir / "data.bin", bytes);

    EXPECT_EQ(Files::ReadBytes(dir / "data.bin"), bytes);
    // The length 6 is needed because the text contains NULs; the final '*' is the byte 42.
    EXPECT_EQ(Files::ReadText(dir / "data.bin"), std::string("\0\1\xFF\n\0*", 6));
    EXPECT_EQ(Files::ReadBytes(dir / "missing"), std::nullopt);
    EXPECT_EQ(Files::ReadText(dir.Path()), std::nullopt);
}

TEST(FilesTest, RemovesFilesAndWholeDirectoriesAndIgnoresMissingPaths) {
    TempDir dir;
    Files::CreateDirectories(dir / "a" / "b");
    Files::WriteText(dir / "a" / "b" / "c.txt", "c");
    Files::WriteText(dir / "f.txt", "f");

    Files::Remove(dir / "a");
    Files::Remove(dir / "f.txt");
    Files::Remove(dir / "never-there");

    EXPECT_FALSE(Files::Exists(dir / "a"));
    EXPECT_FALSE(Files::Exists(dir / "f.txt"));
}

TEST(FilesTest, CreateDirectoriesFailsClearlyWhenAFileIsInTheWay) {
    TempDir dir;
    Files::WriteText(dir / "file", "x");
    try {
        Files::CreateDirectories(dir / "file" / "sub");
        FAIL() << "expected IOException";
    } catch (const IOException& e) {
        // rfind with position 0 tests for a prefix only, so further text may follow the quoted
        // path.
        EXPECT_EQ(std::string(e.what()).rfind("create directory fail for: \"" + (dir / "file" / "sub").string() + "\"", 0),
                  0u)
            << e.what();
    }
}

TEST(FilesTest, MakePrivateFileCreatesOrTightensKeepingTheContent) {
    TempDir dir;
    Files::WriteText(dir / "shared.log", "earlier lines\n");
    std::filesystem::permissions(dir / "shared.log", std::filesystem::perms(0644));

    // shared.log exists with mode 0644 and has to lose the rights of group and others but not its
    // text; new.log does not exist yet and is created empty.
    for (const char* name : {"shared.log", "new.log"}) {
        SCOPED_TRACE(name);
        Files::MakePrivateFile(dir / name);
        EXPECT_EQ(std::filesystem::status(dir / name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0600));
    }
    EXPECT_EQ(Files::ReadText(dir / "shared.log"), "earlier lines\n");
    EXPECT_EQ(Files::ReadText(dir / "new.log"), "");
    // The missing parent directory is not created on the way.
    EXPECT_THROW(Files::MakePrivateFile(dir / "missing" / "x.log"), IOException);
}

TEST(FilesTest, AvailableBytesAnswersForExistingDirectoriesOnly) {
    TempDir dir;
    std::optional<std::uint64_t> available = AvailableBytes(dir.Path());
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
    // An empty optional keeps "cannot be told" apart from a full disk, which would be 0.
    EXPECT_EQ(AvailableBytes(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace engine
