#pragma once

#include <span>

namespace engine {

// Where a video's sound goes: interleaved float samples at SAMPLE_RATE with
// CHANNELS channels, handed over on the main thread at the moment the
// player's clock reaches them. The window's build plugs in a sink on its
// audio device; without one the samples go to a NullAudioSink and playback
// still runs on the application clock.
class AudioSink {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;

    virtual ~AudioSink() = default;

    virtual void Write(std::span<const float> samples) = 0;
    // Drops what was written and not yet heard (the video stopped).
    virtual void Clear() = 0;
};

// Hears nothing.
class NullAudioSink : public AudioSink {
public:
    void Write(std::span<const float>) override {}
    void Clear() override {}
};

}  // namespace engine
