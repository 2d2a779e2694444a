/*
 * Drives a download cache that maps a URL to a file on disk, with a scripted local HTTP server
 * standing in for the network. A test scripts the replies for a path, builds the URL from the
 * server's base address, asks the cache for a file, texture or sprite, and then checks the answer,
 * the directory contents and the number of requests that arrived. Cache calls return tasks, so a
 * test can hold several in flight and step the loop by hand to decide when a waiting one polls
 * again. Many cases run once with plain files and once with enciphered ones, each in its own
 * directory, because the stored bytes and names differ.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/AppLogger.h"
#include "app/foundation/CacheManager.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DecodedTextureCache.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/crypto/Md5.h"
#include "engine/io/Files.h"
#include "engine/io/IOException.h"
#include "engine/io/Settings.h"
#include "engine/media/ImageCodec.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Long enough for a test to look at a download while it runs.
constexpr std::chrono::milliseconds HELD{1000};
// Used both as a reply delay and as the time to watch for a request that must not come. It has to
// stay well below HELD: 300 ms of watching must end while replies held for 1000 ms still occupy
// their slots.
constexpr std::chrono::milliseconds SHORT_WAIT{300};

// Marks pixel (1, 0) with a known colour so that a decoded image can be recognised later. The
// width must therefore be at least 2.
std::string PngBytes(int width, int height) {
    engine::Texture2D texture(width, height);
    texture.SetPixel(1, 0, {10, 20, 30, 255});
    const auto bytes = engine::ImageCodec::EncodePNG(texture);
    return std::string(bytes.begin(), bytes.end());
}

std::string Text(const engine::crypto::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives each test a running server, logging switched on and helpers that turn short names into
// URLs and directories under dataDir.
class CacheManagerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // Several tests assert on LoggedText(), so the log has to be enabled before the cache is
        // used.
        AppLogger::Default().SetLogEnable(true);
        StartServer();
    }

    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }
    // Takes the bare path, without a query: a URL requested with "?Signature=..." is still counted
    // under its path.
    std::size_t Requests(const std::string& path) const { return server->RequestsTo(path).size(); }
    // Only builds the path. The CacheManager constructor creates the directory, and Names() throws
    // for one that does not exist.
    std::string Dir(const std::string& name = "cache") const { return (dataDir / name).string(); }

    // The names in a cache directory, sorted.
    static std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, so comparing lists needs the sort.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs frames with the clock standing still until every task has ended.
    template <typename Task>
    void FinishAll(const std::vector<Task>& tasks) {
        // A fatal assertion inside a helper leaves only the helper, so after a timeout the test
        // body goes on. The 0.0 step keeps a waiting download's poll from coming due while the
        // others finish.
        ASSERT_TRUE(loop.RunUntil(
            [&] { return std::all_of(tasks.begin(), tasks.end(), [](const Task& task) { return task.IsCompleted(); }); },
            ANSWER_WAIT, 0.0));
    }

    // Width and height differ so that a swap of the two would show.
    const std::string png = PngBytes(4, 3);
};

// ---- file names ----

TEST_F(CacheManagerTest, FileIsNamedByTheDigestOfTheWholeURLAndThePlainExtensionOfItsPath) {
    struct Row {
        std::string url;
        std::string extension;
    };
    // The extension is what follows the last dot of the last path segment, kept in its own case,
    // and only if it is 1 to 8 plain letters or digits. So "a.12345678" keeps its eight characters
    // and nine give none; percent signs, hyphens, semicolons and slashes also give none, which
    // keeps path separators out of the file name.
    const std::vector<Row> rows = {
        {"https://cdn.example.com/img/a.png?x=1#top", ".png"},
        {"https://cdn.example.com/img/a.png?x=2", ".png"},
        {"http://h/dir.d/file", ""},
        {"http://h", ""},
        {"http://h/a.", ""},
        {"http://h/a.tar.gz", ".gz"},
        {"HTTP://H/a.JPEG", ".JPEG"},
        {"http://h/a.12345678", ".12345678"},
        {"http://h/a.123456789", ""},
        {"http://h/a.p%6Eg", ""},
        {"http://h/a.png%2F..%2F..%2Fx", ""},
        {"http://h/a.b-c", ""},
        {"http://h/a.png/", ""},
        {"http://h/a.png;v=1", ""},
        {"http://h/get?file=a.png", ""},
    };
    CacheManager plain(Dir("plain"), false, 3);
    CacheManager sealed(Dir("sealed"), true, 1);
    std::vector<std::string> names;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const std::string name = engine::crypto::Md5::HexDigest(row.url) + row.extension;
        EXPECT_EQ(plain.GetPathForURL(row.url), (fs::path(Dir("plain")) / name).string());
        // An enciphered file keeps the original extension and adds its own, as in digest +
        // ".gz.daw", so plain and enciphered files for one URL never share a name.
        EXPECT_EQ(sealed.GetPathForURL(row.url), (fs::path(Dir("sealed")) / (name + ".daw")).string());
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]);  // the query is part of the digest
}

TEST_F(CacheManagerTest, AddressesOtherThanAbsoluteHttpAreRefused) {
    CacheManager cache(Dir(), false, 3);
    for (const std::string url : {"ftp://h/a.png", "file:///etc/passwd", "/relative/a.png", "a.png", "",
                                  "javascript:alert(1)", "http://", "http://h/a b.png"}) {
        SCOPED_TRACE(url);
        // The synchronous calls throw, while CacheFile reports the same refusal as a null answer
        // and a log entry.
        EXPECT_THROW(cache.GetPathForURL(url), UriFormatException);
        EXPECT_THROW(cache.IsCached(url), UriFormatException);
        EXPECT_EQ(Value(cache.CacheFile(url)), std::nullopt);
    }
    EXPECT_THAT(LoggedText(), HasSubstr("cache file fail: invalid URI: not an absolute http or https URI, url: ftp://h/a.png"));
    // The directory exists from construction on; a refused address adds nothing to it and sends no
    // request.
    EXPECT_THAT(Names(Dir()), IsEmpty());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(CacheManagerTest, ConstructionMakesTheDirectoryAndAtLeastOneSlot) {
    const std::string nested = Dir("a/b/c");
    // Zero slots are asked for. With none, no download could ever start, so the count is raised
    // and IsDownloadable() is true.
    CacheManager cache(nested, true, 0);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(cache.RootDir(), nested);
    EXPECT_TRUE(cache.IsDownloadable());

    // A regular file where a parent directory is needed makes creation impossible, and the
    // constructor passes that on as an exception.
    engine::Files::WriteText(dataDir / "file", "x");
    EXPECT_THROW(CacheManager(Dir("file/sub"), false, 3), engine::IOException);
}

// ---- presence ----

TEST_F(CacheManagerTest, PresentFileIsServedWithoutTheNetworkAndAnEmptyOneCountsAsAbsent) {
    server->Script("/files/a.bin", Reply::Raw("body"));
    CacheManager cache(Dir(), false, 3);
    const std::string url = Url("/files/a.bin");
    const std::string path = cache.GetPathForURL(url);
    // A zero-length file at the exact cache path must not count as a hit, or an empty file would
    // be served for good.
    engine::Files::WriteText(path, "");
    EXPECT_FALSE(cache.IsCached(url));

    EXPECT_EQ(Value(cache.CacheFile(url)), path);
    EXPECT_EQ(engine::Files::ReadText(path), "body");
    EXPECT_TRUE(cache.IsCached(url));
    // The second call is answered from disk, which the single counted request confirms.
    EXPECT_EQ(Value(cache.CacheFile(url)), path);
    EXPECT_EQ(Requests("/files/a.bin"), 1u);
    // One name only: no temporary or partial file may stay beside the finished one.
    EXPECT_THAT(Names(Dir()), ElementsAre(fs::path(path).filename().string()));
}

// ---- slots ----

TEST_F(CacheManagerTest, DefaultCacheRunsThreeDownloadsAndTheFourthWaitsForAPollAfterASlotFrees) {
    CacheManager& cache = CacheManager::Manager();
    EXPECT_EQ(cache.RootDir(), (dataDir / "ktplox-caches").string());
    const std::string present = Url("/files/present.bin");
    engine::Files::WriteText(cache.GetPathForURL(present), "kept");

    std::vector<engine::Task<std::optional<std::string>>> running;
    for (const std::string name : {"1", "2", "3"}) {
        // The held replies keep all three slots taken while the test looks at the fourth request.
        server->Script("/files/" + name, Reply::Raw("held " + name).WithDelay(HELD));
        running.push_back(cache.CacheFile(Url("/files/" + name)));
    }
    server->Script("/files/4", Reply::Raw("fourth"));
    // Asked for last, so the three earlier calls come first for the slots. Waiting for a slot does
    // not count as downloading.
    auto fourth = cache.CacheFile(Url("/files/4"));
    for (const std::string name : {"1", "2", "3"}) {
        ASSERT_TRUE(WaitForRequests("/files/" + name, 1));
        EXPECT_TRUE(cache.isDownloading(Url("/files/" + name)));
    }
    EXPECT_FALSE(cache.IsDownloadable());
    EXPECT_FALSE(cache.isDownloading(Url("/files/4")));
    EXPECT_FALSE(WaitForRequests("/files/4", 1, SHORT_WAIT));
    // A present file never waits for a slot.
    EXPECT_EQ(Value(cache.CacheFile(present)), cache.GetPathForURL(present));

    // Ends the three downloads without advancing the clock, which separates a slot becoming free
    // from the waiter noticing it.
    FinishAll(running);
    EXPECT_TRUE(cache.IsDownloadable());
    // The clock stands still: the fourth has not polled again yet.
    EXPECT_FALSE(WaitForRequests("/files/4", 1, SHORT_WAIT));
    // The poll interval is bracketed: 0.9 seconds is too early, and the next 0.2 bring the total
    // to 1.1, past the one-second poll.
    loop.Step(1, 0.9);
    EXPECT_FALSE(WaitForRequests("/files/4", 1, SHORT_WAIT));
    loop.Step(1, 0.2);
    EXPECT_EQ(Value(fourth), cache.GetPathForURL(Url("/files/4")));
    EXPECT_EQ(engine::Files::ReadText(*fourth.Result()), "fourth");
    EXPECT_FALSE(cache.isDownloading(Url("/files/4")));
}

// ---- one download per URL ----

TEST_F(CacheManagerTest, RequestsForOneURLShareOneDownloadAlsoWhileItWaitsForASlot) {
    // A single slot makes every other URL wait while /files/hold is running.
    CacheManager cache(Dir(), false, 1);
    server->Script("/files/hold", Reply::Raw("hold").WithDelay(HELD));
    server->Script("/files/x.bin", Reply::Raw("shared").WithDelay(SHORT_WAIT));
    const std::string url = Url("/files/x.bin");
    auto hold = cache.CacheFile(Url("/files/hold"));
    // Both wait for the slot the first holds.
    std::vector<engine::Task<std::optional<std::string>>> requests{cache.CacheFile(url), cache.CacheFile(url)};
    Finish(hold);
    // One second of clock time lets the waiting request poll, find the free slot and start.
    loop.Step(1, 1.0);
    ASSERT_TRUE(WaitForRequests("/files/x.bin", 1));
    EXPECT_TRUE(cache.isDownloading(url));
    // A third arrives while the download runs.
    requests.push_back(cache.CacheFile(url));
    FinishAll(requests);

    for (const auto& request : requests) {
        // Sharers that joined before the download began and the one that joined during it all
        // receive the same path.
        EXPECT_EQ(request.Result(), cache.GetPathForURL(url));
    }
    EXPECT_EQ(engine::Files::ReadText(cache.GetPathForURL(url)), "shared");
    EXPECT_EQ(Requests("/files/x.bin"), 1u);
    EXPECT_THAT(LoggedText(), HasSubstr("is downloading for $" + url));
}

TEST_F(CacheManagerTest, FailedSharedDownloadAnswersEverySharerNullAndTheNextRequestDownloadsAgain) {
    CacheManager cache(Dir(), true, 1);
    const std::string url = Url("/files/flaky.bin?Signature=SECRET");
    // The first request gets the 503 and later ones the standing reply, so a retry can be told
    // from a shared answer.
    server->ScriptOnce("/files/flaky.bin", Reply::Status(503).WithDelay(SHORT_WAIT));
    server->Script("/files/flaky.bin", Reply::Raw("second time"));
    std::vector<engine::Task<std::optional<std::string>>> requests{cache.CacheFile(url), cache.CacheFile(url)};
    FinishAll(requests);
    EXPECT_EQ(requests[0].Result(), std::nullopt);
    EXPECT_EQ(requests[1].Result(), std::nullopt);
    EXPECT_EQ(Requests("/files/flaky.bin"), 1u);
    // A query can carry a signature, so the log must name the URL only up to its path.
    const std::string logged = LoggedText();
    EXPECT_THAT(logged, HasSubstr("cache file fail: "));
    EXPECT_THAT(logged, HasSubstr(", url: " + Url("/files/flaky.bin")));
    EXPECT_THAT(logged, Not(HasSubstr("SECRET")));

    // A failure is not remembered: once the shared task has ended, the next call starts a new
    // download, the second request.
    EXPECT_EQ(Value(cache.CacheFile(url)), cache.GetPathForURL(url));
    EXPECT_EQ(Requests("/files/flaky.bin"), 2u);
}

// ---- failures ----

TEST_F(CacheManagerTest, FailedDownloadAnswersNullAndLeavesNoFileBehind) {
    struct Row {
        const char* name;
        Reply reply;
    };
    // The second row breaks off after 20000 of 50000 bytes, which must not pass for a complete
    // file. An empty body is a failure too, in line with an empty file counting as absent.
    const std::vector<Row> rows = {
        {"status", Reply::Raw("missing").WithStatus(404)},
        {"cut short", Reply::Raw(std::string(50000, 'c')).WithCutAfter(20000)},
        {"empty body", Reply::Raw("")},
    };
    for (const bool encrypted : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (encrypted ? ", enciphered" : ", plain"));
            const std::string dir = Dir(std::string(encrypted ? "sealed-" : "plain-") + row.name);
            CacheManager cache(dir, encrypted, 1);
            server->Script("/files/f.png", row.reply);
            EXPECT_EQ(Value(cache.CacheFile(Url("/files/f.png"))), std::nullopt);
            EXPECT_EQ(Value(cache.CacheImage(Url("/files/f.png"))), nullptr);
            EXPECT_THAT(Names(dir), IsEmpty());
            // The slot must be given back on failure. This cache has just one, so a lost slot
            // would block every later download.
            EXPECT_TRUE(cache.IsDownloadable());
        }
    }
}

TEST_F(CacheManagerTest, FailedEncipheringWritesNothingAndAnswersNull) {
    CacheManager cache(Dir(), true, 1);
    server->Script("/img/a.png", Reply::Raw(png));
    engine::Settings::Set("cipher_key_text", "");
    // The server's reply is good, so the failure comes from the sealing step. The plain bytes must
    // not be stored in place of the envelope.
    EXPECT_EQ(Value(cache.CacheFile(Url("/img/a.png"))), std::nullopt);
    EXPECT_THAT(Names(Dir()), IsEmpty());
    EXPECT_THAT(LoggedText(), HasSubstr("cache file fail: encipher fail for"));
}

// ---- images ----

TEST_F(CacheManagerTest, ImagesComeBackDecodedAndEncipheredFilesHoldTheEnvelope) {
    engine::Files::WriteText(dataDir / "a.png", png);
    server->Script("/img/a.png", Reply::File((dataDir / "a.png").string(), "image/png"));
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        const std::string dir = Dir(encrypted ? "sealed" : "plain");
        CacheManager cache(dir, encrypted, 1);
        const std::string url = Url("/img/a.png");

        const auto sprite = Value(cache.CacheSprite(url));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->Texture()->Width(), 4);
        EXPECT_EQ(sprite->Texture()->Height(), 3);
        EXPECT_EQ(sprite->Texture()->GetPixel(1, 0), (engine::Color32{10, 20, 30, 255}));
        EXPECT_EQ(sprite->TextureRect().width, 4.0f);
        EXPECT_EQ(sprite->TextureRect().height, 3.0f);
        // The pivot is the centre, and at 100 pixels per unit the 4-pixel width spans 0.04 units.
        EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
        EXPECT_EQ(sprite->PixelsPerUnit(), 100.0f);

        const std::string path = cache.GetPathForURL(url);
        const std::string stored = Text(engine::Files::ReadBytes(path).value());
        if (encrypted) {
            // The stored bytes must differ from the PNG and still decipher to exactly the same
            // bytes.
            EXPECT_NE(stored, png);
            EXPECT_EQ(Text(CryptoUtils::Decrypt(engine::Files::ReadBytes(path).value())), png);
        } else {
            EXPECT_EQ(stored, png);
        }
        EXPECT_THAT(Names(dir), ElementsAre(fs::path(path).filename().string()));
        ASSERT_NE(Value(cache.CacheImage(url)), nullptr);
    }
    // One request per directory: CacheImage after CacheSprite added none, and the second directory
    // was filled by its own download.
    EXPECT_EQ(Requests("/img/a.png"), 2u);
}

TEST_F(CacheManagerTest, AnImageDecodedOnceIsServedFromMemoryUntilTheMemoryCacheIsCleared) {
    engine::Files::WriteText(dataDir / "a.png", png);
    server->Script("/img/a.png", Reply::File((dataDir / "a.png").string(), "image/png"));
    CacheManager cache(Dir(), true, 1);
    const std::string url = Url("/img/a.png");
    const auto first = Value(cache.CacheImage(url));
    ASSERT_NE(first, nullptr);

    // Compares pointers, not pixels: the same texture object has to come back.
    EXPECT_EQ(Value(cache.CacheImage(url)), first);
    // A texture the caller holds must outlive this, since first is still read below. The new
    // decode comes from the file on disk, so the request count stays at 1.
    DecodedTextureCache::Shared().Clear();
    const auto decodedAgain = Value(cache.CacheImage(url));
    ASSERT_NE(decodedAgain, nullptr);
    EXPECT_NE(decodedAgain, first);
    EXPECT_EQ(decodedAgain->GetPixel(1, 0), first->GetPixel(1, 0));
    EXPECT_EQ(Requests("/img/a.png"), 1u);
}

TEST_F(CacheManagerTest, CachedFileThatDoesNotDecodeIsDeletedAndFetchedAgainNextTime) {
    server->Script("/img/a.png", Reply::Raw(png));
    struct Row {
        const char* name;
        bool encrypted;
        engine::crypto::Bytes stored;
    };
    const std::string garbage(100, 'g');
    // The first two rows fail at image decoding, the second after deciphering correctly; the third
    // already fails as an envelope.
    const std::vector<Row> rows = {
        {"plain garbage", false, engine::crypto::Bytes(garbage.begin(), garbage.end())},
        {"envelope of no image", true, CryptoUtils::Encrypt(garbage)},
        {"plain image file where an envelope belongs", true, engine::crypto::Bytes(png.begin(), png.end())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string dir = Dir(row.name);
        CacheManager cache(dir, row.encrypted, 1);
        const std::string url = Url("/img/a.png");
        // Planting the file directly makes it a cache hit, so the first call does not go to the
        // network.
        engine::Files::WriteBytes(cache.GetPathForURL(url), row.stored);
        // Every row uses the same server path, so counts from earlier rows have to be dropped.
        server->ClearRequests();

        // The call that finds the bad file deletes it and answers null without retrying; only the
        // next call downloads.
        EXPECT_EQ(Value(cache.CacheSprite(url)), nullptr);
        EXPECT_FALSE(fs::exists(cache.GetPathForURL(url)));
        EXPECT_EQ(Requests("/img/a.png"), 0u);
        EXPECT_NE(Value(cache.CacheSprite(url)), nullptr);
        EXPECT_EQ(Requests("/img/a.png"), 1u);
    }
}

}  // namespace
}  // namespace ktplox
