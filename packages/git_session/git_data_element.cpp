/*
 * Turns a git session's state into the named values a screen reads from variables, and builds the
 * element that writes them. The builder checks that each expected name is bound to a variable,
 * then makes a view holding the session; the view's state watches that session and writes what
 * gitDataPublication returns. That function builds its values anew on each call, using row helpers
 * that only read the session. Rows carry ready "git:" action texts, empty where an action does not
 * apply. The draft message alone is held back unless its revision has moved.
 */
#include "git_session/git_data_element.h"

#include "git_session/git_session.h"

#include "editor_builders/data_element.h"
#include "editor_builders/data_rows.h"

#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Longest side of a conflict region, in QString units, that is published whole.
constexpr qsizetype kRegionShown = 400;

Value text(const QString& value) { return Value(value); }
Value number(std::int64_t value) { return Value(value); }
Value flag(bool value) { return Value(value); }
// Rounds to the nearest whole percent: 0.256 gives 26, but 0.004 gives 0. The picture rows
// therefore carry a differs flag taken from the ratio itself, so a tiny difference does not read
// as none.
Value percentOf(double ratio) { return number(std::int64_t(std::lround(ratio * 100))); }

Value listOf(const QStringList& texts)
{
    ValueList items;
    for (const QString& t : texts)
        items.push_back(Value(t));
    return editorList(std::move(items));
}

Value intList(const std::vector<int>& values)
{
    ValueList items;
    for (int v : values)
        items.push_back(number(v));
    return editorList(std::move(items));
}

// ---- Change rows

Value lineRow(const DiffRow& row, int anchor, bool firstOfHunk, bool live, const QString& path)
{
    // Only the first row of a hunk carries the undo and edit texts, and only among the working
    // changes; the files of a selected commit are built with live false and get empty texts here.
    const bool marks = firstOfHunk && live;
    // A side without a line number is written as 0, which keeps the keys and types the same in
    // every row. The path stands last in the action texts since it may hold colons itself: hunk 2
    // of a.txt gives git:undo:2:a.txt, and an anchor of 14 gives git:file:14:a.txt.
    return editorRow(
        {{u"kind", text(diffRowKindName(row.kind))},
         {u"text", text(row.text)},
         {u"old", number(row.oldLine.value_or(0))},
         {u"new", number(row.newLine.value_or(0))},
         {u"skipped", number(row.skipped)},
         {u"hunk", number(row.hunk)},
         {u"undoAction",
          text(marks ? u"git:undo:"_qs + QString::number(row.hunk) + u':' + path : QString())},
         {u"editAction",
          text(marks && anchor > 0 ? u"git:file:"_qs + QString::number(anchor) + u':' + path
                                   : QString())}});
}

// Walks the rows in order and remembers the last line number seen on the new side, so that a row
// without one still gets a line to open the file at.
Value lineRows(const std::vector<DiffRow>& rows, const QString& path, bool live)
{
    ValueList items;
    int lastNew = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DiffRow& row = rows[i];
        int anchor = lastNew + 1;
        if (row.newLine) {
            anchor = *row.newLine;
            lastNew = *row.newLine;
        }
        // A negative hunk number marks a row outside the hunks. The hunk numbers -1, 0, 0, -1, 1
        // make the second and the fifth row first ones, so each of the two hunks gets its actions
        // once.
        const bool first = row.hunk >= 0 && (i == 0 || rows[i - 1].hunk != row.hunk);
        items.push_back(lineRow(row, anchor, first, live, path));
    }
    return editorList(std::move(items));
}

Value variantRow(const VariantDiff& variant)
{
    return editorRow({{u"label", text(variant.label)},
                      {u"state", text(variant.state)},
                      {u"before", text(variant.beforeKey)},
                      {u"after", text(variant.afterKey)},
                      {u"diff", text(variant.diffKey)},
                      {u"percent", percentOf(variant.ratio)},
                      {u"differs", flag(variant.ratio > 0)}});
}

Value picture(const GitChangeRow& row, const GitSession& session)
{
    // Without a comparison result a default one fills the keys, and the state text is what tells
    // the screen how the picture stands.
    const std::optional<SnapshotDiffResult> result = session.pictureOf(row.path);
    const SnapshotDiffResult shown = result.value_or(SnapshotDiffResult{});
    ValueList variants;
    for (const VariantDiff& variant : shown.variants)
        variants.push_back(variantRow(variant));
    const auto count = std::int64_t(shown.variants.size());
    return editorRow({{u"path", text(row.path)},
                      {u"state", text(session.pictureStateOf(row.path))},
                      {u"before", text(shown.beforeKey)},
                      {u"after", text(shown.afterKey)},
                      {u"diff", text(shown.diffKey)},
                      {u"percent", percentOf(shown.ratio)},
                      {u"differs", flag(shown.ratio > 0)},
                      {u"variants", editorList(std::move(variants))},
                      {u"variantCount", number(count)}});
}

// Builds the row shared by working changes and the files of a selected commit; live separates the
// two. The texts that would alter the working tree, discard and hunk undo, need it to be true,
// while those for opening and folding are given in both cases.
Value fileRow(const GitChangeRow& row, const GitSession& session, bool live)
{
    const ChangeFacts facts = row.facts.value_or(ChangeFacts{});
    // A folded file is published without lines, hidden count or line state, so the session is
    // asked for line data of open files only.
    const bool open = !session.isFolded(row.path);
    const std::vector<DiffRow> lines = open ? session.linesOf(row.path) : std::vector<DiffRow>{};
    const int hidden = open ? session.hiddenLinesOf(row.path) : 0;
    const bool expanded = open && session.linesExpandedOf(row.path);
    // A conflicted file gets no discard text; the choices for it are in its conflict row.
    const QString discard =
        live && row.kind != u"conflicted" ? u"git:discard:"_qs + row.path : QString();
    // Without facts the counts come from a default ChangeFacts, so hasFacts is what tells unknown
    // counts from real ones. The linesAction is given while lines are hidden or the file is
    // already expanded; without the second case an expanded file with 0 hidden lines could not be
    // shortened again.
    return editorRow(
        {{u"path", text(row.path)},
         {u"origPath", text(row.origPath.value_or(QString()))},
         {u"kind", text(row.kind)},
         {u"category", text(row.category)},
         {u"hasFacts", flag(row.facts.has_value())},
         {u"binary", flag(facts.binary)},
         {u"keysAdded", number(facts.keysAdded)},
         {u"keysChanged", number(facts.keysChanged)},
         {u"keysRemoved", number(facts.keysRemoved)},
         {u"linesAdded", number(facts.linesAdded)},
         {u"linesRemoved", number(facts.linesRemoved)},
         {u"fileAction", text(u"git:file:"_qs + row.path)},
         {u"textAction", text(u"git:fold:"_qs + row.path)},
         {u"discardAction", text(discard)},
         {u"open", flag(open)},
         {u"textState", text(open ? session.lineStateOf(row.path) : QString())},
         {u"lines", open ? lineRows(lines, row.path, live) : editorList({})},
         {u"lineCount", number(std::int64_t(lines.size()))},
         {u"hiddenLines", number(hidden)},
         {u"linesExpanded", flag(expanded)},
         {u"linesAction",
          text(open && (hidden >= 1 || expanded) ? u"git:lines:"_qs + row.path : QString())},
         {u"picture", picture(row, session)}});
}

Value fileRows(const std::vector<GitChangeRow>& rows, const GitSession& session, bool live)
{
    ValueList items;
    for (const GitChangeRow& row : rows)
        items.push_back(fileRow(row, session, live));
    return editorList(std::move(items));
}

// Counts the files per category and gives one group for each listed category that has files. The
// groups follow the fixed list, not the order of the changes: three theme files followed by one
// screens file give screens 1, then theme 3. The number of groups goes out through count.
Value changeGroups(const std::vector<GitChangeRow>& rows, std::int64_t& count)
{
    // A category absent from this list gets no group, so a new category has to be added here as
    // well.
    static const QStringList order = {u"screens"_qs, u"translations"_qs, u"theme"_qs,
                                      u"data"_qs,    u"assets"_qs,       u"project"_qs,
                                      u"brandkit"_qs, u"docs"_qs,        u"other"_qs};
    QHash<QString, std::int64_t> perCategory;
    for (const GitChangeRow& row : rows)
        ++perCategory[row.category];
    ValueList groups;
    for (const QString& category : order)
        if (const std::int64_t files = perCategory.value(category); files > 0)
            groups.push_back(
                editorRow({{u"category", text(category)}, {u"fileCount", number(files)}}));
    // The size must be read before the move on the next line, after which the list's content can
    // no longer be relied on. The other counts taken just ahead of a move follow the same rule.
    count = std::int64_t(groups.size());
    return editorList(std::move(groups));
}

// ---- Commits

struct RefContext {
    // Empty when the status names no branch; a named ref then never ranks as current.
    QString current;
    QString main;
    // Full names including the remote, such as origin/main, because refs are compared with them as
    // a whole.
    QSet<QString> remoteNames;
};

// Joins a graph row, which gives lanes and edges, with the commit's record, which gives texts and
// refs. The lists refs and refKinds run in parallel: each kind describes the ref at the same
// position.
Value commitRow(const GitGraphRow& row, const GitCommit& commit, const GitSession& session,
                const RefContext& refs)
{
    // Indexed by the rank that gitRefRank returns, 0 to 5, so a change to the ranks there needs
    // the same change in this order.
    static const QStringList kinds = {u"head"_qs, u"main"_qs, u"current"_qs,
                                      u"branch"_qs, u"tag"_qs, u"remote"_qs};
    const QStringList ordered =
        gitOrderedRefs(commit.refs, refs.current, refs.main, refs.remoteNames);
    QStringList refKinds;
    for (const QString& ref : ordered)
        refKinds.append(kinds[gitRefRank(ref, refs.current, refs.main, refs.remoteNames)]);
    ValueList edges;
    for (const GitGraphEdge& edge : row.edges)
        edges.push_back(editorRow({{u"from", number(edge.from)}, {u"to", number(edge.to)}}));
    // The date is in local time and isoDate in UTC, so near midnight the two can name different
    // days.
    return editorRow(
        {{u"sha", text(commit.oid)},
         {u"short", text(commit.oid.size() > 7 ? commit.oid.left(7) : commit.oid)},
         {u"subject", text(commit.summary)},
         {u"body", text(commit.body)},
         {u"author", text(commit.authorName)},
         {u"date", text(gitShortDate(commit.time))},
         {u"isoDate",
          text(commit.time.isValid() ? commit.time.toUTC().toString(Qt::ISODate) : QString())},
         {u"lane", number(row.lane)},
         {u"edges", editorList(std::move(edges))},
         {u"incoming", intList(row.incoming)},
         {u"columns", number(row.columns)},
         {u"mainLane", number(row.mainLane)},
         {u"refs", listOf(ordered)},
         {u"refKinds", listOf(refKinds)},
         {u"refCount", number(ordered.size())},
         {u"isHead", flag(commit.refs.contains(u"HEAD"_qs))},
         {u"inBranch", flag(session.branchCommits().contains(commit.oid))},
         {u"isSelected", flag(session.selected() == commit.oid)},
         {u"selectAction", text(u"git:select:"_qs + commit.oid)}});
}

Value selectedSummary(const GitSession& session)
{
    // With nothing selected the same keys are written, with empty texts. The files come from the
    // session's own list for the selection, not from the commit record.
    const std::optional<GitCommit>& commit = session.selectedCommit();
    const GitCommit shown = commit.value_or(GitCommit{});
    return editorRow({{u"sha", text(shown.oid)},
                      {u"subject", text(shown.summary)},
                      {u"body", text(shown.body)},
                      {u"author", text(shown.authorName)},
                      {u"date", text(commit ? gitShortDate(shown.time) : QString())},
                      {u"files", fileRows(session.selectedFiles(), session, false)},
                      {u"fileCount", number(std::int64_t(session.selectedFiles().size()))}});
}

// ---- Branches

Value branchRow(const QString& name, bool isCurrent, bool isRemote, std::int64_t ahead,
                std::int64_t behind, bool hasUpstream, const QString& main, const QString& prefix)
{
    // The name arrives without its remote, so a default branch found only on a remote is marked
    // protected too.
    const bool isMain = name == main;
    // A local default branch never counts as a feature, even when the prefix matches it, as an
    // empty prefix matches any name.
    const bool feature = !(isMain && !isRemote) && name.startsWith(prefix);
    const QString switchAction = isCurrent ? QString() : u"git:branch:switch:"_qs + name;
    // Deleting is offered for other local branches only: not for the current branch, the default
    // branch or one listed from a remote.
    const QString deleteAction =
        isRemote || isCurrent || isMain ? QString() : u"git:branch:delete:"_qs + name;
    // The text carries no branch name because finishing is offered on the current branch alone.
    // With the prefix feature/, being on feature/login offers it and being on main does not.
    const QString finishAction = !isRemote && isCurrent && !isMain && name.startsWith(prefix)
                                     ? u"git:branch:finish"_qs
                                     : QString();
    return editorRow({{u"name", text(name)},
                      {u"isCurrent", flag(isCurrent)},
                      {u"isRemote", flag(isRemote)},
                      {u"ahead", number(ahead)},
                      {u"behind", number(behind)},
                      {u"hasUpstream", flag(hasUpstream)},
                      {u"isProtected", flag(isMain)},
                      {u"isFeature", flag(feature)},
                      {u"switchAction", text(switchAction)},
                      {u"deleteAction", text(deleteAction)},
                      {u"finishAction", text(finishAction)}});
}

// Lists the local branches first, then the remote ones without a local branch of the same name. A
// branch present on both sides thus appears as its local row, with real ahead and behind counts.
Value branchRows(const GitSession& session, const QString& main, std::int64_t& count)
{
    const QString prefix = session.policy().featurePrefix;
    ValueList rows;
    QSet<QString> local;
    for (const GitBranch& branch : session.branches()) {
        local.insert(branch.name);
        rows.push_back(branchRow(branch.name, branch.isHead, false, branch.ahead, branch.behind,
                                 branch.upstream.has_value(), main, prefix));
    }
    for (const GitRemoteBranch& remote : session.remoteBranches()) {
        // A remote's HEAD entry only points at another of its branches and would otherwise show up
        // as a branch called HEAD.
        if (remote.name.endsWith(u"/HEAD"))
            continue;
        // Only the part before the first slash is the remote's name: origin/feature/login becomes
        // feature/login. The shortened name is compared with the local ones and is also what the
        // switch action carries.
        const qsizetype slash = remote.name.indexOf(u'/');
        const QString name = slash < 0 ? remote.name : remote.name.mid(slash + 1);
        if (local.contains(name))
            continue;
        // No local branch exists to compare with, so ahead and behind are 0.
        rows.push_back(branchRow(name, false, true, 0, 0, true, main, prefix));
    }
    count = std::int64_t(rows.size());
    return editorList(std::move(rows));
}

// ---- Conflicts

QString cutRegion(const QString& side)
{
    // A side of 400 units passes unchanged; one of 401 becomes its first 400 and an ellipsis. Only
    // the published text is cut, the session's region stays whole.
    return side.size() > kRegionShown ? side.left(kRegionShown) + u'…' : side;
}

Value conflictRow(const GitConflictRow& row)
{
    // A proposal can be present without being complete. Only a complete one sets hasProposal and
    // gets an action, while the two change counts are given for an incomplete one as well.
    const bool complete = row.proposal && row.proposal->isComplete();
    ValueList regions;
    for (const ConflictRegion& region : row.regions)
        regions.push_back(editorRow(
            {{u"ours", text(cutRegion(region.ours))}, {u"theirs", text(cutRegion(region.theirs))}}));
    const auto count = std::int64_t(row.regions.size());
    // A resolved file stays in the list with its three action texts empty, so the row still counts
    // but offers no further choice.
    const bool open = !row.resolved;
    return editorRow(
        {{u"path", text(row.path)},
         {u"kind", text(row.kind)},
         {u"category", text(row.category)},
         {u"resolved", flag(row.resolved)},
         {u"hasProposal", flag(complete)},
         {u"proposalOurs", number(row.proposal ? row.proposal->oursChanged : 0)},
         {u"proposalTheirs", number(row.proposal ? row.proposal->theirsChanged : 0)},
         {u"regions", editorList(std::move(regions))},
         {u"regionCount", number(count)},
         {u"mineAction", text(open ? u"git:conflict:mine:"_qs + row.path : QString())},
         {u"theirsAction", text(open ? u"git:conflict:theirs:"_qs + row.path : QString())},
         {u"proposalAction",
          text(open && complete ? u"git:conflict:proposal:"_qs + row.path : QString())}});
}

// ---- Maps of single values

Value authorMap(const GitAuthor& author)
{
    return editorRow({{u"name", text(author.name)},
                      {u"email", text(author.email)},
                      {u"known", flag(author.known)},
                      {u"suggestedName", text(author.suggestedName)},
                      {u"suggestedEmail", text(author.suggestedEmail)}});
}

Value pendingMap(const std::optional<GitPending>& pending)
{
    // With nothing pending the four keys are written as empty texts rather than left out; an empty
    // kind is how the screen tells that no question is open.
    return editorRow({{u"kind", text(pending ? gitPendingKindName(pending->kind) : QString())},
                      {u"arg", text(pending ? pending->arg : QString())},
                      {u"label", text(pending ? pending->label : QString())},
                      {u"note", text(pending ? pending->note : QString())}});
}

Value policyMap(const GitSession& session)
{
    // Without the project's git data this is a map with no keys at all, unlike the pending and
    // connect records, which keep their keys and empty the values.
    if (!session.projectGit())
        return Value::map();
    return session.projectGit()->policy.toJson();
}

Value remoteMap(const GitRemoteInfo& remote)
{
    // The scheme is compared in lower case because a URL may spell it in capitals. Both http and
    // https give the kind https; any other text gives ssh without a closer look, and an empty URL
    // gives an empty kind.
    const QString lower = remote.url.toLower();
    const QString kind = remote.url.isEmpty() ? QString()
                         : lower.startsWith(u"http://") || lower.startsWith(u"https://")
                             ? u"https"_qs
                             : u"ssh"_qs;
    return editorRow({{u"url", text(remote.url)},
                      {u"host", text(remote.url.isEmpty() ? QString() : remote.host())},
                      {u"kind", text(kind)},
                      {u"hasCredential", flag(remote.hasCredential)}});
}

Value connectMap(const GitConnectDraft& draft)
{
    // No field here carries a token; the actions that need one bring it in their own text.
    return editorRow({{u"url", text(draft.url)},
                      {u"method", text(draft.method)},
                      {u"testing", flag(draft.testing)},
                      {u"testResult", text(draft.testResult)},
                      {u"testError", text(draft.testError)},
                      {u"sshPublicKey", text(draft.sshPublicKey)},
                      {u"sshKeyReady", flag(draft.sshKeyReady)},
                      {u"sshAvailable", flag(draft.sshAvailable)},
                      {u"step", text(draft.step)}});
}

Value windowMap(const GitSession& session)
{
    return editorRow({{u"maximized", flag(session.maximized())},
                      {u"toggleAction", text(u"git:window"_qs)},
                      {u"closeAction", text(u"git:close"_qs)}});
}

// ---- The element

class GitDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        // Null when the builder has no source or the source gives none; then nothing is watched
        // and nothing is written.
        std::shared_ptr<GitSession> session;
    };
    TK_VIEW_CLASS(GitDataView)
    explicit GitDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    // Filled after the base class has taken the key from the same argument: bases are initialised
    // before members, so the move cannot empty the key too early.
    Props m_props;
};

// The overrides tell the base class what to watch and when a changed view differs, and publish
// does the writing. The only thing remembered between publications is the revision of the message
// last written.
class GitDataState final : public EditorDataState<GitDataView> {
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().session)
            watches.add(*view().props().session);
    }
    bool servicesDiffer(const GitDataView& old) const override
    {
        // Compared by pointer: another session object counts as different even if its content is
        // equal.
        return old.props().session != view().props().session;
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    // The mount publication already wrote every value; scopes are not read.
    std::optional<EditorPublishMode> dependencyPublication(bool) const override
    {
        return std::nullopt;
    }
    void didUpdateView(const tk::View& oldView) override
    {
        // Other variables, or another session's draft: the draft is written again.
        const auto& old = static_cast<const GitDataView&>(oldView);
        if (!old.props().config.outputs.sameBindings(config().outputs) || servicesDiffer(old))
            m_writtenRevision = -1;
        // The reset above has to come before this call: if the base class publishes from here,
        // publish must already see -1 and include the message for the new variables.
        EditorDataState<GitDataView>::didUpdateView(oldView);
    }
    void publish(EditorDataWriter& out) override
    {
        // Without a session the variables keep whatever they hold.
        const GitSession* session = view().props().session.get();
        if (!session)
            return;
        // The message is written only when its revision differs from the last one written. While
        // the revision stays at 3, a change elsewhere in the session publishes the other 37 values
        // and leaves this variable alone, so text being typed into it is not overwritten.
        const bool withMessage = session->messageRevision() != m_writtenRevision;
        if (withMessage)
            m_writtenRevision = session->messageRevision();
        for (const auto& [key, value] : gitDataPublication(*session, withMessage))
            out.write(key, value);
    }

    // Revision of the message last written; -1 makes the next publication include the message,
    // which relies on the session not using -1 as a revision itself.
    int m_writtenRevision = -1;
};

// Defined down here because it needs GitDataState to be a complete type.
std::unique_ptr<tk::StateBase> GitDataView::createState() const
{
    return std::make_unique<GitDataState>();
}

class GitDataElementBuilder final : public EditorDataBuilder {
public:
    explicit GitDataElementBuilder(GitSessionSource session)
        : EditorDataBuilder(u"GitData"_qs)
        , m_session(std::move(session))
    {}

    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        // Copied once, on the first build, and shared by the later ones.
        static const std::vector<QString> keys(gitDataVariableNames().begin(),
                                               gitDataVariableNames().end());
        // Checks the names before a view is made, so an element with a missing binding fails here
        // instead of running with a value that goes nowhere. The warning names the key, and the
        // bare throw passes the same exception on to the caller.
        for (const QString& key : keys) {
            try {
                (void)quorlRequiredOutputVariable(*params, key);
            } catch (const QuorlBuildFailure&) {
                qWarning().noquote() << "[git] GitData:" << key << "is not a variable";
                throw;
            }
        }
        // The source is asked on each build, so a rebuild picks up a session that was replaced or
        // did not exist before.
        return tk::make<GitDataView>({.config = configOf(*params, children, keys),
                                      .session = m_session ? m_session() : nullptr});
    }

private:
    GitSessionSource m_session;
};

} // namespace

QuorlElementBuilderRef makeGitDataElementBuilder(GitSessionSource session)
{
    return std::make_shared<GitDataElementBuilder>(std::move(session));
}

// These names and the keys put by gitDataPublication must stay the same set: a name found only
// here is demanded but never written, and a key found only there is written without having been
// checked. The list is static, so the returned reference stays valid.
const QStringList& gitDataVariableNames()
{
    static const QStringList names = {
        u"available"_qs,        u"state"_qs,          u"connectReason"_qs, u"busyOp"_qs,
        u"error"_qs,            u"errorDetail"_qs,    u"branch"_qs,        u"changes"_qs,
        u"changeCount"_qs,      u"changeGroups"_qs,   u"changeGroupCount"_qs,
        u"ahead"_qs,            u"behind"_qs,         u"hasUpstream"_qs,   u"commits"_qs,
        u"commitCount"_qs,      u"selected"_qs,       u"selectedSummary"_qs,
        u"message"_qs,          u"generating"_qs,     u"author"_qs,        u"pending"_qs,
        u"outcome"_qs,          u"window"_qs,         u"outcomeLabel"_qs,  u"policy"_qs,
        u"remote"_qs,           u"view"_qs,           u"connect"_qs,       u"conflictSource"_qs,
        u"branches"_qs,         u"branchCount"_qs,    u"defaultBranch"_qs, u"isFeature"_qs,
        u"conflicts"_qs,        u"conflictCount"_qs,  u"conflictsResolved"_qs,
        u"messageNote"_qs};
    return names;
}

std::vector<std::pair<QString, Value>> gitDataPublication(const GitSession& session,
                                                          bool withMessage)
{
    // A missing or empty default branch falls back to main. Ref ranks, branch protection and the
    // finish action all depend on this name, so it is settled once and passed on.
    const QString main = session.projectGit() && !session.projectGit()->defaultBranch.isEmpty()
                             ? session.projectGit()->defaultBranch
                             : u"main"_qs;
    const QString current = session.status().branch.value_or(QString());
    RefContext refs{current, main, {}};
    for (const GitRemoteBranch& remote : session.remoteBranches())
        refs.remoteNames.insert(remote.name);

    std::vector<std::pair<QString, Value>> out;
    // The number of values with the message included; without it there are 37. A new value belongs
    // in this number and in gitDataVariableNames.
    out.reserve(38);
    const auto put = [&out](const char16_t* key, Value value) {
        out.emplace_back(QString::fromUtf16(key), std::move(value));
    };
    put(u"available", flag(session.available()));
    put(u"state", text(gitSessionStateName(session.state())));
    put(u"connectReason", text(session.connectReason()));
    put(u"busyOp", text(session.busyOp()));
    put(u"error", textOrEmpty(session.error()));
    put(u"errorDetail", textOrEmpty(session.errorDetail()));
    put(u"branch", text(current));
    put(u"changes", fileRows(session.changes(), session, true));
    put(u"changeCount", number(std::int64_t(session.changes().size())));
    std::int64_t groupCount = 0;
    // The call fills groupCount, so it has to run before the count is put. The branches below
    // follow the same order.
    Value groups = changeGroups(session.changes(), groupCount);
    put(u"changeGroups", std::move(groups));
    put(u"changeGroupCount", number(groupCount));
    put(u"ahead", number(session.status().ahead));
    put(u"behind", number(session.status().behind));
    put(u"hasUpstream", flag(session.status().hasUpstream()));
    // The graph holds the ids; the records come from the loaded history.
    QHash<QString, const GitCommit*> records;
    // Keeps pointers to the session's records instead of copies; they are used within this call
    // only, while the session's list stays unchanged.
    for (const GitCommit& commit : session.commits())
        records.insert(commit.oid, &commit);
    ValueList commits;
    // The graph decides which commits appear and in what order; a loaded commit without a graph
    // row is not published.
    for (const GitGraphRow& row : session.graph()) {
        const GitCommit* record = records.value(row.commit.oid);
        // A graph commit without a loaded record still gets its row, so that the drawn lanes have
        // no gap; it shows its id, with empty texts and no refs.
        GitCommit bare;
        bare.oid = row.commit.oid;
        bare.parents = row.commit.parents;
        commits.push_back(commitRow(row, record ? *record : bare, session, refs));
    }
    const auto commitCount = std::int64_t(commits.size());
    put(u"commits", editorList(std::move(commits)));
    put(u"commitCount", number(commitCount));
    put(u"selected", text(session.selected()));
    put(u"selectedSummary", selectedSummary(session));
    if (withMessage)
        put(u"message", text(session.message()));
    put(u"generating", flag(session.generating()));
    put(u"messageNote", text(session.messageNote()));
    put(u"author", authorMap(session.author()));
    put(u"pending", pendingMap(session.pending()));
    put(u"outcome", text(session.outcome() ? gitOutcomeName(*session.outcome()) : QString()));
    put(u"outcomeLabel", text(session.outcomeLabel()));
    put(u"window", windowMap(session));
    put(u"policy", policyMap(session));
    put(u"remote", remoteMap(session.remote()));
    put(u"view", text(session.view()));
    put(u"connect", connectMap(session.connectDraft()));
    put(u"conflictSource", text(session.conflictSource()));
    std::int64_t branchCount = 0;
    Value branches = branchRows(session, main, branchCount);
    put(u"branches", std::move(branches));
    put(u"branchCount", number(branchCount));
    put(u"defaultBranch", text(main));
    put(u"isFeature", flag(session.isFeature()));
    ValueList conflicts;
    for (const GitConflictRow& row : session.conflicts())
        conflicts.push_back(conflictRow(row));
    const auto conflictCount = std::int64_t(conflicts.size());
    put(u"conflicts", editorList(std::move(conflicts)));
    put(u"conflictCount", number(conflictCount));
    put(u"conflictsResolved", flag(session.conflictsResolved()));
    return out;
}

QString gitShortDate(const QDateTime& time)
{
    // An invalid time gives an empty text. Otherwise the result is day, month and year in local
    // time without leading zeros, then the hour and minute with two digits each.
    if (!time.isValid())
        return QString();
    const QDateTime local = time.toLocalTime();
    const QDate day = local.date();
    return QString::number(day.day()) + u'.' + QString::number(day.month()) + u'.' +
           QString::number(day.year()) + u' ' + local.toString(u"HH:mm"_qs);
}

// The first matching test decides, so their order matters: when the default branch is also the
// current one it ranks 1 and not 2. A ref that matches no test is an ordinary branch, rank 3.
// Lower ranks are shown first.
int gitRefRank(const QString& ref, const QString& current, const QString& main,
               const QSet<QString>& remoteNames)
{
    if (ref == u"HEAD")
        return 0;
    if (ref == main)
        return 1;
    if (ref == current)
        return 2;
    if (remoteNames.contains(ref))
        return 5;
    if (ref.startsWith(u"tag:"))
        return 4;
    return 3;
}

// Puts a commit's refs in display order and drops remote refs that repeat a local one. With main
// as both default and current branch, the refs origin/dev, tag:v2, main, origin/main, HEAD become
// HEAD, main, tag:v2, origin/dev.
QStringList gitOrderedRefs(const QStringList& refs, const QString& current, const QString& main,
                           const QSet<QString>& remoteNames)
{
    QStringList local;
    // Collected in a pass of its own because a remote ref may stand before the local branch it
    // repeats.
    for (const QString& ref : refs)
        if (!remoteNames.contains(ref) && !ref.startsWith(u"tag:") && ref != u"HEAD")
            local.append(ref);
    QStringList kept;
    for (const QString& ref : refs) {
        if (remoteNames.contains(ref)) {
            // The slash belongs to the suffix, so a local main hides origin/main but not
            // origin/domain. Only refs of this one commit are compared: when the remote lags
            // behind, origin/main stays visible on its own commit.
            const bool repeats = std::any_of(local.begin(), local.end(), [&](const QString& name) {
                return ref.endsWith(u'/' + name);
            });
            if (repeats)
                continue;
        }
        kept.append(ref);
    }
    // Refs of equal rank are sorted by name, so two tags keep the same order however the refs were
    // listed.
    std::stable_sort(kept.begin(), kept.end(), [&](const QString& a, const QString& b) {
        const int ra = gitRefRank(a, current, main, remoteNames);
        const int rb = gitRefRank(b, current, main, remoteNames);
        return ra != rb ? ra < rb : a < b;
    });
    return kept;
}

} // namespace quorl
