/*
 * Encodes RGBA pictures and interleaved float sound into one film through FFmpeg. start() builds
 * the container, the encoders and the header; writeVideo() scales and converts a picture,
 * writeAudio() queues samples until they fill an encoder block, and both end in encode(), which
 * moves finished packets into the container. finish() drains the encoders and writes the trailer
 * before release() closes the file. A failure goes through fail(), which sets m_failed; from then
 * on writes are refused and finish() gives no path, until start() clears it. m_output doubles as
 * the sign that an export is open.
 */
#include "media_host_plugin/media_sink.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorl::media_host {

namespace {

constexpr int kAacBytesPerSecond = 16000; // 128 kbit/s

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

const AVCodec* videoEncoder(bool hevc)
{
    // The software encoders first: they take every size, on every machine.
    if (const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264"))
        return codec;
    return avcodec_find_encoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
}

} // namespace

MediaSink::~MediaSink()
{
    release();
}

// Returns false so that a caller can record the failure and leave in one statement. Code 0 means
// there is no FFmpeg code to explain, and the step stands alone; otherwise the text reads like
// "avio_open (Permission denied)".
bool MediaSink::fail(const QString& step, int code)
{
    m_failed = true;
    m_reason = code == 0 ? step : step + u" ("_qs + errorText(code) + u")"_qs;
    return false;
}

// Frees the export's FFmpeg objects. It may follow a half-finished start() or run twice in a row,
// since each handle may be empty. m_path, m_failed and m_reason stay, so cancel() and reason()
// still work afterwards.
void MediaSink::release()
{
    m_video.reset();
    m_audio.reset();
    m_scale.reset();
    m_picture.reset();
    m_sound.reset();
    m_packet.reset();
    if (m_output) {
        if (m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    m_videoStream = m_audioStream = nullptr;
}

// Clears the counters and the queue of one export, but not m_failed or m_reason: finish() and
// cancel() call this, and the reason must stay readable until the next start().
void MediaSink::reset()
{
    m_audioPromised = false;
    m_audioFinished = false;
    m_frameCount = 0;
    m_soundPts = 0;
    m_queuedSound.clear();
}

bool MediaSink::start(const SinkSpec& spec)
{
    release();
    reset();
    m_failed = false;
    m_reason.clear();
    if (spec.width <= 0 || spec.height <= 0 || spec.path.isEmpty())
        return fail(u"bad spec: path/width/height"_qs);
    // 4:2:0 pictures store colour at half width and half height, so both sides must divide by two;
    // the check covers HEVC as well.
    if (spec.width % 2 != 0 || spec.height % 2 != 0)
        return fail(u"frame size must be even for H.264"_qs);
    if (spec.width > kMaxSide || spec.height > kMaxSide)
        return fail(u"frame size above %1 pixels"_qs.arg(kMaxSide));
    m_width = spec.width;
    m_height = spec.height;
    m_frameRate = spec.fps > 0 ? spec.fps : 30;
    m_path = spec.path;
    m_channels = spec.audioChannels > 0 ? spec.audioChannels : 2;
    m_sampleRate = spec.audioSampleRate > 0 ? spec.audioSampleRate : 48000;
    // A film replaces the file at its path; the folders above it are made.
    QFile::remove(m_path);
    QDir().mkpath(QFileInfo(m_path).absolutePath());

    const QByteArray path = m_path.toUtf8();
    int code = avformat_alloc_output_context2(&m_output, nullptr, nullptr, path.constData());
    if (code < 0 || !m_output)
        return fail(u"avformat_alloc_output_context2"_qs, code < 0 ? code : AVERROR(EINVAL));
    m_packet.reset(av_packet_alloc());
    if (!setUpVideo(spec))
        return false;
    if (spec.hasAudio && !setUpAudio())
        return false;
    code = avio_open(&m_output->pb, path.constData(), AVIO_FLAG_WRITE);
    if (code < 0)
        return fail(u"avio_open"_qs, code);
    code = avformat_write_header(m_output, nullptr);
    if (code < 0)
        return fail(u"avformat_write_header"_qs, code);
    return true;
}

bool MediaSink::setUpVideo(const SinkSpec& spec)
{
    const bool hevc = spec.codec == u"hevc";
    const AVCodec* codec = videoEncoder(hevc);
    if (!codec)
        return fail(hevc ? u"no HEVC encoder"_qs : u"no H.264 encoder"_qs);
    m_video.reset(avcodec_alloc_context3(codec));
    m_videoStream = avformat_new_stream(m_output, nullptr);
    if (!m_video || !m_videoStream)
        return fail(u"avformat_new_stream(video)"_qs, AVERROR(ENOMEM));
    AVCodecContext* video = m_video.get();
    video->width = m_width;
    video->height = m_height;
    video->time_base = AVRational{1, m_frameRate};
    video->framerate = AVRational{m_frameRate, 1};
    video->sample_aspect_ratio = AVRational{1, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // 32-bit arithmetic, as the films of other platforms: 4 bits a pixel a second.
    video->bit_rate = spec.videoBitrate > 0 ? spec.videoBitrate
                                            : std::int64_t(std::int32_t(m_width * m_height * 4));
    // These tags tell a player how to turn the YUV back into RGB. They must agree with the matrix
    // and range writeVideo() gives the scaler, or colours shift.
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    video->gop_size = m_frameRate * 2;
    // Containers such as MP4 keep the codec headers once in the file header instead of in the
    // stream. The flag must be set before avcodec_open2, which produces them.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "veryfast", 0);
    if (hevc)
        av_opt_set(video->priv_data, "x265-params", "log-level=error", 0);
    int code = avcodec_open2(video, codec, nullptr);
    if (code < 0)
        return fail(u"avcodec_open2(video)"_qs, code);
    code = avcodec_parameters_from_context(m_videoStream->codecpar, video);
    if (code < 0)
        return fail(u"avcodec_parameters_from_context(video)"_qs, code);
    m_videoStream->time_base = video->time_base;
    m_videoStream->avg_frame_rate = video->framerate;
    m_picture.reset(av_frame_alloc());
    if (!m_picture)
        return fail(u"av_frame_alloc(video)"_qs, AVERROR(ENOMEM));
    m_picture->format = video->pix_fmt;
    m_picture->width = m_width;
    m_picture->height = m_height;
    code = av_frame_get_buffer(m_picture.get(), 0);
    if (code < 0)
        return fail(u"av_frame_get_buffer(video)"_qs, code);
    return true;
}

bool MediaSink::setUpAudio()
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return fail(u"no AAC encoder"_qs);
    m_audio.reset(avcodec_alloc_context3(codec));
    m_audioStream = avformat_new_stream(m_output, nullptr);
    if (!m_audio || !m_audioStream)
        return fail(u"avformat_new_stream(audio)"_qs, AVERROR(ENOMEM));
    AVCodecContext* audio = m_audio.get();
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = m_sampleRate;
    av_channel_layout_default(&audio->ch_layout, m_channels);
    audio->bit_rate = std::int64_t(kAacBytesPerSecond) * 8;
    audio->time_base = AVRational{1, m_sampleRate};
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(audio, codec, nullptr);
    if (code < 0)
        return fail(u"avcodec_open2(audio)"_qs, code);
    code = avcodec_parameters_from_context(m_audioStream->codecpar, audio);
    if (code < 0)
        return fail(u"avcodec_parameters_from_context(audio)"_qs, code);
    m_audioStream->time_base = audio->time_base;
    m_sound.reset(av_frame_alloc());
    if (!m_sound)
        return fail(u"av_frame_alloc(audio)"_qs, AVERROR(ENOMEM));
    m_audioPromised = true;
    return true;
}

// Sends one frame and moves every packet the encoder has ready into the container. A null frame
// starts draining: the encoder then gives out the packets it held back, until AVERROR_EOF. Because
// a successful call empties the encoder, the next send does not meet a full one.
bool MediaSink::encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame)
{
    int code = avcodec_send_frame(encoder, frame);
    if (code < 0 && code != AVERROR_EOF)
        return false;
    for (;;) {
        code = avcodec_receive_packet(encoder, m_packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return false;
        // From encoder ticks to the container's, which the header may have changed: from 1/25 to
        // 1/12800, pts 3 becomes 1536.
        av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        // Takes over the packet's data and leaves m_packet blank for the next round. It may hold
        // packets back to order sound and picture by time.
        code = av_interleaved_write_frame(m_output, m_packet.get());
        if (code < 0)
            return false;
    }
}

bool MediaSink::writeVideo(const QByteArray* rgba, int width, int height)
{
    if (!m_output || m_failed)
        return false;
    if (!rgba)
        return fail(u"sinkWriteVideo without `rgba`"_qs);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail(u"bad frame size"_qs);
    if (std::int64_t(rgba->size()) < std::int64_t(width) * height * 4)
        return fail(u"short frame buffer"_qs);
    // A frame of another size is scaled to the film's.
    m_scale.reset(sws_getCachedContext(m_scale.release(), width, height, AV_PIX_FMT_RGBA, m_width,
                                       m_height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                       nullptr));
    // The context is reused while the sizes stay the same and rebuilt when they change. The handle
    // lets go of the old one first, because sws_getCachedContext may free it.
    if (!m_scale)
        return fail(u"sws_getCachedContext"_qs);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The source is full-range RGB (1), the target limited-range YUV (0), as setUpVideo() tagged
    // the stream; 1 << 16 is 1.0 in fixed point for contrast and saturation. Without this call the
    // scaler would use its default matrix, not BT.709.
    sws_setColorspaceDetails(m_scale.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    // The encoder may still hold a reference to the last picture; this gives m_picture a buffer of
    // its own before it is overwritten.
    int code = av_frame_make_writable(m_picture.get());
    if (code < 0)
        return fail(u"av_frame_make_writable"_qs, code);
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(rgba->constData()), nullptr,
                                nullptr, nullptr};
    const int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(m_scale.get(), planes, strides, 0, height, m_picture->data, m_picture->linesize);
    // Frames are evenly spaced by the start's rate: the caller sends each once, in order.
    m_picture->pts = m_frameCount;
    if (!encode(m_video.get(), m_videoStream, m_picture.get()))
        return fail(u"encode(video)"_qs);
    ++m_frameCount;
    return true;
}

// Cuts the queue into blocks of exactly one encoder frame. With flushAll false a remainder waits
// for more samples; with true it is padded and sent. In stereo with 1024-sample blocks, 48000
// frames give 46 full blocks, 896 frames stay queued, and the flush adds 128 of silence.
bool MediaSink::encodeQueuedSound(bool flushAll)
{
    AVCodecContext* audio = m_audio.get();
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    const std::size_t step = std::size_t(frameSize) * m_channels;
    while (m_queuedSound.size() >= step || (flushAll && !m_queuedSound.empty())) {
        const int frames = int(std::min(m_queuedSound.size(), step) / m_channels);
        m_sound->nb_samples = frameSize;
        m_sound->format = audio->sample_fmt;
        m_sound->sample_rate = audio->sample_rate;
        if (av_channel_layout_copy(&m_sound->ch_layout, &audio->ch_layout) < 0 ||
            av_frame_get_buffer(m_sound.get(), 0) < 0)
            return false;
        // Planar float: one plane per channel; the last frame is padded with silence.
        for (int channel = 0; channel < m_channels; ++channel) {
            auto* plane = reinterpret_cast<float*>(m_sound->extended_data[channel]);
            for (int i = 0; i < frameSize; ++i)
                plane[i] = i < frames ? m_queuedSound[std::size_t(i) * m_channels + channel] : 0.f;
        }
        m_queuedSound.erase(m_queuedSound.begin(),
                            m_queuedSound.begin() + std::ptrdiff_t(frames) * m_channels);
        m_sound->pts = m_soundPts;
        m_soundPts += frameSize;
        const bool encoded = encode(audio, m_audioStream, m_sound.get());
        // Drops this block's buffer so that the next av_frame_get_buffer starts from an empty
        // frame; the encoder keeps its own reference if it still needs the data.
        av_frame_unref(m_sound.get());
        if (!encoded)
            return false;
    }
    return true;
}

bool MediaSink::writeAudio(const QByteArray* pcm, std::int64_t ptsUs)
{
    (void)ptsUs; // the track is continuous: its blocks follow each other
    if (!m_output || m_failed)
        return false;
    if (!pcm)
        return fail(u"sinkWriteAudio without `pcm`"_qs);
    if (!m_audioPromised)
        return fail(u"audio was not promised when the export started"_qs);
    // Samples after finishAudio() are refused quietly: the export is not failed and no reason is
    // set.
    if (m_audioFinished)
        return false;
    const qsizetype samples = pcm->size() / qsizetype(sizeof(float));
    // Samples of an incomplete last frame are dropped.
    const qsizetype frames = samples / m_channels;
    const std::size_t before = m_queuedSound.size();
    m_queuedSound.resize(before + std::size_t(frames) * m_channels);
    std::memcpy(m_queuedSound.data() + before, pcm->constData(),
                std::size_t(frames) * m_channels * sizeof(float));
    // NaN is tested first because clamp would pass it through; 2.0 becomes 1.0, and an infinity
    // ends at the nearest limit.
    for (std::size_t i = before; i < m_queuedSound.size(); ++i) {
        const float sample = m_queuedSound[i];
        m_queuedSound[i] = std::isnan(sample) ? 0.f : std::clamp(sample, -1.f, 1.f);
    }
    if (!encodeQueuedSound(false))
        return fail(u"encode(audio)"_qs);
    return true;
}

std::optional<QString> MediaSink::finish()
{
    if (!m_output) {
        reset();
        return std::nullopt;
    }
    if (m_failed) {
        release();
        reset();
        return std::nullopt;
    }
    bool done = true;
    if (m_audio)
        done = encodeQueuedSound(true) && encode(m_audio.get(), m_audioStream, nullptr);
    done = done && encode(m_video.get(), m_videoStream, nullptr);
    // The trailer is written only when the encoders have drained, and it must come before
    // release(), which closes the file.
    const int code = done ? av_write_trailer(m_output) : AVERROR_EXTERNAL;
    release();
    reset();
    if (code < 0) {
        fail(u"Finalize"_qs, code);
        return std::nullopt;
    }
    return m_path;
}

void MediaSink::cancel()
{
    // Read before release() clears m_output. finish() releases it too, so a cancel after a finish
    // finds nothing open and deletes nothing.
    const bool open = m_output != nullptr;
    release();
    reset();
    // Only the film this export was writing goes; a finished one stays.
    if (open)
        QFile::remove(m_path);
}

} // namespace quorl::media_host
