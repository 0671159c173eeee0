#pragma once

// An X server (Xvfb) for the window tests on a display number no other server of the run had,
// keeping its screen in a file (-fbdir) that the test reads back as an image, and beside it a
// session bus of its own, as a desktop session has both. Each runs in a process group of its own
// and is ended with it.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl::testing {

class XvfbScreen {
public:
    XvfbScreen() = default;
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    // The Xvfb program, or the empty text where it is not installed.
    [[nodiscard]] static QString program();
    // Starts a server with one screen of `size`; false when it did not come up.
    [[nodiscard]] bool start(QSize size);
    // ":N", for DISPLAY.
    [[nodiscard]] const QString& displayName() const { return m_displayName; }
    // The screen as the server has it now (32-bit XWD), or none before it is there.
    [[nodiscard]] std::optional<QImage> capture() const;
    // The session bus's address, for DBUS_SESSION_BUS_ADDRESS; empty when dbus-daemon is missing.
    [[nodiscard]] const QString& sessionBusAddress() const { return m_busAddress; }

private:
    [[nodiscard]] bool startOn(int number, QSize size);
    // Whether a client can connect to the server now.
    [[nodiscard]] bool accepts() const;
    // Starts the session bus in the frame buffer's folder.
    void startSessionBus();

    QTemporaryDir m_frameBuffer;
    QProcess m_server;
    QString m_displayName;
    QProcess m_bus;
    QString m_busAddress;
};

// The environment of a program that opens windows on `screen`: its display, its session bus, Qt's
// X platform, and under the sanitizer stage the checks the system libraries it loads allow.
// xkbcommon (opening the X keyboard map) calls strndup on a length-bounded buffer without a
// terminator, which strict string checks report though strndup reads no further than its bound; the
// D-Bus client keeps a buffer for the life of the process, which the leak check would report.
[[nodiscard]] QProcessEnvironment windowProgramEnvironment(const XvfbScreen& screen);

// Asks the window with the X id `window` (as xdotool names it) to close, as a window manager's
// close button does: the WM_DELETE_WINDOW message of the window's protocols. False when the
// server could not be reached or the id is no number.
[[nodiscard]] bool askWindowToClose(const XvfbScreen& screen, const QString& window);

// Waits until the window with the X id `window` has handled all the input the server took before
// this call and shows the frame it asked for: the window's own answer to an input ping (its
// "_QUORL_INPUT_PROCESSED" property set to the ping's number). False when the server could not be
// reached, the id is no number, or no answer came within `millis`. `whileWaiting` runs between
// looks (a test's event processing, so that its child processes' output is read).
[[nodiscard]] bool waitUntilProcessed(const XvfbScreen& screen, const QString& window,
                                      int millis = 120'000,
                                      const std::function<void()>& whileWaiting = {});

// Binds each X keysym of `keysyms` (dead keys, the compose key) to a key code that had none, for
// the life of the server. A program that types a keysym the keyboard lacks (xdotool) binds a
// spare key for the one press and unbinds it after, so that a client that reads the press only
// later (a busy one) finds the key unbound; keys bound here stay. False when the server could
// not be reached or has too few free key codes.
[[nodiscard]] bool bindSpareKeys(const XvfbScreen& screen,
                                 const std::vector<std::uint32_t>& keysyms);

// Starts `program` in a process group of its own, so that ending the group ends its children too.
void startInOwnProcessGroup(QProcess& process, const QString& program,
                            const QStringList& arguments);
// Ends a process started by startInOwnProcessGroup, with its group.
void endProcessGroup(QProcess& process);
// Ends every process of this user whose HOME is `home`: what a test started through other programs
// (a desktop's link opener) runs outside its process groups, and must not run on into the next
// test.
void endProcessesWithHome(const QString& home);

} // namespace quorl::testing
