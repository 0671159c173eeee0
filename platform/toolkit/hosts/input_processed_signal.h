#pragma once

// The window's answer to "have you handled everything sent to you so far?", on X11. A client that
// drives the window with X input (a test with xdotool, an accessibility tool) sends the window a
// "_QUORL_INPUT_PING" client message carrying a number after its input; the window sets its
// "_QUORL_INPUT_PROCESSED" property (CARDINAL, 32 bits) to that number once the engine has handled
// every event that came before the message and the window shows the frame they asked for. The X
// server keeps the order of the events it sends one client, so the answer covers all the input
// the server had taken before the message, from any client.
//
// This object reads the messages and writes the property; the window host decides when to answer.
// Elsewhere than on X11 it does nothing. Main thread only; owned by the window host.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

namespace tk {

class InputProcessedSignal final : public QAbstractNativeEventFilter {
public:
    // `onPing` receives the number of each ping sent to `window`, as the message is read (before
    // Qt delivers the events that came with it).
    InputProcessedSignal(QWindow& window, std::function<void(std::uint32_t)> onPing);
    ~InputProcessedSignal() override;
    InputProcessedSignal(const InputProcessedSignal&) = delete;
    InputProcessedSignal& operator=(const InputProcessedSignal&) = delete;

    // Sets the window's property to `token`.
    void answer(std::uint32_t token);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWindow& m_window;
    std::function<void(std::uint32_t)> m_onPing;
    // Null when the application does not run on X11.
    struct X11;
    std::unique_ptr<X11> m_x11;
};

} // namespace tk
