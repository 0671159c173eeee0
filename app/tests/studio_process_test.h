#pragma once

// A fixture for tests that drive the studio as its user does: an X server of its own, the editor
// started in it with a home folder of the test's, keys and clicks sent with xdotool, and the
// editor's output read for the marks it logs.

#include "async/event_waits.h"
#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {

// How many pixels of a capture have exactly `colour` (as QImage::pixel reads them). Window tests
// count a whole screen several times a second while they wait: a capture's rows are read
// directly rather than through a call per pixel.
inline int countColour(const QImage& screen, QRgb colour)
{
    int count = 0;
    if (screen.format() != QImage::Format_RGB32) {
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                count += screen.pixel(x, y) == colour ? 1 : 0;
        return count;
    }
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            count += (row[x] | 0xFF000000u) == colour ? 1 : 0;
    }
    return count;
}

// What ffprobe reads of a film's video stream ("h264,854,480,91"); empty when it reads none.
inline QString probeVideo(const QString& path)
{
    QProcess probing;
    probing.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-select_streams"), QStringLiteral("v"),
                   QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,width,height,nb_read_frames"),
                   QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!probing.waitForFinished(120'000) || probing.exitCode() != 0)
        return {};
    return QString::fromUtf8(probing.readAllStandardOutput()).trimmed();
}

// Lets the window and the X server work for a moment.
inline void processEventsFor(int millis)
{
    QDeadlineTimer pause(millis);
    while (!pause.hasExpired())
        processEventsOrWait(20);
}

class StudioProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(m_screen.start({1400, 900})) << "Xvfb did not start";
    }

    void TearDown() override { stopEditor(); }

    // Starts the editor with this test's home folder and the given environment settings; the
    // tests type English, and the palette and the prompt are searched in the language they show.
    void startEditor(const QStringList& arguments = {},
                     const QList<std::pair<QString, QString>>& settings = {})
    {
        QProcessEnvironment environment = windowProgramEnvironment(m_screen);
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QUORL_STARTUP_TRACE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QUORL_SHELL_DIR"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_output.clear();
        m_editor.setProcessEnvironment(environment);
        m_editor.setProcessChannelMode(QProcess::MergedChannels);
        startInOwnProcessGroup(m_editor, QStringLiteral(QUORL_PROGRAM), arguments);
        ASSERT_TRUE(m_editor.waitForStarted(5'000));
    }

    void stopEditor()
    {
        if (m_editor.state() != QProcess::NotRunning)
            endProcessGroup(m_editor);
    }

    // Whether the editor wrote `text` within `millis` (at or after `from` in its output); false
    // too once it has ended.
    bool waitForOutput(const QString& text, int millis = 60'000, qsizetype from = 0)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_output += QString::fromUtf8(m_editor.readAllStandardOutput());
            if (m_output.indexOf(text, from) >= 0)
                return true;
            if (m_editor.state() == QProcess::NotRunning)
                return false;
            processEventsOrWait(50);
        }
        m_output += threadStacks();
        return false;
    }

    // All the editor wrote so far and where its threads are: the report of a screen that never
    // showed what a test waited for.
    QString outputAndThreads()
    {
        m_output += QString::fromUtf8(m_editor.readAllStandardOutput());
        return m_output + threadStacks();
    }

    // Where each of the editor's threads is, for the report of a mark that never came: a hang
    // shows as the stack it waits on.
    QString threadStacks()
    {
        const QString debugger = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (debugger.isEmpty() || m_editor.state() != QProcess::Running)
            return {};
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(debugger, {QStringLiteral("-p"), QString::number(m_editor.processId()),
                             QStringLiteral("-batch"), QStringLiteral("-ex"),
                             QStringLiteral("thread apply all bt 30")});
        if (!gdb.waitForFinished(60'000))
            gdb.kill();
        return QStringLiteral("\n--- the editor's threads ---\n") +
               QString::fromUtf8(gdb.readAll());
    }

    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(m_xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
        // The window takes what xdotool sent before the next step.
        processEventsFor(300);
    }

    // A window manager gives a window the keyboard, and with it the input method that typed
    // text goes through; this screen has none.
    void focusTheWindow()
    {
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("Quorl"), QStringLiteral("windowfocus"),
                 QStringLiteral("--sync")});
    }

    // Presses F6 until the pane named `name` has the focus, as "[studio] pane focus: NAME" says.
    bool focusPane(const QString& name)
    {
        const QString mark = u"[studio] pane focus: "_qs;
        for (int press = 0; press < 8; ++press) {
            const qsizetype seen = m_output.size();
            xdotool({u"key"_qs, u"F6"_qs});
            if (!waitForOutput(mark, 20'000, seen))
                return false;
            const qsizetype at = m_output.indexOf(mark, seen);
            if (!waitForOutput(u"\n"_qs, 20'000, at))
                return false;
            if (m_output.mid(at + mark.size()).startsWith(name + u'\n'))
                return true;
        }
        return false;
    }

    // Reads the address and token of the window's debug control server (QUORL_DEBUG_CONTROL=1)
    // from the editor's output; false when they do not come.
    bool connectDebugControl()
    {
        if (!waitForOutput(QStringLiteral(".token\n")))
            return false;
        const QRegularExpressionMatch where =
            QRegularExpression(
                QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+) .*; token in (\\S+)"))
                .match(m_output);
        if (!where.hasMatch())
            return false;
        m_debugAddress = where.captured(1);
        QFile tokenFile(where.captured(2));
        if (!tokenFile.open(QIODevice::ReadOnly))
            return false;
        m_debugToken = QString::fromUtf8(tokenFile.readAll()).trimmed();
        return !m_debugToken.isEmpty();
    }

    // curl's answer to a request of the window's debug control server.
    QString debugHook(const QString& method, const QString& query)
    {
        QProcess curl;
        curl.start(QStandardPaths::findExecutable(QStringLiteral("curl")),
                   {QStringLiteral("-s"), QStringLiteral("-X"), method, QStringLiteral("-H"),
                    QStringLiteral("Authorization: Bearer ") + m_debugToken,
                    m_debugAddress + QStringLiteral("/hook?") + query});
        EXPECT_TRUE(curl.waitForFinished(20'000));
        return QString::fromUtf8(curl.readAllStandardOutput());
    }

    XvfbScreen m_screen;
    QTemporaryDir m_home;
    QString m_debugAddress;
    QString m_debugToken;
    QProcess m_editor;
    QString m_output;
    QString m_xdotool;
};

} // namespace quorl::testing
