/*
 * Opens a sound file with FFmpeg and delivers a chosen stretch of it as interleaved float samples
 * at the rate and channel count the caller asks for. open() finds the audio stream, readies its
 * decoder and records the facts; read() then seeks, and passes packets through decoder and
 * resampler to the caller's sink. Both work on one Impl, whose demuxer and decoder keep their
 * position between calls, so a reader is stateful. Times arrive in milliseconds and are turned
 * into frame indexes at the output rate, which is where the clipping is done.
 */
#include "dsp_core/audio_file_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The FFmpeg release functions used by these deleters take the address of a pointer and null it;
// here that is the deleter's own parameter. unique_ptr skips the call when it holds null.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

} // namespace

// Members are destroyed in reverse order, so the codec context goes before the format context. The
// stream index stays -1 until open() finds an audio stream.
struct AudioFileReader::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    int stream = -1;
    AudioFileFacts facts;
};

AudioFileReader::AudioFileReader(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{}
// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it. A moved-from
// reader has no Impl, so facts() and read() must not be called on it.
AudioFileReader::AudioFileReader(AudioFileReader&&) noexcept = default;
AudioFileReader& AudioFileReader::operator=(AudioFileReader&&) noexcept = default;
AudioFileReader::~AudioFileReader() = default;

const AudioFileFacts& AudioFileReader::facts() const { return m_impl->facts; }

Result<AudioFileReader> AudioFileReader::open(const QString& path)
{
    const auto failed = [&path](const QString& why) {
        return fail(u"dsp.open"_qs, u"cannot read the sound of "_qs + path + u": "_qs + why);
    };
    if (!QFile::exists(path))
        return failed(u"no such file"_qs);
    // FFmpeg's notes on ordinary files (timestamps it cannot mend) are noise to our users; its
    // errors still reach stderr, and every failure here comes back as an Error.
    static const bool quiet = [] {
        // The level is global to the process; the static initialiser sets it once, even when
        // several threads open files.
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;
    auto impl = std::make_unique<Impl>();
    // A null pointer makes avformat_open_input allocate the context. On failure it frees that
    // context itself, so impl takes ownership only after success; from then on each early return
    // releases everything through impl.
    AVFormatContext* format = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    if (const int code = avformat_open_input(&format, encoded.constData(), nullptr, nullptr);
        code < 0)
        return failed(avErrorText(code));
    impl->format.reset(format);
    if (const int code = avformat_find_stream_info(format, nullptr); code < 0)
        return failed(avErrorText(code));
    const AVCodec* decoder = nullptr;
    impl->stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (impl->stream < 0 || !decoder)
        return failed(u"the file holds no sound"_qs);
    AVStream* stream = format->streams[impl->stream];
    impl->codec.reset(avcodec_alloc_context3(decoder));
    if (!impl->codec)
        return failed(u"out of memory"_qs);
    if (const int code = avcodec_parameters_to_context(impl->codec.get(), stream->codecpar);
        code < 0)
        return failed(avErrorText(code));
    if (const int code = avcodec_open2(impl->codec.get(), decoder, nullptr); code < 0)
        return failed(avErrorText(code));
    // Read after avcodec_open2, since a decoder may settle these values while opening.
    impl->facts.sampleRate = impl->codec->sample_rate;
    impl->facts.channels = impl->codec->ch_layout.nb_channels;
    if (impl->facts.sampleRate <= 0 || impl->facts.channels <= 0)
        return failed(u"the sound has no sample rate or channels"_qs);
    // The stream's own duration is preferred and counted in its time base: 441000 ticks of 1/44100
    // s give 10000 ms. The container's duration is in microseconds, hence the division by 1000.
    // With neither, durationMs keeps its initial value.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        impl->facts.durationMs = av_rescale_q(stream->duration, stream->time_base, {1, 1000});
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        impl->facts.durationMs = format->duration / 1000;
    return AudioFileReader(std::move(impl));
}

// Covers the half-open range from fromMs to toMs and may call the sink many times or not at all.
// The samples lie in a buffer that the next conversion overwrites, so a sink must copy what it
// wants to keep. Sound already delivered is not taken back when decoding stops early.
Result<void> AudioFileReader::read(std::int64_t fromMs, std::int64_t toMs, int rate, int channels,
                                   const Sink& sink)
{
    Impl& impl = *m_impl;
    AVStream* stream = impl.format->streams[impl.stream];
    AVCodecContext* codec = impl.codec.get();

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* raw = nullptr;
    int code = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout,
                                   codec->sample_fmt, codec->sample_rate, 0, nullptr);
    // The resampler has its own copy of the layout by now. The raw pointer is handed to its owner
    // before the code is checked, so a failed swr_init also frees it.
    av_channel_layout_uninit(&outLayout);
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(raw);
    if (code < 0 || (code = swr_init(raw)) < 0)
        return fail(u"dsp.decode"_qs, u"cannot convert the sound: "_qs + avErrorText(code));

    // Seeking lands at or before the start; frames before it are dropped by their time below.
    // The seek aims a little earlier still: a decoder that starts mid-stream (MP3's bit
    // reservoir, AAC's overlapping windows) gives its first frames wrong or silent.
    std::int64_t firstFrame = 0; // output frame index of the next converted sample
    // False means that the first decoded frame must tell where the seek landed; from the start,
    // firstFrame is simply 0.
    bool timeKnown = fromMs <= 0;
    if (fromMs > 0) {
        constexpr std::int64_t kSeekLeadMs = 200;
        // A start of 1000 ms aims at 800 ms, and one of 100 ms is held at 0. The flush after a
        // successful seek drops what the decoder still holds from the old position.
        const std::int64_t target =
            av_rescale_q(std::max<std::int64_t>(0, fromMs - kSeekLeadMs), {1, 1000},
                         stream->time_base);
        if (av_seek_frame(impl.format.get(), impl.stream, target, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(codec);
        else
            timeKnown = true; // could not seek: decode from the start
    }
    // 1500 ms at 48000 Hz is frame 72000; the division drops any part of a frame. The 64-bit
    // operands keep the product from overflowing an int.
    const std::int64_t startFrame = fromMs * rate / 1000;
    const std::int64_t endFrame = toMs * rate / 1000;

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::vector<float> converted;
    bool anyFrame = false;
    bool done = false;

    // With startFrame 48000, a run of 1024 frames starting at 47500 ends at 48524: the first 500
    // are skipped and 524 go to the sink. The pointer moves by frames times channels because the
    // samples are interleaved. A run wholly before the start only advances firstFrame.
    const auto deliver = [&](const float* samples, int frames) {
        // Clip the run to [startFrame, endFrame).
        const std::int64_t runStart = firstFrame;
        const std::int64_t runEnd = firstFrame + frames;
        firstFrame = runEnd;
        const std::int64_t from = std::max(runStart, startFrame);
        const std::int64_t to = std::min(runEnd, endFrame);
        if (to > from)
            sink(samples + (from - runStart) * channels, qsizetype(to - from));
        if (runEnd >= endFrame)
            done = true;
    };
    const auto convert = [&](const AVFrame* input) {
        // An upper bound that includes samples held back from earlier input, so the output buffer
        // is large enough. A null input asks for that remainder alone.
        const int capacity = swr_get_out_samples(resampler.get(), input ? input->nb_samples : 0);
        if (capacity <= 0)
            return;
        converted.resize(std::size_t(capacity) * std::size_t(channels));
        auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
        const int made = swr_convert(resampler.get(), &out, capacity,
                                     input ? const_cast<const std::uint8_t**>(input->extended_data)
                                           : nullptr,
                                     input ? input->nb_samples : 0);
        if (made > 0)
            deliver(converted.data(), made);
    };
    // One packet can yield several frames or none, so this loops until the decoder wants more
    // input or has ended. False means a decoding error; reaching the end of the range counts as
    // success.
    const auto takeFrames = [&]() -> bool {
        while (!done) {
            const int received = avcodec_receive_frame(codec, frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // Only the first frame after a seek is placed by its timestamp; later positions come
            // from counting converted frames, so uneven timestamps open no gaps. At a time base of
            // 1/44100 and a rate of 48000, a frame 88200 ticks after the stream's start becomes
            // frame 96000. Without a timestamp it is taken to begin at startFrame.
            if (!timeKnown) {
                const std::int64_t pts = frame->best_effort_timestamp;
                const std::int64_t startPts =
                    stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
                firstFrame = pts == AV_NOPTS_VALUE
                                 ? startFrame
                                 : av_rescale_q(pts - startPts, stream->time_base, {1, rate});
                timeKnown = true;
            }
            anyFrame = true;
            convert(frame.get());
            av_frame_unref(frame.get());
        }
        return true;
    };

    while (!done) {
        const int readCode = av_read_frame(impl.format.get(), packet.get());
        if (readCode < 0)
            break; // end of file, or a truncated file: keep what was decoded
        // Packets of other streams are dropped, but each must still be unreferenced before the
        // next read.
        if (packet->stream_index == impl.stream) {
            const int sent = avcodec_send_packet(codec, packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (!anyFrame)
                    continue; // a damaged packet at the start: try the next one
                // Once something has been decoded, a rejected packet ends the reading, and the
                // draining below still runs.
                break;
            }
            if (!takeFrames())
                break;
        } else {
            av_packet_unref(packet.get());
        }
    }
    if (!done) {
        // A null packet tells the decoder that no input follows, so it gives up the frames it was
        // delaying. The resampler is emptied last, because those frames pass through it too.
        avcodec_send_packet(codec, nullptr);
        takeFrames();
        if (!done)
            convert(nullptr); // what the resampler still holds
    }
    // A range that is empty, or starts at or after the known duration, succeeds without sound.
    // anyFrame counts decoded frames, including those clipped away.
    if (!anyFrame && toMs > fromMs && impl.facts.durationMs > fromMs)
        return fail(u"dsp.decode"_qs, u"no sound could be decoded"_qs);
    return {};
}

} // namespace quorl
