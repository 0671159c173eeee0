#include "media_host_plugin/av_handles.h"

namespace quorl::media_host {

namespace {

// FFmpeg's blocking reads ask this while they wait: past the deadline they give up.
int pastDeadline(void* opaque)
{
    const auto* deadline = static_cast<const ReadDeadline*>(opaque);
    return std::chrono::steady_clock::now() > deadline->until ? 1 : 0;
}

CodecHandle openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecHandle context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    context->pkt_timebase = stream.time_base;
    // A decoder of its own per source; two threads keep a 1080p frame well under a frame's time.
    context->thread_count = 2;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace

std::unique_ptr<OpenedMedia> openMedia(const QString& uri, OpenWanted wanted,
                                       std::chrono::milliseconds budget)
{
    if (uri.isEmpty())
        return nullptr;
    auto media = std::make_unique<OpenedMedia>();
    media->deadline =
        std::make_unique<ReadDeadline>(ReadDeadline{std::chrono::steady_clock::now() + budget});
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    // The I/O that the open makes copies this callback: it asks the deadline on every read.
    raw->interrupt_callback = {&pastDeadline, media->deadline.get()};
    const QByteArray address = uri.toUtf8();
    if (avformat_open_input(&raw, address.constData(), nullptr, nullptr) < 0)
        return nullptr; // avformat_open_input frees the context on failure
    media->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    // Once open, reads wait as long as they need: playback and frame reads go on.
    media->deadline->until = std::chrono::steady_clock::time_point::max();
    if (wanted.video) {
        const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0 && !(raw->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            media->video = openDecoder(*raw->streams[index]);
            if (media->video)
                media->videoStream = index;
        }
    }
    if (wanted.audio) {
        const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            media->audio = openDecoder(*raw->streams[index]);
            if (media->audio)
                media->audioStream = index;
        }
    }
    if (media->videoStream < 0 && media->audioStream < 0)
        return nullptr;
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != media->videoStream && int(i) != media->audioStream)
            raw->streams[i]->discard = AVDISCARD_ALL;
    return media;
}

std::int64_t durationUs(const AVFormatContext& format)
{
    return format.duration > 0 ? format.duration : 0; // AV_TIME_BASE is microseconds
}

std::int64_t toMicroseconds(const AVFormatContext& format, int stream, std::int64_t pts)
{
    if (pts == AV_NOPTS_VALUE)
        return pts;
    return av_rescale_q(pts, format.streams[stream]->time_base, AVRational{1, 1000000});
}

} // namespace quorl::media_host
