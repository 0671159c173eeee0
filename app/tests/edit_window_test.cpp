// "quorl edit" in a real window under Xvfb: typed keys reach the file, the wheel scrolls and
// the find bar selects what it finds. Keys and the mouse come from xdotool.

#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class EditWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        QString text;
        for (int i = 1; i <= 300; ++i)
            text += u"line %1\n"_qs.arg(i);
        text += u"the needle is here\n"_qs;
        writeFile(text);
    }

    void TearDown() override { testing::endProcessGroup(editor); }

    QString path() const { return folder.filePath(u"notes.txt"_qs); }
    void writeFile(const QString& text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QString readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void run(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
        // The window takes what xdotool sent before the next step.
        QDeadlineTimer pause(300);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Waits until the screen shows `wanted` at the point, or the time is up.
    bool waitForPixel(QPoint at, QRgb wanted, int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && captured->pixel(at) == wanted)
                return true;
        }
        return false;
    }

    bool waitForFile(const std::function<bool(const QString&)>& done)
    {
        QDeadlineTimer deadline(15'000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (done(readFile()))
                return true;
        }
        return false;
    }

    testing::XvfbScreen screen;
    QTemporaryDir folder;
    QProcess editor;
    QString xdotool;
};

TEST_F(EditWindowTest, TypesScrollsAndFindsInAWindow)
{
    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    const QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
    editor.setProcessEnvironment(environment);
    testing::startInOwnProcessGroup(editor, QStringLiteral(QUORL_PROGRAM), {u"edit"_qs, path()});
    ASSERT_TRUE(editor.waitForStarted(5'000));

    // The status row (primaryPressed) is drawn along the bottom of the 1024 x 768 window once it is
    // shown.
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, qRgb(0x69, 0x38, 0xEF)))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    const std::optional<QImage> before = screen.capture();

    // Typed keys reach the file (Ctrl+S writes at once).
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"hi("_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFile([](const QString& text) { return text.startsWith(u"hi()line 1\n"); }))
        << readFile().left(40).toStdString();

    // The wheel scrolls the rows.
    run({u"mousemove"_qs, u"300"_qs, u"300"_qs});
    for (int i = 0; i < 5; ++i)
        run({u"click"_qs, u"5"_qs});
    const std::optional<QImage> scrolled = screen.capture();
    ASSERT_TRUE(before && scrolled);
    EXPECT_NE(before->copy(0, 40, 200, 200), scrolled->copy(0, 40, 200, 200))
        << "the rows did not move";

    // The find bar selects the match; typing replaces the selection.
    run({u"key"_qs, u"ctrl+f"_qs});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"needle"_qs});
    run({u"key"_qs, u"Escape"_qs});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"pin"_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFile([](const QString& text) { return text.contains(u"the pin is here"); }))
        << readFile().right(40).toStdString();

    // Copying goes through the window's clipboard, where other programs read it.
    const QString xclip = QStandardPaths::findExecutable(u"xclip"_qs);
    if (xclip.isEmpty())
        return;
    run({u"key"_qs, u"Home"_qs});
    run({u"key"_qs, u"shift+End"_qs});
    run({u"key"_qs, u"ctrl+c"_qs});
    QProcess reader;
    QProcessEnvironment readerEnvironment = QProcessEnvironment::systemEnvironment();
    readerEnvironment.insert(u"DISPLAY"_qs, screen.displayName());
    reader.setProcessEnvironment(readerEnvironment);
    reader.start(xclip, {u"-o"_qs, u"-selection"_qs, u"clipboard"_qs});
    ASSERT_TRUE(reader.waitForFinished(10'000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), u"the pin is here"_qs);
}

} // namespace
} // namespace quorl
