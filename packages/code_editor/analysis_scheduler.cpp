/*
 * Keeps a document's analysis result current. Each schedule() restarts a timer that leads to
 * run(), which drops the results for other languages, analyses untitled text synchronously, and
 * awaits an analysis with imports for text that has a path. Because that await lets other runs
 * start, each run takes a generation number and publishes only if it is still the newest. The
 * analyzer is cached and shared by the timed and the immediate analysis.
 */
#include "code_editor/analysis_scheduler.h"

#include "analyzer/analysis_result.h"
#include "analyzer/document_analyzer.h"
#include "code_editor/editor_language.h"

#include <exception>

namespace quorl {

AnalysisScheduler::AnalysisScheduler(AnalysisProviders providers, std::function<QString()> text,
                                     std::function<std::optional<QString>()> path,
                                     DocumentLoader importLoader, std::function<void()> onResult)
    : m_providers(std::move(providers))
    , m_text(std::move(text))
    , m_path(std::move(path))
    , m_importLoader(std::move(importLoader))
    , m_onResult(std::move(onResult))
{}

AnalysisScheduler::~AnalysisScheduler() = default;

void AnalysisScheduler::schedule()
{
    if (m_disposed)
        return;
    m_timer = Timer::singleShot(delay, [this] { (void)run(); });
}

// A failed analysis returns null and leaves the stored result as it was. After dispose() the
// analysis still runs and is returned, but it is not stored.
AnalysisScheduler::ResultRef AnalysisScheduler::analyzeNow()
{
    ResultRef result;
    try {
        result = std::make_shared<const AnalysisResult>(analyzer()->analyze(m_text()));
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!m_disposed)
        m_result = result;
    return result;
}

// The flag stops later schedule() and run() calls, the cancel stops a waiting timer, and ending
// the lifetime reaches a run suspended in its analysis.
void AnalysisScheduler::dispose()
{
    m_disposed = true;
    m_timer.cancel();
    m_lifetime.end();
}

Task<> AnalysisScheduler::run()
{
    if (m_disposed)
        co_return;
    const std::optional<QString> path = m_path();
    if (editorLanguageForPath(path) != EditorLanguage::quorl) {
        // Notifies only when there was something to drop, so repeated runs on another language
        // stay silent.
        if (m_result || m_importScope) {
            m_result = nullptr;
            m_importScope = nullptr;
            m_onResult();
        }
        co_return;
    }
    const int generation = ++m_generation;
    ++m_runs;
    // The local reference keeps this analyzer alive across the await, even if a registry change
    // replaces the cached one meanwhile.
    const std::shared_ptr<const QuorlDocumentAnalyzer> analyzing = analyzer();
    if (!path) {
        // The result replaced is released only after the new one is published: freeing the
        // tree of a long document takes a while, and the findings need not wait for it.
        const ResultRef replaced = m_result;
        try {
            m_result = std::make_shared<const AnalysisResult>(analyzing->analyze(m_text()));
        } catch (const std::exception&) {
            m_result = nullptr;
        }
        m_onResult();
        co_return;
    }
    const LifetimeWatch alive = m_lifetime.watch();
    std::optional<AnalysisResult> analysed;
    try {
        auto analysis = m_lifetime.guard(analyzing->analyzeAsync(m_text(), *path, m_importLoader));
        std::optional<AnalysisResult> outcome = co_await std::move(analysis);
        if (!outcome)
            co_return;
        analysed = std::move(outcome);
    } catch (const std::exception&) {
        // No result: the previous one goes too.
    }
    // The lifetime test comes first because m_generation is a member and may be read only while
    // the scheduler exists. If run 4 is still waiting when run 5 starts, run 4 resumes with 4
    // against 5 and is dropped.
    if (!alive.alive() || generation != m_generation)
        co_return;
    // Released after publishing, as above.
    const ResultRef replaced = m_result;
    const ResultRef replacedScope = m_importScope;
    if (analysed) {
        m_result = std::make_shared<const AnalysisResult>(std::move(*analysed));
        m_importScope = m_result;
    } else {
        // m_importScope is left alone here, so the last successfully resolved imports stay
        // available after a failure.
        m_result = nullptr;
    }
    m_onResult();
}

std::shared_ptr<const QuorlDocumentAnalyzer> AnalysisScheduler::analyzer()
{
    std::shared_ptr<const BuilderRegistry> registry =
        m_providers.registry ? m_providers.registry() : nullptr;
    // Registries are compared by identity, not content. m_registry also owns the object, so a new
    // registry cannot reuse its address and pass for the old one.
    if (m_analyzer && registry == m_registry)
        return m_analyzer;
    QuorlDocumentAnalyzer::Options options;
    options.registry = registry;
    // Unlike the registry, these providers are handed on without being called here, so a change in
    // what they answer does not cause a rebuild.
    options.themeCatalog = m_providers.themeCatalog;
    options.projectKinds = m_providers.projectKinds;
    options.fontCatalog = m_providers.fontCatalog;
    options.assetCatalog = m_providers.assetCatalog;
    options.validators = defaultValidatorChain(m_providers.planner);
    options.textChecksOnWorker = true;
    m_analyzer = std::make_shared<const QuorlDocumentAnalyzer>(std::move(options));
    m_registry = std::move(registry);
    return m_analyzer;
}

} // namespace quorl
