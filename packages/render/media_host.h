#pragma once

// The media host: what the renderer's "Video" element needs of a media plug-in. The plug-in
// installs one in the host hooks when it registers; without one, video is not supported.
//
// The host keeps one open session at a time: opening a session (anywhere in the application)
// closes the one opened before, which ends that session's status stream. A session publishes its
// status, position and duration as broadcast streams and takes play, pause, seek and volume
// commands; once closed it ignores them.
//
// Implementations are owned by the host (shared with the hooks) and used on the engine's thread.

#include "async/stream.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include "toolkit/painting/box_fit.h"
#include "toolkit/widgets/view.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace quorl {

enum class QuorlMediaStatus {
    idle,
    loading,
    buffering,
    playing,
    paused,
    ended,
    error,
    unavailable
};

// The status's name as markup sees it ("playing").
[[nodiscard]] QString quorlMediaStatusName(QuorlMediaStatus status);

struct QuorlMediaRequest {
    QUrl uri;
    bool loop = false;
    bool muted = false;
    bool autoplay = false;

    // Whether the address's path, lower-cased, ends with ".m3u8" or ".mpd".
    [[nodiscard]] bool isLiveStream() const;
};

class QuorlMediaSession {
public:
    virtual ~QuorlMediaSession();

    // Ends when the host closes the session.
    [[nodiscard]] virtual Stream<QuorlMediaStatus> statusStream() const = 0;
    [[nodiscard]] virtual Stream<Duration> positionStream() const = 0;
    [[nodiscard]] virtual Stream<Duration> durationStream() const = 0;

    [[nodiscard]] virtual Task<> play() = 0;
    [[nodiscard]] virtual Task<> pause() = 0;
    [[nodiscard]] virtual Task<> seek(Duration position) = 0;
    // 0 to 1.
    [[nodiscard]] virtual Task<> setVolume(double volume) = 0;
    virtual void close() = 0;

    // The view that shows the decoded picture.
    [[nodiscard]] virtual tk::ViewPtr buildSurface(tk::BoxFit fit) = 0;
};

using QuorlMediaSessionRef = std::shared_ptr<QuorlMediaSession>;

class QuorlMediaInterface {
public:
    virtual ~QuorlMediaInterface();
    // Closes the session opened before, then opens the request; fails without a player.
    [[nodiscard]] virtual Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest request) = 0;
};

} // namespace quorl
