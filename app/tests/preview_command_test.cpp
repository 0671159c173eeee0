// The live preview on a real X server. "quorl preview PAGE --size WxH": the page runs in a preview
// process of its own and shows in the window at the device size, renders again when the file
// changes on disk, and comes back by itself when its preview process is killed. "quorl edit": the
// preview right of the code shows what is typed before it is saved.

#include "xvfb_screen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
// Named rather than anonymous: the unity build compiles the tests together.
namespace preview_command_test {

constexpr QRgb kBlue = 0xFF1E90FF;
constexpr QRgb kOrange = 0xFFFF8C00;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray page(const char* colour)
{
    return QByteArray("Container width:300 height:200 color:'") + colour + "'\n";
}

int countNear(const QImage& screen, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) <= 8 &&
                             std::abs(qGreen(pixel) - qGreen(colour)) <= 8 &&
                             std::abs(qBlue(pixel) - qBlue(colour)) <= 8
                         ? 1
                         : 0;
        }
    return count;
}

bool screenShows(const testing::XvfbScreen& display, QRgb colour, int millis = 60'000)
{
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        if (const std::optional<QImage> screen = display.capture())
            if (countNear(*screen, colour) >= 300 * 200 / 2)
                return true;
        QThread::msleep(100);
    }
    return false;
}

// The preview process of `parent`, 0 when none runs.
qint64 previewProcessOf(qint64 parent)
{
    for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() <= 3 || fields[3].toLongLong() != parent || fields[2] == "Z")
            continue;
        QFile cmdline(u"/proc/%1/cmdline"_qs.arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--bridge-fd=3"))
            return pid;
    }
    return 0;
}

TEST(PreviewCommand, ShowsThePageFollowsTheFileAndComesBackAfterItsProcessIsKilled)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1024, 768})) << "Xvfb did not start";
    QTemporaryDir project;
    QTemporaryDir home;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));

    QProcess preview;
    QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    environment.insert(u"HOME"_qs, home.path());
    preview.setProcessEnvironment(environment);
    preview.setProcessChannelMode(QProcess::MergedChannels);
    preview.start(QStringLiteral(QUORL_PROGRAM),
                  {u"preview"_qs, main, u"--size"_qs, u"320x240"_qs});
    ASSERT_TRUE(preview.waitForStarted(5'000));
    const auto output = [&preview] { return QString::fromUtf8(preview.readAll()).toStdString(); };

    EXPECT_TRUE(screenShows(display, kBlue)) << output();
    ASSERT_TRUE(writeFile(main, page("#FF8C00")));
    EXPECT_TRUE(screenShows(display, kOrange)) << "the saved change shows: " << output();

    const qint64 first = previewProcessOf(preview.processId());
    ASSERT_NE(first, 0);
    ::kill(pid_t(first), SIGKILL);
    QDeadlineTimer deadline(30'000);
    qint64 second = 0;
    while (!deadline.hasExpired() && (second == 0 || second == first)) {
        QThread::msleep(100);
        second = previewProcessOf(preview.processId());
    }
    EXPECT_NE(second, 0) << "a new preview process started";
    EXPECT_NE(second, first);
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));
    EXPECT_TRUE(screenShows(display, kBlue)) << "the new preview renders: " << output();

    preview.kill();
    preview.waitForFinished(5'000);
}

TEST(PreviewCommand, TheEditorShowsThePageRightOfTheCodeAndFollowsWhatIsTyped)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1600, 1000})) << "Xvfb did not start";
    const QString xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QTemporaryDir project;
    QTemporaryDir home;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));

    QProcess editor;
    QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    environment.insert(u"HOME"_qs, home.path());
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QStringLiteral(QUORL_PROGRAM), {u"edit"_qs, main});
    ASSERT_TRUE(editor.waitForStarted(5'000));
    const auto output = [&editor] { return QString::fromUtf8(editor.readAll()).toStdString(); };
    EXPECT_TRUE(screenShows(display, kBlue)) << output();

    // The colour typed into the code, unsaved, shows in the preview.
    const auto xdo = [&](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(testing::windowProgramEnvironment(display));
        tool.start(xdotool, arguments);
        tool.waitForFinished(10'000);
    };
    xdo({u"mousemove"_qs, u"300"_qs, u"40"_qs, u"click"_qs, u"1"_qs});
    xdo({u"key"_qs, u"End"_qs});
    for (int i = 0; i < 7; ++i)
        xdo({u"key"_qs, u"BackSpace"_qs});
    xdo({u"type"_qs, u"--delay"_qs, u"40"_qs, u"FF8C00'"_qs});
    EXPECT_TRUE(screenShows(display, kOrange, 10'000)) << output();

    ::kill(pid_t(editor.processId()), SIGTERM);
    EXPECT_TRUE(editor.waitForFinished(10'000));
    QFile saved(main);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), page("#FF8C00")) << "the edit is written as the editor ends";
}

} // namespace preview_command_test
} // namespace quorl
