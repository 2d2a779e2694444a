#include "app/startup/ResourceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "appsupport/AppTestFixture.h"
#include "appsupport/TestPictures.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr engine::Color32 RED{255, 0, 0, 255};
constexpr engine::Color32 GREEN{0, 255, 0, 255};

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Entry name to content, zipped with libzip in name order.
using PackEntries = std::map<std::string, std::string>;

// libzip does not copy the buffers given to zip_source_buffer and reads them when zip_close writes
// the archive, so entries must stay alive and unchanged until then. The final 0 leaves ownership
// of the memory with the map. A failed ASSERT returns from this helper alone, not from the calling
// test.
void WriteZip(const fs::path& path, const PackEntries& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Maps each regular file, by its path relative to dir, to its content. Directories are not listed,
// so an empty folder goes unnoticed. The directory must exist, because the iterator throws
// otherwise.
std::map<std::string, std::string> TreeOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), dir).string()] = engine::Files::ReadText(entry.path()).value();
        }
    }
    return files;
}

std::vector<std::string> IdsOf(const std::vector<SpriteResource>& avatars) {
    std::vector<std::string> ids;
    for (const auto& avatar : avatars) {
        ids.push_back(avatar.id);
    }
    return ids;
}

class ResourceManagerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // A manager left from earlier would keep the paths of its first Initialize, which lie in
        // another test's data directory.
        ResourceManager::ResetManager();
    }

    // The environment variable belongs to the whole process, so it is removed here; otherwise the
    // next test would read its pack from this test's folder.
    void TearDown() override {
        ::unsetenv("KTPLOX_ASSETS_DIR");
        ResourceManager::ResetManager();
        AppTestFixture::TearDown();
    }

    // The package carries this pack as its BuildinResource.zip.
    void PackageCarries(const PackEntries& entries) {
        fs::create_directories(_assets);
        WriteZip(_assets / ResourceManager::BUILDIN_RESOURCE_ASSET, entries);
        ::setenv("KTPLOX_ASSETS_DIR", _assets.c_str(), 1);
    }

    // Initialize comes first because it fixes the paths that loading works with. The load is
    // finished before returning, so tests can look at the files at once.
    ResourceManager& StartApp() {
        ResourceManager& resources = ResourceManager::Manager();
        resources.Initialize();
        Finish(resources.LoadAsync());
        return resources;
    }

    // The process ends; the data directory stays.
    ResourceManager& RestartApp() {
        ResourceManager::ResetManager();
        return StartApp();
    }

    // These paths are built from the data directory instead of being asked of the manager, so a
    // change of its layout shows up as a failure.
    fs::path Root() const { return dataDir / "buildin_resource"; }
    fs::path Archive() const { return Root() / "resource.zip"; }
    fs::path Tree() const { return Root() / "resource"; }

    const PackEntries _pack{
        {"avatar/1.png", Text(testing::SolidPng(2, 2, RED))},
        {"avatar/2.png", Text(testing::SolidPng(3, 3, GREEN))},
        {"stories/7/text_1.txt", "第一段"},
        {"stories/7/sound.wav", "RIFF"},
    };
    // The package's assets, beside the app's own files.
    const fs::path _assets = dataDir / "package";
};

TEST_F(ResourceManagerTest, FirstStartWritesThePackageArchiveAndUnpacksEveryEntry) {
    PackageCarries(_pack);

    StartApp();

    // The archive is kept byte for byte, not packed anew.
    EXPECT_EQ(engine::Files::ReadBytes(Archive()),
              engine::Files::ReadBytes(_assets / ResourceManager::BUILDIN_RESOURCE_ASSET));
    EXPECT_EQ(TreeOf(Tree()), (std::map<std::string, std::string>(_pack.begin(), _pack.end())));
    EXPECT_THAT(TreeOf(Root()), ::testing::Contains(::testing::Key("resource.zip")));
    // Four pack entries and resource.zip make five files; a leftover resource.zip.part would make
    // six.
    EXPECT_EQ(TreeOf(Root()).size(), _pack.size() + 1) << "no staging file stays behind";
}

TEST_F(ResourceManagerTest, LaterStartWithTheArchiveInPlaceUnpacksNothing) {
    PackageCarries(_pack);
    StartApp();
    // Removing the tree but leaving the archive shows which of the two decides: the restart sees
    // the archive and does not unpack again.
    fs::remove_all(Tree());

    ResourceManager& resources = RestartApp();

    EXPECT_FALSE(fs::exists(Tree()));
    // Without the tree, loading all avatars fails, while the story lookups answer with null, an
    // empty text or an empty list. Callers have to handle both ways.
    EXPECT_NE(Failure(resources.LoadAllAvatarsAsync()), nullptr);
    EXPECT_EQ(resources.LoadStoryImage("7", 1), nullptr);
    EXPECT_EQ(resources.LoadStoryText("7", 1), "");
    EXPECT_THAT(resources.GetStorySoundFileList("7", 0), IsEmpty());
}

TEST_F(ResourceManagerTest, AFailedUnpackLeavesNoPackSoTheNextStartTriesAgain) {
    fs::create_directories(_assets);
    // The text starts with the signature of a zip entry but has no central directory, so it passes
    // for a zip at first sight and fails when opened.
    engine::Files::WriteText(_assets / ResourceManager::BUILDIN_RESOURCE_ASSET, "PK\x03\x04 not really a zip");
    ::setenv("KTPLOX_ASSETS_DIR", _assets.c_str(), 1);

    StartApp();

    EXPECT_THAT(LoggedText(), HasSubstr("load resource fail: "));
    // The archive must go along with the tree. If it stayed, the next start would take the unpack
    // as done and never repair it.
    EXPECT_FALSE(fs::exists(Archive()));
    EXPECT_FALSE(fs::exists(Tree()));

    PackageCarries(_pack);
    RestartApp();
    EXPECT_EQ(TreeOf(Tree()).size(), _pack.size());
    EXPECT_TRUE(fs::exists(Archive()));
}

TEST_F(ResourceManagerTest, AnUnpackCutShortByTheProcessEndingIsRedoneWhole) {
    PackageCarries(_pack);
    // What a first start killed in the middle of unpacking leaves.
    fs::create_directories(Tree() / "avatar");
    engine::Files::WriteText(Tree() / "avatar" / "1.png", "half");
    // The archive is present under its staging name only, so the start does not count the unpack
    // as done. The half-written picture must then be replaced and the staging file must disappear.
    engine::Files::WriteText(Root() / "resource.zip.part", "PK");

    StartApp();

    EXPECT_EQ(TreeOf(Tree()), (std::map<std::string, std::string>(_pack.begin(), _pack.end())));
    EXPECT_TRUE(fs::exists(Archive()));
    EXPECT_FALSE(fs::exists(Root() / "resource.zip.part"));
}

TEST_F(ResourceManagerTest, AvatarsComeInNumericIdOrderAndNonPicturesAreDropped) {
    const std::string png = Text(testing::SolidPng(2, 2, RED));
    // Ids are compared as numbers, giving 1, 2, 10, where text order would give 1, 10, 2. The file
    // 5.png has the right extension but no decodable content; it is left out without failing the
    // whole load.
    PackageCarries({
        {"avatar/2.png", png},
        {"avatar/10.png", png},
        {"avatar/1.png", png},
        {"avatar/notes.txt", "not a picture"},
        {"avatar/3.webp", "RIFF"},
        {"avatar/5.png", "broken"},
    });
    ResourceManager& resources = StartApp();

    const auto avatars = Value(resources.LoadAllAvatarsAsync());

    EXPECT_THAT(IdsOf(avatars), ElementsAre("1", "2", "10"));
    for (const auto& avatar : avatars) {
        ASSERT_NE(avatar.sprite, nullptr);
        EXPECT_EQ(avatar.sprite->Texture()->Width(), 2);
    }
}

TEST_F(ResourceManagerTest, AnAvatarIsFoundByItsIdAsPngOrJpg) {
    PackageCarries({{"avatar/4.png", Text(testing::SolidPng(4, 1, RED))}});
    ResourceManager& resources = StartApp();

    EXPECT_NE(Value(resources.LoadAvatarAsync("4")), nullptr);
    EXPECT_EQ(Value(resources.LoadAvatarAsync("5")), nullptr);
    // As a plain path this id would lead back to the existing 4.png, so the null result shows that
    // the id itself is refused, not that a file is missing.
    EXPECT_EQ(Value(resources.LoadAvatarAsync("../avatar/4")), nullptr);
}

TEST_F(ResourceManagerTest, StorySoundsAreTheCandidatesThatExistInOrder) {
    // A count of 0 looks for the single sound.wav, which story 8 has and story 9 lacks. A count of
    // 3 tries sound_1 to sound_3 and skips the missing sound_2 without leaving a gap. A negative
    // count gives an empty list.
    PackageCarries({{"stories/9/sound_1.wav", "a"}, {"stories/9/sound_3.wav", "c"}, {"stories/8/sound.wav", "s"}});
    ResourceManager& resources = StartApp();
    const fs::path story9 = Tree() / "stories" / "9";

    EXPECT_THAT(resources.GetStorySoundFileList("9", 0), IsEmpty());
    EXPECT_THAT(resources.GetStorySoundFileList("9", 3),
                ElementsAre((story9 / "sound_1.wav").string(), (story9 / "sound_3.wav").string()));
    EXPECT_THAT(resources.GetStorySoundFileList("9", -1), IsEmpty());
    EXPECT_THAT(resources.GetStorySoundFileList("8", 0), ElementsAre((Tree() / "stories" / "8" / "sound.wav").string()));
}

TEST_F(ResourceManagerTest, StoryLookupsAnswerWhatTheFolderHolds) {
    PackageCarries(_pack);
    ResourceManager& resources = StartApp();

    EXPECT_EQ(resources.LoadStoryText("7", 1), "第一段");
    EXPECT_EQ(resources.LoadStoryText("7", 2), "");
    EXPECT_EQ(resources.LoadStoryImage("7", 1), nullptr);
    // The id 7/../7 would resolve to the folder of story 7, which does hold a text and a sound, so
    // the empty answers prove that such ids are turned away before any file is read.
    for (const char* unsafe : {"..", "7/../7", ""}) {
        EXPECT_EQ(resources.LoadStoryText(unsafe, 1), "") << unsafe;
        EXPECT_THAT(resources.GetStorySoundFileList(unsafe, 0), IsEmpty()) << unsafe;
    }
}

TEST_F(ResourceManagerTest, InitializeKeepsThePathsOfItsFirstCall) {
    ResourceManager& resources = ResourceManager::Manager();
    resources.Initialize();
    const std::string first = resources.ResourceDir();
    ::TempDir otherData;

    // A repeated call must not move the paths, since files already unpacked under the first ones
    // would no longer be found.
    resources.Initialize();

    EXPECT_EQ(resources.ResourceDir(), first);
    EXPECT_EQ(first, (dataDir / "buildin_resource" / "resource").string());
}

TEST_F(ResourceManagerTest, TheUpdateModelStaysFinishedWithNoProgress) {
    const ResourceManager& resources = ResourceManager::Manager();
    // No Initialize or load has run here, so callers may ask for the update state at any time and
    // see it as finished.
    EXPECT_TRUE(resources.IsUpdateFinish());
    EXPECT_FALSE(resources.IsUpdating() || resources.IsUpdateFail() || resources.IsDownloadingAndUpdating());
    EXPECT_EQ(resources.DownloadingPercent(), 0);
    EXPECT_FALSE(resources.CurrentDownloadingInfo().has_value());
}

TEST_F(ResourceManagerTest, ThePackTheBuildMakesHoldsTwelveAvatarsAndAStory) {
    // No test pack is set up, so the manager reads the archive that comes with the build. This
    // catches a build that leaves out or misnames an entry.
    ResourceManager& resources = StartApp();

    EXPECT_THAT(IdsOf(Value(resources.LoadAllAvatarsAsync())),
                ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"));
    EXPECT_NE(resources.LoadStoryImage("1001", 1), nullptr);
    EXPECT_NE(resources.LoadStoryText("1001", 1), "");
    EXPECT_EQ(resources.GetStorySoundFileList("1001", 0).size(), 1u);
}

}  // namespace
}  // namespace ktplox
