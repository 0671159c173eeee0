/*
 * Connects the diagnostics hub, the project sweeper and the fix service, and answers requests from
 * agents and the Problems panel through them. The sweeper fills the hub, a request picks issues
 * from it and hands them to the fix service, and settleSweep() then waits until the hub has caught
 * up with the changed files. Keyframe edits take a path of their own: read the source, change the
 * text, write it back. A coroutine that uses members after an await guards that await with a
 * lifetime watch; an empty guard result means this object is gone, and the coroutine returns
 * without touching it.
 */
#include "editor/editor_diagnostics.h"

#include "editor/embedded_mcp_service.h"

#include "base/value_map.h"
#include "code_editor/diagnostics_hub.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "editing/keyframe_edit.h"
#include "editor_core/quorl_project_root.h"
#include "mcp_tools/diagnostics_tool.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

// Named rather than anonymous: the unity build compiles the editor's sources together.
namespace diagnostics_handlers {

using namespace tool_args;

// How often a fix waits for a pass that was already running to end.
constexpr Duration kSettleStep = Duration::fromMilliseconds(20);

const QString kNothingFixed =
    u"Nothing was changed: this problem has no automatic repair here. Edit the line by hand."_qs;

Value answerMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

Value textValues(const QStringList& texts)
{
    ValueList items;
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

// The answer when there was nothing to repair. It has no "created" list, unlike the full answer of
// diagnosticsFix(), so its absence has to be read as none.
Value emptyFixAnswer()
{
    return answerMap({{u"fixed"_qs, Value::list()},
                      {u"unresolved"_qs, Value::list()},
                      {u"changed"_qs, Value::list()}});
}

// Failures of an edit are ordinary answers with an "error" text; only a missing `line` is thrown
// as a ToolError, in keyframeEdit().
Value keyframeError(const QString& message)
{
    return answerMap({{u"error"_qs, Value(message)}});
}

} // namespace diagnostics_handlers

using namespace diagnostics_handlers;

EditorDiagnostics::EditorDiagnostics(Options options)
    : m_options(std::move(options))
{
    // The hub may outlive this object (the code editor holds it too): its reader holds only the
    // inputs.
    m_hub = std::make_shared<DiagnosticsHub>(
        [inputs = m_options.inputs](const QString& fileKey) { return sourceOf(inputs, fileKey); });
    // The sweeper gets the hub as a plain pointer, so the hub has to exist first. The member order
    // matters too: m_sweeper is declared after m_hub and is therefore destroyed before this object
    // gives up its share of the hub.
    m_sweeper = std::make_unique<ProjectDiagnosticsSweeper>(
        ProjectDiagnosticsSweeper::Options{.hub = m_hub.get(),
                                           .watcher = m_options.watcher,
                                           .inputs = m_options.inputs,
                                           .registryRoot = m_options.registryRoot,
                                           .outdatedVendored = m_options.outdatedVendored});
    m_fixes = std::make_unique<IssueFixService>(m_options.inputs);
}

EditorDiagnostics::~EditorDiagnostics()
{
    // Runs before any member is destroyed, so the watches are already ended when the sweeper and
    // the fix service go.
    m_lifetime.end();
}

// Static, so that the hub's reader can call it without this object. Root and provider are asked
// for on each call, which makes the reader follow a change of project by itself. No open project,
// a file outside it or an unreadable file gives none.
std::optional<QString> EditorDiagnostics::sourceOf(const ProjectDiagnosticsInputs& inputs,
                                                   const QString& fileKey)
{
    const QString root = inputs.currentRoot();
    if (root.isEmpty())
        return std::nullopt;
    const ContentProviderRef provider = inputs.currentProvider();
    const ProjectFiles project(root, provider, inputs.limits);
    const std::optional<QString> file = project.inside(fileKey);
    if (!file)
        return std::nullopt;
    return readQuorlFile(provider, *file, inputs.limits);
}

std::optional<QString> EditorDiagnostics::sourceOf(const QString& fileKey) const
{
    return sourceOf(m_options.inputs, fileKey);
}

void EditorDiagnostics::followProject(const QString& root)
{
    // Done before the sweeper turns to the new root, so the old project's findings do not stand
    // beside the new ones. Only the analyzer's issues are cleared here.
    m_hub->clearOrigin(IssueOrigin::analyzer);
    m_sweeper->watchProject(root);
    m_sweeper->scheduleSweep();
}

void EditorDiagnostics::install(EmbeddedMcpService& service)
{
    // The service can keep its handlers longer than this object lives. Each handler therefore
    // holds a watch beside `this` and tests it before the first use of a member; afterwards it
    // answers none.
    const LifetimeWatch watch = m_lifetime.watch();
    service.setDiagnosticsHandler([this, watch]() -> Task<std::optional<Value>> {
        if (!watch.alive())
            co_return std::nullopt;
        auto answering = diagnosticsSnapshot();
        co_return co_await std::move(answering);
    });
    // The arguments are taken by value: a reference parameter of a coroutine could dangle once it
    // suspends.
    service.setDiagnosticsFixHandler([this, watch](Value args) -> Task<std::optional<Value>> {
        if (!watch.alive())
            co_return std::nullopt;
        auto answering = diagnosticsFix(std::move(args));
        co_return co_await std::move(answering);
    });
    service.setDiagnosticsIgnoreHandler([this, watch](Value args) -> Task<std::optional<Value>> {
        if (!watch.alive())
            co_return std::nullopt;
        auto answering = diagnosticsIgnore(std::move(args));
        co_return co_await std::move(answering);
    });
    service.setExtractComponentHandler([this, watch](Value args) -> Task<std::optional<Value>> {
        if (!watch.alive())
            co_return std::nullopt;
        auto answering = extractComponent(std::move(args));
        co_return co_await std::move(answering);
    });
    service.setKeyframeEditHandler([this, watch](Value args) -> Task<std::optional<Value>> {
        if (!watch.alive())
            co_return std::nullopt;
        auto answering = keyframeEdit(std::move(args));
        co_return co_await std::move(answering);
    });
}

Task<std::optional<Value>> EditorDiagnostics::diagnosticsSnapshot()
{
    const QString root = m_options.inputs.currentRoot();
    if (root.isEmpty() || !isQuorlProjectRoot(root))
        co_return std::nullopt;
    // Before the first pass the list only knows the open documents: an agent asking then gets
    // the whole project's, not "nothing is wrong".
    const QString registryRoot = m_options.registryRoot ? m_options.registryRoot() : root;
    // Waits only while no pass has been counted and the registry in force was loaded for this very
    // root. With another folder's registry the answer is the hub's list as it stands.
    if (m_sweeper->passCount() == 0 && registryRoot == root) {
        const LifetimeWatch watch = m_lifetime.watch();
        auto settling = watch.guard(settleSweep());
        if (!co_await std::move(settling))
            co_return std::nullopt;
    }
    co_return answerMap({{u"issues"_qs, Value::list(diagnosticsSnapshotIssues(m_hub->all()))}});
}

Task<std::optional<Value>> EditorDiagnostics::diagnosticsFix(Value args)
{
    if (m_options.inputs.currentRoot().isEmpty())
        co_return std::nullopt;
    // A missing or blank `file` becomes the empty string, which means every file of the project.
    const QString file = text(args, u"file").value_or(QString()).trimmed();
    // Anything that does not equal the boolean true, a missing argument included, makes this a
    // real run that writes.
    const bool dryRun = arg(args, u"dryRun") == Value(true);
    std::vector<QuorlIssue> kept;
    for (const QuorlIssue& issue : m_hub->all()) {
        // The path is compared as text, so it must be spelled as in the issue: "./a.quorl" does
        // not match "a.quorl" and ends in the empty answer.
        if (diagnosticSpecFor(issue.code).autofixable && (file.isEmpty() || issue.file == file))
            kept.push_back(issue);
    }
    if (kept.empty())
        co_return emptyFixAnswer();
    const LifetimeWatch watch = m_lifetime.watch();
    // Splitting an over-long file is asked for one file at a time.
    auto sweeping = watch.guard(m_fixes->sweepIssues(std::move(kept), dryRun, !file.isEmpty()));
    // Three layers, opened in this order: the guard's optional (empty: this object is gone), the
    // Result (an error is thrown to the agent) and the sweep's own optional (empty: the empty
    // answer).
    std::optional<Result<std::optional<FixSweepResult>>> swept = co_await std::move(sweeping);
    if (!swept)
        co_return std::nullopt;
    if (!*swept)
        throw ToolError(swept->error().message.toStdString());
    if (!**swept)
        co_return emptyFixAnswer();
    const FixSweepResult result = std::move(***swept);
    // After a real run the hub has to catch up before the agent is answered, so that a snapshot
    // asked for next describes the repaired files. A dry run skips the wait.
    if (!dryRun) {
        auto settling = watch.guard(settleSweep());
        if (!co_await std::move(settling))
            co_return std::nullopt;
    }
    QStringList created;
    for (const auto& [path, _] : result.created)
        created << path;
    co_return answerMap({{u"fixed"_qs, Value::list(result.fixed)},
                         {u"unresolved"_qs, Value::list(result.unresolved)},
                         {u"changed"_qs, textValues(result.changed)},
                         {u"created"_qs, textValues(created)}});
}

// Returns once no pass is running, or early when this object goes away. It reports no failure to
// its callers, whose change to the files has already been made.
Task<> EditorDiagnostics::settleSweep()
{
    const LifetimeWatch watch = m_lifetime.watch();
    auto sweeping = watch.guard(m_sweeper->sweep());
    std::optional<Result<void>> swept = co_await std::move(sweeping);
    if (!swept)
        co_return;
    // A failed sweep is only logged; the loop below still waits for a pass that may be running.
    if (!*swept)
        qWarning("[diagnostics] the sweep after a fix failed: %s",
                 qPrintable(swept->error().message));
    // A pass that was running already takes the fix into the one it runs next.
    while (watch.alive() && m_sweeper->isRunning()) {
        // Polls in steps of kSettleStep: a pass that needs 50 ms more is waited out in three steps
        // of 20 ms. The loop tests the watch before it asks the sweeper, because the object can
        // end during any of these waits.
        auto waiting = watch.guard(delay(kSettleStep));
        if (!co_await std::move(waiting))
            co_return;
    }
}

Task<Result<void>> EditorDiagnostics::fixFromPanel(QuorlIssue issue)
{
    const LifetimeWatch watch = m_lifetime.watch();
    auto fixing = watch.guard(m_fixes->fixIssue(std::move(issue)));
    std::optional<Result<bool>> fixed = co_await std::move(fixing);
    // The editor is going away, so this counts as success rather than as an error to show.
    if (!fixed)
        co_return Result<void>();
    if (!*fixed)
        co_return tl::unexpected(fixed->error());
    // The panel offers Fix for every repairable code, but one finding (a name with no close
    // match, a line that changed since) can still have no repair: that is not a success.
    if (!**fixed)
        co_return tl::unexpected(Error(u"fix.none"_qs, kNothingFixed));
    // The guard's result can be ignored, as no member is used after this wait.
    auto settling = watch.guard(settleSweep());
    (void)co_await std::move(settling);
    co_return Result<void>();
}

Task<Result<void>> EditorDiagnostics::fixAllFromPanel(std::vector<QuorlIssue> issues)
{
    // The panel's list may hold issues without an automatic repair; they are dropped here instead
    // of being handed to the fix service.
    std::erase_if(
        issues, [](const QuorlIssue& issue) { return !diagnosticSpecFor(issue.code).autofixable; });
    const LifetimeWatch watch = m_lifetime.watch();
    auto fixing = watch.guard(m_fixes->fixAll(std::move(issues)));
    std::optional<Result<int>> fixed = co_await std::move(fixing);
    if (!fixed)
        co_return Result<void>();
    if (!*fixed)
        co_return tl::unexpected(fixed->error());
    // Zero repairs is still a success here, unlike in fixFromPanel(), where a single issue left
    // unrepaired is an error.
    qInfo("[Problems] Fix all made %d repair(s)", **fixed);
    auto settling = watch.guard(settleSweep());
    (void)co_await std::move(settling);
    co_return Result<void>();
}

// Problems with the arguments are answered as a map with an "error" text, not thrown, so the agent
// can correct the call and repeat it.
Task<std::optional<Value>> EditorDiagnostics::diagnosticsIgnore(Value args)
{
    const std::optional<QString> file = text(args, u"file");
    const std::optional<QString> code = text(args, u"code");
    if (!file || !code)
        co_return answerMap({{u"error"_qs, Value(u"file and code are required"_qs)}});
    const std::optional<QString> reason = nonBlankText(args, u"reason");
    if (!reason)
        co_return answerMap(
            {{u"ignored"_qs, Value(false)}, {u"error"_qs, Value(u"reason is required"_qs)}});
    const Value line = arg(args, u"line");
    // The line is optional and takes part in the lookup only when it is an integer; any other
    // value counts as not given.
    const IgnoreLookup lookup =
        lookupIgnoreTarget(m_hub->all(), code->trimmed(), file->trimmed(),
                           line.isInt() ? std::optional(line.toInt()) : std::nullopt);
    // Without a target, the lookup has already prepared the answer for the agent.
    if (!lookup.issue)
        co_return lookup.reply;
    const LifetimeWatch watch = m_lifetime.watch();
    auto ignoring = watch.guard(ignoreIssue(*lookup.issue, *reason));
    std::optional<Result<bool>> ignored = co_await std::move(ignoring);
    if (!ignored)
        co_return std::nullopt;
    // A reason the directive cannot hold (a line break in it) silences nothing.
    if (!*ignored)
        co_return answerMap(
            {{u"ignored"_qs, Value(false)}, {u"error"_qs, Value(ignored->error().message)}});
    // "ignored" can be false without an "error": the call went through, but ignoreIssue() saw no
    // new line inserted.
    co_return answerMap({{u"ignored"_qs, Value(**ignored)},
                         {u"file"_qs, Value(file->trimmed())},
                         {u"code"_qs, Value(code->trimmed())}});
}

// Two routes to the same answer: the code editor's own ignore when there is one, otherwise the fix
// service. Only on the second route does this method have to bring the hub up to date.
Task<Result<bool>> EditorDiagnostics::ignoreIssue(QuorlIssue issue, QString reason)
{
    const LifetimeWatch watch = m_lifetime.watch();
    // An inserted line is recognised by the count of line breaks: 40 before and 41 after gives
    // true, 40 and 40 gives false. A source that cannot be read counts as 0.
    if (m_options.editorIgnore) {
        // The code editor writes into its buffer and moves the hub's lines itself.
        const qsizetype before = sourceOf(issue.file).value_or(QString()).count(u'\n');
        auto ignoring = watch.guard(m_options.editorIgnore(issue, std::move(reason)));
        std::optional<Result<void>> ignored = co_await std::move(ignoring);
        if (!ignored)
            co_return false;
        if (!*ignored)
            co_return tl::unexpected(ignored->error());
        co_return sourceOf(issue.file).value_or(QString()).count(u'\n') > before;
    }
    // Copied now because `issue` is moved into the fix service on the next line, while the hub
    // still needs the file afterwards.
    const QString file = issue.file;
    auto ignoring = watch.guard(m_fixes->ignoreIssue(std::move(issue), std::move(reason)));
    std::optional<Result<std::optional<int>>> inserted = co_await std::move(ignoring);
    if (!inserted)
        co_return false;
    if (!*inserted)
        co_return tl::unexpected(inserted->error());
    // The hub has to learn of the new line, or its issues further down in this file would point
    // one line too high.
    if (const std::optional<int> line = **inserted) {
        m_hub->lineInserted(file, *line);
        co_return true;
    }
    // No line was added, so no position moves; only which issues are silenced has to be worked out
    // again.
    m_hub->reapplySuppressions();
    co_return false;
}

Task<std::optional<Value>> EditorDiagnostics::extractComponent(Value args)
{
    const QString root = m_options.inputs.currentRoot();
    if (root.isEmpty() || !isQuorlProjectRoot(root))
        co_return std::nullopt;
    const std::optional<QString> file = text(args, u"file");
    const Value line = arg(args, u"line");
    if (!file || !line.isInt())
        throw ToolError("extraction needs `file` and an integer `line`");
    const Value comments = arg(args, u"comments");
    // Move is the default: it applies when `comments` is missing and also for any value other than
    // "keep" or "copy".
    const CommentMove move = comments == Value(u"keep"_qs)   ? CommentMove::keep
                             : comments == Value(u"copy"_qs) ? CommentMove::copy
                                                             : CommentMove::move;
    const LifetimeWatch watch = m_lifetime.watch();
    auto extracting = watch.guard(m_fixes->extractComponent(file->trimmed(), int(line.toInt()),
                                                            nonBlankText(args, u"name"), move));
    std::optional<Result<std::optional<Value>>> extracted = co_await std::move(extracting);
    if (!extracted)
        co_return std::nullopt;
    if (!*extracted)
        throw ToolError(extracted->error().message.toStdString());
    const std::optional<Value> answer = **extracted;
    // An answer with a "refused" field goes to the agent as it is, without a sweep. Any other
    // answer waits for one, so the hub reflects the extraction.
    if (answer && !hasField(*answer, u"refused")) {
        auto settling = watch.guard(settleSweep());
        if (!co_await std::move(settling))
            co_return std::nullopt;
    }
    co_return answer;
}

Task<std::optional<Value>> EditorDiagnostics::keyframeEdit(Value args)
{
    const QString path = text(args, u"path").value_or(QString()).trimmed();
    const std::optional<std::int64_t> line = whole(args, u"line");
    if (!line)
        throw ToolError("the keyframe edit needs `line`");
    // The agent's `v` fills `value`; the other names agree. An argument not given stays empty, and
    // its step is left out of the edit.
    auto applying = applyKeyframeEdit(path, int(*line),
                                      {.at = number(args, u"at"),
                                       .value = text(args, u"v"),
                                       .curve = text(args, u"curve"),
                                       .pause = number(args, u"pause"),
                                       .arc = number(args, u"arc")});
    co_return co_await std::move(applying);
}

Task<Value> EditorDiagnostics::applyKeyframeEdit(QString path, int line, KeyframeChange change)
{
    const QString root = m_options.inputs.currentRoot();
    if (root.isEmpty())
        co_return keyframeError(u"no project is open"_qs);
    const ContentProviderRef provider = m_options.inputs.currentProvider();
    const ProjectFiles project(root, provider, m_options.inputs.limits);
    // Only a markup source inside the project, links followed, is read or written.
    const std::optional<QString> file = project.inside(path);
    // The ending is tested on the resolved path, so a link named "a.quorl" that leads to "b.txt"
    // is refused. The test is case-sensitive.
    const std::optional<QString> before =
        file && file->endsWith(u".quorl") ? readQuorlFile(provider, *file, m_options.inputs.limits)
                                          : std::nullopt;
    if (!before)
        co_return keyframeError(u"file not found: "_qs + path);
    // The steps run in a chain, each on the text the one before produced. The first error skips
    // the rest, and since writing comes last, a failed edit leaves the file as it was. All steps
    // use the same `line`.
    Result<QString> edited = *before;
    if (edited && change.at)
        edited = QuorlKeyframeEdit::moveTo(*edited, line, *change.at);
    if (edited && change.value)
        edited = QuorlKeyframeEdit::setValue(*edited, line, *change.value);
    if (edited && change.curve)
        edited = QuorlKeyframeEdit::setCurve(*edited, *change.curve, line);
    if (edited && change.pause)
        edited = QuorlKeyframeEdit::setPause(*edited, line, *change.pause);
    if (edited && change.arc)
        edited = QuorlKeyframeEdit::setArc(*edited, line, *change.arc);
    if (!edited)
        co_return keyframeError(edited.error().message);
    // Also reached when no change was asked for at all, since every step is then skipped. The file
    // is not rewritten.
    if (*edited == *before)
        co_return keyframeError(u"nothing changed"_qs);
    // `before` is only set when `file` is, so `file` holds a path here.
    auto writing = writeQuorlFile(provider, *file, *edited);
    if (Result<void> written = co_await std::move(writing); !written)
        co_return keyframeError(u"the editor refused the write"_qs);
    co_return answerMap({{u"ok"_qs, Value(true)}, {u"line"_qs, Value(std::int64_t(line))}});
}

} // namespace quorl
