#include "toolkit/scheduler/ticker.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/scheduler/scheduler.h"

namespace tk {

Ticker::Ticker(Scheduler& scheduler, TickCallback onTick)
    : m_scheduler(scheduler)
    , m_onTick(std::move(onTick))
{}

Ticker::~Ticker()
{
    unscheduleTick();
}

void Ticker::start()
{
    if (isActive()) {
        reportIssue(
            IssueKind::Lifecycle,
            QStringLiteral("A ticker was started twice; stop it before starting it again."));
        return;
    }
    // The start time is the time stamp of the first frame, so the first tick reports zero.
    m_waitingForFirstFrame = true;
    if (!m_muted)
        scheduleTick();
}

void Ticker::stop()
{
    m_startTime.reset();
    m_waitingForFirstFrame = false;
    unscheduleTick();
}

void Ticker::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    if (muted)
        unscheduleTick();
    else if (isActive())
        scheduleTick();
}

void Ticker::scheduleTick()
{
    if (m_callbackId != 0)
        return;
    m_callbackId = m_scheduler.scheduleFrameCallback([this](Duration timeStamp) {
        m_callbackId = 0;
        tick(timeStamp);
    });
}

void Ticker::unscheduleTick()
{
    if (m_callbackId == 0)
        return;
    m_scheduler.cancelFrameCallback(m_callbackId);
    m_callbackId = 0;
}

void Ticker::tick(Duration timeStamp)
{
    if (m_waitingForFirstFrame) {
        m_startTime = timeStamp;
        m_waitingForFirstFrame = false;
    }
    if (!m_startTime)
        return;
    m_onTick(Duration{timeStamp.microseconds - m_startTime->microseconds});
    // After the callback, so one that stops the ticker leaves no frame asked for.
    if (isTicking())
        scheduleTick();
}

TickerProvider::~TickerProvider() = default;

} // namespace tk
