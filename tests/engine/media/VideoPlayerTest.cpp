/*
 * Plays a short generated clip through VideoPlayer and watches it from outside: the fixture counts
 * the player's events, a recording sink counts the audio samples, and the colour at the centre of
 * the target texture tells which second is showing. The Loop drives time; tests pass a step of 0
 * while waiting for preparation or decoding, so that the play clock does not advance. The sink
 * factory is static, so it is set before the player is made and cleared again after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/VideoClip.h"
#include "engine/io/Settings.h"
#include "engine/core/Node.h"
#include "engine/core/testing/Loop.h"
#include "engine/media/VideoPlayer.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace engine {
namespace {

constexpr std::chrono::seconds WAIT{20};

// Keeps what the player hands to the speakers.
class RecordingSink : public AudioSink {
public:
    // The count is shared with the fixture, so a test can still read it after the player has
    // dropped the sink.
    explicit RecordingSink(std::shared_ptr<std::size_t> written) : _written(std::move(written)) {}
    void Write(std::span<const float> samples) override { *_written += samples.size(); }
    void Clear() override {}

private:
    std::shared_ptr<std::size_t> _written;
};

// The suite's 2 s clip: red for the first second, blue for the second.
const std::string& ClipBytes() {
    static const std::string bytes = devserver::VideoClip::EncodeMp4({});
    return bytes;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clipPath = (dir / "clip.mp4").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the player opens it.
        std::ofstream(clipPath, std::ios::binary) << ClipBytes();
        VideoPlayer::SetAudioSinkFactory([written = samplesHeard] { return std::make_unique<RecordingSink>(written); });
        player = Node::Create("Video")->AddComponent<VideoPlayer>();
        player->prepareCompleted.Add([this] { ++prepared; });
        player->started.Add([this] { ++startedCount; });
        player->loopPointReached.Add([this] { ++ends; });
        player->errorReceived.Add([this](const std::string& message) { errors.push_back(message); });
    }

    void TearDown() override { VideoPlayer::SetAudioSinkFactory(nullptr); }

    // Needs a target texture, so call it once preparation has finished.
    Color32 Centre() const {
        const Texture2D& surface = player->targetTexture->Surface();
        return surface.GetPixel(surface.Width() / 2, surface.Height() / 2);
    }
    // The limits are wide because video encoding shifts colours; an even mix of the two passes
    // neither.
    static bool IsRed(Color32 c) { return c.r > 150 && c.b < 90; }
    static bool IsBlue(Color32 c) { return c.b > 150 && c.r < 90; }

    // Moves the clock to the given play time, then lets the decoder catch up
    // with the clock standing still.
    bool ShowsAt(double seconds, bool (*looks)(Color32)) {
        // Play time is not rewound here, so calls within a test must go forward in time.
        loop.RunUntil([&] { return player->time() >= seconds; }, WAIT);
        return loop.RunUntil([&] { return looks(Centre()); }, WAIT, 0.0);
    }

    TempDir dir;
    testing::Loop loop;
    std::string clipPath;
    std::shared_ptr<std::size_t> samplesHeard = std::make_shared<std::size_t>(0);
    VideoPlayer* player = nullptr;
    int prepared = 0;
    int startedCount = 0;
    int ends = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, PlaysAtTheVideosPaceToItsEnd) {
    player->url = clipPath;
    player->Prepare();
    ASSERT_TRUE(loop.RunUntil([&] { return player->isPrepared(); }, WAIT, 0.0));
    EXPECT_EQ(prepared, 1);
    ASSERT_TRUE(player->targetTexture);
    EXPECT_EQ(player->targetTexture->Width(), 64);
    EXPECT_EQ(player->targetTexture->Height(), 112);

    player->Play();
    EXPECT_EQ(startedCount, 1);
    EXPECT_TRUE(ShowsAt(0.9, IsRed));
    EXPECT_TRUE(ShowsAt(1.5, IsBlue));
    ASSERT_TRUE(loop.RunUntil([&] { return ends == 1; }, WAIT));
    // The clip lasts 2 s. The small tolerance allows for rounding, and the upper bound shows that
    // the clock stops near the end.
    EXPECT_GE(player->time(), 2.0 - 1e-6);
    EXPECT_LT(player->time(), 2.2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GT(*samplesHeard, 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, PlayPreparesFirstAndSpeedZeroHoldsTheClock) {
    player->url = clipPath;
    player->Play();
    ASSERT_TRUE(loop.RunUntil([&] { return player->isPlaying(); }, WAIT, 0.0));
    EXPECT_EQ(prepared, 1);
    loop.Step(6);
    player->playbackSpeed = 0.0f;
    // Speed zero is not a pause: 30 further steps leave the time exactly equal while isPlaying()
    // stays true.
    const double held = player->time();
    loop.Step(30);
    EXPECT_EQ(player->time(), held);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ALoopingVideoReachesItsEndAndPlaysOn) {
    player->url = clipPath;
    player->isLooping = true;
    player->Play();
    ASSERT_TRUE(loop.RunUntil([&] { return ends == 2; }, WAIT));
    EXPECT_TRUE(player->isPlaying());
    // time() adds up over the passes, 2 * 2 s = 4, so 4.5 is half a second into the next pass,
    // where the clip is red.
    EXPECT_GE(player->time(), 4.0 - 1e-6);
    // The second pass shows the clip from its start again.
    EXPECT_TRUE(ShowsAt(4.5, IsRed));
}

TEST_F(VideoPlayerTest, AMutedTrackIsNotHeardButPlaysOn) {
    player->url = clipPath;
    player->SetDirectAudioMute(0, true);
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    EXPECT_FALSE(player->GetDirectAudioMute(1));
    player->Play();
    ASSERT_TRUE(loop.RunUntil([&] { return ends == 1; }, WAIT));
    // Muted means that nothing reaches the sink; writing silence would count as well.
    EXPECT_EQ(*samplesHeard, 0u);

    player->SetDirectAudioMute(0, false);
    player->Play();
    ASSERT_TRUE(loop.RunUntil([&] { return *samplesHeard > 0; }, WAIT));
}

TEST_F(VideoPlayerTest, SourcesThatCannotBePlayedRaiseTheErrorEvent) {
    std::ofstream(dir / "corrupt.mp4", std::ios::binary) << std::string(4096, '\x5a');
    std::ofstream(dir / "truncated.mp4", std::ios::binary) << ClipBytes().substr(0, 200);
    // The last two name a clip that does play from its plain path, so it is the form of the
    // address that is refused.
    for (const std::string& source : {(dir / "corrupt.mp4").string(), (dir / "truncated.mp4").string(),
                                     (dir / "missing.mp4").string(), std::string("file://") + clipPath,
                                     std::string("concat:") + clipPath}) {
        SCOPED_TRACE(source);
        // An error left from the previous source would end the wait at once.
        errors.clear();
        player->url = source;
        player->Play();
        ASSERT_TRUE(loop.RunUntil([&] { return !errors.empty(); }, WAIT, 0.0));
        EXPECT_FALSE(errors.front().empty());
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isPlaying());
    }
    EXPECT_EQ(prepared, 0);
}

TEST_F(VideoPlayerTest, AStoppedPreparationRaisesNothing) {
    player->url = clipPath;
    player->Prepare();
    player->Stop();
    // The condition never holds, so this spends the full 300 ms, giving a late result time to
    // surface.
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(300), 0.0);
    EXPECT_EQ(prepared, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, PlaysFromAnHttpsAddressOnlyWithATrustedCertificate) {
    const TestCertificate certificate = TestCertificate::Create(dir.Path().string());
    devserver::ServerOptions options;
    options.certPath = certificate.certPath;
    options.keyPath = certificate.keyPath;
    devserver::Server server(options);
    server.Script("/clip.mp4", devserver::Reply::Raw(ClipBytes(), "video/mp4"));
    server.Start();

    player->url = server.BaseUrl() + "/clip.mp4";
    player->Play();
    // The test's certificate authority is not in ca_bundle yet, so the connection must fail.
    ASSERT_TRUE(loop.RunUntil([&] { return !errors.empty(); }, WAIT, 0.0));
    EXPECT_EQ(prepared, 0);

    Settings::Set("ca_bundle", certificate.caPath);
    player->Play();
    const bool played = loop.RunUntil([&] { return ends == 1; }, WAIT);
    // Undone before the ASSERT, which returns on failure and would leave the setting to later
    // tests.
    Settings::Unset("ca_bundle");
    ASSERT_TRUE(played);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(server.RequestsTo("/clip.mp4").size() >= 1, true);
    server.Stop();
}

}  // namespace
}  // namespace engine
