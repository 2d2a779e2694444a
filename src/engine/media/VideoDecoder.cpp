/*
 * Plays a local file or a web address through FFmpeg, giving pictures scaled to RGBA and sound
 * converted to the AudioSink format. The constructor opens everything; each NextFrame call then
 * reads packets and feeds the decoders until one picture is out, collecting the sound met on the
 * way. Video and audio share one _packet and one _frame, so each use has to let go of its data
 * before the next. Rewind goes back to the start while the reported times run on from
 * _lastFrameEnd.
 */
#include "engine/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "engine/io/Settings.h"
#include "engine/media/AudioSink.h"
#include "engine/media/ImageCodec.h"

namespace engine {
namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

[[noreturn]] void Fail(const std::string& what, int code) { throw VideoDecodeError(what + ": " + ErrorText(code)); }

// "" for a local path.
std::string SchemeOf(const std::string& source) {
    const std::size_t mark = source.find("://");
    if (mark == std::string::npos) {
        return {};
    }
    std::string scheme = source.substr(0, mark);
    // Goes through unsigned char because tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

// Only the file protocol for a path, so names like "concat:..." or
// "pipe:..." are read as file names; only the web protocols for a URL, with
// certificates verified as everywhere else in the app.
AVDictionary* OpenOptions(const std::string& scheme) {
    // av_dict_set allocates the dictionary on the first entry; the caller has to free it.
    AVDictionary* options = nullptr;
    if (scheme.empty()) {
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        return options;
    }
    av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
    // FFmpeg takes this timeout in microseconds, so 1000 ms is passed as 1000000.
    av_dict_set_int(&options, "rw_timeout", VideoDecoder::NETWORK_TIMEOUT_MS * 1000, 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    if (const std::string caFile = Settings::GetString("ca_bundle"); !caFile.empty()) {
        av_dict_set(&options, "ca_file", caFile.c_str(), 0);
    }
    return options;
}

// FFmpeg calls this while it waits on input, and a 1 makes the blocked call give up with an error.
// The flag is atomic so that another thread can set it.
int Interrupt(void* opaque) { return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

}  // namespace

VideoDecoder::VideoDecoder(const std::string& source, std::shared_ptr<const std::atomic<bool>> cancel)
    : _cancel(std::move(cancel)) {
    // A constructor that throws gets no destructor call, so whatever Open had made by then is
    // released here.
    try {
        Open(source);
    } catch (...) {
        Release();
        throw;
    }
}

VideoDecoder::~VideoDecoder() { Release(); }

// Has to work from any point at which Open can stop: the FFmpeg calls used here accept null, and
// the members end up null.
void VideoDecoder::Release() {
    swr_free(&_resampler);
    sws_freeContext(std::exchange(_scaler, nullptr));
    avcodec_free_context(&_audioCodec);
    avcodec_free_context(&_videoCodec);
    // An opened input must be closed by avformat_close_input, which also frees the context and
    // nulls _format, so the call below then does nothing. That call is for a context that was
    // allocated and never opened.
    if (_opened) {
        avformat_close_input(&_format);
    }
    avformat_free_context(std::exchange(_format, nullptr));
    av_packet_free(&_packet);
    av_frame_free(&_frame);
}

void VideoDecoder::Open(const std::string& source) {
    const std::string scheme = SchemeOf(source);
    if (!scheme.empty() && scheme != "http" && scheme != "https") {
        throw VideoDecodeError("only local files and http or https addresses are played");
    }
    static std::once_flag networkReady;
    // Both calls act on the whole process, so they run once however many decoders are made.
    std::call_once(networkReady, [] {
        // Failures reach the player as exceptions; FFmpeg's own chatter stays off the console.
        av_log_set_level(AV_LOG_FATAL);
        avformat_network_init();
    });

    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    // Allocated here rather than by avformat_open_input, so the interrupt callback is in place
    // while the open itself may block.
    _format = avformat_alloc_context();
    if (!_frame || !_packet || !_format) {
        throw VideoDecodeError("out of memory");
    }
    _format->interrupt_callback.callback = Interrupt;
    // _cancel shares ownership of the flag, which keeps this raw pointer valid while _format uses
    // it.
    _format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(_cancel.get());
    AVDictionary* options = OpenOptions(scheme);
    const int opened = avformat_open_input(&_format, source.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and on failure, ahead of the throw.
    av_dict_free(&options);
    if (opened < 0) {
        Fail("cannot open the video", opened);
    }
    _opened = true;
    // Reads some of the input to fill in stream details that the header may lack.
    if (const int found = avformat_find_stream_info(_format, nullptr); found < 0) {
        Fail("cannot read the video's streams", found);
    }
    _videoStream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (_videoStream < 0) {
        Fail("no video stream", _videoStream);
    }
    OpenCodec(_videoStream, _videoCodec);
    // Holds pictures to the same limit as still images, before any of them is decoded.
    if (_videoCodec->width < 1 || _videoCodec->height < 1 || _videoCodec->width > ImageCodec::MAX_SIDE ||
        _videoCodec->height > ImageCodec::MAX_SIDE) {
        throw VideoDecodeError("video size out of range");
    }
    // Takes the first sound stream in file order; without one _audioStream stays negative.
    for (unsigned i = 0; i < _format->nb_streams; ++i) {
        if (_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            _audioStream = static_cast<int>(i);
            break;
        }
    }
    if (_audioStream >= 0) {
        OpenCodec(_audioStream, _audioCodec);
        OpenResampler();
    }
}

// codec refers to the member itself, so when a later step throws, Release still finds the context
// and frees it.
void VideoDecoder::OpenCodec(int streamIndex, AVCodecContext*& codec) {
    const AVCodecParameters* parameters = _format->streams[streamIndex]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        throw VideoDecodeError("no decoder for the stream's codec");
    }
    codec = avcodec_alloc_context3(decoder);
    if (!codec) {
        throw VideoDecodeError("out of memory");
    }
    // The parameters must be in the context before avcodec_open2, which sets the decoder up from
    // them.
    if (const int copied = avcodec_parameters_to_context(codec, parameters); copied < 0) {
        Fail("bad stream parameters", copied);
    }
    if (const int opened = avcodec_open2(codec, decoder, nullptr); opened < 0) {
        Fail("cannot open the decoder", opened);
    }
}

void VideoDecoder::OpenResampler() {
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, AudioSink::CHANNELS);
    // Output is interleaved float at the sink's rate and channel count; the input side is whatever
    // the audio decoder reports.
    const int made = swr_alloc_set_opts2(&_resampler, &stereo, AV_SAMPLE_FMT_FLT, AudioSink::SAMPLE_RATE,
                                         &_audioCodec->ch_layout, _audioCodec->sample_fmt, _audioCodec->sample_rate, 0,
                                         nullptr);
    av_channel_layout_uninit(&stereo);
    if (made < 0 || swr_init(_resampler) < 0) {
        // A video whose sound cannot be converted still plays, silently.
        swr_free(&_resampler);
        // With the stream set to -1, NextFrame discards the sound packets, and the null codec
        // tells Rewind there is nothing to flush.
        avcodec_free_context(&_audioCodec);
        _audioStream = -1;
    }
}

int VideoDecoder::Width() const { return _videoCodec->width; }
int VideoDecoder::Height() const { return _videoCodec->height; }

// A decoder may want several packets before its first picture and may then hold more than one, so
// each round asks for a picture before it reads on. Sound is appended to audio, so chunks already
// in it stay.
std::optional<DecodedVideoFrame> VideoDecoder::NextFrame(int width, int height, std::vector<DecodedAudio>& audio) {
    while (true) {
        if (ReceiveVideoFrame()) {
            return Convert(width, height);
        }
        // The decoder is drained too, and further calls end here until Rewind.
        if (_inputEnded) {
            return std::nullopt;
        }
        if (!ReadPacket()) {
            // A null packet tells the decoder that no more input comes. The loop then keeps
            // collecting pictures and stops at the check above once none are left.
            _inputEnded = true;
            avcodec_send_packet(_videoCodec, nullptr);  // drain the pictures still held back
            continue;
        }
        if (_packet->stream_index == _videoStream) {
            const int sent = avcodec_send_packet(_videoCodec, _packet);
            // Let go before the result is looked at, so that the throw does not leave the packet's
            // data held.
            av_packet_unref(_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                Fail("cannot decode the video", sent);
            }
        } else if (_packet->stream_index == _audioStream) {
            DecodeAudioPacket(audio);
            av_packet_unref(_packet);
        } else {
            av_packet_unref(_packet);
        }
    }
}

bool VideoDecoder::ReadPacket() {
    const int read = av_read_frame(_format, _packet);
    // Only the end of the input is a normal stop; other errors, a cancelled read among them,
    // throw.
    if (read == AVERROR_EOF) {
        return false;
    }
    if (read < 0) {
        Fail("cannot read the video", read);
    }
    return true;
}

bool VideoDecoder::ReceiveVideoFrame() {
    const int received = avcodec_receive_frame(_videoCodec, _frame);
    // EAGAIN means the decoder wants more input and EOF that it is drained; NextFrame tells them
    // apart by _inputEnded.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
        return false;
    }
    if (received < 0) {
        Fail("cannot decode the video", received);
    }
    return true;
}

// Sound that does not decode is skipped: the pictures matter more.
void VideoDecoder::DecodeAudioPacket(std::vector<DecodedAudio>& audio) {
    if (avcodec_send_packet(_audioCodec, _packet) < 0) {
        return;
    }
    // One packet can hold several frames of sound, and each becomes its own chunk.
    while (avcodec_receive_frame(_audioCodec, _frame) == 0) {
        DecodedAudio chunk;
        chunk.time = SecondsOf(_frame->best_effort_timestamp, _audioStream);
        // An upper bound per channel that includes samples the resampler still holds; 1024 means
        // room for 2048 floats.
        const int capacity = swr_get_out_samples(_resampler, _frame->nb_samples);
        if (capacity > 0) {
            chunk.samples.resize(static_cast<std::size_t>(capacity) * AudioSink::CHANNELS);
            auto* out = reinterpret_cast<std::uint8_t*>(chunk.samples.data());
            const int converted = swr_convert(_resampler, &out, capacity,
                                              const_cast<const std::uint8_t**>(_frame->extended_data),
                                              _frame->nb_samples);
            // Cut to what was really written. A failed conversion is negative and becomes 0, so
            // the chunk is empty and gets dropped below.
            chunk.samples.resize(static_cast<std::size_t>(std::max(converted, 0)) * AudioSink::CHANNELS);
        }
        av_frame_unref(_frame);
        if (!chunk.samples.empty()) {
            audio.push_back(std::move(chunk));
        }
    }
}

DecodedVideoFrame VideoDecoder::Convert(int width, int height) {
    DecodedVideoFrame picture;
    picture.time = SecondsOf(_frame->best_effort_timestamp, _videoStream);
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Reuses the scaler while sizes and format stay the same and otherwise replaces it, which
    // covers a stream that changes its picture size midway. The old pointer must not be used after
    // this call.
    _scaler = sws_getCachedContext(_scaler, _frame->width, _frame->height, static_cast<AVPixelFormat>(_frame->format),
                                   width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_scaler) {
        av_frame_unref(_frame);
        throw VideoDecodeError("cannot convert the video's pictures");
    }
    std::uint8_t* target[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding, matching the size given to rgba above.
    const int targetStride[4] = {width * 4, 0, 0, 0};
    sws_scale(_scaler, _frame->data, _frame->linesize, 0, _frame->height, target, targetStride);

    const AVRational rate = av_guess_frame_rate(_format, _format->streams[_videoStream], _frame);
    // The time one picture lasts is the inverse of the rate: 25/1 gives 0.04 s. Without a usable
    // rate, 1/30 s is assumed.
    const double frameSeconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
    // max keeps the end from moving back when a picture carries an earlier time than one before
    // it.
    _lastFrameEnd = std::max(_lastFrameEnd, picture.time + frameSeconds);
    av_frame_unref(_frame);
    return picture;
}

double VideoDecoder::SecondsOf(std::int64_t timestamp, int streamIndex) const {
    const AVStream* stream = _format->streams[streamIndex];
    if (timestamp == AV_NOPTS_VALUE) {
        // Already includes _timeOffset, so it is returned without adding that again.
        return _lastFrameEnd;
    }
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // With a time base of 1/90000, start 9000 and timestamp 99000 give 90000 / 90000 = 1 s, plus
    // the offset. Times before the stream's start are held at 0.
    return std::max(0.0, static_cast<double>(timestamp - start) * av_q2d(stream->time_base)) + _timeOffset;
}

void VideoDecoder::Rewind() {
    const AVStream* stream = _format->streams[_videoStream];
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // BACKWARD allows a landing at or before the start, on a key frame from which decoding can
    // begin.
    if (const int sought = av_seek_frame(_format, _videoStream, start, AVSEEK_FLAG_BACKWARD); sought < 0) {
        Fail("cannot rewind the video", sought);
    }
    // Drops pictures of the old pass and ends the draining state, in which the decoder would take
    // no new packets.
    avcodec_flush_buffers(_videoCodec);
    if (_audioCodec) {
        avcodec_flush_buffers(_audioCodec);
    }
    _inputEnded = false;
    // The next pass carries on where the last one ended: if the last picture came at 9.96 s and
    // lasted 0.04 s, the first one now gets 10 s instead of 0.
    _timeOffset = _lastFrameEnd;
}

}  // namespace engine
