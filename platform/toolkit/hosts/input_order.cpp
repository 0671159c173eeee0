/*
 * Numbers the window's X key events as they are read and holds text edits back by those numbers.
 * nativeEventFilter() records the keys, edit() stamps an edit with the last number read, and key()
 * finds the number of a delivered key, releases the edits with lower stamps and then sends the key
 * itself. A queued call releases what is still held. When no filter is installed, edits go
 * straight to their sink.
 */
#include "toolkit/hosts/input_order.h"

#include "toolkit/hosts/input_conversion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <xcb/xcb.h>

namespace tk {

namespace {

// Keys read but never delivered (a window that loses the keyboard) are forgotten past this.
constexpr std::size_t kMostReadKeys = 1024;

} // namespace

InputOrder::InputOrder(QWindow& window, QObject& context, Sinks sinks)
    : m_window(window)
    , m_context(&context)
    , m_sinks(std::move(sinks))
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_filtering = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

InputOrder::~InputOrder()
{
    if (!m_filtering)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool InputOrder::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window.handle())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != xcb_window_t(m_window.winId()))
        return false;
    // The counter is raised before use, so ordinals start at 1 and 0 stays free to mean that no
    // read key matched.
    m_read.push_back({.ordinal = ++m_lastRead,
                      .press = type == XCB_KEY_PRESS,
                      .keycode = key->detail,
                      .time = key->time});
    while (m_read.size() > kMostReadKeys)
        m_read.pop_front();
    // The event is only observed; returning true would keep Qt from making a key event of it.
    return false;
}

std::uint64_t InputOrder::takeReadKey(const QKeyEvent& event)
{
    const bool press = event.type() == QEvent::KeyPress;
    for (auto it = m_read.begin(); it != m_read.end(); ++it) {
        // The same key can be waiting several times, so the server time is compared too. Qt's
        // timestamp is cut to 32 bits, the width of X time.
        if (it->press == press && it->keycode == event.nativeScanCode() &&
            it->time == std::uint32_t(event.timestamp())) {
            const std::uint64_t ordinal = it->ordinal;
            m_read.erase(m_read.begin(), it + 1);
            return ordinal;
        }
    }
    return 0;
}

void InputOrder::releaseEditsBefore(std::uint64_t ordinal)
{
    // The comparison is strict: an edit stamped 2 stays held when key 2 is delivered and goes out
    // just before key 3. Stamps never fall along the queue, so looking at the front is enough.
    while (!m_held.empty() && (ordinal == 0 || m_held.front().after < ordinal)) {
        const TextInputEdit edit = std::move(m_held.front().edit);
        // Off the queue before the sink runs, so a sink that calls back into this object cannot
        // send the same edit twice.
        m_held.pop_front();
        m_sinks.edit(edit);
    }
}

void InputOrder::key(const QKeyEvent& event)
{
    const std::uint64_t ordinal = takeReadKey(event);
    if (ordinal != 0)
        releaseEditsBefore(ordinal);
    m_sinks.key(keyFromQt(event));
}

void InputOrder::edit(const TextInputEdit& edit)
{
    if (!m_filtering) {
        m_sinks.edit(edit);
        return;
    }
    m_held.push_back({.after = m_lastRead, .edit = edit});
    // Once Qt has delivered the keys it read with this edit, nothing typed before it is left.
    QMetaObject::invokeMethod(
        m_context.data(),
        [this, context = m_context] {
            if (context)
                releaseEditsBefore(0);
        },
        Qt::QueuedConnection);
}

} // namespace tk
