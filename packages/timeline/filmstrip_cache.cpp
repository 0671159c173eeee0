/*
 * Answers a strip request from the finished results, from a read already running for the same key,
 * or from a new call of the reader, in that order. The key joins the source, its stamp, the window
 * and the size, and both m_done and m_inFlight are looked up by it. The live version asks the
 * media channel for a frame strip and turns the answer into an image of its own.
 */
#include "timeline/filmstrip_cache.h"

#include "media_plugin/media_channel.h"
#include "timeline/audio_peaks_cache.h"

#include "base/value_map.h"
#include "engine_host/bytes_value.h"

namespace quorl {

namespace {

// What a kept none costs besides its key.
constexpr std::int64_t kEntryBytes = 64;

// A 256 x 32 RGBA picture costs 256 x 32 x 4 + 64 = 32832 bytes; a none costs 64, so remembered
// failures count towards the bound too.
std::int64_t keptBytesOf(const std::optional<Filmstrip>& strip)
{
    return kEntryBytes + (strip ? std::int64_t(strip->image.sizeInBytes()) : 0);
}

std::optional<Filmstrip> decodeStrip(const Value& answer)
{
    if (!answer.isMap())
        return std::nullopt;
    const ValueMap& map = *answer.toMap();
    const Value rgba = map.value(Value(u"rgba"_qs));
    const Value width = map.value(Value(u"width"_qs));
    const Value height = map.value(Value(u"height"_qs));
    const QByteArray* found = bytesOf(rgba);
    // Sides above 32768 are refused along with those not above 0, so the row stride below, width x
    // 4, fits an int.
    if (!found || !width.isInt() || !height.isInt() || width.toInt() <= 0 || height.toInt() <= 0 ||
        width.toInt() > 1 << 15 || height.toInt() > 1 << 15)
        return std::nullopt;
    const QByteArray& bytes = *found;
    // Rows are packed without padding. Too few bytes would let the image read past the buffer;
    // extra bytes are ignored.
    if (bytes.size() < width.toInt() * height.toInt() * 4)
        return std::nullopt;
    // This image borrows the answer's bytes, so the strip takes a deep copy that stays valid after
    // the answer is gone.
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), int(width.toInt()),
                      int(height.toInt()), int(width.toInt()) * 4, QImage::Format_RGBA8888);
    return Filmstrip{view.copy()};
}

} // namespace

FilmstripCache::FilmstripCache(StripReader reader, StampReader stamp, std::int64_t maxBytes)
    : m_reader(std::move(reader))
    , m_stamp(std::move(stamp))
    , m_done(maxBytes)
{}

int FilmstripCache::requestedWidth(int minWidth)
{
    // Integer division rounds up: 300 gives 555 / 256 = 2 steps, so 512, while 256 gives 511 / 256
    // = 1 step and stays 256.
    return (minWidth + kWidthStep - 1) / kWidthStep * kWidthStep;
}

Task<std::optional<Filmstrip>> FilmstripCache::strip(QString src, std::int64_t fromMs, int height,
                                                     int minWidth, std::int64_t toMs)
{
    if (height <= 0 || minWidth <= 0 || fromMs >= toMs)
        co_return std::nullopt;
    // Read anew for each valid request, so a changed file leads to a new key and the strip kept
    // under the old stamp is no longer found.
    const std::optional<QString> stamp = m_stamp(src);
    const int width = requestedWidth(minWidth);
    const QString key = src + u'|' + stamp.value_or(u"null"_qs) + u'|' + QString::number(fromMs) +
                        u'|' + QString::number(toMs) + u'|' + QString::number(height) + u'|' +
                        QString::number(width);
    if (std::optional<std::optional<Filmstrip>> known = m_done.find(key)) {
        std::optional<Filmstrip> kept = *known;
        co_return kept;
    }
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.constEnd()) {
        // The wait is taken from the entry before suspending; the iterator must not be used
        // afterwards, as the hash can change meanwhile.
        auto waiting = running->wait();
        co_return co_await std::move(waiting);
    }
    SharedOutcome<std::optional<Filmstrip>> outcome;
    // Entered before the reader runs, so that equal requests arriving during the read join it.
    m_inFlight.insert(key, outcome);
    auto reading = m_reader(src, fromMs, toMs, height, width);
    Result<std::optional<Filmstrip>> read = co_await std::move(reading);
    std::optional<Filmstrip> strip = read ? *read : std::nullopt;
    if (read || read.error().kind != QStringView(kMediaNotStarted))
        m_done.insert(key, strip, keptBytesOf(strip));
    // The entry goes before the waiters are told, so a later request looks in m_done or reads
    // again instead of joining a finished read.
    m_inFlight.remove(key);
    outcome.set(strip);
    co_return strip;
}

std::unique_ptr<FilmstripCache> liveFilmstripCache(MediaHostChannel* channel)
{
    return std::make_unique<FilmstripCache>(
        [channel](QString src, std::int64_t fromMs, std::int64_t toMs, int height,
                  int minWidth) -> Task<Result<std::optional<Filmstrip>>> {
            // Without a given channel, the current one is looked up at each read, not when the
            // cache is made.
            MediaHostChannel& media = channel ? *channel : MediaHostChannel::current();
            auto calling = media.call(
                u"frameStrip"_qs,
                argumentMap({{u"src"_qs, Value(src)},
                             {u"fromMs"_qs, Value(fromMs)},
                             {u"toMs"_qs, Value(toMs)},
                             {u"height"_qs, Value(std::int64_t(height))},
                             {u"minWidth"_qs, Value(std::int64_t(minWidth))},
                             {u"exact"_qs, Value(false)}}));
            Result<Value> answer = co_await std::move(calling);
            if (!answer)
                co_return tl::unexpected(answer.error());
            // A null answer becomes the one error kind that strip() does not remember. An answer
            // that cannot be decoded is a plain none and is remembered.
            if (answer->isNull())
                co_return tl::unexpected(Error(QString::fromUtf16(kMediaNotStarted),
                                               u"the media engine has not started"_qs));
            co_return decodeStrip(*answer);
        },
        fileStamp);
}

} // namespace quorl
