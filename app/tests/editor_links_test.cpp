// "quorl:" links on a desktop: the desktop entry that scripts/install-desktop-entry.sh writes
// makes xdg-open hand a link to `quorl --link`, which finds the user's running editor and hands
// its arguments over; with two windows open, one of them asks whether to open the folder and, when
// the person agrees, shows it. Runs in an X server (Xvfb), driven with xdotool.

#include "quorl_program.h"
#include "xvfb_screen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace quorl {
namespace {

// The ids of the windows whose title matches `pattern` (xdotool's search).
QStringList windowsNamed(const QProcessEnvironment& environment, const QString& pattern)
{
    QProcess search;
    search.setProcessEnvironment(environment);
    // Visible ones only: Qt keeps an unmapped leader window named after the program.
    search.start(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, pattern});
    search.waitForFinished(10'000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits until exactly `count` windows match; false when time ran out.
bool waitForWindows(const QProcessEnvironment& environment, const QString& pattern, int count,
                    int millis = 60'000)
{
    const QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        if (windowsNamed(environment, pattern).size() == count)
            return true;
        QThread::msleep(100);
    }
    return false;
}

int runTool(const QProcessEnvironment& environment, const QString& program,
            const QStringList& arguments, QString* output = nullptr)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30'000))
        return -1;
    if (output)
        *output = QString::fromUtf8(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// A desktop with the editor's desktop entry installed, a project folder "shop" in the home
// folder, and the first editor started.
class EditorLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty() ||
            QStandardPaths::findExecutable(u"xdg-open"_qs).isEmpty())
            GTEST_SKIP() << "Xvfb, xdotool or xdg-utils is not installed";
        ASSERT_TRUE(m_screen.start({1600, 1000})) << "Xvfb did not start";

        const QString runtime = m_home.filePath(u"run"_qs);
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        m_project = m_home.filePath(u"shop"_qs);
        ASSERT_TRUE(QDir().mkpath(m_project));

        m_environment = testing::windowProgramEnvironment(m_screen);
        for (const QString& name : {u"WAYLAND_DISPLAY"_qs, u"XDG_CURRENT_DESKTOP"_qs,
                                    u"DESKTOP_SESSION"_qs, u"QUORL_SHELL_DIR"_qs, u"BROWSER"_qs})
            m_environment.remove(name);
        m_environment.insert(u"HOME"_qs, m_home.path());
        m_environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        m_environment.insert(u"XDG_DATA_HOME"_qs, m_home.filePath(u"data"_qs));
        m_environment.insert(u"XDG_CONFIG_HOME"_qs, m_home.filePath(u"config"_qs));
        m_environment.insert(u"XDG_DATA_DIRS"_qs, m_home.filePath(u"no-system-entries"_qs));
        m_environment.insert(u"QUORL_STARTUP_TRACE"_qs, u"1"_qs);

        QString installed;
        ASSERT_EQ(runTool(m_environment, u"sh"_qs,
                          {QStringLiteral(INSTALL_DESKTOP_ENTRY), QStringLiteral(QUORL_PROGRAM)},
                          &installed),
                  0)
            << installed.toStdString();

        // The output goes to a file: a pipe nobody reads would stop the editor once it is full.
        m_log = m_home.filePath(u"first.log"_qs);
        m_first.setProcessEnvironment(m_environment);
        m_first.setProcessChannelMode(QProcess::MergedChannels);
        m_first.setStandardOutputFile(m_log);
        testing::startInOwnProcessGroup(m_first, QStringLiteral(QUORL_PROGRAM), {});
        ASSERT_TRUE(m_first.waitForStarted(10'000));
        ASSERT_TRUE(waitForWindows(m_environment, u"^QUORL$"_qs, 1)) << output();
    }

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_first.processId()), SIGTERM);
            EXPECT_TRUE(m_first.waitForFinished(30'000));
            testing::endProcessGroup(m_first);
        }
        // Links run editors through xdg-open, outside the first editor's process group.
        testing::endProcessesWithHome(m_home.path());
    }

    // Whether the first editor's process still runs (an ended one is noticed here).
    bool firstStillRuns() { return !m_first.waitForFinished(100); }

    std::string output() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // A second start hands its arguments to the running editor, which opens a second window.
    void openSecondWindow()
    {
        QString second;
        EXPECT_EQ(runTool(m_environment, QStringLiteral(QUORL_PROGRAM),
                          {u"--link"_qs, u"quorl://new-window"_qs}, &second),
                  0)
            << second.toStdString();
        ASSERT_TRUE(waitForWindows(m_environment, u"^QUORL$"_qs, 2)) << output();
    }

    // The desktop opens an "open" link for the project; exactly one window asks, the person
    // agrees, and that window shows the project.
    void openTheProjectFromALink()
    {
        QString opened;
        EXPECT_EQ(runTool(m_environment, u"xdg-open"_qs,
                          {u"quorl://open?path="_qs +
                           QString::fromLatin1(QUrl::toPercentEncoding(m_project))},
                          &opened),
                  0)
            << opened.toStdString();
        ASSERT_TRUE(waitForWindows(m_environment, u"^Open project$"_qs, 1)) << output();
        const QString question = windowsNamed(m_environment, u"^Open project$"_qs).value(0);
        runTool(m_environment, u"xdotool"_qs, {u"windowfocus"_qs, u"--sync"_qs, question});
        runTool(m_environment, u"xdotool"_qs, {u"key"_qs, u"alt+o"_qs});
        EXPECT_TRUE(waitForWindows(m_environment, u"^QUORL: ~/shop$"_qs, 1)) << output();
        EXPECT_TRUE(windowsNamed(m_environment, u"^Open project$"_qs).isEmpty());
    }

    testing::XvfbScreen m_screen;
    QTemporaryDir m_home;
    QString m_project;
    QProcessEnvironment m_environment;
    QString m_log;
    QProcess m_first;
};

TEST_F(EditorLinksTest, AnOpenLinkFromTheDesktopOpensTheProjectInOneOfTwoWindows)
{
    openSecondWindow();
    openTheProjectFromALink();
    EXPECT_EQ(windowsNamed(m_environment, u"^QUORL$"_qs).size(), 1) << "the other window stays";
}

TEST_F(EditorLinksTest, AWindowClosedWhileAnotherStaysOpenLeavesTheOtherWorking)
{
    openSecondWindow();
    const QStringList windows = windowsNamed(m_environment, u"^QUORL$"_qs);
    ASSERT_EQ(windows.size(), 2);
    // Under a heavy load a close message sent just as the window appeared was once not acted
    // on; the person would press the close button again, and so does the test.
    bool closed = false;
    for (int attempt = 0; attempt < 6 && !closed; ++attempt) {
        ASSERT_TRUE(testing::askWindowToClose(m_screen, windows.front()));
        closed = waitForWindows(m_environment, u"^QUORL$"_qs, 1, 10'000);
    }
    ASSERT_TRUE(closed) << output();
    EXPECT_EQ(windowsNamed(m_environment, u"^QUORL$"_qs), QStringList{windows.back()});

    // The closed window's engine ran its shutdown; the process and the other window go on.
    QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired() && !QString::fromStdString(output()).contains(u"[shutdown]"_qs))
        QThread::msleep(100);
    EXPECT_TRUE(QString::fromStdString(output()).contains(u"[shutdown]"_qs)) << output();
    EXPECT_TRUE(firstStillRuns()) << output();

    // The window that stayed still takes links, asks and shows a project.
    openTheProjectFromALink();
    EXPECT_EQ(windowsNamed(m_environment, u"^QUORL: ~/shop$"_qs), QStringList{windows.back()});
    EXPECT_TRUE(firstStillRuns()) << output();
}

} // namespace
} // namespace quorl
