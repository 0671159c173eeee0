#pragma once

// Which lines of a document the user has collapsed, and what folding means, from indentation
// alone: a line can fold when the next non-blank line below it is indented deeper; the fold runs
// down to the line above the next non-blank line that is not indented deeper (blank lines before
// that sibling belong to the fold). A fold is known by the index of its first line only; edits
// do not move it.
//
// One per open file (OpenFileState); used on the editor's engine thread.

#include "async/notifier.h"

#include <set>
#include <vector>

namespace quorl {

class DocumentLines;

class FoldState : public ChangeNotifier {
public:
    [[nodiscard]] bool isCollapsed(int line) const { return m_collapsed.contains(line); }
    [[nodiscard]] bool canFold(int line, const DocumentLines& lines) const;
    // Expands a collapsed line, or collapses one that can fold; notifies either way.
    void toggleFold(int line, const DocumentLines& lines);
    // The last line a fold starting at `line` covers.
    [[nodiscard]] int foldEndLine(int line, const DocumentLines& lines) const;
    // The indices of the lines shown, ascending.
    [[nodiscard]] std::vector<int> computeVisibleLines(const DocumentLines& lines) const;

private:
    std::set<int> m_collapsed;
};

} // namespace quorl
