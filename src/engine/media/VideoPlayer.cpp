/*
 * Drives playback from the main thread, leaving the opening and decoding to workers. Prepare opens
 * a decoder, OnPrepared builds the sink and pipeline from it, and each Update advances _time and
 * presents what has come due. Stop returns the player to its unprepared state, and raising
 * _generation there makes a preparation still under way drop its result. Listeners may call back
 * into the player, so code that goes on after an event checks _pipeline again.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoPipeline.h"

namespace engine {
namespace {

VideoPlayer::AudioSinkFactory& SinkFactory() {
    static VideoPlayer::AudioSinkFactory factory;
    return factory;
}

std::unique_ptr<AudioSink> MakeSink() {
    if (const auto& factory = SinkFactory()) {
        if (auto sink = factory()) {
            return sink;
        }
    }
    return std::make_unique<NullAudioSink>();
}

}  // namespace

void VideoPlayer::SetAudioSinkFactory(AudioSinkFactory factory) { SinkFactory() = std::move(factory); }

void VideoPlayer::Prepare() {
    if (_preparing || _pipeline) {
        return;
    }
    _preparing = true;
    StartTask(PrepareAsync(_generation));
}

Task<void> VideoPlayer::PrepareAsync(std::uint64_t generation) {
    // The worker gets copies of the address and the flag, so a later change to url or a Stop that
    // replaces _cancel does not alter this opening.
    auto opening = RunOnWorker([source = url, cancel = _cancel] { return std::make_shared<VideoDecoder>(source, cancel); });
    std::shared_ptr<VideoDecoder> decoder;
    std::string failure;
    try {
        decoder = co_await std::move(opening);
    } catch (...) {
        failure = Log::DescribeException(std::current_exception());
    }
    // Comes before any member is touched, because a newer Prepare may already own _preparing. A
    // task begun at generation 3 finds 4 after a Stop and leaves.
    if (generation != _generation) {
        co_return;
    }
    _preparing = false;
    if (!decoder) {
        Fail(failure);
        co_return;
    }
    OnPrepared(std::move(decoder));
}

void VideoPlayer::OnPrepared(std::shared_ptr<VideoDecoder> decoder) {
    if (!targetTexture) {
        targetTexture = std::make_shared<RenderTexture>(decoder->Width(), decoder->Height());
    }
    _sink = decoder->HasAudio() ? MakeSink() : nullptr;
    _pipeline = std::make_shared<VideoPipeline>(std::move(decoder), _cancel);
    FillPipeline();
    prepareCompleted.Invoke();
    // A listener that called Stop has reset _pipeline; one that called Play has already started
    // playback, which StartPlayback then leaves as it is.
    if (std::exchange(_playWhenPrepared, false) && _pipeline) {
        StartPlayback();
    }
}

void VideoPlayer::Play() {
    if (!_pipeline) {
        _playWhenPrepared = true;
        Prepare();
        return;
    }
    StartPlayback();
}

void VideoPlayer::StartPlayback() {
    if (_playing) {
        return;
    }
    if (_pipeline->HasEndedBy(_time)) {
        // Played to its end: a new Play starts from the beginning.
        Stop();
        // Stop has dropped the pipeline, so this goes through a fresh preparation and starts when
        // that completes.
        Play();
        return;
    }
    _playing = true;
    // Time that passed between preparing and playing must not count as played.
    _lastClockMs = Application::NowMilliseconds();
    FillPipeline();
    started.Invoke();
}

void VideoPlayer::Stop() {
    _cancel->store(true);
    // A new flag is made instead of lowering the old one, which a running job still holds and must
    // go on seeing as raised.
    _cancel = std::make_shared<std::atomic<bool>>(false);
    _pipeline.reset();
    if (_sink) {
        _sink->Clear();
    }
    _sink.reset();
    ++_generation;
    _preparing = false;
    _playWhenPrepared = false;
    _playing = false;
    _time = 0;
}

void VideoPlayer::Fail(const std::string& message) {
    // Stopping first lets a listener call Play from errorReceived without having its new
    // preparation undone.
    Stop();
    errorReceived.Invoke(message);
}

void VideoPlayer::SetDirectAudioMute(int trackIndex, bool mute) {
    if (trackIndex != 0) {
        return;
    }
    _muted = mute;
    if (mute && _sink) {
        _sink->Clear();
    }
}

bool VideoPlayer::GetDirectAudioMute(int trackIndex) const { return trackIndex == 0 && _muted; }

void VideoPlayer::OnEnable() { _lastClockMs = Application::NowMilliseconds(); }

void VideoPlayer::Update() {
    if (!_pipeline || !_playing) {
        return;
    }
    const std::int64_t now = Application::NowMilliseconds();
    // 40 ms at speed 1.5 adds 0.06 seconds; a negative speed counts as 0.
    _time += static_cast<double>(now - _lastClockMs) / 1000.0 * std::max(0.0f, playbackSpeed);
    _lastClockMs = now;
    if (const auto failure = _pipeline->Failure()) {
        Fail(*failure);
        return;
    }
    Present(_time);
    for (int loops = _pipeline->TakeLoopsDue(_time); loops > 0 && _pipeline; --loops) {
        loopPointReached.Invoke();
    }
    if (!_pipeline) {
        return;  // a listener stopped the video
    }
    if (_pipeline->HasEndedBy(_time)) {
        // Cleared before the event, so a listener's Play reaches the restart in StartPlayback.
        _playing = false;
        loopPointReached.Invoke();
        return;
    }
    FillPipeline();
}

void VideoPlayer::Present(double time) {
    // Pictures decoded before the target changed size are dropped, as the copy needs matching
    // dimensions.
    if (auto picture = _pipeline->TakeFrameDue(time);
        picture && targetTexture && picture->width == targetTexture->Width() &&
        picture->height == targetTexture->Height()) {
        std::memcpy(targetTexture->Surface().Pixels().data(), picture->rgba.data(), picture->rgba.size());
    }
    for (const DecodedAudio& chunk : _pipeline->TakeAudioDue(time)) {
        // Muted sound is still taken from the queue, so unmuting goes on at the current time and
        // not with a backlog.
        if (_sink && !_muted) {
            _sink->Write(chunk.samples);
        }
    }
}

void VideoPlayer::FillPipeline() {
    if (_pipeline && targetTexture) {
        _pipeline->Fill(targetTexture->Width(), targetTexture->Height(), isLooping);
    }
}

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace engine
