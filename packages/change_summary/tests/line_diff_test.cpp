/*
 * Checks the line diff and what is built on it: the rows of a unified view and the reverting of
 * single hunks. Small tables fix the rules for line breaks, hunk positions, size limits and
 * folding. The last test runs random texts against git's own counts and then reverts hunk after
 * hunk until the old text is back, which ties diffing and reverting together.
 */
#include "change_summary/line_diff.h"
#include "change_summary/unified_rows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace quorl {
namespace {

// Lines are numbered from 1, so the default of -1 matches none and leaves the text unchanged
// throughout.
QString numbered(int count, int changedAt = -1)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += (i == changedAt ? u"changed "_qs : u"line "_qs) + QString::number(i) + u'\n';
    return text;
}

TEST(DiffLinesTest, SplitsLinesLikeAFileReader)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    // A final break ends the last line and does not open another, so "\n" is one empty line and an
    // empty text has none. The carriage return of a CRLF pair is dropped, but one inside a line
    // stays.
    const std::vector<Case> cases = {
        {"empty", u""_qs, {}},
        {"one line break", u"\n"_qs, {u""_qs}},
        {"final break", u"a\nb\n"_qs, {u"a"_qs, u"b"_qs}},
        {"no final break", u"a\r\nb"_qs, {u"a"_qs, u"b"_qs}},
        {"lone cr is a character", u"a\rb\n"_qs, {u"a\rb"_qs}},
        {"nul kept", QStringView(u"a\0b", 3).toString(), {QStringView(u"a\0b", 3).toString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diffTextLines(c.text), c.lines) << c.name;
}

TEST(DiffLinesTest, HunksAreTheRunsBetweenMatchedLines)
{
    struct Case {
        const char* name;
        QString oldText;
        QString newText;
        std::vector<DiffHunk> hunks;
    };
    const std::vector<Case> cases = {
        {"both empty", u""_qs, u""_qs, {}},
        {"insert into empty", u""_qs, u"a\nb\n"_qs, {{0, 0, {}, {u"a"_qs, u"b"_qs}}}},
        {"delete middle", u"a\nb\nc\n"_qs, u"a\nc\n"_qs, {{1, 1, {u"b"_qs}, {}}}},
        {"final break only", u"a\nb"_qs, u"a\nb\n"_qs, {}},
        {"replace one", u"a\n"_qs, u"b\n"_qs, {{0, 0, {u"a"_qs}, {u"b"_qs}}}},
        {"two hunks",
         u"a\nb\nc\nd\n"_qs,
         u"x\nb\nc\n"_qs,
         {{0, 0, {u"a"_qs}, {u"x"_qs}}, {3, 3, {u"d"_qs}, {}}}},
        {"crlf equals lf", u"a\r\nb\r\n"_qs, u"a\nb\n"_qs, {}},
    };
    for (const Case& c : cases) {
        const LineDiff diff = diffLines(c.oldText, c.newText);
        // Fatal, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(diff.hunks.size(), c.hunks.size()) << c.name;
        int added = 0;
        int removed = 0;
        for (std::size_t i = 0; i < c.hunks.size(); ++i) {
            EXPECT_EQ(diff.hunks[i].oldStart, c.hunks[i].oldStart) << c.name;
            EXPECT_EQ(diff.hunks[i].newStart, c.hunks[i].newStart) << c.name;
            EXPECT_EQ(diff.hunks[i].removed, c.hunks[i].removed) << c.name;
            EXPECT_EQ(diff.hunks[i].added, c.hunks[i].added) << c.name;
            added += int(c.hunks[i].added.size());
            removed += int(c.hunks[i].removed.size());
        }
        EXPECT_EQ(diff.linesAdded, added) << c.name;
        EXPECT_EQ(diff.linesRemoved, removed) << c.name;
    }
}

TEST(DiffLinesTest, OversizedTextsGiveOneWholeFileHunk)
{
    // One line over the limit skips the comparison altogether, so even a text diffed with itself
    // counts as fully removed and fully added.
    const QString big = numbered(kDiffMaxLines + 1);
    const LineDiff same = diffLines(big, big);
    ASSERT_EQ(same.hunks.size(), 1u);
    EXPECT_EQ(same.linesAdded, kDiffMaxLines + 1);
    EXPECT_EQ(same.linesRemoved, kDiffMaxLines + 1);

    // Within the line limit, but far more edit passes than are recorded.
    QString oldText;
    QString newText;
    // No line is shared, so an exact script would need 12000 steps, 6000 removals and 6000
    // additions.
    for (int i = 0; i < 6000; ++i) {
        oldText += u"old " + QString::number(i) + u'\n';
        newText += u"new " + QString::number(i) + u'\n';
    }
    const LineDiff different = diffLines(oldText, newText);
    ASSERT_EQ(different.hunks.size(), 1u);
    EXPECT_EQ(different.hunks[0].removed.size(), 6000);
    EXPECT_EQ(different.hunks[0].added.size(), 6000);
}

TEST(LcsPairsTest, IsGenericAndHonoursThePassCap)
{
    const std::vector<char> a = {'a', 'b', 'c', 'a', 'b', 'b', 'a'};
    const std::vector<char> b = {'c', 'b', 'a', 'b', 'a', 'c'};
    // Works on any element type through the equality passed in; each pair holds an index into a
    // and an index into b.
    const auto pairs = lcsPairs(a, b, [](char x, char y) { return x == y; });
    ASSERT_TRUE(pairs);
    // The classic example has an edit script of five steps: four of the seven match.
    EXPECT_EQ(pairs->size(), 4u);
    for (const auto& [i, j] : *pairs)
        EXPECT_EQ(a[std::size_t(i)], b[std::size_t(j)]);
    // Seven plus six elements less twice the four matches makes five steps. A cap of 3 is too low
    // for that, so there is no result.
    EXPECT_FALSE(lcsPairs(
        a, b, [](char x, char y) { return x == y; }, 3));
}

// ---- unified rows

DiffRow context(const QString& text, int oldLine, int newLine)
{
    // An unchanged row has a line number on both sides and -1 in the last field, where the rows of
    // the hunks tested below have 0.
    return {DiffRowKind::context, text, oldLine, newLine, 0, -1};
}
DiffRow gap(int skipped)
{
    // A gap has no text or line numbers, only the count of lines it hides.
    return {DiffRowKind::gap, {}, std::nullopt, std::nullopt, skipped, -1};
}

TEST(UnifiedDiffRowsTest, ShowsThreeLinesOfContextAndFoldsTheRest)
{
    // A difference in the final break alone gives no rows at all, not even context.
    EXPECT_TRUE(unifiedDiffRows(u"a\nb\n"_qs, u"a\nb"_qs).empty());
    const std::vector<DiffRow> single = unifiedDiffRows(u"a"_qs, u"b"_qs);
    // Rows number their lines from 1, unlike the hunk starts, and a removed or added row has a
    // number only on its own side.
    const std::vector<DiffRow> expectedSingle = {
        {DiffRowKind::removed, u"a"_qs, 1, std::nullopt, 0, 0},
        {DiffRowKind::added, u"b"_qs, std::nullopt, 1, 0, 0}};
    EXPECT_EQ(single, expectedSingle);

    const std::vector<DiffRow> rows = unifiedDiffRows(numbered(40), numbered(40, 20));
    std::vector<DiffRow> expected = {gap(16)};
    for (int i = 17; i <= 19; ++i)
        expected.push_back(context(u"line " + QString::number(i), i, i));
    expected.push_back({DiffRowKind::removed, u"line 20"_qs, 20, std::nullopt, 0, 0});
    expected.push_back({DiffRowKind::added, u"changed 20"_qs, std::nullopt, 20, 0, 0});
    for (int i = 21; i <= 23; ++i)
        expected.push_back(context(u"line " + QString::number(i), i, i));
    expected.push_back(gap(17));
    EXPECT_EQ(rows, expected);
}

TEST(UnifiedDiffRowsTest, FoldsARunBetweenHunksOnlyFromEightLines)
{
    // Seven equal lines are shown in full, since folding would hide just one. With eight, three
    // stay on each side and two are hidden.
    for (const int run : {7, 8}) {
        QString oldText = u"x\n"_qs;
        QString newText = u"y\n"_qs;
        for (int i = 0; i < run; ++i) {
            oldText += u"same\n"_qs;
            newText += u"same\n"_qs;
        }
        oldText += u"x\n"_qs;
        newText += u"y\n"_qs;
        const std::vector<DiffRow> rows = unifiedDiffRows(oldText, newText);
        int gaps = 0;
        for (const DiffRow& row : rows) {
            if (row.kind == DiffRowKind::gap) {
                ++gaps;
                EXPECT_EQ(row.skipped, 2);
            }
        }
        EXPECT_EQ(gaps, run == 8 ? 1 : 0) << run;
        // Both runs give 11 rows: 4 changed rows plus 7 equal lines, or 4 plus two times 3 context
        // rows and a gap.
        EXPECT_EQ(rows.size(), 11u) << run;
    }
}

TEST(UnifiedDiffRowsTest, StopsAtThreeHundredRowsWithAClosingGap)
{
    QString oldText;
    QString newText;
    for (int i = 0; i < 400; ++i) {
        oldText += u"old " + QString::number(i) + u'\n';
        newText += u"new " + QString::number(i) + u'\n';
    }
    const std::vector<DiffRow> rows = unifiedDiffRows(oldText, newText);
    // 400 removals and 400 additions would make 800 rows. The first 300 are shown, all of them
    // removals, and the closing gap stands for the other 500.
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_EQ(rows[299].kind, DiffRowKind::removed);
    EXPECT_EQ(rows[300], gap(500));
}

TEST(UnifiedDiffRowsTest, EndsWithoutAGapWhenTheLimitFallsInTheLastRun)
{
    QString oldText;
    QString same;
    for (int i = 0; i < 299; ++i)
        oldText += u"gone " + QString::number(i) + u'\n';
    for (int i = 0; i < 10; ++i)
        same += u"kept " + QString::number(i) + u'\n';
    // The 299 removals leave room for one row of the unchanged tail. The limit then ends the list
    // without a closing gap, although nine equal lines follow.
    const std::vector<DiffRow> rows = unifiedDiffRows(QString(oldText + same), same);
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows[298].kind, DiffRowKind::removed);
    // The first kept line comes after 299 old lines but opens the new text, hence 300 and 1.
    EXPECT_EQ(rows[299], context(u"kept 0"_qs, 300, 1));
}

TEST(RevertHunkTest, PutsOneHunkBackKeepingLineBreaks)
{
    // The arguments are old text, new text and hunk index. An index below zero or past the last
    // hunk gives no result.
    EXPECT_FALSE(revertHunkAt(u"a\n"_qs, u"b\n"_qs, -1));
    EXPECT_FALSE(revertHunkAt(u"a\n"_qs, u"b\n"_qs, 1));
    // The new text lacks its final break, and the result ends with the break of the old one.
    EXPECT_EQ(revertHunkAt(u"a\nb\nc\n"_qs, u"a\nB\nc"_qs, 0), u"a\nb\nc\n"_qs);
    // Only hunk 1, the removed d, is put back, with its CRLF; hunk 0 keeps its x.
    EXPECT_EQ(revertHunkAt(u"a\r\nb\r\nc\r\nd\r\n"_qs, u"x\r\nb\r\nc\r\n"_qs, 1),
              u"x\r\nb\r\nc\r\nd\r\n"_qs);
    EXPECT_EQ(revertHunkAt(u""_qs, u"a\n"_qs, 0), u""_qs);
}

// ---- against git

QString randomText(QRandomGenerator& random)
{
    // The small pool makes lines repeat, which gives the diff many possible matches to choose
    // from. It includes an empty line and an indented one.
    static const QStringList pool = {u"alpha"_qs,   u"beta"_qs, u"gamma"_qs,    u"delta"_qs,
                                     u"epsilon"_qs, u""_qs,     u"  indent"_qs, u"}"_qs};
    QString text;
    // Gives 0 to 39 lines, so empty texts occur too.
    const int lines = int(random.bounded(40));
    for (int i = 0; i < lines; ++i)
        text += pool[int(random.bounded(pool.size()))] + u'\n';
    return text;
}

QString mutated(const QString& text, QRandomGenerator& random)
{
    QStringList lines = diffTextLines(text);
    const int edits = 1 + int(random.bounded(8));
    for (int e = 0; e < edits; ++e) {
        // The position may be one past the last line. An insertion then appends, while a removal
        // or replacement does nothing.
        const int at = lines.isEmpty() ? 0 : int(random.bounded(lines.size() + 1));
        switch (random.bounded(3)) {
        case 0:
            lines.insert(at, u"new " + QString::number(random.bounded(5)));
            break;
        case 1:
            if (at < lines.size())
                lines.removeAt(at);
            break;
        default:
            if (at < lines.size())
                lines[at] = u"edited"_qs;
        }
    }
    // Without the check, an empty list would turn into a lone line break, which is one empty line
    // rather than no text.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // Comparing the byte count makes a short write fail the test instead of feeding git a cut-off
    // file.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

TEST(DiffLinesTest, CountsAgreeWithGitAndRevertsRebuildTheOldText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString oldPath = folder.filePath(u"old.txt"_qs);
    const QString newPath = folder.filePath(u"new.txt"_qs);
    // A fixed seed repeats the same 200 rounds on every run, so the round number in a failure is
    // enough to find the texts again.
    QRandomGenerator random(115);
    for (int round = 0; round < 200; ++round) {
        const QString oldText = randomText(random);
        // Every fifth round pairs two unrelated texts; the others compare a text with an edited
        // copy. All lines end in a break, because git would count a missing final one and
        // diffLines does not.
        const QString newText = round % 5 == 0 ? randomText(random) : mutated(oldText, random);
        ASSERT_TRUE(writeText(oldPath, oldText));
        ASSERT_TRUE(writeText(newPath, newText));
        QProcess git;
        // --no-index compares two plain files outside a repository, and --minimal asks for the
        // smallest diff, so the counts can be compared with those of diffLines. --numstat prints
        // added, removed and path, separated by tabs.
        git.start(u"git"_qs, {u"diff"_qs, u"--no-index"_qs, u"--minimal"_qs, u"--numstat"_qs,
                              oldPath, newPath});
        ASSERT_TRUE(git.waitForFinished(10000));
        const QStringList fields =
            QString::fromUtf8(git.readAllStandardOutput()).split(u'\t', Qt::SkipEmptyParts);
        // For equal files git prints nothing, which stands for zero on both sides.
        const int gitAdded = fields.size() >= 2 ? fields[0].toInt() : 0;
        const int gitRemoved = fields.size() >= 2 ? fields[1].toInt() : 0;
        const LineDiff diff = diffLines(oldText, newText);
        ASSERT_EQ(diff.linesAdded, gitAdded) << round;
        ASSERT_EQ(diff.linesRemoved, gitRemoved) << round;

        QString text = newText;
        // Each pass reverts the first hunk of the text so far. The reverted hunk is gone from the
        // next comparison, so the index stays 0 and the number of passes equals the original
        // number of hunks.
        for (std::size_t left = diff.hunks.size(); left > 0; --left) {
            const std::optional<QString> reverted = revertHunkAt(oldText, text, 0);
            ASSERT_TRUE(reverted) << round;
            text = *reverted;
        }
        EXPECT_EQ(text, oldText) << round;
        // Once the old text is back there is no hunk left, so index 0 is out of range.
        EXPECT_FALSE(revertHunkAt(oldText, text, 0)) << round;
    }
}

} // namespace
} // namespace quorl
