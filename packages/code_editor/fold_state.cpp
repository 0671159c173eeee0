/*
 * Fold ranges are computed on demand from leading spaces, and the set of collapsed line indices is
 * the sole state. Toggling changes that set and notifies; the visible-line pass then asks for the
 * end of each collapsed range it meets and jumps past it.
 */
#include "code_editor/fold_state.h"

#include "code_editor/document_lines.h"

#include <algorithm>

namespace quorl {

namespace {

// A tab ends the count, so a line indented by tabs alone measures 0.
int foldIndentation(const QString& line)
{
    int spaces = 0;
    while (spaces < line.size() && line[spaces] == u' ')
        ++spaces;
    return spaces;
}

bool isBlankForFolding(const QString& line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

bool FoldState::canFold(int line, const DocumentLines& lines) const
{
    if (line < 0 || line >= lines.size() - 1 || isBlankForFolding(lines.at(line)))
        return false;
    for (int below = line + 1; below < lines.size(); ++below) {
        if (!isBlankForFolding(lines.at(below)))
            return foldIndentation(lines.at(below)) > foldIndentation(lines.at(line));
    }
    return false;
}

void FoldState::toggleFold(int line, const DocumentLines& lines)
{
    // Checked before canFold, so a collapsed line that edits have made unfoldable can still be
    // expanded.
    if (m_collapsed.contains(line))
        m_collapsed.erase(line);
    else if (canFold(line, lines))
        m_collapsed.insert(line);
    notifyListeners();
}

int FoldState::foldEndLine(int line, const DocumentLines& lines) const
{
    const int own = line >= 0 && line < lines.size() ? foldIndentation(lines.at(line)) : 0;
    for (int below = line + 1; below < lines.size(); ++below) {
        const QString& text = lines.at(below);
        if (!isBlankForFolding(text) && foldIndentation(text) <= own)
            return below - 1;
    }
    return lines.size() - 1;
}

std::vector<int> FoldState::computeVisibleLines(const DocumentLines& lines) const
{
    std::vector<int> visible;
    visible.reserve(std::size_t(lines.size()));
    for (int line = 0; line < lines.size(); ++line) {
        visible.push_back(line);
        // With a fold at 2 ending at 5, line becomes 5 and the loop goes on at 6; collapsed lines
        // inside the fold are never looked at.
        if (m_collapsed.contains(line))
            line = std::max(line, foldEndLine(line, lines));
    }
    return visible;
}

} // namespace quorl
