#pragma once

// "VersionHistoryData": the cloud revisions of the open project for the version history window's
// screen ("chrome/project_revisions"), read from the window's VersionHistorySession, found through
// the getter the element was registered with each time it is built. It shows its "loading" child
// while the session loads or has not loaded once, "ready" otherwise.
//
// Outputs, in writing order: "window" {maximized, toggleAction "history:window", closeAction
// "history:close"}, "linked", "loading", "restoring", "listState" ("notLinked", "loading",
// "empty", "ready"), "items" (one row per revision: revisionId, label, date as "5.3.2026" (a
// time with a zone or an offset read in UTC), files, isCurrent, restoreAction
// "history:restore:<id>" unless current or while a restore runs), "count", "pendingId", "pendingLabel", "outcome" ("restored", "failed" or
// empty), "outcomeLabel". The window's host runs the "history:" actions.
//
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class VersionHistorySession;

using VersionHistorySessionGetter = std::function<std::shared_ptr<VersionHistorySession>()>;

[[nodiscard]] QuorlElementBuilderRef
makeVersionHistoryDataBuilder(VersionHistorySessionGetter session);

// The 11 keys in writing order, and one publication.
[[nodiscard]] const QStringList& versionHistoryDataKeys();
[[nodiscard]] DataOutputs versionHistoryOutputs(const VersionHistorySession& session);

// A platform time as day.month.year without leading zeros: a time with a zone or an offset is
// read in UTC, one without as written; empty when it does not read as a date and time.
[[nodiscard]] QString revisionDateText(const std::optional<QString>& committedAt);

} // namespace quorl
