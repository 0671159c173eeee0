#pragma once

// "GitData": the state of the window's git session for the git screens, read from the session
// the getter gives each time the element is built. Like the other window data elements it
// publishes silently when mounted and with notification after every change of the session, and
// shows its "loading" child while the session loads for the first time.
//
// Outputs, in writing order: "isRepository", "branch" (empty when detached), "branches",
// "changes" (rows path, status, staged, toggleAction "git:stage:<path>" or
// "git:unstage:<path>"), "changeCount", "stagedCount", "commits" (rows id, shortId (7
// characters), summary, author, date ("5.3.2026"), lane, parentLanes, laneCount), "ahead",
// "behind", "busy", "error", "listState" ("notRepository", "loading", "clean", "changes").
// The screens' "git:" actions are run by the git window's host.
//
// "GitLanes": a view element that paints one row of the commit graph: parameters "lane" (the
// commit's lane, default 0), "laneCount" (lanes through the row, default 1), "parentLanes"
// (list of whole numbers), "laneWidth" (default 12) and "height" (default 24). Every lane gets a
// vertical line, the commit's lane a dot, and each parent lane other than the commit's own a
// line across from the dot to it. Lanes outside the row are not painted.
//
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class GitSession;

using GitSessionGetter = std::function<std::shared_ptr<GitSession>()>;

[[nodiscard]] QuorlElementBuilderRef makeGitDataBuilder(GitSessionGetter session);
[[nodiscard]] QuorlElementBuilderRef makeGitLanesBuilder();

// The 12 keys in writing order, and one publication.
[[nodiscard]] const QStringList& gitDataKeys();
[[nodiscard]] DataOutputs gitDataOutputs(const GitSession& session);

// The lanes one graph row paints, clamped to what the row holds: lane counts below one count
// as one, lanes outside the row are dropped, at most 32 lanes.
struct GitLaneRow {
    int laneCount = 1;
    // -1 when the commit's lane is outside the row.
    int lane = 0;
    std::vector<int> parentLanes{};
    friend bool operator==(const GitLaneRow&, const GitLaneRow&) = default;
};
[[nodiscard]] GitLaneRow gitLaneRowOf(int lane, int laneCount, const std::vector<int>& parents);

} // namespace quorl
