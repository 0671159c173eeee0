#pragma once

// The commit graph beside the history list: for each commit of a log (children before parents)
// the lane of its dot, the lines that leave or cross its row, the lanes that enter it from above,
// the number of columns of the whole graph and the lane of the main branch's line. The layout
// gives no colours; the "GitLanes" painter colours by lane.
//
// Pure function; thread-safe.

#include "base/value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// What the layout reads of a commit: its id and its parents, first parent first.
struct GitGraphCommit {
    QString oid;
    QStringList parents;
};

struct GitGraphEdge {
    // The lane at the row's upper end (the dot's middle for lines that leave it) and at its lower
    // end.
    int from = 0;
    int to = 0;

    // {"from": from, "to": to}
    [[nodiscard]] Value toJson() const;
    friend bool operator==(const GitGraphEdge&, const GitGraphEdge&) = default;
};

struct GitGraphRow {
    GitGraphCommit commit;
    int lane = 0;
    // In the order the layout adds them.
    std::vector<GitGraphEdge> edges;
    // Lanes whose line enters the row from the top.
    std::vector<int> incoming;
    // The same for every row of one layout: the lanes the whole graph uses, at least 1.
    int columns = 1;
    // The main branch's lane at this row; -1 where its first-parent line is not traced.
    int mainLane = -1;
};

// One row per commit, in the order of `commits`. `mainChain` holds the ids on the first-parent
// line of the main branch tip `mainTip`; that line keeps its lane while it is traced.
[[nodiscard]] std::vector<GitGraphRow> layoutGitGraph(const std::vector<GitGraphCommit>& commits,
                                                      const QSet<QString>& mainChain,
                                                      const std::optional<QString>& mainTip);

} // namespace quorl
