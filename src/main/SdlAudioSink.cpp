/*
 * Plays float samples by queueing them on an SDL audio device; without a device the id stays 0 and
 * the calls do nothing.
 */
#include "main/SdlAudioSink.h"

#include <string>

#include "engine/core/Log.h"

namespace ktplox {

SdlAudioSink::SdlAudioSink() {
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = CHANNELS;
    wanted.samples = 1024;
    // No callback selects SDL's queue mode, and allowing no changes makes SDL convert from the
    // wanted format.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (_device == 0) {
        engine::Log::Warning(std::string("no audio device, videos play silently: ") + SDL_GetError());
        return;
    }
    // SDL opens a device paused.
    SDL_PauseAudioDevice(_device, 0);
}

SdlAudioSink::~SdlAudioSink() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
    }
}

void SdlAudioSink::Write(std::span<const float> samples) {
    if (_device != 0) {
        SDL_QueueAudio(_device, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }
}

void SdlAudioSink::Clear() {
    if (_device != 0) {
        SDL_ClearQueuedAudio(_device);
    }
}

}  // namespace ktplox
