#pragma once

// ChatMediaController plays the audio and video files the chat shows inline, one at a time,
// through a session of the media host. It remembers where each file was left (a file played
// again resumes there), caches first-frame posters of videos (the 16 asked for most recently),
// and notifies its listeners whenever anything a player view shows has changed.
//
// Each operation answers for one path: the current path has the session's status, position and
// duration; any other path is at rest (idle, its remembered position and duration). The view
// that starts or resumes playback becomes its owner; hide() and leave() act only for the owner,
// so a view that merely shows a file someone else plays never pauses it.
//
// Operations overlap on the engine's loop (each awaits the host); a generation counter makes the
// late result of a superseded one void: only the newest toggle adopts the session it opened, and
// pause and stop void a toggle whose open is still under way. A failed open leaves the path with
// the error status and no session, so the next toggle opens again; no operation throws.
//
// Made with std::make_shared (its coroutines keep it alive while they run); the editor plug-in
// owns the window's shared one. Engine thread only.

#include "timeline/chat_media_playback.h"

#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/value.h"
#include "render/media_host.h"

#include <QImage>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// Who asks: a player view, compared by identity only.
using ChatMediaOwner = const void*;

class ChatMediaController final : public ChatMediaPlayback,
                                  public std::enable_shared_from_this<ChatMediaController> {
public:
    static constexpr int kPosterCacheSize = 16;
    static constexpr int kPosterWidth = 640;

    using HostSource = std::function<std::shared_ptr<QuorlMediaInterface>()>;
    using PosterSource = std::function<Task<std::optional<QImage>>(QString path)>;

    struct Options {
        // Where sessions are opened; default: the media host the media plug-in registered.
        HostSource host{};
        // Where posters come from; default: firstVideoFrame at kPosterWidth.
        PosterSource posters{};
    };

    ChatMediaController();
    explicit ChatMediaController(Options options);
    ~ChatMediaController() override;

    // Called without arguments whenever something a view shows has changed.
    [[nodiscard]] Subscription addListener(std::function<void()> listener);
    [[nodiscard]] bool hasListeners() const { return m_changes->hasListeners(); }

    // ---- Playback
    [[nodiscard]] bool available() const;
    [[nodiscard]] double volume() const { return m_volume; }
    // Clamped to 0..1; passed to the open session without waiting; notifies nobody.
    void setVolume(double volume);
    // Starts, pauses or resumes `path`; `by` becomes the owner when this starts or resumes it.
    Task<> toggle(QString path, ChatMediaOwner by = nullptr);
    Task<> pause() override;
    Task<> stop() override;
    // pause() / stop() when `view` owns the playback.
    Task<> hide(ChatMediaOwner view);
    Task<> leave(ChatMediaOwner view);
    // Moves the current session, or the remembered position of a file played before.
    Task<> seek(QString path, Duration position);

    // ---- What a view shows
    [[nodiscard]] bool isPlaying(const QString& path) const;
    [[nodiscard]] QuorlMediaStatus statusOf(const QString& path) const;
    [[nodiscard]] Duration positionOf(const QString& path) const;
    [[nodiscard]] Duration durationOf(const QString& path) const;
    [[nodiscard]] QuorlMediaSessionRef sessionOf(const QString& path) const;
    // The cached poster, or none; starts loading it when it is neither cached nor loading.
    [[nodiscard]] std::optional<QImage> posterOf(const QString& path);
    [[nodiscard]] ChatMediaOwner owner() const { return m_owner; }

    // Releases the session (not awaited) and drops every listener; later results are dropped.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
    struct Remembered {
        Duration duration{};
        Duration position{};
    };

    void notifyListeners();
    void forget();
    Task<> release();
    Task<> adopt(QuorlMediaSessionRef session, QString path);
    void remember(const QString& path);
    Task<> loadPoster(QString path);
    void keepPoster(const QString& path, std::optional<QImage> poster);

    HostSource m_host;
    PosterSource m_posters;
    bool m_disposed = false;
    double m_volume = 1.0;
    std::optional<QString> m_current;
    QuorlMediaSessionRef m_session;
    std::uint64_t m_generation = 0;
    QuorlMediaStatus m_status = QuorlMediaStatus::idle;
    Duration m_position{};
    Duration m_duration{};
    std::vector<Subscription> m_subscriptions;
    ChatMediaOwner m_owner = nullptr;
    QHash<QString, Remembered> m_remembered;
    // Least recently asked first.
    std::vector<std::pair<QString, std::optional<QImage>>> m_postersCached;
    QSet<QString> m_postersLoading;
    std::unique_ptr<ChangeNotifier> m_changes = std::make_unique<ChangeNotifier>();
};

// The frame of a video at time zero, at most `maxWidth` wide, through the footage frame source
// the media plug-in registered; none without one, for a file it cannot open, without a frame,
// or on any failure. The file is closed again in every case (not awaited).
[[nodiscard]] Task<std::optional<QImage>> firstVideoFrame(QString path, int maxWidth);

} // namespace quorl
