// `quorl` without a verb: an editor window runs the start-up chain and shows the shipped entry
// screen, on the offscreen platform and in a real X server (Xvfb); a terminate signal ends it
// cleanly; "--preview" reaches the guest's entry instead.

#include "xvfb_screen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace quorl {
namespace {

// The surface and primary colours of the shipped interface's light theme.
constexpr QRgb kSurface = qRgb(0xFF, 0xFB, 0xFE);
constexpr QRgb kPrimary = qRgb(0x67, 0x50, 0xA4);

class EditorWindowProgram {
public:
    explicit EditorWindowProgram(QProcessEnvironment environment, QStringList arguments = {})
    {
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"QUORL_STARTUP_TRACE"_qs, u"1"_qs);
        environment.remove(u"QUORL_SHELL_DIR"_qs);
        if (const QString asan = environment.value(u"ASAN_OPTIONS"_qs); !asan.isEmpty()) {
            environment.insert(u"ASAN_OPTIONS"_qs, asan + u":strict_string_checks=0"_qs);
            environment.insert(u"LSAN_OPTIONS"_qs,
                               u"suppressions="_qs + QStringLiteral(APP_LSAN_SUPPRESSIONS));
        }
        m_process.setProcessEnvironment(environment);
        // The start-up trace prints to standard output, the rest to standard error.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QStringLiteral(QUORL_PROGRAM), arguments);
        EXPECT_TRUE(m_process.waitForStarted(5'000));
    }

    ~EditorWindowProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(-pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5'000);
        }
    }

    // Waits until the output holds `text`; false when the program ended or time ran out.
    bool waitForError(const QString& text, int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
            if (m_errors.contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }

    // Sends the terminate signal and waits for the exit; the exit code, or -1.
    int terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(30'000))
            return -1;
        m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    int waitForExit()
    {
        if (!m_process.waitForFinished(30'000))
            return -1;
        m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const QString& errors() const { return m_errors; }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_errors;
};

// The labels of the "[startup]" lines, in order.
QStringList startupMarks(const QString& errors)
{
    static const QRegularExpression mark(uR"(^\[startup\] \+\s*\d+ ms\s+\(\s*\d+\)\s+(.+)$)"_qs,
                                         QRegularExpression::MultilineOption);
    QStringList marks;
    for (auto it = mark.globalMatch(errors); it.hasNext();)
        marks << it.next().captured(1).trimmed();
    return marks;
}

TEST(EditorWindow, StartsThroughTheChainAndTheGateAndEndsCleanlyOnTerminate)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    EditorWindowProgram quorl(environment);
    ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
        << quorl.errors().toStdString();
    EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();

    QStringList marks;
    for (const QString& label : startupMarks(quorl.errors())) {
        if (!label.startsWith(u"plugin ") && !label.startsWith(u"builders "))
            marks << label;
    }
    EXPECT_EQ(marks, (QStringList{u"editor: engines shutdown"_qs, u"editor: app updates"_qs,
                                  u"editor: choose backend"_qs, u"app storage"_qs, u"runApp"_qs,
                                  u"setupDependencies"_qs, u"gate: default icon font"_qs,
                                  u"gate: content source"_qs, u"gate: manifest"_qs,
                                  u"gate: ambient"_qs, u"gate: project fonts"_qs,
                                  u"gate: record schema"_qs, u"FIRST FRAME past the gate"_qs}))
        << quorl.errors().toStdString();
}

TEST(EditorWindow, ThePreviewFlagReachesTheGuestAndNotTheEditor)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    EditorWindowProgram quorl(environment, {u"--port=1"_qs, u"--preview"_qs});
    EXPECT_EQ(quorl.waitForExit(), 0) << quorl.errors().toStdString();
    EXPECT_TRUE(quorl.errors().contains(u"[preview]"_qs)) << quorl.errors().toStdString();
    EXPECT_FALSE(quorl.errors().contains(u"[startup]"_qs)) << quorl.errors().toStdString();
}

int countColour(const QImage& screen, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            count += screen.pixel(x, y) == colour ? 1 : 0;
    return count;
}

TEST(EditorWindow, ShowsTheShippedEntryScreenInAnXServersWindow)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1400, 900})) << "Xvfb did not start";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, display.displayName());
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    {
        EditorWindowProgram quorl(environment);
        ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
            << quorl.errors().toStdString();
        // The frame reaches the server's screen soon after the engine drew it; on a busy machine
        // a capture may catch the window half drawn, so wait for the whole surface.
        std::optional<QImage> screen;
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            screen = display.capture();
            if (screen && countColour(*screen, kSurface) > 800'000 &&
                countColour(*screen, kPrimary) > 50)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
        ASSERT_TRUE(screen);
        const QString kept = QDir::temp().filePath(u"quorl_editor_window_screen.png"_qs);
        screen->save(kept);
        // The window's surface fills most of its 1280 x 800, and the title is in primary.
        EXPECT_GT(countColour(*screen, kSurface), 800'000)
            << "the screen is in " << kept.toStdString();
        EXPECT_GT(countColour(*screen, kPrimary), 50) << "the screen is in " << kept.toStdString();
        EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();
    }
}

} // namespace
} // namespace quorl
