#include "editor_builders/git_data.h"

#include "editor_builders/services/git_session.h"
#include "editor_builders/session_data_element.h"
#include "editor_builders/version_history_data.h"

#include "render/quorl_params.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"

#include <algorithm>
#include <cstdlib>

namespace quorl {

namespace {

constexpr int kMaxGraphLanes = 32;

struct GitDataPolicy {
    using Service = GitSession;
    static constexpr char kViewName[] = "GitDataView";
    static const QStringList& keys() { return gitDataKeys(); }
    static DataOutputs outputs(const GitSession& session) { return gitDataOutputs(session); }
    static QuorlAsyncState slot(const GitSession& session)
    {
        return session.loading() ? QuorlAsyncState::loading : QuorlAsyncState::ready;
    }
    // A status refresh rebuilds its lists; equal ones keep the screen quiet.
    static constexpr bool kKeepsEqualCollections = true;
};

QString gitListState(const GitSession& session)
{
    if (!session.isRepository())
        return u"notRepository"_qs;
    if (session.loading())
        return u"loading"_qs;
    return session.changes().empty() ? u"clean"_qs : u"changes"_qs;
}

Value gitChangeRows(const GitSession& session, std::int64_t& staged)
{
    ValueList rows;
    for (const GitChange& change : session.changes()) {
        staged += change.staged ? 1 : 0;
        rows.push_back(editorRow(
            {{u"path", Value(change.path)},
             {u"status", Value(change.status)},
             {u"staged", Value(change.staged)},
             {u"toggleAction",
              Value((change.staged ? u"git:unstage:"_qs : u"git:stage:"_qs) + change.path)}}));
    }
    return editorList(std::move(rows));
}

Value gitCommitRows(const GitSession& session)
{
    ValueList rows;
    for (const GitCommit& commit : session.commits()) {
        ValueList parents;
        for (int lane : commit.parentLanes)
            parents.push_back(Value(std::int64_t(lane)));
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

// ---- GitLanes

const tk::Color kGitLaneColours[] = {
    tk::Color(0xFF4F8EF7), tk::Color(0xFF3FB950), tk::Color(0xFFD29922),
    tk::Color(0xFFDB61A2), tk::Color(0xFFA371F7), tk::Color(0xFF39C5CF),
};

tk::Color gitLaneColour(int lane)
{
    return kGitLaneColours[lane % int(std::size(kGitLaneColours))];
}

tk::ViewPtr gitLaneBox(double left, double top, double width, double height, tk::Color colour,
                       bool round)
{
    return tk::make<tk::Positioned>(
        {.left = left,
         .top = top,
         .width = width,
         .height = height,
         .child = tk::make<tk::DecoratedBox>(
             {.decoration = tk::BoxDecoration::make(
                  {.color = colour,
                   .shape = round ? tk::BoxShape::circle : tk::BoxShape::rectangle})})});
}

class GitLanesBuilder final : public QuorlWidgetBuilder {
public:
    GitLanesBuilder()
        : QuorlWidgetBuilder(u"GitLanes"_qs)
    {}

    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        std::vector<int> parents;
        if (std::optional<ListRef> list = params->get<ListRef>(Value(u"parentLanes"_qs))) {
            for (const Value& lane : **list)
                if (lane.isInt())
                    parents.push_back(int(std::clamp<std::int64_t>(lane.toInt(), -1, 1 << 20)));
        }
        const auto whole = [&](const char16_t* key, std::int64_t fallback) {
            return int(std::clamp<std::int64_t>(
                params->getValue<std::int64_t>(Value(QString::fromUtf16(key)), fallback), -1,
                1 << 20));
        };
        const GitLaneRow row = gitLaneRowOf(whole(u"lane", 0), whole(u"laneCount", 1), parents);
        const double laneWidth =
            std::clamp(params->getValue<double>(Value(u"laneWidth"_qs), 12.0), 4.0, 64.0);
        const double height =
            std::clamp(params->getValue<double>(Value(u"height"_qs), 24.0), 4.0, 256.0);
        return tk::make<tk::SizedBox>(
            {.key = params->getWidgetKey(),
             .width = laneWidth * row.laneCount,
             .height = height,
             .child = tk::make<tk::Stack>({.children = laneViews(row, laneWidth, height)})});
    }

private:
    static std::vector<tk::ViewPtr> laneViews(const GitLaneRow& row, double laneWidth,
                                              double height)
    {
        std::vector<tk::ViewPtr> views;
        const auto centre = [&](int lane) { return (lane + 0.5) * laneWidth; };
        for (int lane = 0; lane < row.laneCount; ++lane)
            views.push_back(
                gitLaneBox(centre(lane) - 1, 0, 2, height, gitLaneColour(lane), false));
        if (row.lane < 0)
            return views;
        // A merge or a fork: a line from the commit's dot across to each other parent lane.
        for (int parent : row.parentLanes) {
            if (parent == row.lane)
                continue;
            const double from = std::min(centre(parent), centre(row.lane));
            views.push_back(gitLaneBox(from, height / 2 - 1, std::abs(centre(parent) - centre(row.lane)),
                                       2, gitLaneColour(parent), false));
        }
        const double dot = std::min(8.0, laneWidth - 2);
        views.push_back(gitLaneBox(centre(row.lane) - dot / 2, height / 2 - dot / 2, dot, dot,
                                   gitLaneColour(row.lane), true));
        return views;
    }
};

} // namespace

const QStringList& gitDataKeys()
{
    static const QStringList keys = {
        u"isRepository"_qs, u"branch"_qs, u"branches"_qs, u"changes"_qs,
        u"changeCount"_qs,  u"stagedCount"_qs, u"commits"_qs, u"ahead"_qs,
        u"behind"_qs,       u"busy"_qs,    u"error"_qs,   u"listState"_qs};
    return keys;
}

DataOutputs gitDataOutputs(const GitSession& session)
{
    std::int64_t staged = 0;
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

GitLaneRow gitLaneRowOf(int lane, int laneCount, const std::vector<int>& parents)
{
    GitLaneRow row;
    row.laneCount = std::clamp(laneCount, 1, kMaxGraphLanes);
    row.lane = lane >= 0 && lane < row.laneCount ? lane : -1;
    for (int parent : parents)
        if (parent >= 0 && parent < row.laneCount)
            row.parentLanes.push_back(parent);
    return row;
}

QuorlElementBuilderRef makeGitDataBuilder(GitSessionGetter session)
{
    return std::make_shared<SessionDataBuilder<GitDataPolicy>>(u"GitData"_qs, std::move(session));
}

QuorlElementBuilderRef makeGitLanesBuilder()
{
    return std::make_shared<GitLanesBuilder>();
}

} // namespace quorl
