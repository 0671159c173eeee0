#pragma once

// Runs the markup analyzer over a document 200 ms after its last change and publishes the
// result through the document. A document with a path is analysed with its imports resolved
// (through the document's import loader); an untitled one without. Documents of other languages
// are not analysed, and lose an earlier result.
//
// The analyzer is made again only when the registry in force is another object. A result of an
// analysis that a newer one has overtaken is dropped, so an older text's findings never replace
// a newer text's.
//
// Owned by its document; used on its engine's thread, on its clock.

#include "analyzer/validator_chain.h"
#include "async/lifetime.h"
#include "async/task.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class ExtractComponentProvider;
class QuorlDocumentAnalyzer;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;

// What an analysis needs of the project; each callback may be absent or answer null.
struct AnalysisProviders {
    std::function<std::shared_ptr<const BuilderRegistry>()> registry;
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog;
    std::function<QSet<QString>()> projectKinds;
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog;
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog;
    // Names the components a shrink of an over-long document would extract; may be null.
    std::shared_ptr<const ExtractComponentProvider> planner;
};

class AnalysisScheduler {
public:
    static constexpr Duration delay = Duration::fromMilliseconds(200);
    using ResultRef = std::shared_ptr<const AnalysisResult>;

    AnalysisScheduler(AnalysisProviders providers, std::function<QString()> text,
                      std::function<std::optional<QString>()> path, DocumentLoader importLoader,
                      std::function<void()> onResult);
    ~AnalysisScheduler();
    AnalysisScheduler(const AnalysisScheduler&) = delete;
    AnalysisScheduler& operator=(const AnalysisScheduler&) = delete;

    // (Re)starts the delay.
    void schedule();
    // Analyses the current text now, synchronously, without imports and whatever the language;
    // keeps and returns the result without notifying. A pending run stays pending.
    ResultRef analyzeNow();
    void dispose();

    // The latest result, or null.
    [[nodiscard]] const ResultRef& result() const { return m_result; }
    // The latest result of an analysis that resolved imports, or null.
    [[nodiscard]] const ResultRef& importScope() const { return m_importScope; }
    [[nodiscard]] bool isPending() const { return m_timer.isActive(); }
    // How many analyses have run (for tests and benchmarks).
    [[nodiscard]] int runCount() const { return m_runs; }

private:
    [[nodiscard]] Task<> run();
    [[nodiscard]] std::shared_ptr<const QuorlDocumentAnalyzer> analyzer();

    AnalysisProviders m_providers;
    std::function<QString()> m_text;
    std::function<std::optional<QString>()> m_path;
    DocumentLoader m_importLoader;
    std::function<void()> m_onResult;

    std::shared_ptr<const BuilderRegistry> m_registry;
    std::shared_ptr<const QuorlDocumentAnalyzer> m_analyzer;
    Timer m_timer;
    ResultRef m_result;
    ResultRef m_importScope;
    int m_generation = 0;
    int m_runs = 0;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
