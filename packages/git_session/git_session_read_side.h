#pragma once

// The git session as the editor's data elements read it (GitSessionView): the branch, the
// working-tree changes, the history with its graph lanes and whether an operation runs. It follows
// the session: every notification of the session is passed on after the view's lists are
// rebuilt. The session's own state name and outcome are read from `session()`.
//
// Made and used on the window's engine thread; holds the session it follows.

#include "git_session/git_session.h"

#include "editor_builders/services/git_session.h"

#include "async/subscription.h"

#include <memory>

namespace quorl {

class GitSessionReadSide final : public GitSessionView {
public:
    explicit GitSessionReadSide(std::shared_ptr<GitSession> session);

    [[nodiscard]] const std::shared_ptr<GitSession>& session() const { return m_session; }

    bool isRepository() const override { return m_session->hasRepo(); }
    std::optional<QString> branch() const override { return m_session->status().branch; }
    QStringList branches() const override;
    const std::vector<GitChange>& changes() const override { return m_changes; }
    const std::vector<GitHistoryCommit>& commits() const override { return m_commits; }
    int ahead() const override { return int(m_session->status().ahead); }
    int behind() const override { return int(m_session->status().behind); }
    bool loading() const override;
    bool busy() const override { return !m_session->busyOp().isEmpty(); }
    QString error() const override { return m_session->error().value_or(QString()); }
    QString stateName() const override { return gitSessionStateName(m_session->state()); }

private:
    void rebuild();

    std::shared_ptr<GitSession> m_session;
    std::vector<GitChange> m_changes;
    std::vector<GitHistoryCommit> m_commits;
    Subscription m_listening;
};

} // namespace quorl
