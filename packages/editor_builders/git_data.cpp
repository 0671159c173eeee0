/*
 * Publishes a git session as key and value pairs through the shared SessionDataBuilder.
 * GitDataPolicy tells the builder which keys exist, how to compute their values and which child to
 * show. gitDataOutputs gathers the scalars from the session and has gitChangeRows and
 * gitCommitRows build the longer lists, the first of which also counts the staged changes. The
 * functions here keep no state of their own beyond the static key list.
 */
#include "editor_builders/git_data.h"

#include "editor_builders/services/git_session.h"
#include "editor_builders/session_data_element.h"
#include "editor_builders/version_history_data.h"

#include "render/quorl_params.h"

#include <algorithm>
#include <cstdlib>

namespace quorl {

namespace {

struct GitDataPolicy {
    using Service = GitSessionView;
    static constexpr char kViewName[] = "GitDataView";
    static const QStringList& keys() { return gitDataKeys(); }
    static DataOutputs outputs(const GitSessionView& session) { return gitDataOutputs(session); }
    static QuorlAsyncState slot(const GitSessionView& session)
    {
        return session.loading() ? QuorlAsyncState::loading : QuorlAsyncState::ready;
    }
    // A status refresh rebuilds its lists; equal ones keep the screen quiet.
    static constexpr bool kKeepsEqualCollections = true;
};

// Reduces the session to one word for the list area. The order of the tests decides: a session
// without a repository reports "notRepository" even while it loads, and "clean" is given only once
// loading is over, so an empty list is not mistaken for a clean tree too early.
QString gitListState(const GitSessionView& session)
{
    if (!session.isRepository())
        return u"notRepository"_qs;
    if (session.loading())
        return u"loading"_qs;
    return session.changes().empty() ? u"clean"_qs : u"changes"_qs;
}

// Adds to `staged` instead of setting it, so the caller must pass a counter that starts at 0.
// Counting here saves a second walk over the changes.
Value gitChangeRows(const GitSessionView& session, std::int64_t& staged)
{
    ValueList rows;
    for (const GitChange& change : session.changes()) {
        staged += change.staged ? 1 : 0;
        // The action is the opposite of the current state: a staged "src/a.cpp" gets
        // "git:unstage:src/a.cpp", an unstaged one "git:stage:src/a.cpp".
        rows.push_back(editorRow(
            {{u"path", Value(change.path)},
             {u"status", Value(change.status)},
             {u"staged", Value(change.staged)},
             {u"toggleAction",
              Value((change.staged ? u"git:unstage:"_qs : u"git:stage:"_qs) + change.path)}}));
    }
    return editorList(std::move(rows));
}

Value gitCommitRows(const GitSessionView& session)
{
    ValueList rows;
    for (const GitHistoryCommit& commit : session.commits()) {
        // One entry per parent lane, widened to 64 bits like the other whole numbers in the row. A
        // commit without parent lanes gets an empty list.
        ValueList parents;
        for (int lane : commit.parentLanes)
            parents.push_back(Value(std::int64_t(lane)));
        // left(7) returns the whole id when it is shorter than that.
        rows.push_back(editorRow({{u"id", Value(commit.id)},
                                  {u"shortId", Value(commit.id.left(7))},
                                  {u"summary", Value(commit.summary)},
                                  {u"author", Value(commit.author)},
                                  {u"date", Value(revisionDateText(commit.committedAt))},
                                  {u"lane", Value(std::int64_t(commit.lane))},
                                  {u"parentLanes", editorList(std::move(parents))},
                                  {u"laneCount", Value(std::int64_t(commit.laneCount))}}));
    }
    return editorList(std::move(rows));
}

} // namespace

const QStringList& gitDataKeys()
{
    // Must name the same keys in the same order as gitDataOutputs writes them.
    static const QStringList keys = {u"isRepository"_qs, u"branch"_qs,      u"branches"_qs,
                                     u"changes"_qs,      u"changeCount"_qs, u"stagedCount"_qs,
                                     u"commits"_qs,      u"ahead"_qs,       u"behind"_qs,
                                     u"busy"_qs,         u"error"_qs,       u"listState"_qs};
    return keys;
}

DataOutputs gitDataOutputs(const GitSessionView& session)
{
    std::int64_t staged = 0;
    // Has to run before the outputs are put together, because it is this call that fills `staged`
    // for "stagedCount".
    Value changes = gitChangeRows(session, staged);
    ValueList branches;
    for (const QString& name : session.branches())
        branches.push_back(Value(name));
    return {
        {u"isRepository"_qs, Value(session.isRepository())},
        {u"branch"_qs, textOrEmpty(session.branch())},
        {u"branches"_qs, editorList(std::move(branches))},
        {u"changes"_qs, std::move(changes)},
        {u"changeCount"_qs, Value(std::int64_t(session.changes().size()))},
        {u"stagedCount"_qs, Value(staged)},
        {u"commits"_qs, gitCommitRows(session)},
        {u"ahead"_qs, Value(std::int64_t(session.ahead()))},
        {u"behind"_qs, Value(std::int64_t(session.behind()))},
        {u"busy"_qs, Value(session.busy())},
        {u"error"_qs, Value(session.error())},
        {u"listState"_qs, Value(gitListState(session))},
    };
}

QuorlElementBuilderRef makeGitDataBuilder(GitSessionGetter session)
{
    return std::make_shared<SessionDataBuilder<GitDataPolicy>>(u"GitData"_qs, std::move(session));
}

} // namespace quorl
