#pragma once

// QuorlDocumentAnalyzer: analyses one markup document and returns its AnalysisResult with the
// findings of every check in place. It parses with positions, runs the validators of its chain in
// a fixed order, turns what the parser observed into findings, checks the elements against the
// vocabulary when it has one, and finally drops what the document's ignore directives silence.
//
// Two entries. analyze() is synchronous and loads no imports (for typing, when the document has
// no known path); it checks the elements last, on a mounted tree, and a failure while mounting
// ends that step silently. analyzeAsync() knows the document's path, loads imports through the
// loader and adds the checks that need them; it checks the elements first, without mounting, and
// turns a failed parse into a single parse_error finding.
//
// The collaborators are set at construction and never change; the catalogue and project-kind
// callbacks are asked at every analysis, so a long-lived analyzer sees the current project. The
// analyzer keeps no state between calls: several analyses may run at once, and a running
// analyzeAsync does not need the analyzer to stay alive. Used on the engine's thread that calls
// it; analyzeAsync resumes there. With `textChecksOnWorker` the text checks run meanwhile on a
// thread of Qt's shared pool (see TextCheckRun).

#include "analyzer/analysis_result.h"
#include "analyzer/element_checks.h"
#include "analyzer/validator_chain.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorofwd.h>

#include <functional>
#include <memory>

namespace quorl {

class BuilderRegistry;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;

struct QuorlDocumentAnalyzerOptions {
    // The element vocabulary. Without it neither the element checks nor the tree validators that
    // need the vocabulary run.
    std::shared_ptr<const BuilderRegistry> registry;
    // The open project's current catalogues; a callback may be absent or answer null.
    std::function<std::shared_ptr<const QuorlThemeCatalog>()> themeCatalog;
    std::function<std::shared_ptr<const QuorlAssetCatalog>()> assetCatalog;
    // The open project's kinds; "website" turns on the web checks.
    ProjectKindsSource projectKinds;
    std::function<std::shared_ptr<const QuorlFontCatalog>()> fontCatalog;
    // The validators run; tests put their own in.
    ValidatorChain validators = defaultValidatorChain();
    // Whether the text validators that may run off the engine do so, on a worker thread, while
    // this thread parses and checks the tree (the editor's analyses, where a keystroke waits for
    // them). The findings are the same either way, in the same order.
    bool textChecksOnWorker = false;
};

class QuorlDocumentAnalyzer {
public:
    using Options = QuorlDocumentAnalyzerOptions;

    QuorlDocumentAnalyzer();
    explicit QuorlDocumentAnalyzer(Options options);

    // Analyses the text without loading imports.
    [[nodiscard]] AnalysisResult analyze(const QString& source) const;

    // Analyses the document at `filePath`, loading its imports and data files through `loader`
    // (a null loader finds nothing). The findings of the element checks come first. When the
    // document does not parse (a loader error included) the result holds a single parse_error
    // finding.
    [[nodiscard]] QCoro::Task<AnalysisResult> analyzeAsync(QString source, QString filePath,
                                                           DocumentLoader loader) const;

    // "JsonData", "HttpData" and the vocabulary's variant containers: the elements whose outputs
    // arrive asynchronously.
    [[nodiscard]] QSet<QString> dataSourceNames() const;

    [[nodiscard]] const Options& options() const { return m_options; }

private:
    Options m_options;
};

} // namespace quorl
