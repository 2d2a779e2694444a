/*
 * Builds archives with libzip and checks that ZipArchive lists them, extracts them, and fails as a
 * whole when something is wrong. MakeZip writes the entries a test describes, the test opens the
 * file and extracts it, and Tree lists what landed on disk. Damage is made by editing the
 * archive's bytes after it is written. Archives and output live under the fixture's temporary
 * directory, so a path that climbed out of the target would still land where the test can look.
 */
#include "engine/io/ZipArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct TestEntry {
    std::string name;
    std::string content;            // ignored for directories (names ending in "/")
    bool link = false;              // stored with Unix symbolic-link attributes
    bool stored = false;            // uncompressed, so the test can find its bytes
};

// Writes an archive with libzip, entries in the given order.
void MakeZip(const fs::path& path, const std::vector<TestEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // ASSERT leaves just this function on failure, which is why it returns void; the calling test
    // runs on, already marked as failed.
    ASSERT_NE(archive, nullptr);
    for (const TestEntry& entry : entries) {
        zip_int64_t index;
        if (entry.name.ends_with('/')) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The 0 leaves the buffer with the caller. libzip reads it at zip_close, so entries
            // must stay alive until then.
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            ASSERT_NE(source, nullptr);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        auto i = static_cast<zip_uint64_t>(index);
        if (entry.stored) {
            ASSERT_EQ(zip_set_file_compression(archive, i, ZIP_CM_STORE, 0), 0);
        }
        if (entry.link) {
            // The upper 16 bits of the attributes hold the Unix mode, so the link type has to be
            // shifted there.
            ASSERT_EQ(zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16), 0);
        }
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A missing directory gives an empty list, the same as an empty one. Sorting is needed because the
// iteration order is unspecified.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) {
        return names;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.push_back(fs::relative(entry.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    TempDir _dir;
    fs::path _zip = _dir / "resource.zip";
    fs::path _out = _dir / "out" / "resource";
};

TEST_F(ZipArchiveTest, ListsAndExtractsFilesAndDirectories) {
    std::string big(200000, 'z');
    MakeZip(_zip, {{"avatar/", ""}, {"avatar/1.png", "png bytes"}, {"stories/7/story.json", big}, {"empty.txt", ""}});
    auto archive = ZipArchive::Open(_zip);

    const std::vector<ZipEntry>& entries = archive->Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "avatar/");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[2].name, "stories/7/story.json");
    EXPECT_EQ(entries[2].size, big.size());
    EXPECT_FALSE(entries[2].isLink);

    archive->ExtractAll(_out);
    // stories/7/story.json has no directory entries of its own, so four entries become six paths.
    EXPECT_EQ(Tree(_out), (std::vector<std::string>{"avatar", "avatar/1.png", "empty.txt", "stories", "stories/7",
                                                    "stories/7/story.json"}));
    EXPECT_EQ(Files::ReadText(_out / "avatar" / "1.png"), "png bytes");
    EXPECT_EQ(Files::ReadText(_out / "stories" / "7" / "story.json"), big);
    EXPECT_EQ(Files::ReadText(_out / "empty.txt"), "");
}

TEST_F(ZipArchiveTest, RefusesUnsafeArchivesWholeBeforeWritingAnything) {
    std::string absolute = (_dir / "absolute.txt").string();
    // Extraction starts in out/resource, so ../escaped.txt and sub/../../escaped.txt would both
    // land at out/escaped.txt, which is looked for below. The last two entries carry link
    // attributes, one of them on a directory name.
    std::vector<TestEntry> hostile = {
        {"../escaped.txt", "x"},
        {absolute, "x"},
        {"sub/../../escaped.txt", "x"},
        {"sub\\escaped.txt", "x"},
        {"sub//x.txt", "x"},
        {"link", "/etc/passwd", true},
        {"sub/", "", true},
    };
    for (const TestEntry& bad : hostile) {
        SCOPED_TRACE(bad.name);
        // The harmless entry comes first: checking entry by entry while writing would leave
        // good.txt behind.
        MakeZip(_zip, {{"good.txt", "fine"}, bad});
        auto archive = ZipArchive::Open(_zip);
        try {
            archive->ExtractAll(_out);
            ADD_FAILURE() << "extracted";
        } catch (const IOException& e) {
            EXPECT_NE(std::string(e.what()).find(bad.name), std::string::npos) << e.what();
        }
        EXPECT_EQ(Tree(_dir / "out"), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(_dir / "out" / "escaped.txt"));
        EXPECT_FALSE(fs::exists(_dir / "escaped.txt"));
        EXPECT_FALSE(fs::exists(absolute));
    }
}

TEST_F(ZipArchiveTest, CorruptEntryDataFailsAndLeavesNoPartialFile) {
    std::string content(4096, 'q');
    MakeZip(_zip, {{"data.bin", content, false, true}});
    std::string bytes = *Files::ReadText(_zip);
    std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // The change hits entry data and not the headers, so Open still succeeds and the checksum
    // fails on extraction.
    bytes[at + 100] = 'X';
    Files::WriteText(_zip, bytes);

    auto archive = ZipArchive::Open(_zip);
    EXPECT_THROW(archive->ExtractAll(_out), IOException);
    EXPECT_FALSE(fs::exists(_out / "data.bin"));
}

TEST_F(ZipArchiveTest, OpenFailsForMissingTruncatedAndForeignFiles) {
    EXPECT_THROW(ZipArchive::Open(_dir / "missing.zip"), IOException);

    Files::WriteText(_zip, "this is not a zip archive at all");
    EXPECT_THROW(ZipArchive::Open(_zip), IOException);

    MakeZip(_zip, {{"a.txt", std::string(1000, 'a')}});
    std::string bytes = *Files::ReadText(_zip);
    // The end record takes up the last 22 bytes when there is no archive comment, so cutting 10
    // breaks it.
    Files::WriteText(_zip, bytes.substr(0, bytes.size() - 10));
    EXPECT_THROW(ZipArchive::Open(_zip), IOException);
}

}  // namespace
}  // namespace engine
