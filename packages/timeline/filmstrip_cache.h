#pragma once

// FilmstripCache: the thumbnail rows of video clips for the timeline's lanes, one read per
// (file, stamp, window, height, width rounded up to 256 px), shared by concurrent requests.
// A failed read is remembered as none until the file's stamp, the window or the size changes,
// except a failure because the media engine has not started yet, which the next request retries.
// The pictures kept are bounded by bytes (least recently used out).
//
//   FilmstripCache& strips = *liveFilmstripCache();
//   std::optional<Filmstrip> strip = co_await strips.strip(src, 0, 32, 300, 4000);
//
// Engine thread only.

#include "async/shared_outcome.h"
#include "async/task.h"
#include "base/result.h"
#include "timeline/bounded_media_cache.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class MediaHostChannel;

struct Filmstrip {
    QImage image;
};

class FilmstripCache {
public:
    static constexpr std::int64_t kDefaultMaxBytes = std::int64_t(256) << 20;
    static constexpr int kWidthStep = 256;

    // Source, fromMs, toMs, height and the (rounded) minimum width; a strip, none, or an error
    // (remembered as none unless its kind is kMediaNotStarted).
    using StripReader = std::function<Task<Result<std::optional<Filmstrip>>>(
        QString src, std::int64_t fromMs, std::int64_t toMs, int height, int minWidth)>;
    using StampReader = std::function<std::optional<QString>(const QString& path)>;

    FilmstripCache(StripReader reader, StampReader stamp,
                   std::int64_t maxBytes = kDefaultMaxBytes);

    [[nodiscard]] Task<std::optional<Filmstrip>> strip(QString src, std::int64_t fromMs, int height,
                                                       int minWidth, std::int64_t toMs);

    // The width asked of the reader: minWidth rounded up to a multiple of 256.
    [[nodiscard]] static int requestedWidth(int minWidth);
    [[nodiscard]] std::int64_t keptBytes() const { return m_done.bytes(); }

private:
    StripReader m_reader;
    StampReader m_stamp;
    BoundedMediaCache<std::optional<Filmstrip>> m_done;
    QHash<QString, SharedOutcome<std::optional<Filmstrip>>> m_inFlight;
};

// A cache over the media plug-in's "frameStrip" on `channel` (the engine's when none), stamped by
// fileStamp. An answer without bytes, or with a size that is not above 0, is none; no plug-in to
// answer means the engine has not started.
[[nodiscard]] std::unique_ptr<FilmstripCache> liveFilmstripCache(MediaHostChannel* channel = nullptr);

} // namespace quorl
