#include "toolkit/gestures/pointer_signal_resolver.h"

#include "toolkit/foundation/issues.h"

namespace tk {

void PointerSignalResolver::registerHandler(const PointerEvent& event, Handler handler)
{
    if (m_handler || !handler)
        return;
    m_handler = std::move(handler);
    m_event = event;
}

void PointerSignalResolver::resolve(const PointerEvent& event)
{
    Handler handler = std::exchange(m_handler, {});
    if (!handler)
        return;
    // The claimant hears the event it claimed (with its own local position).
    PointerEvent claimed = m_event;
    claimed.scrollDelta = event.scrollDelta;
    guarded(QStringLiteral("a scroll handler"), [&] { handler(claimed); });
}

} // namespace tk
