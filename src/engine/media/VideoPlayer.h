#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/media/AudioSink.h"
#include "engine/media/RenderTexture.h"

namespace engine {

class VideoPipeline;
class VideoDecoder;

// Plays a video file or an http(s) URL into a RenderTexture. Opening and
// decoding run on the worker pool; the pictures are shown at the video's
// pace on the application clock (the manual clock in tests), and every
// event is raised on the main thread. A video that cannot be opened or
// decoded raises errorReceived and stops; nothing here ever waits for the
// network on the main thread.
class VideoPlayer : public Component {
public:
    using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

    // The sink each player with sound gets when it is prepared; null (the
    // default) gives a NullAudioSink. The window's build sets one on its audio device.
    static void SetAudioSinkFactory(AudioSinkFactory factory);

    // A local path or an http or https URL.
    std::string url;
    bool isLooping = false;
    // 0 holds the picture and the clock, 1 plays at the video's pace.
    float playbackSpeed = 1.0f;
    // Drawn into; when none is set, preparing makes one of the video's size.
    std::shared_ptr<RenderTexture> targetTexture;

    Event<> prepareCompleted;
    Event<> started;
    Event<const std::string&> errorReceived;
    // Raised each time the end is reached; a looping video then plays on.
    Event<> loopPointReached;

    // Opens the source; prepareCompleted or errorReceived follows. Nothing
    // when already prepared or preparing.
    void Prepare();
    // Plays, preparing first when needed.
    void Play();
    // Ends playback and forgets the source's state; the next Play prepares again.
    void Stop();

    bool isPrepared() const { return _pipeline != nullptr; }
    bool isPlaying() const { return _playing; }
    // Seconds played since the start, loops included.
    double time() const { return _time; }

    // The sound of track 0 (the only one played).
    void SetDirectAudioMute(int trackIndex, bool mute);
    bool GetDirectAudioMute(int trackIndex) const;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    Task<void> PrepareAsync(std::uint64_t generation);
    void OnPrepared(std::shared_ptr<VideoDecoder> decoder);
    void StartPlayback();
    void Fail(const std::string& message);
    void Present(double time);
    void FillPipeline();

    std::shared_ptr<VideoPipeline> _pipeline;
    std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<AudioSink> _sink;
    std::uint64_t _generation = 0;  // moves on Stop, so a preparation that was stopped is dropped
    bool _preparing = false;
    bool _playWhenPrepared = false;
    bool _playing = false;
    bool _muted = false;
    double _time = 0;
    std::int64_t _lastClockMs = 0;
};

}  // namespace engine
