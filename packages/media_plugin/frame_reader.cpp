/*
 * Fetches clip facts, single frames, textures and thumbnail strips from the media plug-in, with
 * the source string naming the clip in each call. A reader method sends one call, awaits it and
 * gives none for a reply that is not a map; those that need pixels or a texture id also give none
 * without them. FootageFrames turns the results into the renderer's types. Sizes are taken from
 * the reply as they come, and imageFromRgba checks them against the byte count before pixels are
 * read.
 */
#include "media_plugin/frame_reader.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "media_plugin/media_channel.h"

#include <limits>

namespace quorl {

namespace {

// A field that gives no integer becomes 0, which imageFromRgba later refuses as a size.
int intField(const ValueMap& map, QStringView key)
{
    return value_fields::saturatedInt(value_fields::field(map, key)).value_or(0);
}

// The bytes of a byte-list value; none for any other kind.
std::optional<QByteArray> bytesField(const ValueMap& map, QStringView key)
{
    // Returned by value, so the result does not depend on the reply staying alive. QByteArray
    // shares its data, so the pixels themselves are not copied.
    if (const QByteArray* bytes = bytesOf(value_fields::field(map, key)))
        return *bytes;
    return std::nullopt;
}

} // namespace

MediaEngineFrameReader::MediaEngineFrameReader(MediaHostChannel* channel)
    : m_channel(channel)
{}

MediaHostChannel& MediaEngineFrameReader::channel() const
{
    return m_channel ? *m_channel : MediaHostChannel::current();
}

Task<std::optional<FrameClipInfo>> MediaEngineFrameReader::open(QString src)
{
    auto calling = channel().callOrNull(
        u"frameOpen"_qs, argumentMap({{u"src"_qs, src}, {u"maxWidth"_qs, std::int64_t(0)}}));
    const Value reply = co_await std::move(calling);
    // The map is a pointer into the reply, so the reply has to stay a local for as long as fields
    // are read.
    const ValueMap* map = value_fields::mapOf(reply);
    if (!map)
        co_return std::nullopt;
    FrameClipInfo info;
    // A missing duration becomes zero, while a missing frame rate below stays none, so callers can
    // tell an unknown rate from a number.
    info.duration = Duration{value_fields::saturatedInt64(value_fields::field(*map, u"durationUs"))
                                 .value_or(0)};
    info.width = intField(*map, u"width");
    info.height = intField(*map, u"height");
    info.fps = value_fields::numberOf(value_fields::field(*map, u"fps"));
    co_return info;
}

Task<std::optional<FrameBytes>> MediaEngineFrameReader::frameAt(QString src, Duration position,
                                                                int maxWidth)
{
    // The position goes out in microseconds here, unlike the strip's range, which is in
    // milliseconds.
    auto calling = channel().callOrNull(u"frameAt"_qs,
                                        argumentMap({{u"src"_qs, src},
                                                     {u"ptsUs"_qs, position.microseconds},
                                                     {u"maxWidth"_qs, std::int64_t(maxWidth)}}));
    const Value reply = co_await std::move(calling);
    const ValueMap* map = value_fields::mapOf(reply);
    if (!map)
        co_return std::nullopt;
    // Only the presence of the bytes is tested at this point; whether they fill width x height is
    // left to imageFromRgba.
    std::optional<QByteArray> rgba = bytesField(*map, u"rgba");
    if (!rgba)
        co_return std::nullopt;
    co_return FrameBytes{intField(*map, u"width"), intField(*map, u"height"), std::move(*rgba)};
}

Task<std::optional<FrameTexture>> MediaEngineFrameReader::textureAt(QString src,
                                                                    Duration position,
                                                                    int maxWidth)
{
    auto calling = channel().callOrNull(u"frameTexture"_qs,
                                        argumentMap({{u"src"_qs, src},
                                                     {u"ptsUs"_qs, position.microseconds},
                                                     {u"maxWidth"_qs, std::int64_t(maxWidth)}}));
    const Value reply = co_await std::move(calling);
    const ValueMap* map = value_fields::mapOf(reply);
    if (!map)
        co_return std::nullopt;
    // The id gets no default, unlike the sizes: a 0 put in its place would pass for a texture's
    // id.
    const std::optional<std::int64_t> id =
        value_fields::saturatedInt64(value_fields::field(*map, u"textureId"));
    if (!id)
        co_return std::nullopt;
    co_return FrameTexture{*id, intField(*map, u"width"), intField(*map, u"height")};
}

Task<std::optional<FilmstripBytes>> MediaEngineFrameReader::strip(QString src, Duration from,
                                                                  int height, int minWidth,
                                                                  Duration to)
{
    auto calling = channel().callOrNull(u"frameStrip"_qs,
                                        argumentMap({{u"src"_qs, src},
                                                     {u"fromMs"_qs, from.inMilliseconds()},
                                                     {u"toMs"_qs, to.inMilliseconds()},
                                                     {u"height"_qs, std::int64_t(height)},
                                                     {u"minWidth"_qs, std::int64_t(minWidth)},
                                                     {u"exact"_qs, false}}));
    const Value reply = co_await std::move(calling);
    const ValueMap* map = value_fields::mapOf(reply);
    if (!map)
        co_return std::nullopt;
    std::optional<QByteArray> rgba = bytesField(*map, u"rgba");
    if (!rgba)
        co_return std::nullopt;
    // The strip's sizes are not compared with its bytes here, and thumbWidth is 0 when the reply
    // lacks it, so a caller has to check it before dividing by it.
    co_return FilmstripBytes{intField(*map, u"width"), intField(*map, u"height"),
                             intField(*map, u"thumbWidth"), std::move(*rgba)};
}

Task<> MediaEngineFrameReader::close(QString src)
{
    auto calling = channel().callOrNull(u"frameClose"_qs, argumentMap({{u"src"_qs, src}}));
    (void)co_await std::move(calling);
}

std::optional<QImage> imageFromRgba(const QByteArray& rgba, int width, int height)
{
    // Tested first, because two negative sides would give a positive product below.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Widened before multiplying: 40000 x 20000 x 4 is 3200000000, more than a 32-bit int holds.
    const std::int64_t needed = std::int64_t(width) * height * 4;
    // The first test matters where qsizetype has 32 bits. A longer buffer is accepted and its tail
    // ignored: 640 x 360 needs 921600 bytes, and further ones are not read.
    if (needed > std::numeric_limits<qsizetype>::max() || rgba.size() < needed)
        return std::nullopt;
    // This constructor only wraps the bytes. The stride is given because the rows are packed, with
    // no padding between them.
    QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4,
                 QImage::Format_RGBA8888);
    return image.copy(); // owns its pixels: the bytes may go away
}

FootageFrames::FootageFrames(std::shared_ptr<MediaEngineFrameReader> reader)
    : m_reader(std::move(reader))
{}

Task<std::optional<QuorlClipInfo>> FootageFrames::open(QString src)
{
    auto opening = m_reader->open(std::move(src));
    const std::optional<FrameClipInfo> info = co_await std::move(opening);
    // A clip that cannot be opened is none, but one whose reply lacks a size still opens, with 0
    // for the missing side.
    if (!info)
        co_return std::nullopt;
    co_return QuorlClipInfo{info->duration, double(info->width), double(info->height), info->fps};
}

Task<std::optional<QImage>> FootageFrames::frameAt(QString src, Duration position, int maxWidth)
{
    // 0 or a negative width asks for 1100, while 720 stays 720.
    auto reading = m_reader->frameAt(std::move(src), position,
                                     maxWidth < 1 ? kDefaultMaxWidth : maxWidth);
    const std::optional<FrameBytes> bytes = co_await std::move(reading);
    if (!bytes)
        co_return std::nullopt;
    // May still be none although a reply came, when its size is not positive or its bytes are too
    // few.
    co_return imageFromRgba(bytes->rgba, bytes->width, bytes->height);
}

Task<std::optional<QuorlFrameTexture>> FootageFrames::textureAt(QString src, Duration position,
                                                                int maxWidth)
{
    // The width goes on unchanged here: the default used for images is not applied to textures.
    auto reading = m_reader->textureAt(std::move(src), position, maxWidth);
    const std::optional<FrameTexture> texture = co_await std::move(reading);
    if (!texture)
        co_return std::nullopt;
    co_return QuorlFrameTexture{texture->textureId, texture->width, texture->height};
}

Task<> FootageFrames::close(QString src)
{
    auto closing = m_reader->close(std::move(src));
    co_await std::move(closing);
}

} // namespace quorl
