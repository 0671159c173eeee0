// "quorl edit" in a real window under Xvfb keeps every edit: a signal right after typing still
// writes the typed text, another program's change to the open file reaches the buffer instead of
// being written over, and a file deleted under the open tab is not created again behind the
// user's back. Keys come from xdotool, signals from kill(2).

#include "xvfb_screen.h"

#include "async/event_waits.h"
#include "base/sanitizer_build.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

namespace quorl {
// Named rather than anonymous: the unity build compiles the window tests together.
namespace edit_window_files_test {

// The status bar's colour in the dark editor theme: the window is shown once it is drawn.
constexpr QRgb kStatusBar = qRgb(0x9B, 0x8A, 0xFB);

class EditWindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    }

    void TearDown() override { testing::endProcessGroup(editor); }

    QString path() const { return folder.filePath(u"notes.txt"_qs); }

    void writeFile(const QString& text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    void appendFile(const QString& text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(text.toUtf8());
    }
    std::optional<QString> readFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    }

    // Starts the editor on the file and waits until its window is drawn.
    void startEditor() { startEditorOn(path()); }
    void startEditorOn(const QString& file)
    {
        editor.setProcessEnvironment(testing::windowProgramEnvironment(screen));
        // The editor alone: a live preview would change the window's size and the layout these
        // tests measure.
        testing::startInOwnProcessGroup(editor, QStringLiteral(QUORL_PROGRAM),
                                        {u"edit"_qs, u"--no-preview"_qs, file});
        ASSERT_TRUE(editor.waitForStarted(5'000));
        ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
            << "no window showed the editor: " << editor.readAllStandardError().toStdString();
        // Keys go to the window under the pointer.
        xdo({u"mousemove"_qs, u"400"_qs, u"300"_qs});
    }

    bool waitForPixel(QPoint at, QRgb wanted)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && captured->pixel(at) == wanted)
                return true;
        }
        return false;
    }

    // Runs xdotool and returns as soon as it has sent its input.
    void xdo(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
    }

    void pause(int millis)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired())
            processEventsOrWait(20);
    }

    bool waitFor(const std::function<bool()>& done, int millis = 15'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            processEventsOrWait(50);
            if (done())
                return true;
        }
        return done();
    }

    testing::XvfbScreen screen;
    QTemporaryDir folder;
    QProcess editor;
    QString xdotool;
};

TEST_F(EditWindowFilesTest, TextTypedJustBeforeASignalIsOnDisk)
{
    struct Case {
        const char* name;
        int signal;
    };
    for (const Case c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        writeFile(u"first line\n"_qs);
        startEditor();
        xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"typed"_qs});
        // Well inside the one second the autosave waits.
        pause(200);
        ASSERT_EQ(::kill(pid_t(editor.processId()), c.signal), 0);
        ASSERT_TRUE(editor.waitForFinished(10'000)) << "the editor did not end";
        EXPECT_EQ(readFile(), u"typedfirst line\n"_qs)
            << editor.readAllStandardError().toStdString();
    }
}

TEST_F(EditWindowFilesTest, AnotherProgramsChangeReachesTheBufferAndIsNotWrittenOver)
{
    writeFile(u"one\n"_qs);
    startEditor();

    // A clean buffer reloads: the next save keeps the appended line. The editor says when it
    // reloaded, so a slow machine only makes the wait longer.
    appendFile(u"two\n"_qs);
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += editor.readAllStandardError();
        return said.contains("reloaded after another program changed it");
    })) << said.toStdString();
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"A"_qs});
    xdo({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitFor([&] { return readFile() == u"Aone\ntwo\n"_qs; }))
        << readFile().value_or(u"(gone)"_qs).toStdString();

    // Over unsaved edits the change is asked about, and the autosave due meanwhile writes
    // nothing over it.
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"B"_qs});
    appendFile(u"three\n"_qs);
    pause(3'000);
    EXPECT_EQ(readFile(), u"Aone\ntwo\nthree\n"_qs);

    // A deleted file is not created again by the autosave.
    QFile::remove(path());
    pause(3'000);
    EXPECT_FALSE(readFile().has_value()) << "the file came back: " << readFile()->toStdString();
}

TEST_F(EditWindowFilesTest, AFileThatLinksOutOfItsProjectIsSavedToWhereItLeads)
{
    // The person names a link in one folder to a file in another: the typed text is saved in the
    // file the link leads to, and the link stays a link.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(u"shared.txt"_qs);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    const QString link = folder.filePath(u"linked.txt"_qs);
    ASSERT_TRUE(QFile::link(target, link));
    startEditorOn(link);
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"typed"_qs});
    pause(200);
    ASSERT_EQ(::kill(pid_t(editor.processId()), SIGTERM), 0);
    ASSERT_TRUE(editor.waitForFinished(10'000)) << "the editor did not end";
    const QString said = QString::fromUtf8(editor.readAllStandardError());
    EXPECT_EQ(editor.exitCode(), 0) << said.toStdString();
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), u"typedkept\n"_qs) << said.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// The peak of the process's resident memory, from /proc; 0 when it cannot be read.
qint64 peakResidentBytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_qs.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

TEST_F(EditWindowFilesTest, AThirtyMegabyteLineOpensInBoundedMemoryAndTakesEveryKey)
{
#if defined(QUORL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer its shadow memory and address space limit make "
                    "the program's peak memory no measure of the program's own";
#endif
    // What the window takes of itself, its fonts and engines, with a one-line file: the bound
    // below is on what the 30 MB line adds to that.
    const QString small = folder.filePath(u"small.txt"_qs);
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alpha\n");
    }
    startEditorOn(small);
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"x"_qs});
    xdo({u"key"_qs, u"ctrl+s"_qs});
    ASSERT_TRUE(waitFor([&] { return QFile(small).size() == 7; }, 10'000));
    const qint64 baseline = peakResidentBytes(editor.processId());
    ASSERT_EQ(::kill(pid_t(editor.processId()), SIGTERM), 0);
    ASSERT_TRUE(editor.waitForFinished(30'000)) << "the editor did not end";

    // One line of 30 MB, as a minified script or a data dump has it.
    const QByteArray words = "alpha beta = (gamma) delta; ";
    QByteArray line;
    line.reserve(30 << 20);
    while (line.size() < (30 << 20))
        line += words;
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    }
    // Typed as soon as the window shows.
    startEditor();
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"HEAD"_qs});
    xdo({u"key"_qs, u"End"_qs});
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"TAIL"_qs});
    xdo({u"key"_qs, u"ctrl+s"_qs});
    ASSERT_TRUE(waitFor(
        [&] {
            QFile file(path());
            return file.size() == line.size() + 8;
        },
        60'000))
        << editor.readAllStandardError().toStdString() << " size " << QFile(path()).size() << " of "
        << line.size();
    const qint64 peak = peakResidentBytes(editor.processId());
    ASSERT_EQ(::kill(pid_t(editor.processId()), SIGTERM), 0);
    ASSERT_TRUE(editor.waitForFinished(30'000)) << "the editor did not end";
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QByteArray head = "HEAD" + words;
    const QByteArray tail = words + "TAIL";
    EXPECT_TRUE(saved.startsWith(head)) << saved.first(40).toStdString();
    EXPECT_TRUE(saved.endsWith(tail)) << saved.last(40).toStdString();
    // The text is held as UTF-16, in the buffer, the last saved copy, a few undo steps and the
    // copies a save makes; laying the line out whole took a hundred times the file.
    EXPECT_GT(baseline, 0);
    EXPECT_GT(peak, baseline);
    EXPECT_LT(peak - baseline, 20 * qint64(line.size()))
        << peak / (1 << 20) << " MiB at the peak, " << baseline / (1 << 20) << " MiB without it";
}

} // namespace edit_window_files_test
} // namespace quorl
