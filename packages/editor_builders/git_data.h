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
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class GitSessionView;

using GitSessionGetter = std::function<std::shared_ptr<GitSessionView>()>;

[[nodiscard]] QuorlElementBuilderRef makeGitDataBuilder(GitSessionGetter session);

// The 12 keys in writing order, and one publication.
[[nodiscard]] const QStringList& gitDataKeys();
[[nodiscard]] DataOutputs gitDataOutputs(const GitSessionView& session);

} // namespace quorl
