/*
 * Builds the rows of a unified diff and undoes single hunks. Both entry points split the texts
 * into lines and run the same line diff, so a hunk index stored in a row names the same hunk when
 * it is passed to revertHunkAt with the same texts. For the view, a writer walks the hunks in
 * order, holding one position in each text: it emits the unchanged run before a hunk, then the
 * hunk, and after the last hunk the remaining run.
 */
#include "change_summary/unified_rows.h"

#include "change_summary/line_diff.h"

namespace quorl {

QString diffRowKindName(DiffRowKind kind)
{
    switch (kind) {
    case DiffRowKind::context:
        return u"context"_qs;
    case DiffRowKind::added:
        return u"added"_qs;
    case DiffRowKind::removed:
        return u"removed"_qs;
    case DiffRowKind::gap:
        return u"gap"_qs;
    }
    return {};
}

namespace {

constexpr int kContextLines = 3;

class RowWriter {
public:
    RowWriter(const QStringList& oldLines, const QStringList& newLines)
        : m_old(oldLines)
        , m_new(newLines)
    {}

    bool full() const { return int(m_rows.size()) >= kUnifiedMaxRows; }

    // The unchanged lines from the current position up to old index `until`; the run before the
    // first row shows no leading context and the last run no trailing one.
    void equalRunUpTo(int until, bool last)
    {
        const int run = until - m_oldPos;
        if (run <= 0)
            return;
        const int lead = m_rows.empty() ? 0 : kContextLines;
        const int tail = last ? 0 : kContextLines;
        // The extra 1 keeps a gap from standing for a single line, since showing that line costs
        // no more rows. With 3 + 3 context lines a run of 7 is written whole, while a run of 8
        // becomes 3 lines, a gap of 2 and 3 lines.
        if (run > lead + tail + 1) {
            for (int j = 0; j < lead; ++j)
                context(j);
            append({DiffRowKind::gap, {}, std::nullopt, std::nullopt, run - lead - tail, -1});
            for (int j = run - tail; j < run; ++j)
                context(j);
        } else {
            for (int j = 0; j < run; ++j)
                context(j);
        }
        // Positions move only after the rows are written, because context(j) counts from them. An
        // unchanged run has the same length in both texts, so one count advances both.
        m_oldPos = until;
        m_newPos += run;
    }

    // Returns false when the row limit stopped the hunk (the closing gap is then written).
    bool hunk(const DiffHunk& hunk, int index)
    {
        for (const QString& line : hunk.removed) {
            if (full())
                return closeWithGap();
            append({DiffRowKind::removed, line, m_oldPos + 1, std::nullopt, 0, index});
            // Advancing line by line leaves the position at the first unwritten line, which is
            // what closeWithGap counts from if the limit stops the hunk midway.
            ++m_oldPos;
        }
        for (const QString& line : hunk.added) {
            if (full())
                return closeWithGap();
            append({DiffRowKind::added, line, std::nullopt, m_newPos + 1, 0, index});
            ++m_newPos;
        }
        m_oldPos = hunk.oldStart + int(hunk.removed.size());
        m_newPos = hunk.newStart + int(hunk.added.size());
        return true;
    }

    bool closeWithGap()
    {
        const int skipped = (int(m_old.size()) - m_oldPos) + (int(m_new.size()) - m_newPos);
        // Pushes directly, since append would drop the row at the limit; a cut-off view therefore
        // holds kUnifiedMaxRows + 1 rows.
        m_rows.push_back({DiffRowKind::gap, {}, std::nullopt, std::nullopt, skipped, -1});
        return false;
    }

    std::vector<DiffRow> take() { return std::move(m_rows); }

private:
    void context(int j)
    {
        append(
            {DiffRowKind::context, m_old[m_oldPos + j], m_oldPos + j + 1, m_newPos + j + 1, 0, -1});
    }
    // Rows past the limit inside an equal run are dropped without a closing gap.
    void append(DiffRow row)
    {
        if (!full())
            m_rows.push_back(std::move(row));
    }

    // References to the caller's lists, which must outlive the writer.
    const QStringList& m_old;
    const QStringList& m_new;
    std::vector<DiffRow> m_rows;
    int m_oldPos = 0;
    int m_newPos = 0;
};

} // namespace

std::vector<DiffRow> unifiedDiffRows(QStringView oldText, QStringView newText)
{
    const QStringList oldLines = diffTextLines(oldText);
    const QStringList newLines = diffTextLines(newText);
    const LineDiff diff = diffLineLists(oldLines, newLines);
    if (diff.hunks.empty())
        return {};
    RowWriter writer(oldLines, newLines);
    for (std::size_t i = 0; i < diff.hunks.size(); ++i) {
        const DiffHunk& hunk = diff.hunks[i];
        // Tested before the unchanged run is consumed, so that the closing gap still counts that
        // run; equalRunUpTo would move the positions past it.
        if (writer.full()) {
            writer.closeWithGap();
            return writer.take();
        }
        writer.equalRunUpTo(hunk.oldStart, false);
        if (!writer.hunk(hunk, int(i)))
            return writer.take();
    }
    writer.equalRunUpTo(int(oldLines.size()), true);
    return writer.take();
}

std::optional<QString> revertHunkAt(QStringView oldText, QStringView newText, int index)
{
    const QStringList lines = diffTextLines(newText);
    const LineDiff diff = diffLineLists(diffTextLines(oldText), lines);
    if (index < 0 || index >= int(diff.hunks.size()))
        return std::nullopt;
    const DiffHunk& hunk = diff.hunks[std::size_t(index)];
    const qsizetype addedEnd = hunk.newStart + hunk.added.size();
    if (lines.size() < addedEnd)
        return std::nullopt;
    QStringList result = lines.mid(0, hunk.newStart);
    result += hunk.removed;
    result += lines.mid(addedEnd);
    // With no lines left the answer is an empty text without a line break, distinct from nullopt,
    // which means nothing could be reverted.
    if (result.isEmpty())
        return QString();
    const QString lineBreak = newText.contains(u"\r\n") ? u"\r\n"_qs : u"\n"_qs;
    return result.join(lineBreak) + lineBreak;
}

} // namespace quorl
