/*
 * Passes numbers from X client messages to a handler and writes numbers back as a window property.
 * The constructor looks up both atoms and installs the native event filter only when it has them;
 * otherwise m_x11 stays null and the other methods do nothing. Reading and answering are separate
 * steps: the filter only reports a number, and the owner calls answer() when it is ready.
 */
#include "toolkit/hosts/input_processed_signal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tk {

namespace {

constexpr char kPingAtom[] = "_QUORL_INPUT_PING";
constexpr char kProcessedAtom[] = "_QUORL_INPUT_PROCESSED";

// Waits for the server's reply. The 0 argument creates an atom that does not exist yet, so it does
// not matter whether this side or the client names it first. xcb allocates the reply with malloc,
// hence std::free; a failed request gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

struct InputProcessedSignal::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t ping = XCB_ATOM_NONE;
    xcb_atom_t processed = XCB_ATOM_NONE;
};

InputProcessedSignal::InputProcessedSignal(QWindow& window,
                                           std::function<void(std::uint32_t)> onPing)
    : m_window(window)
    , m_onPing(std::move(onPing))
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    auto state = std::make_unique<X11>();
    state->connection = x11->connection();
    state->ping = internAtom(state->connection, kPingAtom);
    state->processed = internAtom(state->connection, kProcessedAtom);
    if (state->ping == XCB_ATOM_NONE || state->processed == XCB_ATOM_NONE)
        return;
    // Kept only once both atoms are known, since a set m_x11 also tells the destructor that there
    // is a filter to remove.
    m_x11 = std::move(state);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

InputProcessedSignal::~InputProcessedSignal()
{
    if (!m_x11)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void InputProcessedSignal::answer(std::uint32_t token)
{
    // winId() would create a native window if there were none, so the handle is checked first.
    if (!m_x11 || !m_window.handle())
        return;
    const auto window = xcb_window_t(m_window.winId());
    xcb_change_property(m_x11->connection, XCB_PROP_MODE_REPLACE, window, m_x11->processed,
                        XCB_ATOM_CARDINAL, 32, 1, &token);
    // xcb buffers requests; without the flush the new value could stay here while the client waits
    // for it.
    xcb_flush(m_x11->connection);
}

bool InputProcessedSignal::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_x11 || eventType != "xcb_generic_event_t" || !m_window.handle())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is masked off before the types are
    // compared.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    // Format 32 means that the data is laid out as 32-bit items, which reading data32 relies on.
    if (client->type != m_x11->ping || client->format != 32 ||
        client->window != xcb_window_t(m_window.winId()))
        return false;
    m_onPing(client->data.data32[0]);
    return true;
}

} // namespace tk
