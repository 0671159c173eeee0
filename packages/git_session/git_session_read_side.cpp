/*
 * Keeps a view's own lists of a git session's changes and commits, with each change kind cut to
 * one letter and graph edges cut to parent lanes. Both lists are built once on construction and
 * again at every session notification, before this view's listeners are told, so a listener reads
 * lists that match the session. The remaining getters ask the session directly.
 */
#include "git_session/git_session_read_side.h"

namespace quorl {

namespace {

QString statusLetter(const QString& kind)
{
    if (kind == u"added")
        return QStringLiteral("A");
    if (kind == u"deleted")
        return QStringLiteral("D");
    if (kind == u"renamed")
        return QStringLiteral("R");
    if (kind == u"conflicted")
        return QStringLiteral("U");
    // Any kind not named above ends here too.
    return QStringLiteral("M");
}

} // namespace

GitSessionReadSide::GitSessionReadSide(std::shared_ptr<GitSession> session)
    : m_session(std::move(session))
{
    rebuild();
    m_listening = m_session->addListener([this] {
        rebuild();
        notifyListeners();
    });
}

QStringList GitSessionReadSide::branches() const
{
    QStringList names;
    for (const GitBranch& branch : m_session->branches())
        names.append(branch.name);
    return names;
}

bool GitSessionReadSide::loading() const
{
    // Open, but the first refresh has not answered yet.
    return m_session->hasRepo() && m_session->graph().empty() && m_session->status().entries.empty()
           && !m_session->status().branch && !m_session->error();
}

void GitSessionReadSide::rebuild()
{
    m_changes.clear();
    for (const GitChangeRow& row : m_session->changes()) {
        m_changes.push_back({row.path, statusLetter(row.kind), false});
    }
    m_commits.clear();
    const std::vector<GitCommit>& commits = m_session->commits();
    const std::vector<GitGraphRow>& graph = m_session->graph();
    // Stopping at the shorter list leaves out a commit that has no graph row.
    for (std::size_t i = 0; i < graph.size() && i < commits.size(); ++i) {
        const GitGraphRow& row = graph[i];
        const GitCommit& commit = commits[i];
        std::vector<int> parentLanes;
        // With the row in lane 1, edges 1 to 0, 1 to 1 and 2 to 2 give parent lanes 0 and 1.
        for (const GitGraphEdge& edge : row.edges)
            if (edge.from == row.lane)
                parentLanes.push_back(edge.to);
        m_commits.push_back({commit.oid, commit.summary, commit.authorName,
                             commit.time.toUTC().toString(Qt::ISODate), row.lane,
                             std::move(parentLanes), row.columns});
    }
}

} // namespace quorl
