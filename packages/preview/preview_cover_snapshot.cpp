/*
 * Keeps a still picture that can stand in for the live view while a window, a layout change or a
 * capture covers it. A press outside the panel, a cover or a busy layout starts a fetch; the
 * decoded bytes replace the held ones and are dropped later, once nothing covers the view.
 * Separate flags record the causes and coveredReason ranks them, while timers end settling and
 * limit revealing and freezing. Waits run under the lifetime guard, which dispose ends, and a log
 * per thread times the fetches.
 */
#include "preview/preview_cover_snapshot.h"

#include "base/value_map.h"
#include "engine/engine_context.h"

namespace quorl {

// ---- CoverSnapshotLog

namespace {

// Monotonic, so a change of the wall clock cannot distort a duration. The division drops the
// remainder: 2999 microseconds give 2.
std::int64_t nowMillis()
{
    return EngineContext::require().clock().monotonicMicros() / 1000;
}

} // namespace

// One log per thread, shared by the snapshots living on it, so no lock is needed.
CoverSnapshotLog& CoverSnapshotLog::instance()
{
    thread_local CoverSnapshotLog log;
    return log;
}

void CoverSnapshotLog::ordered()
{
    m_orderedAt = nowMillis();
}

// Closes the open order: ordered at 1000 and arrived at 1140 is recorded as 140 ms. Without an
// open order nothing is recorded, and beyond kRecords the oldest entry goes.
void CoverSnapshotLog::arrived(std::int64_t bytes)
{
    if (!m_orderedAt)
        return;
    m_records.push_back({nowMillis() - *m_orderedAt, bytes, false});
    m_orderedAt.reset();
    if (m_records.size() > kRecords)
        m_records.pop_front();
}

// Marks the newest record only; does nothing while the log is empty.
void CoverSnapshotLog::shown()
{
    if (!m_records.empty())
        m_records.back().shown = true;
}

ValueList CoverSnapshotLog::recent() const
{
    ValueList list;
    for (const Record& record : m_records) {
        Value entry = Value::map();
        entry.toMap()->insert(Value(u"ms"_qs), Value(record.ms));
        entry.toMap()->insert(Value(u"bytes"_qs), Value(record.bytes));
        entry.toMap()->insert(Value(u"shown"_qs), Value(record.shown));
        list.push_back(std::move(entry));
    }
    return list;
}

// ---- CaptureFreezeGuard

CaptureFreezeGuard::CaptureFreezeGuard(std::function<void()> unfreeze)
    : m_unfreeze(std::move(unfreeze))
{}

// Limits a freeze: if release does not come within kMaxHold, the unfreeze callback runs by itself,
// so a capture that never ends cannot leave the still picture up.
void CaptureFreezeGuard::hold()
{
    m_timer = Timer::singleShot(kMaxHold, [this] {
        m_timer.cancel();
        if (m_unfreeze)
            m_unfreeze();
    });
}

void CaptureFreezeGuard::release()
{
    m_timer.cancel();
}

namespace {

// The bytes that came, decoded through `decode` when given; null when there were none or they
// did not decode. Touches nothing of the snapshot's owner, which may go while it runs.
Task<std::shared_ptr<const QByteArray>>
decodedShot(Result<std::optional<QByteArray>> shot,
            std::function<Task<bool>(std::shared_ptr<const QByteArray>)> decode,
            std::function<void(const std::shared_ptr<const QByteArray>&)> evict)
{
    // A failed request and an empty one both end as null.
    if (!shot || !*shot)
        co_return std::shared_ptr<const QByteArray>();
    auto bytes = std::make_shared<const QByteArray>(std::move(**shot));
    if (!decode)
        co_return bytes;
    auto decoding = decode(bytes);
    // Bytes that failed to decode are evicted, so the decoder's side need not keep anything for
    // them.
    if (!co_await std::move(decoding)) {
        if (evict)
            evict(bytes);
        co_return std::shared_ptr<const QByteArray>();
    }
    co_return bytes;
}

} // namespace

// True only for a press outside a known panel: with a panel from x 0 to 400, a press at 500
// counts. Without a rectangle the answer is false.
bool pressMayChangeLayout(QPointF position, std::optional<QRectF> panel)
{
    return panel && !panel->contains(position);
}

// ---- PreviewCoverSnapshot

PreviewCoverSnapshot::PreviewCoverSnapshot(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_freezeGuard([this] { unfreezeAfterCapture(); })
{}

PreviewCoverSnapshot::~PreviewCoverSnapshot()
{
    dispose();
}

// Sets the flag first, so later calls and callbacks return early. Ending the lifetime makes
// pending waits come back empty.
void PreviewCoverSnapshot::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_eviction.cancel();
    m_holdTimer.cancel();
    m_settleTimer.cancel();
    m_revealTimer.cancel();
    m_freezeGuard.release();
    m_lifetime.end();
}

// The order is a ranking: when several causes hold at once, the first one tested is reported, so a
// capture hides the others.
std::optional<QString> PreviewCoverSnapshot::coveredReason() const
{
    if (m_frozen)
        return u"capture"_qs;
    if (m_routeCovered)
        return u"a window over the editor"_qs;
    if (m_layoutBusy)
        return u"layout change"_qs;
    if (m_settling)
        return u"settling after a layout change"_qs;
    if (m_revealing)
        return u"revealing"_qs;
    return std::nullopt;
}

void PreviewCoverSnapshot::setChanged()
{
    if (m_hooks.changed && !m_disposed)
        m_hooks.changed();
}

// Allows one fetch at a time; requests during a running one are dropped, not queued.
void PreviewCoverSnapshot::refreshSnapshot()
{
    if (m_disposed || m_fetching || !m_hooks.coverSnapshot ||
        (m_hooks.editMode && m_hooks.editMode()))
        return;
    (void)fetch();
}

Task<> PreviewCoverSnapshot::fetch()
{
    // A pending eviction would drop the old picture while its replacement is on the way.
    m_eviction.cancel();
    m_fetching = true;
    CoverSnapshotLog::instance().ordered();
    auto asking = m_lifetime.guard(m_hooks.coverSnapshot());
    std::optional<Result<std::optional<QByteArray>>> shot = co_await std::move(asking);
    if (!shot)
        co_return;
    auto decoding = m_lifetime.guard(
        decodedShot(std::move(*shot), m_hooks.decode, m_hooks.evict));
    std::optional<std::shared_ptr<const QByteArray>> bytes = co_await std::move(decoding);
    if (!bytes)
        co_return;
    // Cleared before the check for bytes, so an empty or undecodable shot does not block the next
    // fetch.
    m_fetching = false;
    if (!*bytes)
        co_return;
    // Logged after decoding, so the recorded time includes it.
    CoverSnapshotLog::instance().arrived(std::int64_t((*bytes)->size()));
    replaceSnapshot(std::move(*bytes));
    setChanged();
    m_holdTimer = Timer::singleShot(kHold, [this] { scheduleSnapshotEviction(); });
}

void PreviewCoverSnapshot::replaceSnapshot(std::shared_ptr<const QByteArray> bytes)
{
    // The same buffer may be set again and must not be evicted then.
    if (m_snapshot && m_snapshot != bytes && m_hooks.evict)
        m_hooks.evict(m_snapshot);
    m_snapshot = std::move(bytes);
}

void PreviewCoverSnapshot::scheduleSnapshotEviction()
{
    if (!m_snapshot || m_disposed)
        return;
    m_eviction.run([this] {
        // Checked when the callback runs, since the view may have been covered again after it was
        // scheduled.
        if (m_disposed || covered() || !m_snapshot)
            return;
        replaceSnapshot(nullptr);
        setChanged();
    });
}

void PreviewCoverSnapshot::onAnyPointer(QPointF position, std::optional<QRectF> panel)
{
    if (pressMayChangeLayout(position, panel))
        refreshSnapshot();
}

void PreviewCoverSnapshot::onCoverChanged(bool covered)
{
    if (m_routeCovered == covered)
        return;
    m_routeCovered = covered;
    setChanged();
    if (covered)
        refreshSnapshot();
    else
        beginReveal();
}

// When the layout comes to rest, the view stays covered for kSettle and then moves on to
// revealing. A new busy phase cancels both stages and orders a fresh picture.
void PreviewCoverSnapshot::onLayoutBusyChanged(bool busy)
{
    if (m_disposed)
        return;
    m_layoutBusy = busy;
    if (!busy) {
        m_settling = true;
        setChanged();
        m_settleTimer = Timer::singleShot(kSettle, [this] {
            // Started before settling is cleared, so that there is no moment in between when the
            // view counts as uncovered.
            beginReveal();
            m_settling = false;
            setChanged();
        });
        return;
    }
    // An old timer firing now would clear flags that belong to the new phase.
    m_settleTimer.cancel();
    m_revealTimer.cancel();
    m_settling = false;
    m_revealing = false;
    setChanged();
    refreshSnapshot();
}

void PreviewCoverSnapshot::beginReveal()
{
    if (m_disposed)
        return;
    // The editor draws the guest's frames itself: there is no native window to wait for.
    if (!m_surfaceHidden || !m_hooks.nativeWindow) {
        scheduleSnapshotEviction();
        return;
    }
    // The fallback for when endReveal is not called: revealing then ends after kReveal.
    m_revealTimer = Timer::singleShot(kReveal, [this] {
        if (m_revealing) {
            m_revealing = false;
            setChanged();
        }
    });
    if (!m_revealing) {
        m_revealing = true;
        setChanged();
    }
}

void PreviewCoverSnapshot::endReveal()
{
    m_revealTimer.cancel();
    if (m_revealing && !m_disposed) {
        m_revealing = false;
        setChanged();
    }
    scheduleSnapshotEviction();
}

// Puts up a still picture before a capture and waits for it to be painted. If no usable shot
// arrives, the view is not frozen.
Task<> PreviewCoverSnapshot::freezeForCapture()
{
    if (m_disposed || !m_hooks.freezeShot)
        co_return;
    m_eviction.cancel();
    auto capturing = m_lifetime.guard(m_hooks.freezeShot());
    std::optional<Result<std::optional<QByteArray>>> shot = co_await std::move(capturing);
    if (!shot)
        co_return;
    // Decoded first, so that the frame painted next holds the still picture, not an empty box.
    auto decoding = m_lifetime.guard(
        decodedShot(std::move(*shot), m_hooks.decode, m_hooks.evict));
    std::optional<std::shared_ptr<const QByteArray>> bytes = co_await std::move(decoding);
    if (!bytes || !*bytes)
        co_return;
    replaceSnapshot(std::move(*bytes));
    m_frozen = true;
    // Armed as soon as the flag is set, so the limit also covers the wait for the painted frame.
    m_freezeGuard.hold();
    setChanged();
    if (m_hooks.paintedFrame) {
        auto painting = m_lifetime.guard(m_hooks.paintedFrame());
        (void)co_await std::move(painting);
    }
}

// Reached from the capture's end or the guard's timer. Revealing starts before the frozen flag is
// cleared, to leave no uncovered gap between them.
void PreviewCoverSnapshot::unfreezeAfterCapture()
{
    m_freezeGuard.release();
    if (m_disposed)
        return;
    beginReveal();
    if (m_frozen) {
        m_frozen = false;
        setChanged();
    }
}

void PreviewCoverSnapshot::drawn()
{
    CoverSnapshotLog::instance().shown();
}

} // namespace quorl
