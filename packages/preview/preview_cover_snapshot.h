#pragma once

// The still picture of the live preview that stands in for it while the live view cannot be
// shown as it is: while a menu or dialog lies over the editor (the route cover), while a layout
// is dragged or settling, while the live view is being revealed again, and during a capture
// freeze, when agents and the editor's own screenshot take a picture of the window and the
// preview must be the caught-up, painted frame in it.
//
// PreviewCoverSnapshot is owned by the panel's core and driven by it (presses, cover and layout
// changes); the panel's view reads snapshot() and covered(). CoverSnapshotLog is process-wide
// (per engine) and records how fast snapshots arrive, for the debug hook. Engine thread only; the
// timers run on the engine's clock.

#include "common/debouncer.h"

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

// The arrival times and sizes of the last 20 cover snapshots.
class CoverSnapshotLog {
public:
    static constexpr std::size_t kRecords = 20;

    // The engine's log.
    [[nodiscard]] static CoverSnapshotLog& instance();

    void ordered();
    void arrived(std::int64_t bytes);
    void shown();
    // {"ms", "bytes", "shown"} maps, oldest first.
    [[nodiscard]] ValueList recent() const;

private:
    struct Record {
        std::int64_t ms = 0;
        std::int64_t bytes = 0;
        bool shown = false;
    };
    std::deque<Record> m_records;
    std::optional<std::int64_t> m_orderedAt;
};

// Lifts a capture freeze that nobody lifts after 20 seconds.
class CaptureFreezeGuard {
public:
    static constexpr Duration kMaxHold = Duration::fromSeconds(20);

    explicit CaptureFreezeGuard(std::function<void()> unfreeze);
    void hold();
    void release();
    [[nodiscard]] bool holding() const { return m_timer.isActive(); }

private:
    std::function<void()> m_unfreeze;
    Timer m_timer;
};

// Whether a press at `position` (global) may open something over the preview: it lies outside the
// panel's rectangle (none while the panel is not laid out).
[[nodiscard]] bool pressMayChangeLayout(QPointF position, std::optional<QRectF> panel);

// Runs `body` between `freeze` and `unfreeze` (the unfreeze also when the body fails).
template <class T>
[[nodiscard]] Task<T> withFrozenPreview(std::function<Task<>()> freeze, std::function<Task<T>()> body,
                                        std::function<void()> unfreeze)
{
    auto freezing = freeze();
    co_await std::move(freezing);
    struct Unfreeze {
        std::function<void()> unfreeze;
        ~Unfreeze()
        {
            if (unfreeze)
                unfreeze();
        }
    } after{std::move(unfreeze)};
    auto running = body();
    co_return co_await std::move(running);
}

class PreviewCoverSnapshot {
public:
    static constexpr Duration kHold = Duration::fromMilliseconds(600);
    static constexpr Duration kEvictionQuiet = Duration::fromMilliseconds(150);
    static constexpr Duration kSettle = Duration::fromMilliseconds(220);
    static constexpr Duration kReveal = Duration::fromMilliseconds(400);

    struct Hooks {
        // A cover snapshot (PNG at pixel ratio 1); nothing without a back-end.
        std::function<Task<Result<std::optional<QByteArray>>>()> coverSnapshot{};
        // A caught-up screenshot at pixel ratio 2 for a freeze.
        std::function<Task<Result<std::optional<QByteArray>>>()> freezeShot{};
        // Completes once the next frame has been painted.
        std::function<Task<>()> paintedFrame{};
        // Decodes a picture into the image cache before it is shown (false: it did not decode),
        // and drops it from there once it is let go; kept as they come without them.
        std::function<Task<bool>(std::shared_ptr<const QByteArray>)> decode{};
        std::function<void(const std::shared_ptr<const QByteArray>&)> evict{};
        // Edit mode is on (no snapshots then).
        std::function<bool()> editMode{};
        // The engine shows through a native child window (never here: the editor draws it).
        bool nativeWindow = false;
        // What the panel shows changed.
        std::function<void()> changed{};
    };

    explicit PreviewCoverSnapshot(Hooks hooks);
    ~PreviewCoverSnapshot();
    PreviewCoverSnapshot(const PreviewCoverSnapshot&) = delete;
    PreviewCoverSnapshot& operator=(const PreviewCoverSnapshot&) = delete;

    // The picture held, none when null; the same object while it is held, so that views showing
    // it find its decoded image in the cache.
    [[nodiscard]] const std::shared_ptr<const QByteArray>& snapshot() const { return m_snapshot; }
    // The live view is behind the snapshot (there is one to show, and a reason to show it).
    [[nodiscard]] bool covered() const { return m_snapshot && coveredReason(); }
    // Why the live view is hidden: "capture", "a window over the editor", "layout change",
    // "settling after a layout change", "revealing"; none when it is visible.
    [[nodiscard]] std::optional<QString> coveredReason() const;
    [[nodiscard]] bool frozen() const { return m_frozen; }

    void refreshSnapshot();
    void scheduleSnapshotEviction();
    // A press anywhere in the editor.
    void onAnyPointer(QPointF position, std::optional<QRectF> panel);
    void onCoverChanged(bool covered);
    void onLayoutBusyChanged(bool busy);
    void beginReveal();
    void endReveal();
    [[nodiscard]] Task<> freezeForCapture();
    void unfreezeAfterCapture();
    // The panel drew the snapshot over itself.
    void drawn();
    void dispose();

private:
    [[nodiscard]] Task<> fetch();
    void replaceSnapshot(std::shared_ptr<const QByteArray> bytes);
    void setChanged();

    Hooks m_hooks;
    std::shared_ptr<const QByteArray> m_snapshot;
    bool m_fetching = false;
    Debouncer m_eviction{kEvictionQuiet};
    Timer m_holdTimer;
    Timer m_settleTimer;
    Timer m_revealTimer;
    bool m_routeCovered = false;
    bool m_layoutBusy = false;
    bool m_settling = false;
    bool m_revealing = false;
    bool m_frozen = false;
    bool m_surfaceHidden = false;
    bool m_disposed = false;
    CaptureFreezeGuard m_freezeGuard;
    LifetimeToken m_lifetime;
};

} // namespace quorl
