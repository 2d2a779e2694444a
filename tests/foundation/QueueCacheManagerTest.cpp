/*
 * Runs a queue with a single download slot against a scripted local server and checks which URLs
 * wait, in what order they leave the list and how each request ends. The delayed "hold" image is
 * asked for first and takes the slot, so later requests stay listed while a test steps the frame
 * loop by hand. Tests that start several downloads end by running the loop until every task has
 * its answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/CacheManager.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/QueueCacheManager.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Sprite = std::shared_ptr<engine::Sprite>;

// Holds the queue's one slot while a test moves the clock through its polls.
constexpr std::chrono::milliseconds HOLD{2000};

class QueueCacheManagerTest : public testing::AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        StartServer();
        // The replies carry a real image, as the sprites are decoded from them; its width of 2 is
        // checked later.
        const auto bytes = engine::ImageCodec::EncodePNG(engine::Texture2D(2, 2));
        png.assign(bytes.begin(), bytes.end());
        for (const std::string name : {"hold", "a", "b", "c", "p", "x", "free"}) {
            server->Script(Path(name), Reply::Raw(png));
        }
        server->Script(Path("hold"), Reply::Raw(png).WithDelay(HOLD));
    }

    static std::string Path(const std::string& name) { return "/img/" + name + ".png"; }
    std::string Url(const std::string& name) const { return server->BaseUrl() + Path(name); }
    std::string Dir() const { return (dataDir / "specimen_res").string(); }

    std::vector<std::string> Waiting() const {
        std::vector<std::string> names;
        for (const std::string& url : queue.WaitingURLs()) {
            // Takes one character after the last slash, so ".../img/a.png" gives "a". Names used
            // in these lists must therefore differ in their first letter.
            names.push_back(url.substr(url.rfind('/') + 1, 1));
        }
        return names;
    }

    // Frames of a second each until every request has its answer.
    void FinishAll(const std::vector<engine::Task<Sprite>>& tasks) {
        // On a timeout ASSERT_TRUE leaves only this helper, not the test that called it.
        ASSERT_TRUE(loop.RunUntil(
            [&] { return std::all_of(tasks.begin(), tasks.end(), [](const auto& task) { return task.IsCompleted(); }); },
            ANSWER_WAIT, 1.0));
    }

    std::string png;
    // Built before SetUp runs, so Dir() sees dataDir as the base class constructor left it.
    QueueCacheManager queue{Dir(), true, 1};
};

TEST_F(QueueCacheManagerTest, WhileTheSlotIsBusyTheNewestRequestIsHandedOverFirst) {
    std::vector<engine::Task<Sprite>> requests{queue.CacheSprite(Url("hold"))};
    EXPECT_THAT(Waiting(), IsEmpty());
    for (const std::string name : {"a", "b", "c"}) {
        requests.push_back(queue.CacheSprite(Url(name)));
    }
    EXPECT_THAT(Waiting(), ElementsAre("a", "b", "c"));
    // Each frame of one second takes one URL from the back of the list: a, b, c becomes a, b,
    // although "hold" was asked for before them all.
    loop.Step(1, 1.0);
    EXPECT_THAT(Waiting(), ElementsAre("a", "b"));
    loop.Step(1, 1.0);
    EXPECT_THAT(Waiting(), ElementsAre("a"));
    loop.Step(1, 1.0);
    EXPECT_THAT(Waiting(), IsEmpty());

    FinishAll(requests);
    for (const auto& request : requests) {
        EXPECT_NE(request.Result(), nullptr);
    }
}

TEST_F(QueueCacheManagerTest, CachedURLIsServedAtOnceWhileOthersWait) {
    // Puts the encrypted image at the path that a CacheManager with the same arguments computes,
    // so the queue finds it as an earlier download.
    engine::Files::WriteBytes(CacheManager(Dir(), true, 1).GetPathForURL(Url("p")), CryptoUtils::Encrypt(png));
    // A braced list is evaluated from left to right, so "hold" gets the slot and "a" has to wait.
    std::vector<engine::Task<Sprite>> requests{queue.CacheSprite(Url("hold")), queue.CacheSprite(Url("a"))};

    const Sprite cached = Value(queue.CacheSprite(Url("p")));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Texture()->Width(), 2);
    EXPECT_THAT(Waiting(), ElementsAre("a"));
    EXPECT_TRUE(server->RequestsTo(Path("p")).empty());
    FinishAll(requests);
}

TEST_F(QueueCacheManagerTest, URLAskedTwiceIsListedTwiceAndBothRequestsShareItsDownload) {
    std::vector<engine::Task<Sprite>> requests{queue.CacheSprite(Url("hold")), queue.CacheSprite(Url("x")),
                                               queue.CacheSprite(Url("x"))};
    EXPECT_THAT(Waiting(), ElementsAre("x", "x"));
    // One frame clears both entries, whereas three different URLs need a frame each.
    loop.Step(1, 1.0);
    EXPECT_THAT(Waiting(), IsEmpty());

    FinishAll(requests);
    EXPECT_NE(requests[1].Result(), nullptr);
    EXPECT_NE(requests[2].Result(), nullptr);
    EXPECT_EQ(server->RequestsTo(Path("x")).size(), 1u);
}

TEST_F(QueueCacheManagerTest, FreeSlotSendsTheRequestWithoutWaiting) {
    auto request = queue.CacheSprite(Url("free"));
    EXPECT_THAT(Waiting(), IsEmpty());
    EXPECT_NE(Value(request), nullptr);
}

TEST_F(QueueCacheManagerTest, AddressThatNamesNoFileFailsTheRequest) {
    auto request = queue.CacheSprite("ftp://h/a.png");
    ASSERT_TRUE(request.IsCompleted());
    // The call itself does not throw; the task is already completed and hands out the failure when
    // its result is read.
    EXPECT_THROW(request.Result(), UriFormatException);
    EXPECT_THAT(Waiting(), IsEmpty());
}

}  // namespace
}  // namespace ktplox
