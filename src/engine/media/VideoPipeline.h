#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/VideoDecoder.h"

namespace engine {

// The pictures and sound of one playing video, decoded a few pictures ahead
// of the player's clock on the worker pool and handed out on the main thread
// when that clock reaches them. At most one worker job at a time, so the
// decoder is never used by two threads.
class VideoPipeline : public std::enable_shared_from_this<VideoPipeline> {
public:
    static constexpr std::size_t FRAMES_AHEAD = 4;

    VideoPipeline(std::shared_ptr<VideoDecoder> decoder, std::shared_ptr<std::atomic<bool>> cancel);

    // Main thread. Starts a decoding job unless one runs, enough pictures
    // wait, or the stream has ended; pictures come at width x height.
    void Fill(int width, int height, bool looping);

    // Main thread. The latest picture due by time (older due ones are dropped).
    std::optional<DecodedVideoFrame> TakeFrameDue(double time);
    std::vector<DecodedAudio> TakeAudioDue(double time);
    // How many times a looping video wrapped around by time.
    int TakeLoopsDue(double time);
    // The stream has ended, every picture is out and time has passed the last one.
    bool HasEndedBy(double time);
    // Why decoding stopped, when it failed.
    std::optional<std::string> Failure();

    // Makes a running job and a blocking read give up.
    void Cancel();

private:
    void DecodeAhead(int width, int height, bool looping);
    // Called with the lock held.
    bool NeedsMore() const;

    const std::shared_ptr<VideoDecoder> _decoder;
    const std::shared_ptr<std::atomic<bool>> _cancel;

    std::mutex _mutex;
    std::deque<DecodedVideoFrame> _frames;
    std::deque<DecodedAudio> _audio;
    std::deque<double> _loopPoints;
    bool _jobRunning = false;
    bool _ended = false;
    double _endTime = 0;
    bool _pictureSinceRewind = false;
    std::optional<std::string> _failure;
};

}  // namespace engine
