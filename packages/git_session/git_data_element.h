#pragma once

// "GitData": the whole visible state of the window's git session for the git window's screen,
// published into up to 38 variables the screen binds (gitDataKeys()): repository state, errors,
// the changes with their diff rows and screen pictures, the commit graph rows, branches, the
// remote, the connect form, conflicts, the pending question, the outcome, the author and the
// message draft. Every row carries its ready-made "git:" action texts (git_actions.h).
//
// It publishes silently when mounted and with notification after every change of the session;
// "message" is written only when the session's draft revision moved since the last write (or
// after the screen bound other variables), so typing in the message box is not overwritten by
// its own echo. It shows its ready slot. A parameter under one of the 38 names that is not a
// variable fails the element (the renderer's element error) with one "[git]" line.
//
// Made by the editor's builder registration with the getter of the window's session, read at
// every build. Engine thread only.

#include "render/builder_kinds.h"

#include "base/value.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class GitSession;

using GitSessionSource = std::function<std::shared_ptr<GitSession>()>;

[[nodiscard]] QuorlElementBuilderRef makeGitDataElementBuilder(GitSessionSource session);

// The 38 names in the order the builder reads them.
[[nodiscard]] const QStringList& gitDataVariableNames();

// One publication in writing order; "message" is left out unless `withMessage`.
[[nodiscard]] std::vector<std::pair<QString, Value>> gitDataPublication(const GitSession& session,
                                                                        bool withMessage);

// ---- Pieces of the publication, for their tests
// "5.3.2025 09:07" in local time.
[[nodiscard]] QString gitShortDate(const QDateTime& time);
// 0 "HEAD", 1 the default branch, 2 the current branch, 3 other, 4 "tag:", 5 a remote name.
[[nodiscard]] int gitRefRank(const QString& ref, const QString& current, const QString& main,
                             const QSet<QString>& remoteNames);
// The refs to show, remote names that repeat a local name of the commit left out, by rank.
[[nodiscard]] QStringList gitOrderedRefs(const QStringList& refs, const QString& current,
                                         const QString& main, const QSet<QString>& remoteNames);

} // namespace quorl
