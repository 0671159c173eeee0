/*
 * Feeds text with control and escape sequences to a terminal screen model and checks the rows and
 * the cursor it ends with, then checks a separate function that strips such sequences from a
 * string. The screen keeps state between writes: cells, cursor, and the tail of a sequence that
 * has not finished yet, so where a test splits its text matters. Escape sequences address rows and
 * columns from one, while the cursor and the row list count from zero. Without a resize the screen
 * has 50 rows and 400 columns, and the expected numbers rest on that size.
 */
#include "agent_cli/terminal_screen.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Builds an escape sequence from what follows the ESC. Adding ESC at run time keeps a following
// hex digit out of it: in a literal, "\x1b" directly before the "c" of the reset sequence would be
// read as one longer hex escape.
QString esc(const char* rest)
{
    return QChar(27) + QString::fromUtf8(rest);
}

TEST(TerminalScreenTest, FreshScreenIsFiftyEmptyRows)
{
    TerminalScreen screen;
    const QStringList lines = screen.lines();
    // Must stop the test on a wrong size, since the loop below would pass on an empty list.
    ASSERT_EQ(lines.size(), 50);
    for (const QString& line : lines)
        EXPECT_TRUE(line.isEmpty());
}

// Each case writes its chunks to a fresh screen and checks the cursor and some rows.
TEST(TerminalScreenTest, ControlAndEscapeTable)
{
    struct Row {
        int index;
        // Compared exactly: leading blanks count, while blank cells after the last character are
        // not part of a row's text.
        QString text;
    };
    // Each entry of `writes` is a separate write to the same screen, so splitting a sequence over
    // two entries tests that its first half is kept. `cursorColumn` may be 400, one past the last
    // cell, while a wrap is pending. With empty `rows` only the cursor is checked.
    struct Case {
        const char* name;
        QStringList writes;
        int cursorRow;
        int cursorColumn;
        std::vector<Row> rows;
    };
    // The differing last character shows which one wrapped: row 0 holds just the 400 a's, and b
    // alone stands on row 1 with the cursor after it.
    const QString line401 = QString(400, QLatin1Char('a')) + QLatin1Char('b');
    // Some positions worked out: "[1" joined with "2;5H" means row 12, column 5, so index 11 and
    // 4, and the x moves the cursor to 5. A tab goes to the next multiple of 8: from 2 to 8, but
    // from 398 it would be 400, so it stops at 399. Erasing to the line start from column 2 blanks
    // columns 0 to 2 and leaves "lo" in place. After "7ab", ESC 8 leaves the cursor at 2; it does
    // not bring it back to where ESC 7 stood.
    const Case cases[] = {
        {"a split cursor position completes with the next write",
         {esc("[1"), QStringLiteral("2;5Hx")},
         11,
         5,
         {{11, QStringLiteral("    x")}}},
        {"401 characters wrap the last into the next row",
         {line401},
         1,
         1,
         {{0, QString(400, QLatin1Char('a'))}, {1, QStringLiteral("b")}}},
        {"a character in the last column defers the wrap",
         {QString(400, QLatin1Char('a'))},
         0,
         400,
         {{1, QString()}}},
        {"ESC [ H and ESC [ 0 ; 0 H go home", {QStringLiteral("abc\r\ndef"), esc("[H")}, 0, 0, {}},
        {"zero parameters clamp to the first cell",
         {QStringLiteral("abc\r\ndef"), esc("[0;0H")},
         0,
         0,
         {}},
        {"ESC [ 999 B stops on the last row", {esc("[999B")}, 49, 0, {}},
        {"a tab at column 398 stops at 399", {esc("[1;399H\t")}, 0, 399, {}},
        {"tabs stop every 8 columns",
         {QStringLiteral("ab\tc")},
         0,
         9,
         {{0, QStringLiteral("ab      c")}}},
        {"bracketed paste mode changes nothing",
         {QStringLiteral("x"), esc("[?2004h")},
         0,
         1,
         {{0, QStringLiteral("x")}}},
        {"ESC [ 2 J blanks and leaves the cursor",
         {QStringLiteral("hello"), esc("[2J")},
         0,
         5,
         {{0, QString()}}},
        {"erase to the end of the line",
         {QStringLiteral("hello"), esc("[3G"), esc("[K")},
         0,
         2,
         {{0, QStringLiteral("he")}}},
        {"erase to the start of the line includes the cursor",
         {QStringLiteral("hello"), esc("[3G"), esc("[1K")},
         0,
         2,
         {{0, QStringLiteral("   lo")}}},
        {"erase below",
         {QStringLiteral("one\r\ntwo\r\nthree"), esc("[2;2H"), esc("[J")},
         1,
         1,
         {{0, QStringLiteral("one")}, {1, QStringLiteral("t")}, {2, QString()}}},
        {"erase above",
         {QStringLiteral("one\r\ntwo\r\nthree"), esc("[2;2H"), esc("[1J")},
         1,
         1,
         {{0, QString()}, {1, QStringLiteral("  o")}, {2, QStringLiteral("three")}}},
        {"colours are ignored",
         {esc("[1;38;5;208mred") + esc("[0m")},
         0,
         3,
         {{0, QStringLiteral("red")}}},
        {"a window title ended by BEL is ignored",
         {esc("]0;title\x07") + QStringLiteral("x")},
         0,
         1,
         {{0, QStringLiteral("x")}}},
        {"an OSC split over writes, ended by ESC \\",
         {esc("]8;;http://a"), esc("\\link")},
         0,
         4,
         {{0, QStringLiteral("link")}}},
        {"charset choice is skipped", {esc("(Bab")}, 0, 2, {{0, QStringLiteral("ab")}}},
        {"a charset choice split before its designator",
         {esc("("), QStringLiteral("Bab")},
         0,
         2,
         {{0, QStringLiteral("ab")}}},
        {"other escapes take two units",
         {esc("7ab") + esc("8")},
         0,
         2,
         {{0, QStringLiteral("ab")}}},
        {"a lone ESC at the end waits for more",
         {QStringLiteral("a") + QChar(27), QStringLiteral("[Cb")},
         0,
         3,
         {{0, QStringLiteral("a b")}}},
        {"ESC c resets", {QStringLiteral("abc"), esc("c")}, 0, 0, {{0, QString()}}},
        {"backspace stops at column 0",
         {QStringLiteral("\b\bx")},
         0,
         1,
         {{0, QStringLiteral("x")}}},
        {"other controls print nothing", {QStringLiteral("a\x01\x07\x7f")}, 0, 2, {}},
        {"cursor numbers over 9999 read 9999", {esc("[99999999999999999999C")}, 0, 399, {}},
        {"a character outside the BMP takes two cells",
         {QString::fromUtf8("\xF0\x9F\x98\x80x")},
         0,
         3,
         {}},
        {"a wide East Asian character takes one cell",
         {QString::fromUtf8("\xE4\xB8\xADx")},
         0,
         2,
         {}},
    };
    for (const Case& c : cases) {
        TerminalScreen screen;
        for (const QString& chunk : c.writes)
            screen.write(chunk);
        EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.name;
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << c.name;
        const QStringList lines = screen.lines();
        // The index is used unchecked, so a case may only name rows 0 to 49.
        for (const Row& row : c.rows)
            EXPECT_EQ(lines[row.index], row.text) << c.name << " row " << row.index;
    }
}

TEST(TerminalScreenTest, LineFeedOnTheLastRowScrollsTheScreen)
{
    TerminalScreen screen;
    screen.write(QStringLiteral("zero\r\none\r\n"));
    // Row 50 is index 49, the last one. The line feed there moves everything up by one: "zero" is
    // lost, "one" becomes row 0, "last" lands on row 48 and an empty row comes in below.
    screen.write(esc("[50;1Hlast\n"));
    const QStringList lines = screen.lines();
    EXPECT_EQ(lines[0], QStringLiteral("one"));
    EXPECT_EQ(lines[48], QStringLiteral("last"));
    EXPECT_EQ(lines[49], QString());
    EXPECT_EQ(screen.cursorRow(), 49);
    EXPECT_EQ(screen.cursorColumn(), 4) << "a line feed keeps the column";
}

TEST(TerminalScreenTest, ManyScrollsKeepRowsInOrder)
{
    TerminalScreen screen;
    // Each number ends with a line feed. The first 49 only move the cursor down to row 49; the
    // other 88 scroll, dropping 0 to 87. That leaves 88 on row 0, 136 on row 48 and the last row
    // empty.
    for (int i = 0; i < 137; ++i)
        screen.write(QString::number(i) + QStringLiteral("\r\n"));
    const QStringList lines = screen.lines();
    EXPECT_EQ(lines[0], QStringLiteral("88"));
    EXPECT_EQ(lines[48], QStringLiteral("136"));
    // Addressing must follow the scrolled rows: erasing the top line has to clear 88 and leave its
    // neighbour 89 alone.
    screen.write(esc("[1;1H") + esc("[2K"));
    EXPECT_EQ(screen.lines()[0], QString());
    EXPECT_EQ(screen.lines()[1], QStringLiteral("89"));
}

TEST(TerminalScreenTest, HostileStreamsStayBounded)
{
    TerminalScreen screen;
    // Ten thousand CSI parameters.
    QString many = esc("[");
    // Only the first two parameters place the cursor: 5;5 is index 4, 4, so x follows four blanks.
    // The thousands after them must neither move it nor stop the H from being carried out.
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("5;");
    screen.write(many + QStringLiteral("Hx"));
    EXPECT_EQ(screen.lines()[4], QStringLiteral("    x"));

    // An OSC that never ends is dropped once it passes the carry limit; the screen reads on.
    screen.reset();
    screen.write(esc("]0;"));
    // With the four units of the opening already waiting, this many more goes past the limit. None
    // of the filler may reach the screen, and the BEL prints nothing, so "after" starts at column
    // 0.
    const QString filler(TerminalScreen::maxPending, QLatin1Char('t'));
    screen.write(filler);
    screen.write(QStringLiteral("\x07"));
    screen.write(QStringLiteral("after"));
    EXPECT_EQ(screen.lines()[0], QStringLiteral("after"));
}

TEST(TerminalScreenTest, ResizeClearsOnlyWhenTheSizeChanges)
{
    TerminalScreen screen;
    screen.write(QStringLiteral("keep"));
    // The same size as the default, so the text has to survive.
    screen.resize(50, 400);
    EXPECT_EQ(screen.lines()[0], QStringLiteral("keep"));
    screen.resize(10, 20);
    EXPECT_EQ(screen.lines().size(), 10);
    EXPECT_EQ(screen.lines()[0], QString());
    // One more than the new width of 20. A single z on row 1 also shows that the resize sent the
    // cursor home: starting from the old column 4, five would have wrapped.
    screen.write(QString(21, QLatin1Char('z')));
    EXPECT_EQ(screen.lines()[1], QStringLiteral("z"));
}

// Here there is no grid: a cursor-forward becomes as many spaces as its number, one if the number
// is missing and none for an explicit 0. Unlike the screen, which skips ESC 7 and holds back an
// unfinished OSC for the next write, this function returns both unchanged in its result.
TEST(StripAnsiTest, Table)
{
    struct Case {
        const char* name;
        QString input;
        QString expected;
    } const cases[] = {
        {"cursor forward keeps word gaps", QStringLiteral("a") + esc("[3Cb"),
         QStringLiteral("a   b")},
        {"cursor forward without digits is one space", QStringLiteral("a") + esc("[Cb"),
         QStringLiteral("a b")},
        {"cursor forward 0 is none", QStringLiteral("a") + esc("[0Cb"), QStringLiteral("ab")},
        {"a window title ended by BEL", esc("]0;title\x07") + QStringLiteral("x"),
         QStringLiteral("x")},
        {"an OSC ended by ESC \\", esc("]8;;u") + esc("\\x"), QStringLiteral("x")},
        {"colours and private modes", esc("[?25l") + esc("[1;31mred") + esc("[m"),
         QStringLiteral("red")},
        {"charset and keypad", esc("(B") + esc("=") + esc(">") + QStringLiteral("k"),
         QStringLiteral("k")},
        {"carriage returns go, line feeds stay", QStringLiteral("a\r\nb\r"),
         QStringLiteral("a\nb")},
        {"an unterminated OSC stays", esc("]0;open"), esc("]0;open")},
        {"other escapes stay", esc("7x"), esc("7x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripAnsi(c.input), c.expected) << c.name;
}

} // namespace
} // namespace quorl
