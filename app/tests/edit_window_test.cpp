// "quorl edit" in a real window under Xvfb: typed keys reach the file, the wheel scrolls and
// the find bar selects what it finds; in a project, the problems panel lists the page's finding,
// the outline lists its elements and the project search lists its hits, choosing a row puts the
// caret on its line, and the panel's Ignore writes the ignore comment. Keys and the mouse come from
// xdotool.

#include "xvfb_screen.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace quorl {
namespace {

// The window's colours (the dark editor theme): the status bar and the warning marks.
constexpr QRgb kStatusBar = qRgb(0x9B, 0x8A, 0xFB);
constexpr QRgb kWarning = qRgb(0xF5, 0xA5, 0x24);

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
    void writeFile(const QString& text) { writeFileAt(path(), text); }
    QString readFile() const { return readFileAt(path()); }
    static void writeFileAt(const QString& at, const QString& text)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    static QString readFileAt(const QString& at)
    {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void startEditor(const QString& file)
    {
        editor.setProcessEnvironment(testing::windowProgramEnvironment(screen));
        // The editor alone: a live preview would change the window's size and the layout these
        // tests measure.
        testing::startInOwnProcessGroup(editor, QStringLiteral(QUORL_PROGRAM),
                                        {u"edit"_qs, u"--no-preview"_qs, file});
        ASSERT_TRUE(editor.waitForStarted(5'000));
    }

    void click(QPoint at)
    {
        run({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y())});
        run({u"click"_qs, u"1"_qs});
    }

    // Whether some pixel of the area is within a small distance of the colour.
    bool showsColor(const QRect& area, QRgb color)
    {
        const std::optional<QImage> captured = screen.capture();
        if (!captured)
            return false;
        const auto near = [](int a, int b) { return std::abs(a - b) < 24; };
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = captured->pixel(x, y);
                if (near(qRed(pixel), qRed(color)) && near(qGreen(pixel), qGreen(color)) &&
                    near(qBlue(pixel), qBlue(color)))
                    return true;
            }
        }
        return false;
    }

    bool waitForColor(const QRect& area, QRgb color, int millis = 15'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
            processEventsOrWait(50);
            if (showsColor(area, color))
                return true;
        }
        return false;
    }

    bool waitForFileAt(const QString& at, const std::function<bool(const QString&)>& done)
    {
        QDeadlineTimer deadline(15'000);
        while (!deadline.hasExpired()) {
            processEventsOrWait(50);
            if (done(readFileAt(at)))
                return true;
        }
        return false;
    }

    // Runs xdotool, then waits until the editor says it has handled what xdotool sent and shows
    // what it made of it.
    void run(const QStringList& arguments)
    {
        send(arguments);
        waitUntilProcessed();
    }

    // Runs xdotool and waits for it alone (the editor may be stopped).
    void send(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(60'000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    void waitUntilProcessed()
    {
        ASSERT_TRUE(testing::waitUntilProcessed(
            screen, editorWindow(), 120'000,
            [] { processEventsOrWait(10); }))
            << "the editor did not answer; windows shown: " << visibleWindows().toStdString()
            << "\n"
            << editor.readAllStandardError().toStdString();
    }

    // The X id of the editor's window, once it is shown.
    QString editorWindow()
    {
        if (!m_window.isEmpty())
            return m_window;
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        search.setProcessEnvironment(environment);
        search.start(xdotool, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Quorl - "_qs});
        search.waitForFinished(10'000);
        const QStringList found =
            QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (found.size() == 1)
            m_window = found.front().trimmed();
        return m_window;
    }

    // The names of the windows shown on the screen, for a failure's message: keys go to the
    // window under the pointer, which is the editor's only when it is the one window there.
    QString visibleWindows()
    {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        search.setProcessEnvironment(environment);
        search.start(xdotool, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"."_qs,
                               u"getwindowname"_qs, u"%@"_qs});
        search.waitForFinished(10'000);
        return QString::fromUtf8(search.readAllStandardOutput()).simplified();
    }

    // Waits until the area shows more than its background (the rows of a loaded file), or the time
    // is up.
    bool waitForDrawing(const QRect& area, int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            if (!captured)
                continue;
            const QRgb background = captured->pixel(area.topLeft());
            int drawn = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    drawn += captured->pixel(x, y) != background;
            }
            if (drawn > 20)
                return true;
        }
        return false;
    }

    // Waits until the screen shows `wanted` at the point, or the time is up.
    bool waitForPixel(QPoint at, QRgb wanted, int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired() && editor.state() == QProcess::Running) {
            processEventsOrWait(50);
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
            processEventsOrWait(50);
            if (done(readFile()))
                return true;
        }
        return false;
    }

    testing::XvfbScreen screen;
    QTemporaryDir folder;
    QProcess editor;
    QString xdotool;
    QString m_window;
};

TEST_F(EditWindowTest, TypesScrollsAndFindsInAWindow)
{
    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(path());

    // The status bar (primary) is drawn along the bottom of the 1024 x 768 window once it is shown.
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    // Keys go to the file once it has loaded: the window shows before.
    ASSERT_TRUE(waitForDrawing(QRect(80, 38, 200, 16))) << "the file's first row was not drawn";
    const std::optional<QImage> before = screen.capture();

    // Typed keys reach the file (Ctrl+S writes at once).
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"hi("_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFile([](const QString& text) { return text.startsWith(u"hi()line 1\n"); }))
        << readFile().left(40).toStdString()
        << "\nwindows shown: " << visibleWindows().toStdString();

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

// A step of typing: what xdotool is told, and the text it puts in the file.
struct Typed {
    QStringList xdotool;
    QString text;
};

Typed typed(const QString& text)
{
    return {{u"type"_qs, u"--delay"_qs, u"10"_qs, text}, text};
}

Typed key(const QStringList& keys, const QString& text)
{
    return {QStringList{u"key"_qs, u"--delay"_qs, u"10"_qs} + keys, text};
}

// Some 200 characters: letters, digits, shifted symbols, closing pairs the editor completes and
// then types over, Enter, Tab in a line and at its start, and text composed by the input method
// from dead keys and the compose key.
std::vector<Typed> mixedTyping()
{
    return {
        typed(u"Quick brown fox: \"jumps\" over 12 lazy dogs; (x+y)*z = 42?"_qs),
        key({u"Return"_qs}, u"\n"_qs),
        typed(u"if (a && !b)"_qs),
        key({u"Tab"_qs}, u"  "_qs),
        typed(u"{ c[i] |= ~d ^ 0x1F; } // 100% <ok>"_qs),
        key({u"Return"_qs}, u"\n"_qs),
        typed(u"caf"_qs),
        key({u"dead_acute"_qs, u"e"_qs}, u"é"_qs),
        typed(u" men"_qs),
        key({u"dead_diaeresis"_qs, u"u"_qs}, u"ü"_qs),
        typed(u" "_qs),
        key({u"Multi_key"_qs, u"o"_qs, u"c"_qs}, u"©"_qs),
        typed(u" 5"_qs),
        key({u"Multi_key"_qs, u"shift+c"_qs, u"equal"_qs}, u"€"_qs),
        typed(u" p"_qs),
        key({u"dead_circumflex"_qs, u"a"_qs}, u"â"_qs),
        typed(u"t"_qs),
        key({u"dead_acute"_qs, u"e"_qs}, u"é"_qs),
        typed(u" ma"_qs),
        key({u"dead_tilde"_qs, u"n"_qs}, u"ñ"_qs),
        typed(u"ana Stra"_qs),
        key({u"Multi_key"_qs, u"s"_qs, u"s"_qs}, u"ß"_qs),
        typed(u"e"_qs),
        key({u"Return"_qs}, u"\n"_qs),
        typed(u"Mail: user_name@example.org #tag $HOME 'q' `back` A|B"_qs),
        key({u"Return"_qs}, u"\n"_qs),
        key({u"Tab"_qs}, u"  "_qs),
        typed(u"[END]"_qs),
    };
}

// The keysyms of the dead keys and the compose key the typing uses, which the server's keyboard
// lacks.
const std::vector<std::uint32_t> kComposeKeysyms = {0xfe51, 0xfe57, 0xfe52, 0xfe53, 0xff20};

// Keys typed while the editor is busy reach the file, in order, with the modifiers they were
// typed with and the input method's text among them, and keys after one that opens the find bar
// go to the bar. Busy here is its process stopped while the keys are typed: every key waits in
// the X server and arrives at once, as on a machine far slower than the typist.
TEST_F(EditWindowTest, KeysTypedWhileTheEditorIsBusyReachTheFileInOrder)
{
    writeFile(u"the needle is here\n"_qs);
    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(path());
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    ASSERT_FALSE(editorWindow().isEmpty()) << visibleWindows().toStdString();
    // The window shows before the file has loaded; the input method turns on for the editor only
    // once it shows the file.
    ASSERT_TRUE(waitForDrawing(QRect(80, 38, 200, 16))) << "the file's first row was not drawn";
    // Bound while the editor is connected: the server resets its keyboard when its last client
    // leaves.
    ASSERT_TRUE(testing::bindSpareKeys(screen, kComposeKeysyms));
    // A window manager gives a new window the keyboard, and with it the input method; this
    // screen has none.
    run({u"windowfocus"_qs, u"--sync"_qs, editorWindow()});

    const pid_t pid = pid_t(editor.processId());
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};

    QString expected;
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (const Typed& step : mixedTyping()) {
        send(step.xdotool);
        expected += step.text;
    }
    ASSERT_GE(expected.size(), 200);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    waitUntilProcessed();
    run({u"key"_qs, u"ctrl+s"_qs});
    expected += u"the needle is here\n"_qs;
    EXPECT_TRUE(waitForFile([&](const QString& text) { return text == expected; }))
        << "wanted:\n"
        << expected.toStdString() << "\nthe file:\n"
        << readFile().toStdString() << "\n"
        << editor.readAllStandardError().toStdString();

    // The find bar takes the keys typed after the key that opened it, before it was on screen;
    // Escape leaves the match selected, and the next keys replace it.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    send({u"key"_qs, u"ctrl+f"_qs});
    send(typed(u"needle"_qs).xdotool);
    send({u"key"_qs, u"Escape"_qs});
    send(typed(u"pin"_qs).xdotool);
    send({u"key"_qs, u"ctrl+s"_qs});
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    waitUntilProcessed();
    expected.replace(u"needle"_qs, u"pin"_qs);
    EXPECT_TRUE(waitForFile([&](const QString& text) { return text == expected; }))
        << "the file:\n"
        << readFile().toStdString();
}

// Where things stand in the 1024 x 768 window: the editor's rows from y 36, one per 19.6 px, the
// side column from x 724, the 24 px status bar along the bottom.
constexpr int kLineY[] = {46, 65, 85, 104, 124};
constexpr int kRowProbeX = 400;

TEST_F(EditWindowTest, ListsAProjectsProblemsOutlineAndSearchHitsAndGoesToTheirLines)
{
    writeFileAt(folder.filePath(u"project.json"_qs), u"{\"name\": \"panels\"}\n"_qs);
    // "Txet" is no element: the analysis warns about line 3.
    const QString page = folder.filePath(u"pages/home.quorl"_qs);
    writeFileAt(page, u"Column\n  Text \"Hello\"\n  Txet \"Typo\"\n  Container width:10\n"
                      u"    Text \"Inner\"\n"_qs);
    const QString other = folder.filePath(u"pages/other.quorl"_qs);
    writeFileAt(other, u"Column\n  Text \"first\"\n  Text \"needle\"\n"_qs);

    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(page);
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    // The finding's wavy underline under "Txet" says the analysis ran.
    ASSERT_TRUE(waitForColor(QRect(74, kLineY[2] + 2, 40, 8), kWarning))
        << "no finding was underlined";

    // The caret's line is drawn lighter than the others: line 1 now.
    const std::optional<QImage> start = screen.capture();
    ASSERT_TRUE(start);
    const QRgb activeLine = start->pixel(kRowProbeX, kLineY[0]);
    const QRgb otherLine = start->pixel(kRowProbeX, kLineY[2]);
    ASSERT_NE(activeLine, otherLine);
    const auto caretOnLine = [&](int line) {
        QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            processEventsOrWait(50);
            const std::optional<QImage> shown = screen.capture();
            if (!shown)
                continue;
            bool only = true;
            for (int i = 0; i < 5; ++i)
                only = only && (shown->pixel(kRowProbeX, kLineY[i]) ==
                                (i == line ? activeLine : otherLine));
            if (only)
                return true;
        }
        return false;
    };

    // The problem counts of the window's one status bar open the problems panel, which lists
    // the finding with its warning mark; a click on it puts the caret on line 3.
    click({950, 768 - 12});
    ASSERT_TRUE(waitForColor(QRect(24, 600, 24, 20), kWarning)) << "the panel lists no problem";
    click({300, 611});
    EXPECT_TRUE(caretOnLine(2)) << "the problem's row did not go to line 3";

    // The outline lists the elements; its last row goes to line 5.
    click({818, 121});
    EXPECT_TRUE(caretOnLine(4)) << "the outline's row did not go to line 5";

    // The project search lists the hit in the other page; its row opens it at line 3, where the
    // next keys go.
    run({u"key"_qs, u"ctrl+shift+f"_qs});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"needle"_qs});
    ASSERT_TRUE(waitForColor(QRect(760, 380, 120, 30), kWarning)) << "the search lists no hit";
    click({800, 381});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"Z"_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFileAt(other, [](const QString& text) {
        return text == u"Column\n  Text \"first\"\nZ  Text \"needle\"\n"_qs;
    })) << readFileAt(other).toStdString();
    // "Z" is no element either: the open panel gains the other page's group below the first.
    EXPECT_TRUE(waitForColor(QRect(24, 668, 24, 20), kWarning))
        << "the panel did not show the new finding";

    // Ignoring the first page's finding with a reason writes the ignore comment above its line.
    // Ignore is the row's last button, after Fix, whose width follows the language: it is found
    // from the right, where the panel's background ends.
    const std::optional<QImage> panel = screen.capture();
    ASSERT_TRUE(panel);
    const int buttonY = 636;
    const QRgb background = panel->pixel(760, buttonY);
    int ignoreRight = 760;
    while (ignoreRight > 100 && panel->pixel(ignoreRight, buttonY) == background)
        --ignoreRight;
    ASSERT_GT(ignoreRight, 100) << "the finding's row shows no button";
    click({ignoreRight - 12, buttonY});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"brand typo"_qs});
    run({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(waitForFileAt(page, [](const QString& text) {
        return text.contains(u"  Text \"Hello\"\n  // quorl:ignore unknown_element — brand typo\n"
                             u"  Txet \"Typo\"\n"_qs);
    })) << readFileAt(page).toStdString();
}

// Problems lists the findings of every source of the project, also of pages no tab shows, with
// the status bar's counts; Fix all repairs them all, the open page in its buffer (one undo step)
// and the others on disk, and the list empties.
TEST_F(EditWindowTest, ProblemsListsSourcesThatAreNotOpenAndFixAllRepairsThem)
{
    writeFileAt(folder.filePath(u"project.json"_qs), u"{\"name\": \"broken\"}\n"_qs);
    const QString page = folder.filePath(u"pages/home.quorl"_qs);
    writeFileAt(page, u"Column\n  Text \"Hello\"\n  Txt \"Typo\"\n"_qs);
    const QString other = folder.filePath(u"pages/other.quorl"_qs);
    writeFileAt(other, u"Column\n  Text \"first\"\n  Colum\n    Text \"needle\"\n"_qs);

    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(page);
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForColor(QRect(74, kLineY[2] + 2, 40, 8), kWarning))
        << "no finding was underlined";
    click({950, 768 - 12});
    // Two groups: the open page's, and below it the page no tab shows.
    ASSERT_TRUE(waitForColor(QRect(24, 600, 24, 20), kWarning)) << "the panel lists no problem";
    ASSERT_TRUE(waitForColor(QRect(24, 668, 24, 20), kWarning))
        << "the panel does not list the page that is not open";
    // "Fix all (2)" at the panel's head.
    click({950, 565});
    EXPECT_TRUE(waitForFileAt(other, [](const QString& text) {
        return text == u"Column\n  Text \"first\"\n  Column\n    Text \"needle\"\n"_qs;
    })) << readFileAt(other).toStdString();
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFileAt(page, [](const QString& text) {
        return text == u"Column\n  Text \"Hello\"\n  Text \"Typo\"\n"_qs;
    })) << readFileAt(page).toStdString();
}

// In a project page, typing the start of an element name on a child line opens the completion
// list with the vocabulary's elements, and Enter takes the first; Ctrl+G on a macro use moves the
// caret to the macro's definition.
TEST_F(EditWindowTest, CompletesElementNamesAndGoesToADefinition)
{
    writeFileAt(folder.filePath(u"project.json"_qs), u"{\"name\": \"language\"}\n"_qs);
    const QString page = folder.filePath(u"pages/home.quorl"_qs);
    writeFileAt(page, u"@Card\n  Text \"a\"\nColumn\n  $Card\n"_qs);
    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(page);
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForDrawing(QRect(38, 38, 200, 16))) << "the file's first row was not drawn";
    // The outline lists "@Card" once the page is analysed, which going to a definition needs.
    ASSERT_TRUE(waitForDrawing(QRect(745, 32, 150, 16))) << "the page was not analysed";
    ASSERT_FALSE(editorWindow().isEmpty()) << visibleWindows().toStdString();
    run({u"windowfocus"_qs, u"--sync"_qs, editorWindow()});

    // Ctrl+G inside "$Card" (line 4, between "r" and "d") goes to "@Card" on line 1.
    run({u"key"_qs, u"ctrl+Home"_qs});
    for (int i = 0; i < 3; ++i)
        run({u"key"_qs, u"Down"_qs});
    run({u"key"_qs, u"End"_qs});
    run({u"key"_qs, u"Left"_qs});
    run({u"key"_qs, u"ctrl+g"_qs});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"X"_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    ASSERT_TRUE(waitForFileAt(page, [](const QString& text) { return text.startsWith(u"X@Card"); }))
        << readFileAt(page).toStdString();

    // A child line under "Column": "Te" lists "Text" first; the list is drawn below the line.
    for (int i = 0; i < 4; ++i)
        run({u"key"_qs, u"Down"_qs});
    run({u"key"_qs, u"End"_qs});
    run({u"type"_qs, u"--delay"_qs, u"30"_qs, u"  Te"_qs});
    ASSERT_TRUE(waitForDrawing(QRect(90, 36 + 6 * 20, 200, 40), 30'000))
        << "no completion list opened";
    run({u"key"_qs, u"Return"_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFileAt(page, [](const QString& text) {
        return text == u"X@Card\n  Text \"a\"\nColumn\n  $Card\n  Text"_qs;
    })) << readFileAt(page).toStdString();
}

// A click on a typed value of a project page (a Duration) opens its inline editor below the line.
TEST_F(EditWindowTest, AClickOnADurationOpensItsInlineEditorWhichTakesTypedDigits)
{
    writeFileAt(folder.filePath(u"project.json"_qs), u"{\"name\": \"values\"}\n"_qs);
    const QString page = folder.filePath(u"pages/home.quorl"_qs);
    writeFileAt(page,
                u"Column mainAxisAlignment:center\n  AnimatedOpacity opacity:1 duration:300ms\n"
                u"    Text \"a\"\n"_qs);
    ASSERT_TRUE(screen.start({1100, 800})) << "Xvfb did not start";
    startEditor(page);
    ASSERT_TRUE(waitForPixel({5, 768 - 12}, kStatusBar))
        << "no window showed the editor: " << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForDrawing(QRect(38, 38, 200, 16))) << "the file's first row was not drawn";
    ASSERT_TRUE(waitForDrawing(QRect(745, 32, 150, 16))) << "the page was not analysed";
    const std::optional<QImage> before = screen.capture();
    // "300ms" is drawn from x 360 to 402 on the second line. The pointer then leaves the text, so
    // that what stays below the line is the value's editor, not the hover's tooltip.
    click({381, kLineY[1]});
    run({u"mousemove"_qs, u"600"_qs, u"600"_qs});
    QDeadlineTimer deadline(15'000);
    bool opened = false;
    while (!opened && !deadline.hasExpired()) {
        processEventsOrWait(50);
        const std::optional<QImage> shown = screen.capture();
        opened = before && shown && before->copy(0, 90, 720, 300) != shown->copy(0, 90, 720, 300);
    }
    ASSERT_TRUE(opened) << "no editor opened below the line";
    // Its amount field has the keyboard: a digit typed there and Enter write the value, and the
    // text has the keyboard again for the save.
    run({u"type"_qs, u"5"_qs});
    run({u"key"_qs, u"Return"_qs});
    run({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(waitForFileAt(page, [](const QString& text) {
        return text.contains(u"duration:3005ms"_qs);
    })) << readFileAt(page).toStdString();
}

} // namespace
} // namespace quorl
