// "quorl:" links on a desktop: the desktop entry that scripts/install-desktop-entry.sh writes
// makes xdg-open hand a link to `quorl --link`, which finds the user's running editor and hands
// its arguments over; with two windows open, one of them asks whether to open the folder and, when
// the person agrees, shows it. Runs in an X server (Xvfb), driven with xdotool.

#include "quorl_program.h"
#include "xvfb_screen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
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

TEST(EditorLinks, AnOpenLinkFromTheDesktopOpensTheProjectInOneOfTwoWindows)
{
    if (testing::XvfbScreen::program().isEmpty() ||
        QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty() ||
        QStandardPaths::findExecutable(u"xdg-open"_qs).isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or xdg-utils is not installed";
    testing::XvfbScreen screen;
    ASSERT_TRUE(screen.start({1600, 1000})) << "Xvfb did not start";

    QTemporaryDir home;
    const QString runtime = home.filePath(u"run"_qs);
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString project = home.filePath(u"shop"_qs);
    ASSERT_TRUE(QDir().mkpath(project));

    QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
    for (const QString& name : {u"WAYLAND_DISPLAY"_qs, u"XDG_CURRENT_DESKTOP"_qs,
                                u"DESKTOP_SESSION"_qs, u"QUORL_SHELL_DIR"_qs, u"BROWSER"_qs})
        environment.remove(name);
    environment.insert(u"HOME"_qs, home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
    environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
    environment.insert(u"XDG_DATA_DIRS"_qs, home.filePath(u"no-system-entries"_qs));
    environment.insert(u"QUORL_STARTUP_TRACE"_qs, u"1"_qs);

    QString installed;
    ASSERT_EQ(runTool(environment, u"sh"_qs,
                      {QStringLiteral(INSTALL_DESKTOP_ENTRY), QStringLiteral(QUORL_PROGRAM)},
                      &installed),
              0)
        << installed.toStdString();

    // The output goes to a file: a pipe nobody reads would stop the editor once it is full.
    const QString log = home.filePath(u"first.log"_qs);
    const auto output = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.setStandardOutputFile(log);
    testing::startInOwnProcessGroup(first, QStringLiteral(QUORL_PROGRAM), {});
    ASSERT_TRUE(waitForWindows(environment, u"^QUORL$"_qs, 1)) << output();

    // A second start hands its arguments to the running editor and ends.
    QString second;
    QElapsedTimer handing;
    handing.start();
    EXPECT_EQ(runTool(environment, QStringLiteral(QUORL_PROGRAM),
                      {u"--link"_qs, u"quorl://new-window"_qs}, &second),
              0)
        << second.toStdString();
    ASSERT_TRUE(waitForWindows(environment, u"^QUORL$"_qs, 2)) << output();

    QString opened;
    EXPECT_EQ(
        runTool(environment, u"xdg-open"_qs,
                {u"quorl://open?path="_qs + QString::fromLatin1(QUrl::toPercentEncoding(project))},
                &opened),
        0)
        << opened.toStdString();
    // Exactly one window asks; the person agrees.
    ASSERT_TRUE(waitForWindows(environment, u"^Open project$"_qs, 1)) << output();
    const QString question = windowsNamed(environment, u"^Open project$"_qs).value(0);
    runTool(environment, u"xdotool"_qs, {u"windowfocus"_qs, u"--sync"_qs, question});
    runTool(environment, u"xdotool"_qs, {u"key"_qs, u"alt+o"_qs});

    EXPECT_TRUE(waitForWindows(environment, u"^QUORL: ~/shop$"_qs, 1)) << output();
    EXPECT_EQ(windowsNamed(environment, u"^QUORL$"_qs).size(), 1) << "the other window stays";
    EXPECT_TRUE(windowsNamed(environment, u"^Open project$"_qs).isEmpty());

    ::kill(pid_t(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(30'000));
    testing::endProcessGroup(first);
}

} // namespace
} // namespace quorl
