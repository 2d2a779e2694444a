/*
 * Tests the queue that fetches specimen icons ahead of use: its order, its pauses after failures
 * and the cases in which it stays idle. The queue is observed from outside, through the requests
 * the server received and through log lines that are counted as text. A usual run loads a scripted
 * list, creates the caches with Initialize, queues icons while a slow first download keeps the
 * queue busy, and waits for a number of finished tasks. Application time moves only when a test
 * steps it, so a pause cannot run out during a wait. The last tests cover fetching the current
 * specimen's icon and slice in advance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountFixture.h"
#include "app/foundation/AppLogger.h"
#include "app/laboratory/SpecimenManager.h"
#include "engine/media/ImageCodec.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Long enough for the queue to be filled while the first icon downloads.
constexpr std::chrono::milliseconds HELD{300};

// Pads to three characters, 1 to s01 and 12 to s12. ServedIcons cuts ids out by that length, and
// no id is the beginning of another when log lines are counted.
std::string TwoDigits(int number) { return (number < 10 ? "s0" : "s") + std::to_string(number); }

class SpecimenIconQueueTest : public testing::AccountFixture {
protected:
    static constexpr int SPECIMEN_COUNT = 12;

    void SetUp() override {
        AccountFixture::SetUp();
        // The queue is watched through its Verbose lines.
        AppLogger::Default().SetLogEnable(true);
        // Logging in loads the specimen list too. Refusing that one request leaves the list
        // unloaded, so the load made by the test is the one that fills it.
        server->ScriptOnce("/talmorith/userSpecimenList", Reply::Api(500001, "busy"));
        user = LogIn();
    }

    void TearDown() override {
        // The logger is shared through Default, so the extra output is switched off again for
        // tests that follow.
        AppLogger::Default().SetLogEnable(false);
        AccountFixture::TearDown();
    }

    // Specimens s01 to s12 whose icons the server scripts, loaded before the
    // caches exist, so nothing is fetched ahead.
    void LoadScriptedList() {
        const auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(2, 2));
        JSON list = JSON::array();
        for (int number = 1; number <= SPECIMEN_COUNT; ++number) {
            const std::string id = TwoDigits(number);
            server->Script(IconPath(id), Reply::Raw(std::string(png.begin(), png.end()), "image/png"));
            list.push_back({{"sid", id},
                            {"sname", "标本" + id},
                            {"description", nullptr},
                            {"smallImgUrl", server->BaseUrl() + IconPath(id)},
                            {"bigImgUrl", server->BaseUrl() + "/slices/" + id + ".png"}});
        }
        server->ScriptOnce("/talmorith/userSpecimenList", Reply::Success({{"list", list}}));
        // The list request is then cleared away, so what the server records from here on belongs
        // to the test.
        Value(specimens.LoadAsync(user));
        server->ClearRequests();
    }

    static std::string IconPath(const std::string& id) { return "/icons/" + id + ".png"; }

    void Queue(const std::string& id) { specimens.AddCacheTask(specimens.QuerySpecimenById(id)); }

    // The ids whose icons were asked for, in order.
    std::vector<std::string> ServedIcons() const {
        std::vector<std::string> ids;
        for (const auto& request : server->Requests()) {
            if (request.path.rfind("/icons/", 0) == 0) {
                // The prefix /icons/ is 7 characters long and the ids have 3, so /icons/s04.png
                // gives s04.
                ids.push_back(request.path.substr(7, 3));
            }
        }
        return ids;
    }

    std::size_t Count(const std::string& text) const {
        const std::string logged = LoggedText();
        std::size_t count = 0;
        for (std::size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // The dash closes the id, as the log writes a specimen as id-name.
    std::size_t Started(const std::string& id) const { return Count("start cache task: " + id + "-"); }
    // A failed download writes this line as well, so the count is of attempts ended, not of icons
    // obtained. An empty id counts the attempts of every specimen.
    std::size_t Finished(const std::string& id = "") const { return Count("finish cache task: " + id); }

    // Runs with the clock standing still until count downloads have ended.
    void WaitFinished(std::size_t count, const std::string& id = "") {
        // A failed ASSERT leaves only this helper; the test goes on and its later checks run.
        ASSERT_TRUE(loop.RunUntil([&] { return Finished(id) >= count; }, ANSWER_WAIT, 0.0)) << id;
    }

    // Busy with s12, four or eleven icons are queued; the newest fails once.
    std::vector<std::string> ServeWithOneFailure(int queued) {
        const auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(2, 2));
        server->Script(IconPath("s12"), Reply::Raw(std::string(png.begin(), png.end())).WithDelay(HELD));
        const std::string failing = TwoDigits(queued);
        // The one-time 404 is used up by the first request. The second falls back to the picture
        // that LoadScriptedList scripted for the same path.
        server->ScriptOnce(IconPath(failing), Reply::Status(404));
        Queue("s12");
        for (int number = 1; number <= queued; ++number) {
            Queue(TwoDigits(number));
        }
        // The two are s12 and the failing icon, which was queued last and so goes first. Waiting
        // for exactly these puts the step below inside the pause.
        WaitFinished(2);
        loop.Step(1, 1.0);  // the pause after the failure
        // One attempt for s12, one for each queued icon and one repeat: 4 queued make 6, and 11
        // make 13.
        WaitFinished(static_cast<std::size_t>(queued) + 2);
        EXPECT_TRUE(specimens.IsCached(specimens.QuerySpecimenById(failing)));
        return ServedIcons();
    }

    SpecimenManager& specimens = SpecimenManager::Manager();
    std::shared_ptr<UserInfo> user;
};

TEST_F(SpecimenIconQueueTest, TheIconAskedForLastIsFetchedFirst) {
    LoadScriptedList();
    specimens.Initialize();
    const auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(2, 2));
    server->Script(IconPath("s12"), Reply::Raw(std::string(png.begin(), png.end())).WithDelay(HELD));

    Queue("s12");
    // Asking for s01 again moves it to the front instead of adding it twice.
    for (const char* id : {"s01", "s02", "s03", "s01"}) {
        Queue(id);
    }
    WaitFinished(4);

    EXPECT_THAT(ServedIcons(), ElementsAre("s12", "s01", "s03", "s02"));
    // This line can only come from the second request for s01: s01, s02 and s03 are waiting, and
    // s12, already downloading, is not counted.
    EXPECT_THAT(LoggedText(), HasSubstr("add cache task: s01-标本s01, tasks count: 3"));
}

TEST_F(SpecimenIconQueueTest, AFailedIconOfFourWaitsBehindTheOthers) {
    LoadScriptedList();
    specimens.Initialize();
    // s04 fails first and is put behind s03, s02 and s01, so its repeat ends the list.
    EXPECT_THAT(ServeWithOneFailure(4), ElementsAre("s12", "s04", "s03", "s02", "s01", "s04"));
}

TEST_F(SpecimenIconQueueTest, AFailedIconWaitsBehindNineOthersAtMost) {
    LoadScriptedList();
    specimens.Initialize();
    // After failing, s11 lets the nine icons s10 to s02 pass but not the tenth, s01. A failing
    // icon is thus put off without being left to the end of a long queue.
    EXPECT_THAT(ServeWithOneFailure(11),
                ElementsAreArray({"s12", "s11", "s10", "s09", "s08", "s07", "s06", "s05", "s04", "s03", "s02", "s11",
                                  "s01"}));
}

TEST_F(SpecimenIconQueueTest, NothingIsQueuedWithoutTheCacheOrForACachedIcon) {
    LoadScriptedList();
    Queue("s01");
    EXPECT_EQ(Count("add cache task"), 0u) << "before the caches exist";

    specimens.Initialize();
    const auto specimen = specimens.QuerySpecimenById("s01");
    // Loading the icon directly puts it in the cache without going through the queue, so the
    // counts below still start from zero.
    ASSERT_NE(Value(specimen->GetSmallIconAsync()), nullptr);
    server->ClearRequests();
    Queue("s01");

    EXPECT_EQ(Count("add cache task"), 0u);
    EXPECT_EQ(Count("start cache task"), 0u);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(SpecimenIconQueueTest, AFailingIconIsRetriedAfterGrowingPausesUnlessAnotherIsAskedFor) {
    LoadScriptedList();
    specimens.Initialize();
    server->Script(IconPath("s02"), Reply::Status(404));
    Queue("s02");
    WaitFinished(1, "s02");

    constexpr double JUST_BEFORE = 0.01;
    std::size_t attempts = 1;
    // The pause doubles from 1 to 2 to 4 seconds and then stays at 5 instead of reaching 8. Each
    // is stepped in two parts, such as 3.99 and 0.01, to show that the retry starts neither early
    // nor late.
    for (const double pause : {1.0, 2.0, 4.0, 5.0, 5.0}) {
        SCOPED_TRACE(pause);
        loop.Step(1, pause - JUST_BEFORE);
        EXPECT_EQ(Started("s02"), attempts) << "too early";
        loop.Step(1, JUST_BEFORE);
        EXPECT_EQ(Started("s02"), ++attempts);
        WaitFinished(attempts, "s02");
    }

    // Asked for during the pause: fetched at once, and the failing icon right after it.
    Queue("s03");
    // No time has been stepped since the last failure, so this start shows that a new request
    // breaks into the 5 second pause.
    EXPECT_EQ(Started("s03"), 1u);
    WaitFinished(1, "s03");
    // The waits stand still in application time, so this attempt, the seventh, also came without
    // its pause running out.
    WaitFinished(++attempts, "s02");
    EXPECT_TRUE(specimens.IsCached(specimens.QuerySpecimenById("s03")));
    loop.Step(1, 1.0 - JUST_BEFORE);
    EXPECT_EQ(Started("s02"), attempts) << "a success starts the pauses again from the shortest";
    loop.Step(1, JUST_BEFORE);
    EXPECT_EQ(Started("s02"), ++attempts);
    WaitFinished(attempts, "s02");

    // The server recovers; every pause ends.
    const auto png = engine::ImageCodec::EncodePNG(engine::Texture2D(2, 2));
    // The eighth attempt was the second failure since s03 succeeded, so the next pause is 2
    // seconds, which the step below covers.
    server->Script(IconPath("s02"), Reply::Raw(std::string(png.begin(), png.end())));
    loop.Step(1, 2.0);
    WaitFinished(attempts + 1, "s02");
    EXPECT_TRUE(specimens.IsCached(specimens.QuerySpecimenById("s02")));
    loop.Step(1, 5.0);
}

class SpecimenPreCacheTest : public SpecimenIconQueueTest {
protected:
    static constexpr const char* ICON = "/specimens/1001/icon.png";
    static constexpr const char* SLICE = "/specimens/1001/slice.png";
};

TEST_F(SpecimenPreCacheTest, TheFirstLoadFetchesTheCurrentSpecimensIconAndSlice) {
    // With the caches made before the load, the load itself starts the fetching. The base fixture
    // had the login's load refused, so this is the first list to arrive.
    specimens.Initialize();
    // A refused slice ends the fetch without a picture to decode.
    server->Script(SLICE, Reply::Status(404));

    Value(specimens.LoadAsync(user));

    ASSERT_TRUE(WaitForRequests(ICON, 1));
    ASSERT_TRUE(WaitForRequests(SLICE, 1));
    WaitFinished(1, "1001");
    // The slice is not a queue task and writes no finish line, so its refusal is seen through this
    // message.
    ASSERT_TRUE(loop.RunUntil([&] { return Count("cache file fail") == 1; }, ANSWER_WAIT, 0.0));
    EXPECT_TRUE(specimens.IsCached(specimens.CurrentSpecimen()));
    EXPECT_EQ(server->RequestsTo("/specimens/1002/icon.png").size(), 0u) << "only the current specimen";
}

TEST_F(SpecimenPreCacheTest, PreCachedPicturesAreServedWithoutAnotherRequest) {
    Value(specimens.LoadAsync(user));
    const auto specimen = specimens.CurrentSpecimen();
    // Without caches both getters answer null and send nothing, as the single request for each
    // picture at the end confirms. The nulls are not remembered either, since the same specimen
    // later returns its pictures.
    EXPECT_EQ(Value(specimen->GetSmallIconAsync()), nullptr) << "no caches yet";
    EXPECT_EQ(Value(specimen->GetSliceImageAsync()), nullptr) << "no caches yet";
    specimens.Initialize();

    Value(specimens.PreCache());
    WaitFinished(1, "1001");

    const auto slice = Value(specimen->GetSliceImageAsync());
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->Texture()->Width(), 1024);
    const auto icon = Value(specimen->GetSmallIconAsync());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Texture()->Width(), 160);
    EXPECT_EQ(server->RequestsTo(ICON).size(), 1u);
    EXPECT_EQ(server->RequestsTo(SLICE).size(), 1u);
}

}  // namespace
}  // namespace ktplox
