/*
 * Tests the two image caches behind SpecimenManager, one for icons and one for slices, which keep
 * their files in one directory. The fixture serves small pictures under three names and builds a
 * specimen from two of them, and the tests count requests per picture to tell a cached answer from
 * a download. Initialize has to run first: until then image loads answer null and leave both
 * network and disk alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/JSONExtensions.h"
#include "app/laboratory/SpecimenInfo.h"
#include "app/laboratory/SpecimenManager.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/crypto/Md5.h"
#include "engine/media/ImageCodec.h"

namespace ktplox {
namespace {

namespace fs = std::filesystem;
using devserver::Reply;

// Long enough for the second request to arrive while the first downloads.
constexpr std::chrono::milliseconds HELD{300};

class SpecimenManagerCacheTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        StartServer();
        // The picture is 3 by 2 pixels, so a width of 3 later shows that this very picture was
        // decoded.
        const auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(3, 2));
        for (const std::string name : {"icon", "slice"}) {
            server->Script(Path(name), Reply::Raw(std::string(png.begin(), png.end())));
        }
        server->Script(Path("both"), Reply::Raw(std::string(png.begin(), png.end())).WithDelay(HELD));
        specimen = std::make_shared<const SpecimenInfo>(JSON{{"sid", "1001"},
                                                             {"sname", "洋葱表皮"},
                                                             {"description", nullptr},
                                                             {"smallImgUrl", Url("icon")},
                                                             {"bigImgUrl", Url("slice")}});
    }

    // Path is what the server matches and counts, while Url is what a specimen holds. Both come
    // from the same name, so a test can load a picture and count its requests without spelling out
    // either.
    static std::string Path(const std::string& name) { return "/img/" + name + ".png"; }
    std::string Url(const std::string& name) const { return server->BaseUrl() + Path(name); }
    std::size_t Requests(const std::string& name) const { return server->RequestsTo(Path(name)).size(); }
    fs::path CacheDir() const { return dataDir / "specimen_res"; }

    SpecimenManager& specimens = SpecimenManager::Manager();
    SpecimenManager::Specimen specimen;
};

TEST_F(SpecimenManagerCacheTest, ImagesAnswerNullBeforeInitialize) {
    EXPECT_EQ(Value(specimens.LoadImageAsync(Url("icon"))), nullptr);
    EXPECT_EQ(Value(specimens.LoadSliceImageAsync(Url("slice"))), nullptr);
    EXPECT_FALSE(specimens.IsCached(specimen));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(fs::exists(CacheDir()));
}

TEST_F(SpecimenManagerCacheTest, InitializeCreatesTheCachesOnce) {
    specimens.Initialize();
    // No image has been loaded yet, so the directory is empty, as fs::remove requires.
    ASSERT_TRUE(fs::is_directory(CacheDir()));
    // A second call would make its caches again, and they their directory.
    fs::remove(CacheDir());
    specimens.Initialize();
    EXPECT_FALSE(fs::exists(CacheDir()));
}

TEST_F(SpecimenManagerCacheTest, IconAndSliceCachesServeEachOthersFiles) {
    specimens.Initialize();
    EXPECT_FALSE(specimens.IsCached(specimen));

    ASSERT_NE(Value(specimens.LoadImageAsync(specimen->smallIconURL)), nullptr);
    // The icon alone decides this answer, as the slice has not been fetched at this point.
    EXPECT_TRUE(specimens.IsCached(specimen));
    // The file is named by the MD5 of the whole URL, whichever cache stored it. That is why the
    // slice loader below finds the icon's file and sends no second request.
    EXPECT_TRUE(fs::exists(CacheDir() / (engine::crypto::Md5::HexDigest(specimen->smallIconURL) + ".png.daw")));
    ASSERT_NE(Value(specimens.LoadSliceImageAsync(specimen->smallIconURL)), nullptr);
    EXPECT_EQ(Requests("icon"), 1u);

    // The same check the other way round: the slice cache downloads and the icon cache reads the
    // result.
    const auto slice = Value(specimens.LoadSliceImageAsync(specimen->sliceImageURL));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->Texture()->Width(), 3);
    ASSERT_NE(Value(specimens.LoadImageAsync(specimen->sliceImageURL)), nullptr);
    EXPECT_EQ(Requests("slice"), 1u);
}

TEST_F(SpecimenManagerCacheTest, IconAndSliceRequestsForOneFileShareOneDownload) {
    specimens.Initialize();
    // Both loads start before the loop runs, and the delayed reply keeps the first download open.
    // The second can therefore find neither a finished file nor a decoded picture and has to join
    // the running download.
    const std::vector<engine::Task<std::shared_ptr<engine::Sprite>>> requests{
        specimens.LoadImageAsync(Url("both")), specimens.LoadSliceImageAsync(Url("both"))};
    ASSERT_TRUE(loop.RunUntil(
        [&] { return std::all_of(requests.begin(), requests.end(), [](const auto& task) { return task.IsCompleted(); }); },
        ANSWER_WAIT, 0.0));
    EXPECT_NE(requests[0].Result(), nullptr);
    EXPECT_NE(requests[1].Result(), nullptr);
    EXPECT_EQ(Requests("both"), 1u);
}

}  // namespace
}  // namespace ktplox
