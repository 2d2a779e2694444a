#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace engine {

// A video that cannot be opened or decoded; the message is FFmpeg's reason
// and never holds the source's address.
class VideoDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One picture of the video as RGBA8, rows top first; time in seconds from
// the start of playback.
struct DecodedVideoFrame {
    double time = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Sound decoded along with the pictures, as AudioSink takes it.
struct DecodedAudio {
    double time = 0;
    std::vector<float> samples;
};

// Reads a video file or an http(s) URL with FFmpeg: the first video stream
// and the first audio stream (track 0). Blocking, so it belongs on a worker;
// not thread-safe, so one worker at a time. Raising the cancel flag makes a
// blocking network read give up.
class VideoDecoder {
public:
    // Each network read may wait this long.
    static constexpr std::int64_t NETWORK_TIMEOUT_MS = 10000;

    // Throws VideoDecodeError when the source is no local path and no http or
    // https URL, or cannot be opened, or holds no decodable video stream.
    VideoDecoder(const std::string& source, std::shared_ptr<const std::atomic<bool>> cancel);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const;
    int Height() const;
    bool HasAudio() const { return _audioCodec != nullptr; }

    // The next picture scaled to width x height; the sound decoded on the way
    // is appended to audio. None at the end of the stream. Throws
    // VideoDecodeError when the stream cannot be decoded.
    std::optional<DecodedVideoFrame> NextFrame(int width, int height, std::vector<DecodedAudio>& audio);

    // Back to the start; later times go on from where the stream ended, so
    // a looping video's clock never runs backwards.
    void Rewind();

    // Playback time at which the latest picture ends.
    double EndTime() const { return _lastFrameEnd; }

private:
    void Open(const std::string& source);
    void Release();
    void OpenCodec(int streamIndex, AVCodecContext*& codec);
    void OpenResampler();
    bool ReadPacket();
    void DecodeAudioPacket(std::vector<DecodedAudio>& audio);
    bool ReceiveVideoFrame();
    DecodedVideoFrame Convert(int width, int height);
    double SecondsOf(std::int64_t timestamp, int streamIndex) const;

    std::shared_ptr<const std::atomic<bool>> _cancel;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _videoCodec = nullptr;
    AVCodecContext* _audioCodec = nullptr;
    SwsContext* _scaler = nullptr;
    SwrContext* _resampler = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    int _videoStream = -1;
    int _audioStream = -1;
    bool _opened = false;
    bool _inputEnded = false;
    double _timeOffset = 0;    // added to stream times: the length of the passes already played
    double _lastFrameEnd = 0;  // end of the latest picture, in playback time
};

}  // namespace engine
