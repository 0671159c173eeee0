#pragma once

// ScenePreviewAudio: a motion scene's mixed sound, played in the editor in step with the scene
// clock. A while after the scene last changed (1.5 s, in a quiet moment) it has the preview mix
// the scene's sound into a WAV file, loads it into the preview player, and then follows the
// clock: plays and pauses with it, seeks again when the player drifts more than 0.12 s from the
// clock, and scrubs while the ruler is dragged. Tracks are kept per source, so going back to a
// scene is instant; files no longer needed are deleted, and all of them on dispose.
//
// The WAV files live in a private folder (0700) under the user's runtime folder, never under
// fixed names in the shared temporary folder.
//
// One per preview panel; engine thread only. The clock outlives it.

#include "async/lifetime.h"
#include "async/shared_outcome.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "engine/timer.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace quorl {

class QuorlPreviewAudio;
class SceneClockController;

struct ScenePreviewTrack {
    QString path;
    friend bool operator==(const ScenePreviewTrack&, const ScenePreviewTrack&) = default;
};

class ScenePreviewAudio {
public:
    static constexpr Duration kWarmDelay = Duration::fromMilliseconds(1500);
    static constexpr double kDriftSeconds = 0.12;

    // Mixes the scene's sound (0 to the clock's duration) into the WAV at the path; none when
    // the scene is silent or the answer is stale.
    using Fetch =
        std::function<Task<Result<std::optional<ScenePreviewTrack>>>(QString outputPath)>;
    // Deletes a file; errors are ignored.
    using Discard = std::function<void(const QString& path)>;
    // Seconds from an arbitrary start.
    using WallClock = std::function<double()>;
    // The path of temporary file number n.
    using TempPath = std::function<QString(int n)>;
    using Log = std::function<void(const QString& line)>;

    // The wall clock (the engine's by default), where the files go (a private folder by
    // default) and where the lines go (debug output by default).
    struct Options;

    ScenePreviewAudio(SceneClockController& clock, Fetch fetch,
                      std::shared_ptr<QuorlPreviewAudio> player, Discard discard);
    ScenePreviewAudio(SceneClockController& clock, Fetch fetch,
                      std::shared_ptr<QuorlPreviewAudio> player, Discard discard,
                      Options options);
    ~ScenePreviewAudio();
    ScenePreviewAudio(const ScenePreviewAudio&) = delete;
    ScenePreviewAudio& operator=(const ScenePreviewAudio&) = delete;

    // (Re)starts the 1.5 s warm-up timer.
    void scheduleWarm();
    // Sources or assets changed: everything prepared is stale.
    void invalidate();
    // The preview rendered: a preparation waiting for it goes on.
    void rendered();
    // The shown entry changed (none: no scene source).
    void selectSource(std::optional<QString> source);
    // Stops the player, then deletes every file this object wrote.
    void dispose();

    [[nodiscard]] const std::optional<ScenePreviewTrack>& currentTrack() const { return m_current; }
    [[nodiscard]] const std::optional<QString>& lastFailure() const { return m_lastFailure; }
    [[nodiscard]] bool playerPlaying() const { return m_playerPlaying; }
    [[nodiscard]] const std::optional<QString>& loadedPath() const { return m_loadedPath; }
    [[nodiscard]] const QSet<QString>& writtenFiles() const { return m_written; }

private:
    using TrackOutcome = SharedOutcome<std::optional<ScenePreviewTrack>>;

    [[nodiscard]] double now() const;
    void log(const QString& line) const;
    void warmNow();
    [[nodiscard]] Task<> warm();
    [[nodiscard]] Task<std::optional<ScenePreviewTrack>> ensureTrack();
    [[nodiscard]] Task<> runPreparation(TrackOutcome outcome);
    [[nodiscard]] Task<std::optional<ScenePreviewTrack>> prepareTrack();
    [[nodiscard]] Task<Result<void>> load(QString path);
    void sweep();
    void onClock();
    void onScrub();
    void endScrub();
    [[nodiscard]] Task<> prepareAndPlay();
    [[nodiscard]] Task<> resume();
    // Starts the player from the clock's position; records a refusal.
    [[nodiscard]] Task<> startPlaying();
    // Runs a player call; a failure is recorded and logged, never passed on.
    [[nodiscard]] Task<> guarded(Task<Result<void>> call);
    void refused(const Error& error);
    void releaseGate();

    SceneClockController& m_clock;
    Fetch m_fetch;
    std::shared_ptr<QuorlPreviewAudio> m_player;
    Discard m_discard;
    std::unique_ptr<Options> m_options;
    std::unique_ptr<QTemporaryDir> m_folder;

    std::optional<ScenePreviewTrack> m_current;
    bool m_warm = false;
    std::optional<TrackOutcome> m_pending;
    std::uint64_t m_generation = 0;
    bool m_loaded = false;
    std::optional<QString> m_loadedPath;
    int m_fileCounter = 0;
    QSet<QString> m_written;
    std::optional<QString> m_selected;
    QHash<QString, ScenePreviewTrack> m_cache;
    std::optional<SharedOutcome<bool>> m_renderGate;
    bool m_preparingToPlay = false;
    Timer m_warmTimer;
    double m_anchorPosition = 0;
    double m_anchorWall = 0;
    bool m_playerPlaying = false;
    bool m_scrubbing = false;
    double m_lastScrubPosition = 0;
    double m_lastScrubWall = 0;
    std::optional<QString> m_lastFailure;
    Subscription m_clockListener;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

struct ScenePreviewAudio::Options {
    WallClock wallClock{};
    TempPath tempPath{};
    Log log{};
};

} // namespace quorl
