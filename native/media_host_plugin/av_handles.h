#pragma once

// Owning handles of FFmpeg objects, and the steps that open a media file's streams, shared by
// the player and the frame reader.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <chrono>
#include <memory>

namespace quorl::media_host {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleHandle = std::unique_ptr<SwsContext, ScaleFreer>;
using ResampleHandle = std::unique_ptr<SwrContext, ResampleFreer>;

// Until when FFmpeg's blocking reads of a source may wait. The container's I/O keeps a pointer
// to it for its whole life, so it lives as long as the container.
struct ReadDeadline {
    std::chrono::steady_clock::time_point until;
};

// An opened source: its container, and the chosen video and audio streams with their decoders
// (either may be missing).
struct OpenedMedia {
    std::unique_ptr<ReadDeadline> deadline; // before `format`: it outlives the container
    FormatHandle format;
    int videoStream = -1;
    int audioStream = -1;
    CodecHandle video;
    CodecHandle audio;
};

struct OpenWanted {
    bool video = true;
    bool audio = true;
};

// Opens `uri` (a path or a URL FFmpeg reads), giving up past `budget` of blocking reads (a
// stalled network source). Null when it cannot be read or has neither wanted stream.
[[nodiscard]] std::unique_ptr<OpenedMedia> openMedia(const QString& uri, OpenWanted wanted,
                                                     std::chrono::milliseconds budget);

// The container's duration in microseconds; 0 when it does not tell.
[[nodiscard]] std::int64_t durationUs(const AVFormatContext& format);

// `pts` of stream `stream` in microseconds (AV_NOPTS_VALUE stays as it is).
[[nodiscard]] std::int64_t toMicroseconds(const AVFormatContext& format, int stream,
                                          std::int64_t pts);

} // namespace quorl::media_host
