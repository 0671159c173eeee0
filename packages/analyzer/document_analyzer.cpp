#include "analyzer/document_analyzer.h"

#include "analyzer/analyzing_observer.h"
#include "analyzer/diagnostic_suppressions.h"
#include "analyzer/parser_findings.h"
#include "analyzer/text_check_run.h"
#include "analyzer/unclosed_recovery.h"
#include "async/task.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/builder_registry.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

QSet<QString> dataSourceNamesFor(const BuilderRegistry* registry)
{
    QSet<QString> names{QStringLiteral("JsonData"), QStringLiteral("HttpData")};
    if (registry) {
        for (const QString& name : registry->variantContainerNames())
            names.insert(name);
    }
    return names;
}

void runElementChecksWithTreeValidators(const QuorlDocumentAnalyzerOptions& options,
                                        AnalysisResult& result, const QString& source,
                                        const DocumentFacts& facts,
                                        const ParsedTreeFindings* early = nullptr)
{
    runElementChecks(result, source, *options.registry, options.projectKinds);
    runTreeValidatorsAfterElementChecks(options.validators, result, facts, *options.registry,
                                        early);
}

// The validator the factory makes around the project's current catalogue; none without a factory,
// a catalogue callback or a catalogue.
template <class Factory, class CatalogSource>
std::shared_ptr<const SourceTextValidator> aroundCatalogue(const Factory& factory,
                                                           const CatalogSource& catalog)
{
    if (!factory || !catalog)
        return nullptr;
    if (auto current = catalog())
        return factory(std::move(current));
    return nullptr;
}

// Without a catalogue the factory gets null: the project then has no assets.
std::shared_ptr<const SourceTextValidator>
assetRefValidator(const QuorlDocumentAnalyzerOptions& options)
{
    if (!options.validators.assetRef)
        return nullptr;
    return options.validators.assetRef(options.assetCatalog ? options.assetCatalog() : nullptr);
}

// The text checks of an analysis: group 0 the common text validators, group 1 the catalogue
// validators in the order the entry runs them.
enum TextGroup : std::size_t { commonText = 0, catalogueText = 1 };

TextCheckRun startTextChecks(const QuorlDocumentAnalyzerOptions& options,
                             TextCheckRun::Group catalogueValidators, const QString& source,
                             std::optional<QString> filePath)
{
    return TextCheckRun({commonTextValidators(options.validators), std::move(catalogueValidators)},
                        source, std::move(filePath),
                        options.textChecksOnWorker ? TextCheckRun::Workers::shared
                                                   : TextCheckRun::Workers::none);
}

// Collects a group of text findings and puts it at `at`.
void insertTextFindings(TextCheckRun& textChecks, TextGroup group, const SourceText& text,
                        std::vector<Diagnostic>& diagnostics, std::size_t at)
{
    std::vector<Diagnostic> findings;
    textChecks.collect(group, text, findings);
    diagnostics.insert(diagnostics.begin() + std::ptrdiff_t(at),
                       std::make_move_iterator(findings.begin()),
                       std::make_move_iterator(findings.end()));
}

void applySuppressions(AnalysisResult& result, const QString& source)
{
    const DiagnosticSuppressions suppressions = DiagnosticSuppressions::parse(source);
    if (suppressions.isEmpty())
        return;
    std::erase_if(result.diagnostics, [&suppressions](const Diagnostic& diagnostic) {
        return suppressions.suppresses(diagnostic.code, diagnostic.range.start.line);
    });
}

// The loader of an analysis given none: no document exists.
Task<Result<std::optional<QString>>> loadNoDocument(QString)
{
    co_return std::optional<QString>();
}

// The braces and strings the recovery cut at their line end, where they stand.
void addUnclosedFindings(AnalysisResult& result, const UnclosedRecovery& recovery)
{
    for (const UnclosedOpener& opener : recovery.openers)
        result.diagnostics.push_back(
            unclosedOpenerFinding(result.sourceMap(), opener.offset, opener.opener));
}

// The result of a document that does not parse: one parse_error finding and nothing else.
AnalysisResult parseFailure(const QString& message, SourceMap map, const QString& filePath)
{
    QuorlParseOptions emptyParse;
    emptyParse.sourcePath = filePath;
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(QString(), emptyParse);
    const SourceRange start = SourceRange::point(map.locationForOffset(0));
    std::vector<Diagnostic> diagnostics{Diagnostic{DiagnosticSeverity::error, start, message,
                                                   QStringLiteral("parse_error"), std::nullopt}};
    return AnalysisResult(nullptr, std::move(root), std::move(map), std::move(diagnostics));
}

Task<AnalysisResult> analyzeDocumentAsync(QuorlDocumentAnalyzerOptions options, QString written,
                                          QString filePath, DocumentLoader loader)
{
    const UnclosedRecovery recovery = recoverUnclosedOpeners(written);
    const QString& source = recovery.text;
    TextCheckRun textChecks =
        startTextChecks(options,
                        {aroundCatalogue(options.validators.themeToken, options.themeCatalog),
                         aroundCatalogue(options.validators.fontFamily, options.fontCatalog),
                         assetRefValidator(options)},
                        source, filePath);
    SourceMap map = SourceMap::fromString(source);
    AnalyzingObserver observer;
    // About one element a line of the page (its imports are not recorded).
    observer.ranges->reserve(std::size_t(map.lineCount()));
    QuorlImportParseOptions parseOptions;
    parseOptions.observer = &observer;
    if (!loader)
        loader = loadNoDocument;
    // A loader that fails (a document that exists but cannot be read) fails the parse. The task
    // is named so that no temporary of the call lives across the suspension (g++ 12 may destroy
    // such temporaries twice).
    Task<Result<std::shared_ptr<QuorlRootElement>>> parsing =
        QuorlElementParser::asyncFromString(source, filePath, loader, parseOptions);
    Result<std::shared_ptr<QuorlRootElement>> parsed = co_await std::move(parsing);
    if (!parsed)
        co_return parseFailure(parsed.error().message, std::move(map), filePath);

    std::shared_ptr<QuorlRootElement> root = *parsed;
    AnalysisResult result(observer.ranges, root, map, {}, observer.paramLineOwners);
    const QSet<QString> dataSources = dataSourceNamesFor(options.registry.get());
    const DocumentFacts facts{source, dataSources};
    const SourceText text{source, map, filePath};

    if (options.registry)
        runElementChecksWithTreeValidators(options, result, source, facts);
    textChecks.collect(commonText, text, result.diagnostics);
    runStorageKeyValidators(options.validators, result, facts);
    textChecks.collect(catalogueText, text, result.diagnostics);
    addParserFindings(result, observer, filePath, source);
    addUnclosedFindings(result, recovery);
    if (options.validators.dataShape) {
        // Named, as above.
        DataShapeInput shapeInput{root, source, map, loader, dataSources};
        Task<std::vector<Diagnostic>> shapeCheck =
            options.validators.dataShape->validate(std::move(shapeInput));
        std::vector<Diagnostic> shapeFindings = co_await std::move(shapeCheck);
        result.diagnostics.insert(result.diagnostics.end(),
                                  std::make_move_iterator(shapeFindings.begin()),
                                  std::make_move_iterator(shapeFindings.end()));
    }
    runSlotValidators(options.validators, result, facts);
    applySuppressions(result, written);
    co_return result;
}

} // namespace

QuorlDocumentAnalyzer::QuorlDocumentAnalyzer()
    : QuorlDocumentAnalyzer(Options())
{}

QuorlDocumentAnalyzer::QuorlDocumentAnalyzer(Options options)
    : m_options(std::move(options))
{}

QSet<QString> QuorlDocumentAnalyzer::dataSourceNames() const
{
    return dataSourceNamesFor(m_options.registry.get());
}

AnalysisResult QuorlDocumentAnalyzer::analyze(const QString& written) const
{
    const UnclosedRecovery recovery = recoverUnclosedOpeners(written);
    const QString& source = recovery.text;
    TextCheckRun textChecks =
        startTextChecks(m_options,
                        {aroundCatalogue(m_options.validators.fontFamily, m_options.fontCatalog),
                         aroundCatalogue(m_options.validators.themeToken, m_options.themeCatalog)},
                        source, std::nullopt);
    AnalyzingObserver observer;
    AnalysisResult result = AnalyzingParser::parse(source, &observer);
    const SourceMap& map = result.sourceMap();
    const QSet<QString> dataSources = dataSourceNames();
    const DocumentFacts facts{source, dataSources};
    const SourceText text{source, map, std::nullopt};
    // Mounting changes the tree that the late validators read, and some of them judge the tree
    // as parsed: they run now, on the untouched tree, rather than on a second parse later.
    const ParsedTreeFindings parsedTreeFindings =
        m_options.registry ? findingsOnParsedTree(m_options.validators, result, facts)
                           : ParsedTreeFindings();

    // The text findings come first and after the storage keys; they are collected last, so that
    // a worker has the whole analysis to make them, and put in those places then (no step in
    // between reads the findings).
    const std::size_t commonTextAt = result.diagnostics.size();
    runStorageKeyValidators(m_options.validators, result, facts);
    const std::size_t catalogueTextAt = result.diagnostics.size();
    runSlotValidators(m_options.validators, result, facts);
    addParserFindings(result, observer, QString(), source);
    addUnclosedFindings(result, recovery);

    // The element checks read settled values; a tree that cannot be mounted is not checked.
    if (m_options.registry && result.root() && mountSubtree(result.root()))
        runElementChecksWithTreeValidators(m_options, result, source, facts, &parsedTreeFindings);

    insertTextFindings(textChecks, catalogueText, text, result.diagnostics, catalogueTextAt);
    insertTextFindings(textChecks, commonText, text, result.diagnostics, commonTextAt);
    applySuppressions(result, written);
    return result;
}

Task<AnalysisResult> QuorlDocumentAnalyzer::analyzeAsync(QString source, QString filePath,
                                                         DocumentLoader loader) const
{
    // The task holds its own copy of the collaborators, so it may outlive the analyzer.
    return analyzeDocumentAsync(m_options, std::move(source), std::move(filePath),
                                std::move(loader));
}

} // namespace quorl
