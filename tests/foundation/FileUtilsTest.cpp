/*
 * Exercises the file helpers against a real temporary directory: path layout, creation and
 * deletion, the free-space rule, and loading and saving images, with a short check of stream
 * reading at the end. The fixture supplies the data directory and a scripted host, whose answers
 * stand for the free bytes on disk. Images are encoded here, written with Write, read back through
 * FileUtils and compared by size and colour. Asynchronous calls go through Await, which has to run
 * main-thread work while it waits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/foundation/FileUtils.h"
#include "app/foundation/IOExtensions.h"
#include "appsupport/AppState.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using ::testing::ThrowsMessage;

constexpr engine::Color32 RED{255, 0, 0, 255};
constexpr engine::Color32 BLUE{0, 0, 255, 255};

engine::Texture2D Filled(int width, int height, engine::Color32 color) {
    engine::Texture2D texture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture.SetPixel(x, y, color);
        }
    }
    return texture;
}

std::vector<std::uint8_t> Png(int width, int height, engine::Color32 color) {
    return engine::ImageCodec::EncodePNG(Filled(width, height, color));
}

// Encodes with TurboJPEG directly and returns an empty vector when compression fails, so a failure
// shows up later as an image that does not load.
std::vector<std::uint8_t> Jpeg(int width, int height, engine::Color32 color) {
    const engine::Texture2D texture = Filled(width, height, color);
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // Pitch 0 means tightly packed rows, here width * 4 bytes. With data null and size 0 the
    // library allocates the output itself, which is why tjFree has to release it.
    const int result = tjCompress2(handle, texture.Pixels().data(), width, 0, height, TJPF_RGBA, &data, &size,
                                   TJSAMP_444, 95, 0);
    std::vector<std::uint8_t> bytes;
    if (result == 0) {
        bytes.assign(data, data + size);
    }
    tjFree(data);
    tjDestroy(handle);
    return bytes;
}

// Runs main-thread work while polling, because the test occupies the main thread and nothing else
// would run what a task posts there. After ten seconds the loop gives up and asks for the result
// anyway. A failed task throws from Result().
template <typename T>
T Await(const engine::Task<T>& task) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
        engine::MainThread::RunPending();
    }
    return task.Result();
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RunPending is called from the test's own thread, so that thread has to be bound as the
        // main one before a task starts.
        engine::MainThread::BindToCurrentThread();
        host::HostBridge::Install(scriptedHost);
    }

    std::string Path(const std::string& relative) const { return (dataDir / relative).string(); }

    // Creates the parent directories first, so a test can name a nested path straight away.
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        engine::Files::CreateDirectories(fs::path(Path(relative)).parent_path());
        engine::Files::WriteBytes(Path(relative), bytes);
    }

    ktplox::testing::AppStateGuard appState;  // first: put back after everything else is gone
    TempDir dataDir;
    std::shared_ptr<host::ScriptedHost> scriptedHost = std::make_shared<host::ScriptedHost>();
};

TEST_F(FileUtilsTest, LayoutDirectories) {
    const std::string farm = FileUtils::FarmDataDir();
    EXPECT_EQ(fs::path(farm), dataDir / "farm");
    EXPECT_TRUE(fs::is_directory(farm));

    // Without a user id the folder is named "0", the same one that is used while nobody is logged
    // in.
    EXPECT_EQ(fs::path(FileUtils::SliceImagesDir(std::nullopt)), dataDir / "slice_images" / "0");
    EXPECT_EQ(fs::path(FileUtils::CurrentUserSliceImagesDir()), dataDir / "slice_images" / "0");  // logged out
    EXPECT_EQ(fs::path(FileUtils::SliceImagesDir("u42")), dataDir / "slice_images" / "u42");
    EXPECT_FALSE(fs::exists(dataDir / "slice_images"));  // reading the path creates nothing
    EXPECT_EQ(fs::path(FileUtils::UserDir("Reports", "u42")), dataDir / "Reports" / "u42");
}

TEST_F(FileUtilsTest, UserIdsUpToSixtyFourUnitsNameADirectory) {
    std::string chinese;
    for (int i = 0; i < 64; ++i) {
        // Three UTF-8 bytes each, so the 64 characters take 192 bytes. The limit counts code units
        // rather than bytes, and this id must still pass.
        chinese += "细";
    }
    for (const std::string& id : {std::string(64, '7'), chinese}) {
        SCOPED_TRACE(id);
        const std::string dir = FileUtils::UserDir("ktplox-userdata", id);
        FileUtils::CreateDirectoryOrThrow(dir);
        EXPECT_TRUE(fs::is_directory(dir));
    }
}

TEST_F(FileUtilsTest, UnsafeUserIdsAreRefused) {
    std::string pairs;
    for (int i = 0; i < 33; ++i) {
        // 33 of these make 66 code units, over the limit of 64, although there are only 33
        // characters.
        pairs += "\xF0\x9F\x94\xAC";  // one character, two code units
    }
    // The id with a zero byte needs its explicit length of 3, or the string would end after the
    // "a" and be a valid id.
    for (std::string id : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                           std::string("..\\x"), std::string("a\0b", 3), std::string(65, '7'),
                           std::string(5000, '7'), pairs}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(FileUtils::SliceImagesDir(id), UnsafePathException);
        EXPECT_THROW(FileUtils::UserDir("ktplox-userdata", id), UnsafePathException);
    }
    EXPECT_THAT([] { FileUtils::CheckPathComponent("../etc", "specimen id"); },
                ThrowsMessage<UnsafePathException>(::testing::StrEq(
                    "refused specimen id as a path component: \"../etc\"")));
    // Refusal comes before any file system work, so not even a parent folder may have appeared.
    EXPECT_TRUE(fs::is_empty(dataDir.Path()));
}

TEST_F(FileUtilsTest, CreatingDirectories) {
    const std::string nested = Path("a/b/c");
    FileUtils::CreateDirectoryIfNotExists(nested);
    EXPECT_TRUE(fs::is_directory(nested));
    FileUtils::CreateDirectoryIfNotExists(nested);  // already there: nothing to do

    // A regular file cannot hold a subdirectory, which makes creation fail without relying on
    // permissions.
    Write("plain-file", {1});
    const std::string underFile = Path("plain-file/sub");
    EXPECT_THAT([&] { FileUtils::CreateDirectoryOrThrow(underFile); },
                ThrowsMessage<engine::IOException>(
                    ::testing::StrEq("create directory fail for: \"" + underFile + "\"")));
}

TEST_F(FileUtilsTest, DeletingFilesAndDirectories) {
    Write("dir/file", {1});
    FileUtils::DeleteFile(Path("dir"));  // a directory is no file
    EXPECT_TRUE(fs::exists(Path("dir/file")));
    FileUtils::DeleteFile(Path("dir/file"));
    EXPECT_FALSE(fs::exists(Path("dir/file")));
    FileUtils::DeleteFile(Path("dir/file"));  // missing: no error

    // The directory still holds a nested file, so deletion has to be recursive. The second call
    // below finds nothing and must pass quietly.
    Write("dir/sub/x", {1});
    FileUtils::DeleteDirectory(Path("dir"));
    EXPECT_FALSE(fs::exists(Path("dir")));
    FileUtils::DeleteDirectory(Path("dir"));
}

TEST_F(FileUtilsTest, FreeSpaceRule) {
    const std::string dir = dataDir.Path().string();
    // The limit is inclusive: with 1000 bytes free, a request for 1000 passes and one for 1001
    // throws.
    scriptedHost->SetNumber("getAvailableSizeForDir", 1000);
    FileUtils::CheckAvailableSpace(dir, 1000);  // exactly the free bytes fits
    FileUtils::CheckAvailableSpace(dir, -1);    // no announced size: nothing to check
    EXPECT_THAT([&] { FileUtils::CheckAvailableSpace(dir, 1001); },
                ThrowsMessage<NotEnoughSpaceException>(::testing::StrEq(
                    "not enough available space at \"" + dir + "\", expect: 1001, available: 1000")));
    ASSERT_EQ(scriptedHost->CallsTo("getAvailableSizeForDir").back().args.at(0), dir);

    // A negative answer means the free space is unknown, and then even a request for 10^12 bytes
    // is let through.
    scriptedHost->SetNumber("getAvailableSizeForDir", -1);  // the host cannot tell
    FileUtils::CheckAvailableSpace(dir, 1'000'000'000'000);
}

TEST_F(FileUtilsTest, NotEnoughSpaceCarriesItsFigures) {
    // The constructor takes the available figure before the required one, while the message prints
    // them the other way round. Swapped arguments would compile unnoticed, as both are numbers.
    const NotEnoughSpaceException error("/d", 5, 10);
    EXPECT_EQ(error.directory, "/d");
    EXPECT_EQ(error.available, 5);
    EXPECT_EQ(error.required, 10);
    const engine::IOException& asIO = error;
    EXPECT_STREQ(asIO.what(), "not enough available space at \"/d\", expect: 10, available: 5");
}

TEST_F(FileUtilsTest, ImageByBaseNamePrefersPng) {
    // The two pictures differ in size and colour, so a width of 3 proves the PNG was decoded and a
    // width of 5 the JPEG.
    Write("both/pic.png", Png(3, 2, RED));
    Write("both/pic.jpg", Jpeg(5, 4, BLUE));
    Write("jpg/pic.jpg", Jpeg(5, 4, BLUE));

    auto fromBoth = FileUtils::LoadImage(Path("both"), "pic");
    ASSERT_NE(fromBoth, nullptr);
    EXPECT_EQ(fromBoth->Width(), 3);
    EXPECT_EQ(fromBoth->GetPixel(1, 1), RED);

    auto fromJpg = FileUtils::LoadImage(Path("jpg"), "pic");
    ASSERT_NE(fromJpg, nullptr);
    EXPECT_EQ(fromJpg->Width(), 5);

    EXPECT_EQ(FileUtils::LoadImage(Path("jpg"), "other"), nullptr);
    EXPECT_EQ(FileUtils::LoadImage(Path("missing-dir"), "pic"), nullptr);
    // The path would resolve to an existing picture, but a base name holding separators is
    // refused, and here that gives null rather than an exception.
    EXPECT_EQ(FileUtils::LoadImage(Path("both"), "../both/pic"), nullptr);
}

TEST_F(FileUtilsTest, BadImagesAreNull) {
    Write("empty.png", {});
    // Begins with the first four bytes of the PNG signature and then breaks off, so a look at the
    // start alone would take it for a PNG.
    Write("corrupt.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_EQ(FileUtils::LoadImage(Path("empty.png")), nullptr);
    EXPECT_EQ(FileUtils::LoadImage(Path("corrupt.png")), nullptr);
    EXPECT_EQ(FileUtils::LoadImage(Path("missing.png")), nullptr);
    EXPECT_EQ(FileUtils::LoadImage(engine::crypto::ByteView{}), nullptr);
    // The asynchronous loaders keep the same rule: a bad or missing image completes the task with
    // null instead of failing it.
    EXPECT_EQ(Await(FileUtils::LoadImageAsync(Path("corrupt.png"))), nullptr);
    EXPECT_EQ(Await(FileUtils::LoadSpriteAsync(Path("missing.png"))), nullptr);
}

TEST_F(FileUtilsTest, AsyncLoadsGiveTexturesAndSprites) {
    Write("icons/s1.png", Png(4, 6, RED));
    auto texture = Await(FileUtils::LoadImageAsync(Path("icons/s1.png")));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Height(), 6);

    auto sprite = Await(FileUtils::LoadSpriteAsync(Path("icons"), "s1"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Texture()->Width(), 4);
    // The pivot is the centre of the picture in relative units, and 100 pixels make one unit.
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->PixelsPerUnit(), 100.0f);
    EXPECT_EQ(Await(FileUtils::LoadSpriteAsync(Path("icons"), "none")), nullptr);
}

TEST_F(FileUtilsTest, SavedTexturesReplaceTheFileAndDecodeBack) {
    // These three bytes are no image, so a successful decode afterwards proves that the file was
    // replaced.
    Write("out/photo.png", {1, 2, 3});
    engine::RenderTexture target(7, 5);
    // (6, 4) is the last pixel of a 7 x 5 picture. A vertical flip on the way would move it to (6,
    // 0) and fail the check below.
    target.Surface().SetPixel(6, 4, BLUE);

    Await(FileUtils::SaveTextureAsync(target, Path("out/photo.png")));
    auto saved = FileUtils::LoadImage(Path("out/photo.png"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Width(), 7);
    EXPECT_EQ(saved->GetPixel(6, 4), BLUE);

    Await(FileUtils::SaveTexture2DAsync(Filled(2, 2, RED), Path("out/photo.png")));
    EXPECT_EQ(FileUtils::LoadImage(Path("out/photo.png"))->GetPixel(0, 0), RED);
}

TEST_F(FileUtilsTest, SavingIntoAMissingDirectoryFailsTheTask) {
    auto task = FileUtils::SaveTexture2DAsync(Filled(2, 2, RED), Path("no/such/dir/x.png"));
    // The error surfaces when the task is awaited, not at the call that starts the save. The
    // missing parent directories are not created either.
    EXPECT_THROW(Await(task), std::exception);
    EXPECT_FALSE(fs::exists(Path("no")));
}

TEST_F(FileUtilsTest, RenderTargetReadBack) {
    engine::RenderTexture target(3, 3);
    // An off-diagonal pixel: swapped axes would put it at (0, 2), which is checked below to be
    // still empty.
    target.Surface().SetPixel(2, 0, RED);
    auto texture = FileUtils::RenderTextureToTexture2D(target);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->GetPixel(2, 0), RED);
    EXPECT_EQ(texture->GetPixel(0, 2), engine::Color32{});
}

TEST(IOExtensionsTest, ReadsTheWholeStreamInOrder) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        // The running alphabet makes blocks that arrive out of order visible, which a run of one
        // letter would hide.
        text += static_cast<char>('a' + i % 26);
    }
    std::istringstream stream(text);
    const auto bytes = IOExtensions::ReadAllBytes(stream);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    std::istringstream empty;
    EXPECT_TRUE(IOExtensions::ReadAllBytes(empty).empty());
}

}  // namespace
}  // namespace ktplox
