#pragma once

// The rows of a unified diff view of two texts: three lines of context around each hunk, longer
// unchanged runs folded into one gap row, at most kUnifiedMaxRows rows (then one closing gap that
// counts what is not shown); and the revert of one hunk.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorl {

enum class DiffRowKind { context, added, removed, gap };

// The name views publish: "context", "added", "removed", "gap".
[[nodiscard]] QString diffRowKindName(DiffRowKind kind);

struct DiffRow {
    DiffRowKind kind = DiffRowKind::context;
    // The line without its line break; empty for a gap.
    QString text;
    // 1-based, for context and removed rows.
    std::optional<int> oldLine;
    // 1-based, for context and added rows.
    std::optional<int> newLine;
    // For a gap: how many lines it stands for.
    int skipped = 0;
    // For added and removed rows: the index of their hunk in diffLines(old, new).hunks; else -1.
    int hunk = -1;

    friend bool operator==(const DiffRow&, const DiffRow&) = default;
};

inline constexpr int kUnifiedMaxRows = 300;

// The view of two texts; empty when they have the same lines.
[[nodiscard]] std::vector<DiffRow> unifiedDiffRows(QStringView oldText, QStringView newText);

// newText with hunk `index` of diffLines(oldText, newText) put back to its old lines, with
// newText's line breaks (CR LF when it holds one anywhere, else LF) and a final line break; nothing
// when the index names no hunk.
[[nodiscard]] std::optional<QString> revertHunkAt(QStringView oldText, QStringView newText,
                                                  int index);

} // namespace quorl
