#pragma once

#include <SDL.h>

#include <span>

#include "engine/media/AudioSink.h"

namespace ktplox {

// A video's sound on the window's audio device, queued as it comes. A
// machine without an audio device hears nothing and plays on.
class SdlAudioSink : public engine::AudioSink {
public:
    SdlAudioSink();
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    void Write(std::span<const float> samples) override;
    void Clear() override;

private:
    SDL_AudioDeviceID _device = 0;
};

}  // namespace ktplox
