// The terminal model: real programs through a pseudo-terminal draw colours, move the cursor,
// switch screens and see their size; the model's own rules (size limits, inert output, damage,
// the held-back plain lines) on fed text.

#include "terminal_session_support.h"

#include "terminal/terminal_palette.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

using terminal_test::spinUntil;
using terminal_test::TerminalSession;

// The shell sleeps after printing, so it is still running while the cells are read.
TEST(TerminalModelProgramTest, ColoursFromPrintfShowInTheEditorsRed)
{
    TerminalSession session;
    ASSERT_TRUE(session.startShell(u"printf '\\033[31mred\\033[0m plain'; sleep 30"_qs));
    ASSERT_TRUE(session.waitForScreen(u"red plain"_qs));
    const TerminalPalette palette = TerminalPalette::of(QuorlColors::dark(), tk::Brightness::dark);
    // Columns 0 to 2 hold "red". The reset comes before the space in column 3, so column 4, the
    // "p" of "plain", must be back on the default foreground.
    for (int column = 0; column < 3; ++column) {
        const TerminalCell cell = session.model->cell(0, column);
        // SGR 31 is kept in the cell as palette index 1, not as a finished colour; the theme's
        // colour appears only when the palette resolves it.
        EXPECT_EQ(cell.foreground, (TerminalColor{TerminalColor::Kind::indexed, 1}));
        EXPECT_EQ(palette.resolve(cell.foreground), QuorlColors::dark().error);
    }
    EXPECT_EQ(session.model->cell(0, 4).foreground.kind, TerminalColor::Kind::defaultForeground);
}

TEST(TerminalModelProgramTest, TputCupPutsTheCharacterAtItsRowAndColumn)
{
    TerminalSession session;
    ASSERT_TRUE(session.startShell(u"clear; tput cup 5 10; printf X; sleep 30"_qs));
    // tput counts rows and columns from 0, as cell() does, so "cup 5 10" needs no conversion.
    ASSERT_TRUE(spinUntil([&] { return session.model->cell(5, 10).text == u"X"; }));
    // The exact match also shows that blanks left of the X are kept and those after it are
    // dropped.
    EXPECT_EQ(session.model->screenLines().at(5), u"          X"_qs);
}

TEST(TerminalModelProgramTest, SttySizeFollowsAResize)
{
    TerminalSession session;
    ASSERT_TRUE(session.startShell(u"stty size; read line; stty size; sleep 30"_qs));
    // stty prints rows first, while resize() takes columns first. Waiting for this output matters:
    // a resize before the first stty ran would make it print the new size already.
    ASSERT_TRUE(session.waitForScreen(u"24 80"_qs));
    session.model->resize(40, 10);
    // Enter ends the shell's read, so the second stty runs only after the resize above.
    session.model->sendKey(TerminalModel::Key::enter);
    EXPECT_TRUE(session.waitForScreen(u"10 40"_qs)) << session.model->screenLines().join(u'|').toStdString();
}

TEST(TerminalModelProgramTest, SmcupAndRmcupSwitchScreens)
{
    TerminalSession session;
    ASSERT_TRUE(session.startShell(
        u"printf main; tput smcup; printf alt; read line; tput rmcup; printf ' back'; sleep 30"_qs));
    // "alt" is printed after smcup, so once it shows, the switch has been processed; the read then
    // holds the program on that screen until Enter.
    ASSERT_TRUE(session.waitForScreen(u"alt"_qs));
    EXPECT_TRUE(session.model->alternateScreen());
    EXPECT_FALSE(session.model->screenLines().join(u'\n').contains(u"main"));
    session.model->sendKey(TerminalModel::Key::enter);
    ASSERT_TRUE(session.waitForScreen(u"back"_qs));
    EXPECT_FALSE(session.model->alternateScreen());
    EXPECT_TRUE(session.model->screenLines().join(u'\n').contains(u"main"));
}

bool processGone(pid_t pid)
{
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie waiting for its reaper has ended too.
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself contain spaces or ")", so the search
    // runs from the end. In "12 (a) b) Z 1" the state letter is two places after the last ")".
    const qsizetype close = line.lastIndexOf(')');
    // An empty read has no ")" and answers false, so a caller that polls simply asks again.
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

TEST(TerminalModelProgramTest, BashEndedWithItsTerminalLeavesNoProcess)
{
    TerminalSession session;
    ASSERT_TRUE(session.start(u"/usr/bin/bash"_qs,
                              {u"--noprofile"_qs, u"--norc"_qs, u"-c"_qs,
                               u"sleep 1000 & echo child=$!; wait"_qs}));
    ASSERT_TRUE(session.waitForScreen(u"child="_qs));
    const QString line = session.model->screenLines().filter(u"child="_qs).front();
    const pid_t child = pid_t(line.mid(line.indexOf(u'=') + 1).trimmed().toInt());
    // Both pids are taken while the session still exists, because the process object is gone by
    // the time they are checked.
    const pid_t shell = session.process->pid();
    // Unreadable text converts to 0, and as there is no /proc/0, processGone would count that as a
    // success.
    ASSERT_GT(child, 0);
    session.process.reset();
    session.model.reset();
    // The background sleep is bash's child, not the test's, so ending bash alone would not be
    // enough. Processes end asynchronously, hence the polling.
    EXPECT_TRUE(spinUntil([&] { return processGone(child) && processGone(shell); }));
}

// ---- fed text

TEST(TerminalModelTest, SizesStayWithinTheLimits)
{
    struct Case {
        int columns, rows, wantColumns, wantRows;
    };
    // Columns are held to 2..1000 and rows to 1..500: 0x0 becomes 2x1, 5000x900 becomes 1000x500,
    // and 40x10 passes unchanged.
    const std::vector<Case> cases = {
        {0, 0, 2, 1}, {-5, -5, 2, 1}, {5000, 900, 1000, 500}, {40, 10, 40, 10}};
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> reported;
        TerminalModel model({}, [&](int columns, int rows, int, int) {
            reported.emplace_back(columns, rows);
        });
        model.resize(c.columns, c.rows);
        EXPECT_EQ(model.columns(), c.wantColumns);
        EXPECT_EQ(model.rows(), c.wantRows);
        // One report, already clamped, means the listener hears the size the model really has, and
        // that construction reported nothing.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front(), std::make_pair(c.wantColumns, c.wantRows));
        // Drawing into the clamped screen stays inside it.
        model.write(u"\x1b[999;999Hxyz\r\nabc"_qs);
        EXPECT_EQ(model.screenLines().size(), c.wantRows);
    }
}

TEST(TerminalModelTest, ProgramOutputIsNeverActedOn)
{
    QByteArray sent;
    TerminalModel model([&](const QByteArray& bytes) { sent += bytes; }, {});
    // A title, a bell, a clipboard request, a link.
    model.write(u"\x1b]2;my title\x07\x07\x1b]52;c;aGVsbG8=\x07\x1b]8;;http://example.com\x07link\x1b]8;;\x07"_qs);
    EXPECT_EQ(model.title(), u"my title"_qs);
    EXPECT_EQ(model.screenLines().front(), u"link"_qs);
    // The title is only stored and the link leaves just its label; neither the bell nor the
    // clipboard request sends bytes back to the program.
    EXPECT_TRUE(sent.isEmpty());
}

TEST(TerminalModelTest, BadOutputLeavesAWorkingScreen)
{
    TerminalModel model({}, {});
    TerminalTextDecoder decoder;
    // 10 MB without a newline, NULs, unknown escapes and random bytes.
    model.write(decoder.decode(QByteArray(10 * 1024 * 1024, 'a')));
    // The length is given because the text starts with NULs, where a length measured from the
    // literal would be 0. The 30 bytes include the literal's closing NUL.
    model.write(decoder.decode(QByteArray("\0\0\x1b[99999;z\x1b]999;?\x07\x1bZ\x1b[?9999h", 30)));
    QByteArray noise;
    // A fixed formula gives the same noise on each run (13, 252, ...). As 7919 is odd, any 256
    // bytes in a row cover all byte values.
    for (int i = 0; i < 65536; ++i)
        noise.append(char((i * 7919 + 13) % 256));
    model.write(decoder.decode(noise));
    // ESC c resets the terminal, dropping whatever modes and cursor place the noise left. The
    // literal is split because "c" and "f" would otherwise be read as more hex digits of \x1b.
    model.write(u"\x1b" "c" "fine"_qs);
    EXPECT_EQ(model.screenLines().front(), u"fine"_qs);
    EXPECT_EQ(model.screenLines().size(), 24);
}

TEST(TerminalModelTest, OnlyTheRowsThatChangedMoveTheirGeneration)
{
    TerminalModel model({}, {});
    model.write(u"\x1b[H\x1b[2J"_qs);
    std::vector<std::uint64_t> before;
    for (int row = 0; row < model.rows(); ++row)
        before.push_back(model.rowGeneration(row));
    int heard = 0;
    const int listener = model.addListener([&] { ++heard; });
    model.write(u"\x1b[4;1Hfour\x1b[4;1H"_qs);
    // One write gives one notification, although it moves the cursor twice and draws text.
    EXPECT_EQ(heard, 1);
    for (int row = 0; row < model.rows(); ++row) {
        if (row == 0 || row == 3)
            continue; // the cursor left row 0 for row 3
        EXPECT_EQ(model.rowGeneration(row), before[std::size_t(row)]) << row;
    }
    EXPECT_NE(model.rowGeneration(3), before[3]);
    model.removeListener(listener);
    model.write(u"more"_qs);
    EXPECT_EQ(heard, 1);
}

// Line by line as libvterm draws them: an ignored escape (an unknown OSC) in front of each makes
// it output that is not plain, which is never held back or cut.
QStringList drawnLineByLine(const QByteArray& start, const QByteArray& lines, int columns, int rows)
{
    TerminalModel model({}, {});
    model.resize(columns, rows);
    // The starting state is written and the screen read before the first line, identically in both
    // helpers, so only the way the lines are fed differs.
    model.writeUtf8(start);
    (void)model.screenLines();
    for (const QByteArray& line : lines.split('\n')) {
        model.writeUtf8("\x1b]9;\x07" + line + '\n');
    }
    // The cursor's place is added as one more entry, so equal text with a different cursor still
    // fails the comparison.
    return model.screenLines() << QString::number(model.cursorRow()) + u',' +
                                      QString::number(model.cursorColumn());
}

QStringList drawnAtOnce(const QByteArray& start, const QByteArray& lines, int columns, int rows)
{
    TerminalModel model({}, {});
    model.resize(columns, rows);
    model.writeUtf8(start);
    (void)model.screenLines();
    // Plain lines go in one write each, with no read of the screen until the end, which leaves the
    // model free to hold them back.
    for (const QByteArray& line : lines.split('\n'))
        model.writeUtf8(line + '\n');
    return model.screenLines() << QString::number(model.cursorRow()) + u',' +
                                      QString::number(model.cursorColumn());
}

TEST(TerminalModelTest, HeldBackPlainLinesDrawTheSameScreen)
{
    QByteArray numbered;
    for (int i = 0; i < 3000; ++i)
        numbered += QByteArray::number(i) + (i % 7 == 0 ? QByteArray(95, 'w') : QByteArray()) +
                    (i % 1000 == 999 ? QByteArray(9000 + i, 'L') : QByteArray()) +
                    (i % 3 ? "\r" : "") + (i + 1 < 3000 ? "\n" : "");
    struct Case {
        const char* name;
        QByteArray start;
    };
    const std::vector<Case> cases = {
        {"empty screen", ""},
        {"cursor mid-screen over old text",
         "\x1b[H" + QByteArray(80 * 10, 'o') + "\x1b[3;7H\x1b[32m"},
        {"pending wrap at the last column", "\x1b[24;80HZ"},
        {"scrolling margins", "\x1b[5;12r\x1b[8;1H"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawnAtOnce(c.start, numbered, 80, 24), drawnLineByLine(c.start, numbered, 80, 24))
            << c.name;
        EXPECT_EQ(drawnAtOnce(c.start, numbered, 33, 7), drawnLineByLine(c.start, numbered, 33, 7))
            << c.name;
    }
}

} // namespace
} // namespace quorl
