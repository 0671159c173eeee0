#include "xvfb_screen.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <csignal>
#include <unistd.h>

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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty()) {
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + QStringLiteral(":strict_string_checks=0"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=") + QStringLiteral(APP_LSAN_SUPPRESSIONS));
    }
    return environment;
}

void endProcessGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGTERM);
    process.waitForFinished(5'000);
}

XvfbScreen::~XvfbScreen()
{
    endProcessGroup(m_server);
}

QString XvfbScreen::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

bool XvfbScreen::start(QSize size)
{
    startInOwnProcessGroup(m_server, program(),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                            QStringLiteral("-fbdir"), m_frameBuffer.path(),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5'000))
        return false;
    QByteArray announced;
    QDeadlineTimer deadline(10'000);
    while (!announced.contains('\n') && !deadline.hasExpired() &&
           m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(50);
        announced += m_server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = announced.trimmed().toInt(&isNumber);
    if (!announced.contains('\n') || !isNumber)
        return false;
    m_displayName = QStringLiteral(":%1").arg(number);
    // The screen is there once its frame buffer file exists.
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (QFile::exists(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0"))))
            return true;
        m_server.waitForFinished(50);
    }
    return false;
}

std::optional<QImage> XvfbScreen::capture() const
{
    return readXwd(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0")));
}

} // namespace quorl::testing
