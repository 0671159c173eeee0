/*
 * Implements the engine clock on Qt: elapsed time counts from construction, wall time comes from
 * the system date, and each delay is a single-shot QTimer on the calling thread's event loop. The
 * id map says which timers are pending. Firing and cancelling both take the entry out, so
 * whichever comes first wins.
 */
#include "engine/system_clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace quorl {

Clock::~Clock() = default;

SystemClock::SystemClock()
    : m_timerParent(std::make_unique<QObject>())
{
    m_elapsed.start();
}

SystemClock::~SystemClock()
{
    // Deleting the parent deletes every pending QTimer with it.
    m_timers.clear();
}

std::int64_t SystemClock::monotonicMicros() const
{
    return m_elapsed.nsecsElapsed() / 1000;
}

std::int64_t SystemClock::wallClockMillis() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

TimerId SystemClock::startTimer(Duration delay, std::function<void()> fire)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(m_timerParent.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Qt counts whole milliseconds; round up so that a timer never fires early.
    const std::int64_t micros = std::max<std::int64_t>(0, delay.microseconds);
    // A delay of 1 microsecond gives (1 + 999) / 1000 = 1 ms, and 1000 also gives 1 ms.
    const std::int64_t millis = (micros + 999) / 1000;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fire = std::move(fire)]() {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        QTimer* fired = it->second;
        // Erased before the callback runs, so cancelling this id from inside the callback finds
        // nothing.
        m_timers.erase(it);
        // The timer is still emitting its signal here, so its deletion must wait for the event
        // loop.
        fired->deleteLater();
        fire();
    });
    m_timers.emplace(id, timer);
    timer->start(int(std::min<std::int64_t>(millis, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancelTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

} // namespace quorl
