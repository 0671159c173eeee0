/*
 * Loads a project's sources into memory, analyses or rewrites them there, and writes the resulting
 * texts back at the end. The operations start from context(), whose FixContext bundles the sources
 * with the loader, macro index and registry built for them, and they answer with an empty result
 * when it has none. Texts are handled as pointers into that snapshot, so it stays in the
 * coroutine's frame across the awaits. fixAll is a counting wrapper around sweepIssues, while
 * fixIssue analyses the file again before it touches it. Where new files and a changed source are
 * both written, the new files go first.
 */
#include "editor/issue_fix_service.h"

#include "analyzer/actions/autofix_engine.h"
#include "analyzer/diagnostic_suppressions.h"
#include "analyzer/refactoring/macro_index.h"
#include "base/value_map.h"

#include <algorithm>
#include <map>

namespace quorl {

// Named rather than anonymous: the unity build compiles the editor's sources together.
namespace fix_service_steps {

constexpr int kContextLines = 20;

// Wraps a text that is already at hand in a task, so that a synchronous import lookup fits the
// asynchronous DocumentLoader. The text is taken by value, so the coroutine owns it.
QCoro::Task<Result<std::optional<QString>>> loadedSource(std::optional<QString> text)
{
    co_return text;
}

// The pointer leads into `contents` and is good only while that object lives unchanged. Paths are
// compared exactly, and null means that the project has no such file, which differs from a file
// with empty text.
const QString* textIn(const ProjectContents& contents, const QString& file)
{
    for (const auto& [path, text] : contents) {
        if (path == file)
            return &text;
    }
    return nullptr;
}

Value pathList(const QStringList& paths)
{
    ValueList items;
    for (const QString& path : paths)
        items.emplace_back(path);
    return Value::list(std::move(items));
}

} // namespace fix_service_steps

using namespace fix_service_steps;

// One operation's snapshot of the project. The paths in `contents` are relative to `root`; write()
// puts the root back in front of them.
struct IssueFixService::FixContext {
    QString root;
    ContentProviderRef provider;
    ProjectContents contents;
    DocumentLoader loader;
    MacroIndex macroIndex;
    std::shared_ptr<const BuilderRegistry> registry;
    QuorlDocumentAnalyzer::Options analyzerOptions;

    // Builds a new set on each call, so a caller that needs it in a loop should keep the result.
    [[nodiscard]] QSet<QString> files() const
    {
        QSet<QString> keys;
        for (const auto& [path, _] : contents)
            keys.insert(path);
        return keys;
    }
    // Takes a project-relative path: with the root "/p", "ui/a" is written to "/p/ui/a". Both
    // strings are taken by value, so a caller's temporary may end before the write does.
    [[nodiscard]] Task<Result<void>> write(QString path, QString text) const
    {
        return writeQuorlFile(provider, root + u'/' + path, std::move(text));
    }
};

IssueFixService::IssueFixService(ProjectDiagnosticsInputs inputs)
    : m_inputs(std::move(inputs))
{}

// The contents must be loaded before the rest, because both the import loader and the macro index
// are made from them. An empty root means that no project is open and gives no context.
std::optional<IssueFixService::FixContext> IssueFixService::context() const
{
    const QString root = m_inputs.currentRoot();
    if (root.isEmpty())
        return std::nullopt;
    FixContext context;
    context.root = root;
    context.provider = m_inputs.currentProvider();
    context.contents = loadProjectContents(context.provider, root, m_inputs.limits);
    ProjectSourceLoader imports =
        projectImportLoader(context.contents, context.provider, root, m_inputs.limits);
    // The lambda owns the import loader, since the context outlives this function. An import
    // loader that is itself empty is not called; the path then counts as having no source.
    context.loader = [imports = std::move(imports)](QString path) {
        return loadedSource(imports ? imports(path) : std::nullopt);
    };
    // MacroIndex::fromFiles is given a map from path to text, so the contents are copied into one;
    // for a path listed twice the later text would stay.
    std::map<QString, QString> files;
    for (const auto& [path, text] : context.contents)
        files.insert_or_assign(path, text);
    context.macroIndex = MacroIndex::fromFiles(files);
    context.registry = m_inputs.currentRegistry();
    context.analyzerOptions = m_inputs.analyzerOptions();
    return context;
}

// An empty list has several meanings: no project, a file outside it, or a file without errors and
// warnings.
Task<QStringList> IssueFixService::findingsFor(QString file)
{
    const std::optional<FixContext> fix = context();
    // Points into `fix`, which lives in this coroutine's frame and so outlasts the await below.
    const QString* text = fix ? textIn(fix->contents, file) : nullptr;
    if (!text)
        co_return QStringList();
    const QuorlDocumentAnalyzer analyzer(fix->analyzerOptions);
    auto analysing = analyzer.analyzeAsync(*text, file, fix->loader);
    const AnalysisResult analysis = co_await std::move(analysing);
    std::vector<Diagnostic> kept;
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        // Other severities are left out, so they never reach the caller.
        if (diagnostic.severity == DiagnosticSeverity::error ||
            diagnostic.severity == DiagnosticSeverity::warning)
            kept.push_back(diagnostic);
    }
    // The order rests on the numeric values of the severities, the smaller first. The sort is
    // stable, so findings of equal severity keep the analysis order.
    std::stable_sort(kept.begin(), kept.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return int(a.severity) < int(b.severity);
    });
    QStringList lines;
    for (const Diagnostic& diagnostic : kept)
        lines << severityName(diagnostic.severity) + u' ' + diagnostic.code + u" at " +
                     QString::number(diagnostic.range.start.line + 1) + u':' +
                     QString::number(diagnostic.range.start.column + 1) + u" — " +
                     diagnostic.message;
    co_return lines;
}

// False stands for each case in which nothing is written: no project, no registry, an unknown
// file, an issue that is no longer found, or a repair that leaves the text as it was.
Task<Result<bool>> IssueFixService::fixIssue(QuorlIssue issue)
{
    const std::optional<FixContext> fix = context();
    const QString* text = fix ? textIn(fix->contents, issue.file) : nullptr;
    if (!text || !fix->registry)
        co_return false;
    const QuorlDocumentAnalyzer analyzer(fix->analyzerOptions);
    auto analysing = analyzer.analyzeAsync(*text, issue.file, fix->loader);
    const AnalysisResult analysis = co_await std::move(analysing);
    // The issue as it stands now: a moved issue is not fixed blindly.
    const auto found = std::find_if(
        analysis.diagnostics.begin(), analysis.diagnostics.end(), [&](const Diagnostic& d) {
            // The column is not compared, so an issue that shifted within its line still matches.
            // Of two findings with the same code on one line, the first in the analysis is taken.
            return d.code == wireCode(issue.code) && d.range.start.line == issue.range.start.line;
        });
    if (found == analysis.diagnostics.end())
        co_return false;
    // The engine gets the diagnostic just found, not the caller's issue, so its range belongs to
    // the text being repaired.
    const AutofixResult result = AutofixEngine::instance().fixOne(
        *text, *found, fix->files(), issue.file, fix->macroIndex, *fix->registry, analysis);
    // A name without a close match is commented out and recorded as unresolved, not as fixed;
    // the finding's text promises that Fix does so, so any change of the text is written.
    if (result.fixedSource == *text)
        co_return false;
    // Created files are written before the source, and the first failure returns at once, so the
    // source keeps its old text when one of them cannot be written.
    for (const auto& [path, source] : result.createdFiles) {
        auto writing = fix->write(path, source);
        if (Result<void> written = co_await std::move(writing); !written)
            co_return tl::unexpected(written.error());
    }
    auto writing = fix->write(issue.file, result.fixedSource);
    if (Result<void> written = co_await std::move(writing); !written)
        co_return tl::unexpected(written.error());
    co_return true;
}

// The issues serve only to choose files; their codes and positions are not handed to the sweep.
Task<Result<std::optional<FixSweepResult>>>
IssueFixService::sweepIssues(std::vector<QuorlIssue> issues, bool dryRun, bool extractComponents)
{
    std::optional<FixContext> fix = context();
    if (!fix || !fix->registry)
        co_return std::nullopt;
    QSet<QString> selected;
    // A set, so three issues spread over two files select two paths.
    for (const QuorlIssue& issue : issues)
        selected.insert(issue.file);
    // Ends here for an empty list, so that the sweep is not started without a selected file.
    if (selected.isEmpty())
        co_return std::nullopt;
    // The context already moved its import loader into the asynchronous `loader`, while the sweep
    // takes the plain ProjectSourceLoader, so a second one is made from the same contents.
    ProjectSourceLoader imports =
        projectImportLoader(fix->contents, fix->provider, fix->root, m_inputs.limits);
    auto sweeping = fixSweep(fix->contents, extractComponents, std::move(selected), fix->registry,
                             std::move(imports));
    FixSweepResult result = co_await std::move(sweeping);
    // A dry run returns the full result, including the texts the sweep produced, before the first
    // write.
    if (dryRun)
        co_return result;
    // Components first, so that no source ever imports one that is not on disk.
    for (const auto& [path, text] : result.created) {
        auto writing = fix->write(path, text);
        if (Result<void> written = co_await std::move(writing); !written)
            co_return tl::unexpected(written.error());
    }
    // `changed` holds paths only; the new texts are looked up in the result's own contents, not in
    // the snapshot from before the sweep. A path without a text there is skipped.
    for (const QString& path : result.changed) {
        const QString* text = textIn(result.contents, path);
        if (!text)
            continue;
        auto writing = fix->write(path, *text);
        if (Result<void> written = co_await std::move(writing); !written)
            co_return tl::unexpected(written.error());
    }
    co_return result;
}

// Counts the entries in `fixed`, not the files written. A sweep that had nothing to work on counts
// as 0, while a failed write is passed on as an error.
Task<Result<int>> IssueFixService::fixAll(std::vector<QuorlIssue> issues)
{
    auto sweeping = sweepIssues(std::move(issues), false);
    Result<std::optional<FixSweepResult>> swept = co_await std::move(sweeping);
    if (!swept)
        co_return tl::unexpected(swept.error());
    co_return *swept ? int((*swept)->fixed.size()) : 0;
}

Task<Result<std::optional<int>>> IssueFixService::ignoreIssue(QuorlIssue issue, QString reason)
{
    const std::optional<FixContext> fix = context();
    const QString* text = fix ? textIn(fix->contents, issue.file) : nullptr;
    if (!text)
        co_return std::nullopt;
    // A finding of the rendered screen on its first line is about the whole file.
    const std::optional<int> target =
        issue.origin == IssueOrigin::screen && issue.range.start.line < 1
            ? std::nullopt
            : std::optional<int>(issue.range.start.line);
    // An absent target asks for a directive for the whole file, a number for one at that 0-based
    // line. A failure is passed on before anything is written.
    const Result<QString> ignored =
        insertIgnoreDirective(*text, wireCode(issue.code), target, reason);
    if (!ignored)
        co_return tl::unexpected(ignored.error());
    if (*ignored == *text)
        co_return std::nullopt;
    auto writing = fix->write(issue.file, *ignored);
    if (Result<void> written = co_await std::move(writing); !written)
        co_return tl::unexpected(written.error());
    // Equal newline counts mean that the directive went into an existing line. The file has been
    // written by then, but there is no inserted line to report.
    if (ignored->count(u'\n') == text->count(u'\n'))
        co_return std::nullopt;
    // The new line takes the place of the issue's line and pushes that one down: an issue at index
    // 7 gives 7, and a directive for the whole file gives 0.
    co_return target.value_or(0);
}

// A refusal is a normal reply with a reason, not an error; errors are left for failed writes.
// Nothing has been written when a refusal is returned.
Task<Result<std::optional<Value>>> IssueFixService::extractComponent(QString file, int line,
                                                                     std::optional<QString> name,
                                                                     CommentMove comments)
{
    const std::optional<FixContext> fix = context();
    if (!fix)
        co_return std::nullopt;
    const QString* text = textIn(fix->contents, file);
    Value reply = Value::map();
    if (!text) {
        reply.toMap()->insert(Value(u"refused"_qs),
                              Value(u"no such file in the project: "_qs + file));
        co_return reply;
    }
    // The caller's line counts from 1 and the extractor's from 0, so 12 is passed as 11.
    const ExtractOutcome outcome =
        ComponentExtractor::shared()->extract(*text, fix->files(), file, line - 1, &fix->macroIndex,
                                              {.comments = comments, .name = std::move(name)});
    if (const auto* refused = std::get_if<ExtractRefused>(&outcome)) {
        reply.toMap()->insert(Value(u"refused"_qs), Value(refused->reason));
        co_return reply;
    }
    const ComponentExtraction& extraction = std::get<ComponentExtraction>(outcome);
    // The new component is written before the source that will use it, so a failure here leaves
    // the source as it was.
    auto writingComponent = fix->write(extraction.componentPath, extraction.componentSource);
    if (Result<void> written = co_await std::move(writingComponent); !written)
        co_return tl::unexpected(written.error());
    auto writingSource = fix->write(file, extraction.newSource);
    if (Result<void> written = co_await std::move(writingSource); !written)
        co_return tl::unexpected(written.error());
    reply.toMap()->insert(Value(u"summary"_qs), Value(extraction.summary()));
    reply.toMap()->insert(Value(u"created"_qs), pathList({extraction.componentPath}));
    reply.toMap()->insert(Value(u"changed"_qs), pathList({file}));
    co_return reply;
}

QStringList issueLines(const std::vector<QuorlIssue>& issues)
{
    QStringList lines;
    const int shown = std::min<int>(kContextLines, int(issues.size()));
    for (int i = 0; i < shown; ++i) {
        const QuorlIssue& issue = issues[std::size_t(i)];
        lines << issue.file + u':' + QString::number(issue.range.start.line + 1) + u':' +
                     QString::number(issue.range.start.column) + u' ' +
                     severityName(issue.severity) + u" [" + wireCode(issue.code) + u"] — " +
                     issue.message;
    }
    // With 23 issues the list has 20 issue lines and a last one saying "and 3 more"; with exactly
    // 20 there is no last line.
    if (int(issues.size()) > kContextLines)
        lines << u"… and "_qs + QString::number(int(issues.size()) - kContextLines) +
                     u" more (run quorl_diagnostics for the full list)";
    return lines;
}

} // namespace quorl
