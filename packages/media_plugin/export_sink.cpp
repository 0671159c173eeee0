/*
 * Passes video frames and sound samples to the media plug-in's encoder as channel calls.
 * ExportSink turns an image into packed RGBA rows and forwards the rest to MediaEngineSink, which
 * builds the arguments and reads the replies. Neither class records how far an export has got, so
 * the order of start, writes and finish is the caller's to keep.
 */
#include "media_plugin/export_sink.h"

#include "base/value_fields.h"
#include "engine_host/bytes_value.h"
#include "media_plugin/media_channel.h"

#include <QtEndian>

namespace quorl {

MediaEngineSink::MediaEngineSink(MediaHostChannel* channel)
    : m_channel(channel)
{}

MediaHostChannel& MediaEngineSink::channel() const
{
    // Resolved at every call, so a sink made without a channel uses the one that is current at
    // that moment. A channel passed in is not owned and must outlive the sink.
    return m_channel ? *m_channel : MediaHostChannel::current();
}

Task<bool> MediaEngineSink::start(EncodeSpec spec)
{
    auto calling = channel().callOrNull(u"sinkStart"_qs, spec.toArgs());
    const Value reply = co_await std::move(calling);
    // A failed call arrives as a null value and so reads as false, the same as a refusal; reason()
    // is the call that asks for a text.
    co_return value_fields::boolOr(reply, false);
}

Task<bool> MediaEngineSink::writeVideo(QByteArray rgba, int width, int height, Duration position)
{
    // Times go out in whole microseconds: a position of 1.5 s is sent as 1500000.
    auto calling = channel().callOrNull(u"sinkWriteVideo"_qs,
                                        argumentMap({{u"rgba"_qs, bytesValue(std::move(rgba))},
                                                     {u"width"_qs, std::int64_t(width)},
                                                     {u"height"_qs, std::int64_t(height)},
                                                     {u"ptsUs"_qs, position.microseconds}}));
    const Value reply = co_await std::move(calling);
    co_return value_fields::boolOr(reply, false);
}

Task<bool> MediaEngineSink::writeAudio(std::vector<float> pcm, Duration position)
{
    // Four bytes per sample, so 1024 samples make 4096 bytes. The buffer can start uninitialized
    // because the conversion below writes all of it.
    QByteArray bytes(qsizetype(pcm.size() * sizeof(float)), Qt::Uninitialized);
    qToLittleEndian<float>(pcm.data(), qsizetype(pcm.size()), bytes.data());
    auto calling = channel().callOrNull(u"sinkWriteAudio"_qs,
                                        argumentMap({{u"pcm"_qs, bytesValue(std::move(bytes))},
                                                     {u"ptsUs"_qs, position.microseconds}}));
    const Value reply = co_await std::move(calling);
    co_return value_fields::boolOr(reply, false);
}

Task<> MediaEngineSink::finishAudio()
{
    auto calling = channel().callOrNull(u"sinkFinishAudio"_qs, Value::map());
    (void)co_await std::move(calling);
}

Task<std::optional<QString>> MediaEngineSink::finish()
{
    auto calling = channel().callOrNull(u"sinkFinish"_qs, Value::map());
    const Value reply = co_await std::move(calling);
    // A reply without text, including the null of a failed call, gives none.
    co_return value_fields::textOf(reply);
}

Task<> MediaEngineSink::cancel()
{
    auto calling = channel().callOrNull(u"sinkCancel"_qs, Value::map());
    (void)co_await std::move(calling);
}

Task<std::optional<QString>> MediaEngineSink::reason()
{
    auto calling = channel().callOrNull(u"sinkReason"_qs, Value::map());
    const Value reply = co_await std::move(calling);
    co_return value_fields::textOf(reply);
}

ExportSink::ExportSink(std::shared_ptr<MediaEngineSink> sink)
    : m_sink(std::move(sink))
{}

Task<bool> ExportSink::start(EncodeSpec spec) { return m_sink->start(std::move(spec)); }

Task<bool> ExportSink::writeVideo(QImage image, Duration position)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        co_return false;
    // Fixes the byte order as R, G, B, A whatever the image's own format was.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    bytes.reserve(qsizetype(rgba.width()) * rgba.height() * 4);
    // Copied row by row, because an image already in this format keeps its own stride, which may
    // be wider than width x 4. Copying such a block whole would shift each row against the last.
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    auto writing = m_sink->writeVideo(std::move(bytes), rgba.width(), rgba.height(), position);
    co_return co_await std::move(writing);
}

Task<bool> ExportSink::writeAudio(std::vector<float> pcm, Duration position)
{
    return m_sink->writeAudio(std::move(pcm), position);
}

Task<> ExportSink::finishAudio() { return m_sink->finishAudio(); }
Task<std::optional<QString>> ExportSink::finish() { return m_sink->finish(); }
Task<> ExportSink::cancel() { return m_sink->cancel(); }
Task<std::optional<QString>> ExportSink::reason() { return m_sink->reason(); }

} // namespace quorl
