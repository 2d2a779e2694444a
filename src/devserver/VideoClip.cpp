/*
 * Encodes a synthetic clip with FFmpeg and returns the MP4 bytes. ClipWriter owns the muxer, one
 * reusable frame and packet, and a track per encoder; it is meant for a single Write call. Write
 * opens the streams, writes the header, alternates pictures with enough sound to keep up, flushes
 * both encoders and writes the trailer. All packets reach the muxer through Encode, and FFmpeg
 * errors become exceptions that the destructors clean up after.
 */
#include "devserver/VideoClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace devserver {
namespace {

constexpr int SAMPLE_RATE = 48000;
constexpr double TONE_HZ = 440.0;
constexpr float TONE_LEVEL = 0.2f;

// Returns null when the FFmpeg build has neither encoder, so callers must check.
const AVCodec* VideoEncoder() {
    if (const AVCodec* h264 = avcodec_find_encoder_by_name("libx264")) {
        return h264;
    }
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// FFmpeg reports errors as negative numbers; zero and positive results, such as those of a
// successful header write, pass.
void Check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string("video clip: ") + what + ": " + text);
    }
}

// Rounds first, then limits to a byte: 235.045 gives 235 and -3 gives 0.
std::uint8_t Clamp(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// One encoder and its stream in the file.
struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    // Frees only the encoder, and does nothing when it is null; the stream belongs to the format
    // context.
    ~Track() { avcodec_free_context(&codec); }
};

class ClipWriter {
public:
    explicit ClipWriter(const VideoClipShape& shape) : _shape(shape) {
        Check(avformat_alloc_output_context2(&_format, nullptr, "mp4", nullptr), "no mp4 muxer");
        Check(avio_open_dyn_buf(&_format->pb), "no memory buffer");
        _frame = av_frame_alloc();
        _packet = av_packet_alloc();
        if (!_frame || !_packet) {
            throw std::runtime_error("video clip: out of memory");
        }
    }

    ~ClipWriter() {
        // The buffer is still open only when Write did not reach its end, for example after an
        // exception.
        if (_format && _format->pb) {
            std::uint8_t* buffer = nullptr;
            avio_close_dyn_buf(_format->pb, &buffer);
            av_free(buffer);
        }
        avformat_free_context(_format);
        av_packet_free(&_packet);
        av_frame_free(&_frame);
    }

    std::string Write() {
        OpenVideo();
        if (_shape.withSound) {
            OpenAudio();
        }
        AVDictionary* options = nullptr;
        // A new fragment starts at each video keyframe, and the index at the front holds no
        // samples.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        const int header = avformat_write_header(_format, &options);
        // Freed before the result is checked, because Check may throw.
        av_dict_free(&options);
        Check(header, "header");

        const int frames = static_cast<int>(std::lround(_shape.seconds * _shape.framesPerSecond));
        for (int index = 0; index < frames; ++index) {
            EncodePicture(index);
            if (_audio.codec) {
                // Sound follows the pictures so that the muxer gets both tracks at a similar time.
                // At 30 frames per second the first picture asks for 1600 samples; with 1024 per
                // frame, two frames are written (2048), and the next picture's target of 3200
                // brings the count to 4096. Multiplying before dividing keeps rounding errors from
                // adding up.
                EncodeSoundUntil(static_cast<std::int64_t>(index + 1) * SAMPLE_RATE / _shape.framesPerSecond);
            }
        }
        // A null frame tells the encoder that no more input comes, so it hands out the packets it
        // still holds. This must happen before the trailer.
        Encode(_video, nullptr);
        if (_audio.codec) {
            Encode(_audio, nullptr);
        }
        Check(av_write_trailer(_format), "trailer");
        std::uint8_t* buffer = nullptr;
        const int size = avio_close_dyn_buf(_format->pb, &buffer);
        // Closing has already freed the context, so the pointer is cleared to keep the destructor
        // from closing it again.
        _format->pb = nullptr;
        std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::max(size, 0)));
        av_free(buffer);
        return bytes;
    }

private:
    // The track's encoder context must be allocated and configured before this call. The global
    // header flag has to be set before opening, and the parameters can be copied only afterwards,
    // because opening fills in the extra data they carry.
    void AddStream(Track& track, const AVCodec* encoder) {
        track.stream = avformat_new_stream(_format, nullptr);
        if (!track.stream) {
            throw std::runtime_error("video clip: no stream");
        }
        if (_format->oformat->flags & AVFMT_GLOBALHEADER) {
            track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        Check(avcodec_open2(track.codec, encoder, nullptr), "encoder");
        Check(avcodec_parameters_from_context(track.stream->codecpar, track.codec), "stream parameters");
        track.stream->time_base = track.codec->time_base;
    }

    void OpenVideo() {
        const AVCodec* encoder = VideoEncoder();
        if (!encoder) {
            throw std::runtime_error("video clip: no video encoder");
        }
        _video.codec = avcodec_alloc_context3(encoder);
        if (!_video.codec) {
            throw std::runtime_error("video clip: out of memory");
        }
        _video.codec->width = _shape.width;
        _video.codec->height = _shape.height;
        _video.codec->time_base = {1, _shape.framesPerSecond};
        _video.codec->framerate = {_shape.framesPerSecond, 1};
        _video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // A keyframe at least once a second, which also bounds the length of a fragment.
        _video.codec->gop_size = _shape.framesPerSecond;
        // Without B-frames, packets leave in display order.
        _video.codec->max_b_frames = 0;
        _video.codec->bit_rate = 4'000'000;
        // The result is ignored on purpose: an encoder without this option returns an error and
        // keeps its defaults.
        av_opt_set(_video.codec->priv_data, "preset", "ultrafast", 0);
        AddStream(_video, encoder);
    }

    void OpenAudio() {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!encoder) {
            throw std::runtime_error("video clip: no AAC encoder");
        }
        _audio.codec = avcodec_alloc_context3(encoder);
        if (!_audio.codec) {
            throw std::runtime_error("video clip: out of memory");
        }
        _audio.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        _audio.codec->sample_rate = SAMPLE_RATE;
        _audio.codec->bit_rate = 64000;
        _audio.codec->time_base = {1, SAMPLE_RATE};
        av_channel_layout_default(&_audio.codec->ch_layout, 2);
        AddStream(_audio, encoder);
    }

    void EncodePicture(int index) {
        _frame->format = AV_PIX_FMT_YUV420P;
        _frame->width = _shape.width;
        _frame->height = _shape.height;
        // Format and size must be set first, as the buffer is allocated from them.
        Check(av_frame_get_buffer(_frame, 0), "picture buffer");
        const int second = index / _shape.framesPerSecond;
        // With two colours at 30 frames per second, frame 65 is in second 2, and 2 % 2 picks the
        // first colour again.
        const engine::Color32 colour = _shape.colours[static_cast<std::size_t>(second) % _shape.colours.size()];
        const double r = colour.r;
        const double g = colour.g;
        const double b = colour.b;
        // Converts to limited-range YUV: black gives luma 16, white about 235, and greys give 128
        // in both chroma planes.
        const double luma = 0.257 * r + 0.504 * g + 0.098 * b + 16;
        const std::uint8_t u = Clamp(-0.148 * r - 0.291 * g + 0.439 * b + 128);
        const std::uint8_t v = Clamp(0.439 * r - 0.368 * g - 0.071 * b + 128);
        for (int y = 0; y < _shape.height; ++y) {
            // Rows are linesize bytes apart, which may be more than the width because of padding.
            std::uint8_t* row = _frame->data[0] + static_cast<std::ptrdiff_t>(y) * _frame->linesize[0];
            for (int x = 0; x < _shape.width; ++x) {
                // Adds -12 to 11 to the luma; the index term shifts the pattern from frame to
                // frame.
                row[x] = Clamp(luma + ((x * 7 + y * 13 + index * 5) % 24) - 12);
            }
        }
        for (int plane = 1; plane <= 2; ++plane) {
            // The chroma planes have half the size in both directions, rounded up to cover an odd
            // last row or column.
            for (int y = 0; y < (_shape.height + 1) / 2; ++y) {
                std::uint8_t* row = _frame->data[plane] + static_cast<std::ptrdiff_t>(y) * _frame->linesize[plane];
                std::fill_n(row, (_shape.width + 1) / 2, plane == 1 ? u : v);
            }
        }
        _frame->pts = index;
        Encode(_video, _frame);
        // Releases the buffer so the same frame object can serve for sound next; the encoder holds
        // its own reference if it still needs the data.
        av_frame_unref(_frame);
    }

    void EncodeSoundUntil(std::int64_t sampleEnd) {
        // A frame size of 0 means that the encoder takes any number of samples, so 1024 is used.
        const int frameSize = _audio.codec->frame_size > 0 ? _audio.codec->frame_size : 1024;
        while (_samplesWritten < sampleEnd) {
            _frame->format = AV_SAMPLE_FMT_FLTP;
            _frame->nb_samples = frameSize;
            _frame->sample_rate = SAMPLE_RATE;
            Check(av_channel_layout_copy(&_frame->ch_layout, &_audio.codec->ch_layout), "channel layout");
            Check(av_frame_get_buffer(_frame, 0), "sound buffer");
            for (int channel = 0; channel < 2; ++channel) {
                auto* samples = reinterpret_cast<float*>(_frame->data[channel]);
                for (int i = 0; i < frameSize; ++i) {
                    // Time runs on from the total count, so the sine has no jump between frames.
                    const double t = static_cast<double>(_samplesWritten + i) / SAMPLE_RATE;
                    samples[i] = TONE_LEVEL * static_cast<float>(std::sin(2 * std::numbers::pi * TONE_HZ * t));
                }
            }
            _frame->pts = _samplesWritten;
            _samplesWritten += frameSize;
            Encode(_audio, _frame);
            av_frame_unref(_frame);
        }
    }

    void Encode(Track& track, const AVFrame* frame) {
        Check(avcodec_send_frame(track.codec, frame), "encode");
        // Draining after each frame leaves the encoder ready for the next one. EAGAIN means it
        // wants more input, and EOF means the flush is complete.
        while (true) {
            const int received = avcodec_receive_packet(track.codec, _packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            Check(received, "encode");
            // The muxer may replace the stream's time base when it writes the header. If it picks
            // 1/15360, picture 1 in units of 1/30 becomes timestamp 512.
            av_packet_rescale_ts(_packet, track.codec->time_base, track.stream->time_base);
            _packet->stream_index = track.stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            Check(av_interleaved_write_frame(_format, _packet), "write");
        }
    }

    // Refers to the caller's shape, which must outlive the writer.
    const VideoClipShape& _shape;
    AVFormatContext* _format = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    Track _video;
    Track _audio;
    std::int64_t _samplesWritten = 0;
};

}  // namespace

std::string VideoClip::EncodeMp4(const VideoClipShape& shape) {
    // These checks also guard later arithmetic: a frame rate of 0 or an empty colour list would
    // mean a division by zero.
    if (shape.width < 2 || shape.height < 2 || shape.framesPerSecond < 1 || shape.seconds <= 0 || shape.colours.empty()) {
        throw std::invalid_argument("video clip: empty clip");
    }
    // This setting applies to FFmpeg in the whole process, not just to this clip.
    av_log_set_level(AV_LOG_FATAL);
    ClipWriter writer(shape);
    return writer.Write();
}

std::string VideoClip::VideoEncoderName() {
    const AVCodec* encoder = VideoEncoder();
    return encoder ? encoder->name : "";
}

}  // namespace devserver
