/*
 * Splits two texts into lines, finds the lines they share and reports the gaps between those as
 * hunks. Lines are first replaced by numbers, the shared pairs come from the shortest edit script
 * search, and the gaps are then cut out of the original lists. If the input exceeds the line or
 * pass limit, the result is a single hunk that replaces everything.
 */
#include "change_summary/line_diff.h"

#include <QHash>

#include <algorithm>

namespace quorl {

QStringList diffTextLines(QStringView text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const QList<QStringView> pieces = text.split(u'\n');
    lines.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QStringView line = pieces[i];
        // A CR right before an LF is part of the line break; a CR anywhere else is a character.
        if (i + 1 < pieces.size() && line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line.toString());
    }
    // Splitting "a\r\nb\n" gives "a", "b" and a final empty piece, which is dropped. Only one is
    // removed, so "a\n\n" keeps its empty second line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace diff_detail {

// Follows the recorded frontiers from the end (n, m) back to the start. Pass d was recorded before
// it ran, so it holds the values that pass chose from.
DiffIndexPairs backtrack(const DiffTrace& trace, int n, int m)
{
    DiffIndexPairs pairs;
    int x = n;
    int y = m;
    for (int d = trace.passes() - 1; d >= 0; --d) {
        const int k = x - y;
        // Must make the same choice, ties included, as the forward loop in lcsPairs; otherwise the
        // walk leaves the path that was actually found.
        const int prevK =
            (k == -d || (k != d && trace.at(d, k - 1) < trace.at(d, k + 1))) ? k + 1 : k - 1;
        const int prevX = trace.at(d, prevK);
        const int prevY = prevX - prevK;
        // Each diagonal step is one matched pair. They are gathered from the end, hence the
        // reversal below.
        while (x > prevX && y > prevY) {
            pairs.emplace_back(x - 1, y - 1);
            --x;
            --y;
        }
        if (d > 0) {
            x = prevX;
            y = prevY;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace diff_detail

namespace {

LineDiff wholeFileHunk(const QStringList& oldLines, const QStringList& newLines)
{
    LineDiff diff;
    diff.hunks.push_back({0, 0, oldLines, newLines});
    diff.linesAdded = int(newLines.size());
    diff.linesRemoved = int(oldLines.size());
    return diff;
}

// Each distinct line as a small number, so that the passes compare integers, not strings.
void internLines(const QStringList& oldLines, const QStringList& newLines, std::vector<int>& oldIds,
                 std::vector<int>& newIds)
{
    // One table serves both lists, so equal lines get equal numbers across them: old a, b, a and
    // new b, c become 0, 1, 0 and 1, 2.
    QHash<QString, int> ids;
    ids.reserve(oldLines.size() + newLines.size());
    auto idOf = [&ids](const QString& line) {
        auto it = ids.constFind(line);
        if (it != ids.constEnd())
            return *it;
        const int id = int(ids.size());
        ids.insert(line, id);
        return id;
    };
    oldIds.reserve(oldLines.size());
    for (const QString& line : oldLines)
        oldIds.push_back(idOf(line));
    newIds.reserve(newLines.size());
    for (const QString& line : newLines)
        newIds.push_back(idOf(line));
}

} // namespace

LineDiff diffLines(QStringView oldText, QStringView newText)
{
    return diffLineLists(diffTextLines(oldText), diffTextLines(newText));
}

LineDiff diffLineLists(const QStringList& oldLines, const QStringList& newLines)
{
    if (oldLines.size() > kDiffMaxLines || newLines.size() > kDiffMaxLines)
        return wholeFileHunk(oldLines, newLines);
    std::vector<int> oldIds;
    std::vector<int> newIds;
    internLines(oldLines, newLines, oldIds, newIds);
    const std::optional<DiffIndexPairs> pairs =
        lcsPairs(oldIds, newIds, [](int a, int b) { return a == b; });
    if (!pairs)
        return wholeFileHunk(oldLines, newLines);

    LineDiff diff;
    int oldPos = 0;
    int newPos = 0;
    // Emits the lines between the last match and (x, y) as one hunk, or nothing when the two
    // matches are adjacent on both sides.
    auto flush = [&](int x, int y) {
        if (x == oldPos && y == newPos)
            return;
        DiffHunk hunk{oldPos, newPos, oldLines.mid(oldPos, x - oldPos),
                      newLines.mid(newPos, y - newPos)};
        diff.linesAdded += int(hunk.added.size());
        diff.linesRemoved += int(hunk.removed.size());
        diff.hunks.push_back(std::move(hunk));
    };
    // For old a, b, c and new a, x, c the pairs are (0, 0) and (2, 2). The first leaves no gap;
    // the second yields a hunk at 1, 1 that removes b and adds x.
    for (const auto& [x, y] : *pairs) {
        flush(x, y);
        oldPos = x + 1;
        newPos = y + 1;
    }
    // Covers the lines after the last match. Without matches, as when one text is empty, this call
    // alone produces the hunk.
    flush(int(oldLines.size()), int(newLines.size()));
    return diff;
}

} // namespace quorl
