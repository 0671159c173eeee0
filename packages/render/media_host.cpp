/*
 * Gives the media types their out-of-line destructors, names a status for markup and recognises
 * stream playlists by their address.
 */
#include "render/media_host.h"

namespace quorl {

QuorlMediaSession::~QuorlMediaSession() = default;
QuorlMediaInterface::~QuorlMediaInterface() = default;

QString quorlMediaStatusName(QuorlMediaStatus status)
{
    switch (status) {
    case QuorlMediaStatus::idle:
        return u"idle"_qs;
    case QuorlMediaStatus::loading:
        return u"loading"_qs;
    case QuorlMediaStatus::buffering:
        return u"buffering"_qs;
    case QuorlMediaStatus::playing:
        return u"playing"_qs;
    case QuorlMediaStatus::paused:
        return u"paused"_qs;
    case QuorlMediaStatus::ended:
        return u"ended"_qs;
    case QuorlMediaStatus::error:
        return u"error"_qs;
    case QuorlMediaStatus::unavailable:
        // Leaves the switch for the return below, which also answers a value outside the
        // enumeration.
        break;
    }
    return u"unavailable"_qs;
}

bool QuorlMediaRequest::isLiveStream() const
{
    // The path excludes the query, so "/a/Show.M3U8?x=1" matches once lower-cased.
    const QString path = uri.path().toLower();
    return path.endsWith(u".m3u8"_qs) || path.endsWith(u".mpd"_qs);
}

} // namespace quorl
