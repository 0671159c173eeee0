#include "async/event_waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quorl {

void processEventsOrWait(int maxMillis)
{
    // The timer is an event source of its own: it ends the wait when nothing else does.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxMillis < 0 ? 0 : maxMillis);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace quorl
