// The FFmpeg and Pulse functions the program calls, each forwarding to the library's own
// definition (see media_libraries.h). Each definition repeats the library header's declaration,
// so the compiler checks every signature; the list is the functions the program's objects refer
// to, and a call to one not listed fails to link.

#include "media_libraries/media_libraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
}

#include <cerrno>
#include <type_traits>

namespace {

using quorl::media_libraries::Library;

// What a function answers when its library is missing: what it answers for a failure.
template <typename Result> Result missingLibrary()
{
    // The answer is picked at compile time from the return type alone, so a new entry in the list
    // below needs no failure value of its own. The tests run from the special to the general:
    // const char* is also a pointer, so its test has to come before the pointer one, or
    // pa_strerror would answer null. Branches that do not apply are discarded without being
    // instantiated, which lets one template return nothing, a text, a pointer or a number.
    if constexpr (std::is_void_v<Result>) {
        // For the void functions, such as av_frame_unref and av_log_set_level, the call does
        // nothing and leaves its arguments untouched. C++ allows a void function to return the
        // result of another void call, so the macro's return statement serves these functions
        // unchanged.
        return;
    } else if constexpr (std::is_same_v<Result, const char*>) {
        // Of the functions listed below only pa_strerror returns const char*. Such a result
        // usually goes straight into a message, where a null pointer would be undefined behaviour,
        // so it gets readable text. The literal lives as long as the program, so the caller may
        // keep the pointer and must not free it.
        return "the media library could not be opened";
    } else if constexpr (std::is_pointer_v<Result>) {
        // Null is what FFmpeg's allocators, such as av_frame_alloc and avcodec_alloc_context3,
        // give when memory runs out, and what avcodec_find_decoder gives when nothing matches, so
        // a caller's checks for those cases cover a missing library too. The const int* of
        // sws_getCoefficients also ends up here.
        return nullptr;
    } else if constexpr (std::is_signed_v<Result>) {
        // AVERROR negates the errno value, so on Linux, where ENOSYS is 38, the answer is -38.
        // FFmpeg functions such as avcodec_open2 and Pulse ones such as pa_simple_write both
        // report failure as a negative number, so a test for less than zero catches either. The
        // code differs from AVERROR(EAGAIN) and AVERROR_EOF, which avcodec_receive_frame uses for
        // "needs more input" and "finished", so a decoding loop does not mistake it for one of
        // those.
        return AVERROR(ENOSYS);
    } else {
        // An unsigned result has no negative value to signal failure with. In the list below this
        // is the size_t of pa_usec_to_bytes, which then answers 0 bytes for every duration and
        // sample format, so a caller that divides by the result has to allow for 0.
        return 0;
    }
}

} // namespace

// Looked up once, on the first call.
#define QUORL_FORWARD(library, result, name, parameters, arguments)                                \
    extern "C" result name parameters                                                              \
    {                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>(                                \
            quorl::media_libraries::symbolOf(Library::library, #name));                            \
        if (!real)                                                                                 \
            return missingLibrary<result>();                                                       \
        return real arguments;                                                                     \
    }

// clang-format off
QUORL_FORWARD(avformat, int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec * *decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
QUORL_FORWARD(avformat, int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
QUORL_FORWARD(avformat, int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
QUORL_FORWARD(avformat, int, av_seek_frame, (AVFormatContext *s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
QUORL_FORWARD(avformat, int, av_write_trailer, (AVFormatContext *s), (s))
QUORL_FORWARD(avformat, AVFormatContext*, avformat_alloc_context, (), ())
QUORL_FORWARD(avformat, int, avformat_alloc_output_context2, (AVFormatContext * *ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
QUORL_FORWARD(avformat, void, avformat_close_input, (AVFormatContext * *s), (s))
QUORL_FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary * *options), (ic, options))
QUORL_FORWARD(avformat, void, avformat_free_context, (AVFormatContext *s), (s))
QUORL_FORWARD(avformat, AVStream*, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
QUORL_FORWARD(avformat, int, avformat_open_input, (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt, AVDictionary * *options), (ps, url, fmt, options))
QUORL_FORWARD(avformat, int, avformat_write_header, (AVFormatContext *s, AVDictionary * *options), (s, options))
QUORL_FORWARD(avformat, int, avio_closep, (AVIOContext * *s), (s))
QUORL_FORWARD(avformat, int, avio_open, (AVIOContext * *s, const char *url, int flags), (s, url, flags))
QUORL_FORWARD(avcodec, AVPacket*, av_packet_alloc, (), ())
QUORL_FORWARD(avcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
QUORL_FORWARD(avcodec, void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
QUORL_FORWARD(avcodec, void, av_packet_unref, (AVPacket *pkt), (pkt))
QUORL_FORWARD(avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec *codec), (codec))
QUORL_FORWARD(avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
QUORL_FORWARD(avcodec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
QUORL_FORWARD(avcodec, const AVCodec*, avcodec_find_encoder_by_name, (const char *name), (name))
QUORL_FORWARD(avcodec, void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx))
QUORL_FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
QUORL_FORWARD(avcodec, int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary * *options), (avctx, codec, options))
QUORL_FORWARD(avcodec, int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
QUORL_FORWARD(avcodec, int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
QUORL_FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
QUORL_FORWARD(avcodec, int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
QUORL_FORWARD(avcodec, int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
QUORL_FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
QUORL_FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
QUORL_FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
QUORL_FORWARD(avutil, void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
QUORL_FORWARD(avutil, AVFrame*, av_frame_alloc, (), ())
QUORL_FORWARD(avutil, void, av_frame_free, (AVFrame * *frame), (frame))
QUORL_FORWARD(avutil, int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
QUORL_FORWARD(avutil, int, av_frame_make_writable, (AVFrame *frame), (frame))
QUORL_FORWARD(avutil, void, av_frame_move_ref, (AVFrame *dst, AVFrame *src), (dst, src))
QUORL_FORWARD(avutil, void, av_frame_unref, (AVFrame *frame), (frame))
QUORL_FORWARD(avutil, void, av_log_set_level, (int level), (level))
QUORL_FORWARD(avutil, int, av_opt_set, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags))
QUORL_FORWARD(avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
QUORL_FORWARD(avutil, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
QUORL_FORWARD(swresample, int, swr_alloc_set_opts2, (struct SwrContext * *ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
QUORL_FORWARD(swresample, int, swr_convert, (struct SwrContext *s, uint8_t * *out, int out_count, const uint8_t * *in , int in_count), (s, out, out_count, in, in_count))
QUORL_FORWARD(swresample, void, swr_free, (struct SwrContext * *s), (s))
QUORL_FORWARD(swresample, int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples))
QUORL_FORWARD(swresample, int, swr_init, (struct SwrContext *s), (s))
QUORL_FORWARD(swscale, void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
QUORL_FORWARD(swscale, struct SwsContext*, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
QUORL_FORWARD(swscale, const int*, sws_getCoefficients, (int colorspace), (colorspace))
QUORL_FORWARD(swscale, int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
QUORL_FORWARD(swscale, int, sws_setColorspaceDetails, (struct SwsContext *c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
QUORL_FORWARD(pulse, const char*, pa_strerror, (int error), (error))
QUORL_FORWARD(pulse, size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec *spec), (t, spec))
QUORL_FORWARD(pulseSimple, int, pa_simple_drain, (pa_simple *s, int *error), (s, error))
QUORL_FORWARD(pulseSimple, int, pa_simple_flush, (pa_simple *s, int *error), (s, error))
QUORL_FORWARD(pulseSimple, void, pa_simple_free, (pa_simple *s), (s))
QUORL_FORWARD(pulseSimple, int, pa_simple_write, (pa_simple *s, const void *data, size_t bytes, int *error), (s, data, bytes, error))
// clang-format on

// The Pulse client's connection: without the library it fails as a refused connection would,
// with an error code the caller can name.
extern "C" pa_simple* pa_simple_new(const char* server, const char* name, pa_stream_direction_t dir,
                                    const char* dev, const char* stream_name,
                                    const pa_sample_spec* ss, const pa_channel_map* map,
                                    const pa_buffer_attr* attr, int* error)
{
    // Written out instead of using QUORL_FORWARD, as the failure path also has to fill in error.
    // decltype takes only the type of pa_simple_new, so the pointer has the signature Pulse's
    // header declares. The lookup goes through the opened library's handle and so finds the
    // library's definition, not this function of the same name. A static local is initialised once
    // even when several threads arrive together, the others waiting for the first. A null result
    // is kept too, so a library installed later is noticed only after a restart.
    static const auto real = reinterpret_cast<decltype(&pa_simple_new)>(
        quorl::media_libraries::symbolOf(Library::pulseSimple, "pa_simple_new"));
    // Null stands for two cases: libpulse-simple could not be opened, or it opened but has no
    // pa_simple_new. symbolOf has logged which one it was during the first call, so nothing is
    // logged here, and repeated attempts to connect do not fill the log.
    if (!real) {
        // Pulse lets a caller pass null for error when it does not want the code, so the pointer
        // is checked before the write. With libpulse present, pa_strerror turns this code into
        // "Not supported"; with libpulse missing as well, its forwarder still answers with a text,
        // so the caller has something to print either way.
        if (error)
            *error = PA_ERR_NOTSUPPORTED;
        // A null connection is the only sign of failure in the return value. The caller must stop
        // here and not pass it on to pa_simple_write or pa_simple_free, which need a connection
        // that was really made.
        return nullptr;
    }
    // From here on the library fills in error itself when the connection fails. The connection it
    // returns belongs to the caller, who releases it with pa_simple_free; that forwarder looks its
    // function up through the same library handle, so the object goes back to the library that
    // made it.
    return real(server, name, dir, dev, stream_name, ss, map, attr, error);
}
