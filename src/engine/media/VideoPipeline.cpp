/*
 * Keeps a short queue of decoded pictures and sound between one worker job and the player's
 * thread. Fill starts a job, and DecodeAhead pulls from the decoder until enough pictures wait,
 * the stream ends, decoding fails or the cancel flag is raised. The Take methods then remove
 * whatever the given time has reached. The queues and state flags are shared under _mutex, while
 * NextFrame and Rewind run outside it, so taking a picture does not wait for a decode.
 */
#include "engine/media/VideoPipeline.h"

#include <utility>

#include "engine/core/Workers.h"

namespace engine {

VideoPipeline::VideoPipeline(std::shared_ptr<VideoDecoder> decoder, std::shared_ptr<std::atomic<bool>> cancel)
    : _decoder(std::move(decoder)), _cancel(std::move(cancel)) {}

bool VideoPipeline::NeedsMore() const {
    return !_jobRunning && !_ended && !_failure && _frames.size() < FRAMES_AHEAD && !_cancel->load();
}

void VideoPipeline::Fill(int width, int height, bool looping) {
    {
        std::lock_guard lock(_mutex);
        if (!NeedsMore()) {
            return;
        }
        // Set under the same lock as the check, so two calls cannot both start a job on the one
        // decoder.
        _jobRunning = true;
    }
    // The captured shared pointer keeps the pipeline and its decoder alive until the job ends,
    // even when the player has dropped its own.
    Workers::Enqueue([self = shared_from_this(), width, height, looping] { self->DecodeAhead(width, height, looping); });
}

void VideoPipeline::DecodeAhead(int width, int height, bool looping) {
    std::vector<DecodedAudio> audio;
    while (!_cancel->load()) {
        std::optional<DecodedVideoFrame> picture;
        try {
            picture = _decoder->NextFrame(width, height, audio);
            // A pass that gave no picture is treated as the end, since rewinding it would loop
            // forever.
            if (!picture && looping && _pictureSinceRewind) {
                const double loopPoint = _decoder->EndTime();
                _decoder->Rewind();
                std::lock_guard lock(_mutex);
                _loopPoints.push_back(loopPoint);
                _pictureSinceRewind = false;
                // Sound gathered so far stays in the local vector and is queued with the next
                // result.
                continue;
            }
        } catch (const VideoDecodeError& error) {
            std::lock_guard lock(_mutex);
            _failure = error.what();
            break;
        }
        std::lock_guard lock(_mutex);
        for (auto& chunk : audio) {
            _audio.push_back(std::move(chunk));
        }
        audio.clear();
        if (!picture) {
            _ended = true;
            _endTime = _decoder->EndTime();
            break;
        }
        _pictureSinceRewind = true;
        _frames.push_back(std::move(*picture));
        if (_frames.size() >= FRAMES_AHEAD) {
            break;
        }
    }
    std::lock_guard lock(_mutex);
    _jobRunning = false;
}

std::optional<DecodedVideoFrame> VideoPipeline::TakeFrameDue(double time) {
    std::lock_guard lock(_mutex);
    std::optional<DecodedVideoFrame> due;
    // With pictures at 0.00, 0.04 and 0.08, a time of 0.05 returns the one at 0.04 and leaves 0.08
    // queued.
    while (!_frames.empty() && _frames.front().time <= time) {
        due = std::move(_frames.front());
        _frames.pop_front();
    }
    return due;
}

std::vector<DecodedAudio> VideoPipeline::TakeAudioDue(double time) {
    std::lock_guard lock(_mutex);
    std::vector<DecodedAudio> due;
    while (!_audio.empty() && _audio.front().time <= time) {
        due.push_back(std::move(_audio.front()));
        _audio.pop_front();
    }
    return due;
}

int VideoPipeline::TakeLoopsDue(double time) {
    std::lock_guard lock(_mutex);
    int loops = 0;
    while (!_loopPoints.empty() && _loopPoints.front() <= time) {
        _loopPoints.pop_front();
        ++loops;
    }
    return loops;
}

bool VideoPipeline::HasEndedBy(double time) {
    std::lock_guard lock(_mutex);
    // Pictures may still wait when _ended is set, and the time check lets the last one stay up for
    // its full duration.
    return _ended && _frames.empty() && time >= _endTime;
}

std::optional<std::string> VideoPipeline::Failure() {
    std::lock_guard lock(_mutex);
    return _failure;
}

void VideoPipeline::Cancel() { _cancel->store(true); }

}  // namespace engine
