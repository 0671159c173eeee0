#pragma once

// The real clock: monotonic time from the system, timers on the calling thread's Qt event loop.
// Created, used and destroyed on one engine thread.

#include "engine/clock.h"

#include <QElapsedTimer>

#include <memory>
#include <unordered_map>

class QObject;
class QTimer;

namespace quorl {

class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    std::int64_t monotonicMicros() const override;
    std::int64_t wallClockMillis() const override;
    TimerId startTimer(Duration delay, std::function<void()> fire) override;
    void cancelTimer(TimerId id) override;

private:
    QElapsedTimer m_elapsed;
    std::unique_ptr<QObject> m_timerParent;
    std::unordered_map<TimerId, QTimer*> m_timers;
    TimerId m_nextId = 1;
};

} // namespace quorl
