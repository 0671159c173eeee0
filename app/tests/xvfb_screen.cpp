#include "xvfb_screen.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstdint>
#include <cstring>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorl::testing {

namespace {

// An XWD file as Xvfb writes it with -fbdir: a header of 32-bit fields, a colour table, then the
// pixels. The header is big-endian by the format; a server may write its own byte order.
std::optional<QImage> readXwd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return std::nullopt;
    const bool bigEndian = qFromBigEndian<quint32>(bytes.constData()) < 4096;
    const auto field = [&](int index) {
        const char* at = bytes.constData() + 4 * index;
        return bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    };
    const quint32 headerSize = field(0);
    const quint32 width = field(4);
    const quint32 height = field(5);
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 colors = field(19);
    const qint64 start = qint64(headerSize) + qint64(colors) * 12;
    if (bitsPerPixel != 32 || start + qint64(bytesPerLine) * height > bytes.size())
        return std::nullopt;
    QImage image(reinterpret_cast<const uchar*>(bytes.constData() + start), int(width), int(height),
                 int(bytesPerLine), QImage::Format_RGB32);
    return image.copy();
}

} // namespace

void startInOwnProcessGroup(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
}

QProcessEnvironment windowProgramEnvironment(const XvfbScreen& screen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.displayName());
    // Without a bus address the D-Bus library starts a bus through dbus-launch from a forked child
    // of the multi-threaded program, which can stall for good (seen under the address sanitizer),
    // and with it Qt's accessibility bridge and the secret store at start-up.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       screen.sessionBusAddress().isEmpty()
                           ? QStringLiteral("unix:path=/nonexistent/bus")
                           : screen.sessionBusAddress());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + QStringLiteral(":strict_string_checks=0"));
    return environment;
}

void endProcessGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(process.processId());
    ::kill(-group, SIGTERM);
    // A busy machine can take its time; what has not ended by then is ended for good, so that
    // nothing of this test runs on into the next.
    if (!process.waitForFinished(10'000)) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(5'000);
    }
}

void endProcessesWithHome(const QString& home)
{
    const QByteArray wanted = "HOME=" + home.toLocal8Bit();
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toInt(&isNumber));
        if (!isNumber || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> variables = environ.readAll().split('\0');
        if (variables.contains(wanted))
            found.push_back(pid);
    }
    for (const pid_t pid : found)
        ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(10'000);
    for (const pid_t pid : found) {
        while (::kill(pid, 0) == 0 && !deadline.hasExpired())
            ::usleep(50'000);
        if (::kill(pid, 0) == 0)
            ::kill(pid, SIGKILL);
    }
}

XvfbScreen::~XvfbScreen()
{
    endProcessGroup(m_server);
    endProcessGroup(m_bus);
}

QString XvfbScreen::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

namespace {

// The next display number to try. Each server of a test run takes a number no earlier server of
// the run had: a client left over from an ended test (a program its test started through another
// program, outside the test's process group) may still connect to the number that test used, and
// with -displayfd the next server would be given that same lowest free number and show the
// stray's window over the one under test. Runs at once start far apart (by process id).
int nextDisplayNumber()
{
    static int next = 100 + int(::getpid() % 800) * 10;
    return next++;
}

} // namespace

bool XvfbScreen::start(QSize size)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int number = nextDisplayNumber();
        // A lock file says another server has the number (or had it and did not clean up).
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        if (startOn(number, size)) {
            startSessionBus();
            return true;
        }
        endProcessGroup(m_server);
    }
    return false;
}

void XvfbScreen::startSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    startInOwnProcessGroup(m_bus, daemon,
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:dir=") + m_frameBuffer.path()});
    QDeadlineTimer deadline(10'000);
    while (!m_bus.canReadLine() && !deadline.hasExpired() && m_bus.state() != QProcess::NotRunning)
        m_bus.waitForReadyRead(100);
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
}

bool XvfbScreen::startOn(int number, QSize size)
{
    m_displayName = QStringLiteral(":%1").arg(number);
    startInOwnProcessGroup(m_server, program(),
                           {m_displayName, QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                            QStringLiteral("-fbdir"), m_frameBuffer.path(),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5'000))
        return false;
    // The screen is there once its frame buffer file exists and the server takes connections; a
    // server that finds the number taken ends at once.
    QDeadlineTimer deadline(15'000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (QFile::exists(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0"))) && accepts())
            return true;
        m_server.waitForFinished(50);
    }
    return false;
}

bool XvfbScreen::accepts() const
{
    const QByteArray display = m_displayName.toLatin1();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    return !xcb_connection_has_error(connection.get());
}

std::optional<QImage> XvfbScreen::capture() const
{
    return readXwd(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0")));
}

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool waitUntilProcessed(const XvfbScreen& screen, const QString& window, int millis,
                        const std::function<void()>& whileWaiting)
{
    bool isNumber = false;
    const xcb_window_t id = window.trimmed().toUInt(&isNumber);
    if (!isNumber)
        return false;
    const QByteArray display = screen.displayName().toLatin1();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_atom_t ping = internAtom(connection.get(), "_QUORL_INPUT_PING");
    const xcb_atom_t processed = internAtom(connection.get(), "_QUORL_INPUT_PROCESSED");
    if (ping == XCB_ATOM_NONE || processed == XCB_ATOM_NONE)
        return false;
    // Each ping of the run has a number of its own, so an earlier answer is never taken for it.
    static std::uint32_t lastToken = std::uint32_t(::getpid()) << 12;
    const std::uint32_t token = ++lastToken;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = ping;
    message.data.data32[0] = token;
    xcb_send_event(connection.get(), 0, id, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    if (xcb_flush(connection.get()) <= 0)
        return false;
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection.get(), 0, id, processed, XCB_ATOM_CARDINAL, 0, 1);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection.get(), cookie, nullptr), &std::free);
        // No reply: the window is gone.
        if (!reply)
            return false;
        if (xcb_get_property_value_length(reply.get()) == 4) {
            std::uint32_t answered = 0;
            std::memcpy(&answered, xcb_get_property_value(reply.get()), 4);
            if (answered == token)
                return true;
        }
        if (whileWaiting)
            whileWaiting();
        else
            ::usleep(10'000);
    }
    return false;
}

bool bindSpareKeys(const XvfbScreen& screen, const std::vector<std::uint32_t>& keysyms)
{
    const QByteArray display = screen.displayName().toLatin1();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_keycode_t first = setup->min_keycode;
    const int count = int(setup->max_keycode) - int(first) + 1;
    const xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(connection.get(), first, std::uint8_t(count));
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(connection.get(), cookie, nullptr), &std::free);
    if (!mapping)
        return false;
    const int perCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* bound = xcb_get_keyboard_mapping_keysyms(mapping.get());
    std::size_t next = 0;
    for (int code = 0; code < count && next < keysyms.size(); ++code) {
        bool free = true;
        for (int i = 0; i < perCode; ++i)
            free = free && bound[code * perCode + i] == XCB_NO_SYMBOL;
        if (!free)
            continue;
        // The keysym on the plain and the shifted level.
        std::vector<xcb_keysym_t> row(std::size_t(perCode), XCB_NO_SYMBOL);
        row[0] = keysyms[next];
        if (perCode > 1)
            row[1] = keysyms[next];
        const xcb_void_cookie_t change = xcb_change_keyboard_mapping_checked(
            connection.get(), 1, xcb_keycode_t(first + code), std::uint8_t(perCode), row.data());
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection.get(), change), &std::free);
        if (error)
            return false;
        ++next;
    }
    return next == keysyms.size();
}

bool askWindowToClose(const XvfbScreen& screen, const QString& window)
{
    bool isNumber = false;
    const xcb_window_t id = window.trimmed().toUInt(&isNumber);
    if (!isNumber)
        return false;
    const QByteArray display = screen.displayName().toLatin1();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_atom_t protocols = internAtom(connection.get(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(connection.get(), "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // A checked request waits for the server's answer: a connection closed straight after a
    // flush can have its last requests dropped unread, and the window would never hear of it.
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection.get(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection.get(), sent), &std::free);
    return !error && !xcb_connection_has_error(connection.get());
}

} // namespace quorl::testing
