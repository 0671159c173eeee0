/*
 * Keeps the diagnostics hub filled with the issues of the whole project. A folder change leads
 * through a debounce to sweep, which runs one pass at a time; a pass loads the project's sources,
 * analyzes them file by file, publishes the issues of each, then the project-wide advisories, and
 * finally empties the entries of files that are gone. The passes are coroutines on the engine
 * thread, so the sweeper can be destroyed while one is suspended. For that reason each wait is
 * guarded by the lifetime, and no member may be touched once a guard comes back empty.
 */
#include "editor/project_diagnostics_sweeper.h"

#include "analyzer/actions/code_action_provider.h"
#include "code_editor/diagnostics_hub.h"
#include "mcp_tools/actions/fix_sweep.h"
#include "watch/folder_watch.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace quorl {

// Named rather than anonymous: the unity build compiles the editor's sources together.
namespace sweep_steps {

// How long a pass works on the engine thread before it lets the loop run.
constexpr qint64 kSliceMillis = 4;

// The analyzer's import loader over the project's import loader.
DocumentLoader documentLoaderOf(ProjectSourceLoader loader)
{
    // The text is looked up at once and passed to the inner coroutine as a parameter, not a
    // capture: parameters live in the coroutine's frame, while captures would die with the
    // temporary lambda. Without a loader, imports resolve to nothing.
    return [loader = std::move(loader)](QString path) {
        return [](std::optional<QString> text) -> QCoro::Task<Result<std::optional<QString>>> {
            co_return text;
        }(loader ? loader(path) : std::nullopt);
    };
}

// Converts the analyzer's findings into hub issues, each with the titles of its available fixes.
// Without a provider the issues carry no fixes; a diagnostic that fromDiagnostic turns into
// nothing is dropped.
std::vector<QuorlIssue> issuesOf(const AnalysisResult& analysis, const QString& file,
                                 const CodeActionProvider* actions)
{
    std::vector<QuorlIssue> issues;
    for (const Diagnostic& diagnostic : analysis.diagnostics) {
        std::vector<IssueFix> fixes;
        if (actions) {
            for (const CodeAction& action : actions->getActions(diagnostic))
                fixes.push_back({action.title});
        }
        if (std::optional<QuorlIssue> issue =
                QuorlIssue::fromDiagnostic(diagnostic, file, std::move(fixes)))
            issues.push_back(std::move(*issue));
    }
    return issues;
}

} // namespace sweep_steps

using namespace sweep_steps;

ProjectDiagnosticsSweeper::ProjectDiagnosticsSweeper(Options options)
    : m_options(std::move(options))
{}

// Ending the lifetime makes pending guards yield nothing, which is how a suspended sweep learns
// that it must stop.
ProjectDiagnosticsSweeper::~ProjectDiagnosticsSweeper()
{
    m_lifetime.end();
}

// Moves the watch to another folder; an empty path just stops watching. It starts no sweep itself.
// The path is remembered even if the watch fails, so repeating the same path does not try again.
void ProjectDiagnosticsSweeper::watchProject(const QString& path)
{
    if (m_watchedPath == path)
        return;
    // The listener is cancelled before the watch it listens to is destroyed.
    m_changes.cancel();
    m_watch.reset();
    m_watchedPath = path;
    if (path.isEmpty() || !QFileInfo(path).isDir() || !m_options.watcher)
        return;
    // A watch that cannot start leaves the project unwatched; the sweeps asked for still run.
    Result<std::unique_ptr<FolderWatch>> watch = m_options.watcher->watch(path);
    if (!watch)
        return;
    m_watch = std::move(*watch);
    // The subscription ends with the sweeper, so the listener never outlives it.
    m_changes = m_watch->changes().listen([this](const FolderChanges& changes) {
        // One relevant change is enough for the whole batch, hence the return. A rescan counts
        // whatever its path.
        for (const FolderChange& change : changes) {
            if (change.path.endsWith(u".quorl") || change.kind == FolderChangeKind::Rescan) {
                scheduleSweep();
                return;
            }
        }
    });
}

void ProjectDiagnosticsSweeper::scheduleSweep()
{
    m_debounce.run(m_lifetime.watch().bind([this] {
        auto sweeping = sweep();
        (void)std::move(sweeping).then([](Result<void> swept) {
            if (!swept)
                qWarning("[diagnostics] the project sweep failed: %s",
                         qPrintable(swept.error().message));
        });
    }));
}

// Runs passes until no request is left over. A call made during a pass only leaves a note and
// returns success at once, so its completion does not mean the project has been swept. Three such
// calls lead to a single further pass, since they set the same flag.
Task<Result<void>> ProjectDiagnosticsSweeper::sweep()
{
    const QString root = m_options.inputs.currentRoot();
    const QString registryRoot = m_options.registryRoot ? m_options.registryRoot() : root;
    // The registry still belongs to the project before: its checks would be the wrong ones.
    if (!root.isEmpty() && registryRoot != root)
        co_return Result<void>();
    if (m_running) {
        m_again = true;
        co_return Result<void>();
    }
    // Held in the coroutine's own frame, so it can still be asked after the sweeper is gone.
    const LifetimeWatch watch = m_lifetime.watch();
    m_running = true;
    do {
        // Cleared before the pass, not after it, or a request arriving while the pass is suspended
        // would be lost.
        m_again = false;
        auto passing = watch.guard(runPass());
        std::optional<Result<void>> passed = co_await std::move(passing);
        // The sweeper no longer exists here, so even m_running must be left alone.
        if (!passed)
            co_return Result<void>();
        if (!*passed) {
            m_running = false;
            m_again = false;
            co_return std::move(*passed);
        }
    } while (m_again);
    m_running = false;
    co_return Result<void>();
}

Task<Result<void>> ProjectDiagnosticsSweeper::runPass()
{
    ++m_passes;
    const ProjectDiagnosticsInputs& inputs = m_options.inputs;
    const QString root = inputs.currentRoot();
    if (root.isEmpty())
        co_return Result<void>();
    const ContentProviderRef provider = inputs.currentProvider();
    // The sources are loaded once for the whole pass, and imports are resolved over the same
    // contents.
    ProjectContents contents = loadProjectContents(provider, root, inputs.limits);
    const DocumentLoader loader =
        documentLoaderOf(projectImportLoader(contents, provider, root, inputs.limits));
    const QuorlDocumentAnalyzer analyzer(inputs.analyzerOptions());
    const std::shared_ptr<const BuilderRegistry> registry = inputs.currentRegistry();
    const std::optional<CodeActionProvider> actions =
        registry ? std::optional<CodeActionProvider>(CodeActionProvider(registry)) : std::nullopt;
    const LifetimeWatch watch = m_lifetime.watch();
    QSet<QString> files;
    QElapsedTimer slice;
    slice.start();
    for (const auto& [file, text] : contents) {
        files.insert(file);
        auto analysing = watch.guard(analyzer.analyzeAsync(text, file, loader));
        std::optional<AnalysisResult> analysis = co_await std::move(analysing);
        if (!analysis)
            co_return Result<void>();
        m_options.hub->publish(IssueOrigin::analyzer, file,
                               issuesOf(*analysis, file, actions ? &*actions : nullptr));
        // A large project is swept in slices, so that typing never waits for the whole pass.
        if (slice.elapsed() >= kSliceMillis) {
            auto resting = watch.guard(delay(Duration{0}));
            if (!co_await std::move(resting))
                co_return Result<void>();
            slice.restart();
        }
    }
    publishAdvisories(root, contents);
    // Publishing an empty list removes what an earlier pass reported: if it saw a and b and this
    // one sees b and c, a is emptied. The set is replaced only afterwards, as it is the record
    // being compared.
    for (const QString& file : std::as_const(m_lastFiles)) {
        if (!files.contains(file))
            m_options.hub->publish(IssueOrigin::analyzer, file, {});
    }
    m_lastFiles = std::move(files);
    co_return Result<void>();
}

// Advisories are replaced as a whole, so clearing the origin first is enough to drop outdated ones
// without tracking files. Nothing here suspends, so the input may borrow the contents held by the
// running pass.
void ProjectDiagnosticsSweeper::publishAdvisories(const QString& root,
                                                  const ProjectContents& contents)
{
    DiagnosticsHub& hub = *m_options.hub;
    hub.clearOrigin(IssueOrigin::advisory);
    const ProjectDiagnosticsInputs& inputs = m_options.inputs;
    const QSet<QString> kinds = inputs.projectKinds ? inputs.projectKinds() : QSet<QString>();
    const ProjectAdvisoryInput input{.root = root,
                                     .contents = &contents,
                                     .registry = inputs.currentRegistry(),
                                     .isWebsite = kinds.contains(u"website"_qs),
                                     .outdatedVendored = m_options.outdatedVendored,
                                     .limits = inputs.limits};
    for (auto& [file, issues] : projectAdvisories(input))
        hub.publish(IssueOrigin::advisory, file, std::move(issues));
}

} // namespace quorl
