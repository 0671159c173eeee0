#pragma once

// The validators the document analyzer runs, grouped by what they read, and the chain that holds
// one slot per validator. The analyzer calls the slots in its fixed order and skips empty ones, so
// a validator joins the analysis by filling its slot in defaultValidatorChain(); tests fill slots
// with fakes of their own.
//
// Validators are constant and stateless: each appends its findings to the list it is given and
// never removes or reorders findings; a text validator never reads them either, so that its
// findings may be gathered on a list of their own. They run on the analysing engine's thread,
// except the text validators that say they run off the engine, which an analysis may run on a
// worker; one instance may serve several analyses at once.

#include "analyzer/element_pass.h"
#include "analyzer/line_walk.h"
#include "base/result.h"
#include "diagnostics/source_map.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorofwd.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class ExtractComponentProvider;
class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlRootElement;
class QuorlThemeCatalog;
class SharedTreeFacts;
struct Diagnostic;

// Loads the text of the document at `path` (an import or a data file, normalised against the
// analysed document's folder): nothing when there is none, an error when it cannot be read.
using DocumentLoader = std::function<QCoro::Task<Result<std::optional<QString>>>(QString path)>;

// ---- Validator kinds, by input

// What the text validators read.
struct SourceText {
    const QString& source;
    const SourceMap& map;
    // The document's path when the analysis knows it (the asynchronous entry).
    std::optional<QString> filePath;
};

// Reads the source text only.
class SourceTextValidator {
public:
    virtual ~SourceTextValidator() = default;
    virtual void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const = 0;
    // Whether validate() reads nothing but its input, constant data and the expression function
    // table (no other engine state: no limits, no hooks), so that an analysis may run it on a
    // worker thread, with a snapshot of the table, while the engine's thread parses (see
    // TextCheckRun). Off by default: a validator that says yes must stay free of EngineContext.
    [[nodiscard]] virtual bool runsOffEngine() const { return false; }
    // For a validator that reads the text line by line: its pass over `text`, fed by one walk over
    // the lines shared with the other line checks of the analysis (see walkLines), which finds
    // what validate() finds. Null for a validator that reads the text its own way.
    [[nodiscard]] virtual std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const
    {
        (void)text;
        return nullptr;
    }
};

// What the tree validators may read besides the result.
struct DocumentFacts {
    const QString& source;
    // Names of the elements whose outputs arrive asynchronously.
    const QSet<QString>& dataSourceNames;
};

// Reads the parsed document; appends to the result's diagnostics.
class TreeValidator {
public:
    virtual ~TreeValidator() = default;
    virtual void validate(AnalysisResult& result, const DocumentFacts& facts) const = 0;
    // Whether the validator judges the tree as the parser left it, before mounting. Given a
    // mounted tree such a validator has to parse the document again; the synchronous entry, which
    // mounts before its late tree validators, spares it that by running it before mounting (see
    // ParsedTreeFindings).
    [[nodiscard]] virtual bool judgesParsedTree() const { return false; }
    // For a validator that reads the tree element by element: its pass over `result`, fed by one
    // walk over the elements shared with the other element checks of the run (see
    // walkElements), which finds what validate() finds. Null for a validator that reads the tree
    // its own way.
    [[nodiscard]] virtual std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const
    {
        (void)result;
        (void)facts;
        return nullptr;
    }
};

// Reads the parsed document with the element vocabulary; appends to the result's diagnostics.
class VocabularyTreeValidator {
public:
    virtual ~VocabularyTreeValidator() = default;
    virtual void validate(AnalysisResult& result, const BuilderRegistry& registry) const = 0;
    // The same within a run of several validators on one tree, reading what they share from
    // `shared`; by default validate(), for a validator that reads nothing they share.
    virtual void validateSharing(AnalysisResult& result, const BuilderRegistry& registry,
                                 SharedTreeFacts& shared) const
    {
        (void)shared;
        validate(result, registry);
    }
    // As TreeValidator::elementCheck.
    [[nodiscard]] virtual std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const BuilderRegistry& registry) const
    {
        (void)result;
        (void)registry;
        return nullptr;
    }
};

// What the data-shape check reads: it loads the data files the document names.
struct DataShapeInput {
    std::shared_ptr<QuorlRootElement> root;
    QString source;
    SourceMap map;
    DocumentLoader loader;
    QSet<QString> dataSourceNames;
};

// Asynchronous: completes with its findings, which the analyzer appends.
class AsyncDocumentValidator {
public:
    virtual ~AsyncDocumentValidator() = default;
    [[nodiscard]] virtual QCoro::Task<std::vector<Diagnostic>>
    validate(DataShapeInput input) const = 0;
};

// Validators made per analysis around one project catalogue. The asset factory is given a null
// catalogue when the analysis has none: the validator then treats the project as having no assets.
using FontValidatorFactory = std::function<std::shared_ptr<const SourceTextValidator>(
    std::shared_ptr<const QuorlFontCatalog> catalog)>;
using ThemeValidatorFactory = std::function<std::shared_ptr<const SourceTextValidator>(
    std::shared_ptr<const QuorlThemeCatalog> catalog)>;
using AssetValidatorFactory = std::function<std::shared_ptr<const SourceTextValidator>(
    std::shared_ptr<const QuorlAssetCatalog> catalog)>;

// ---- The chain

// One slot per validator, empty until that validator exists. The order of the members is not the
// order of the run: the analyzer fixes that.
struct ValidatorChain {
    // On the source text
    std::shared_ptr<const SourceTextValidator> expressionSyntax;
    std::shared_ptr<const SourceTextValidator> expressionCall;
    std::shared_ptr<const SourceTextValidator> expressionVariable;
    std::shared_ptr<const SourceTextValidator> redundantBraces;
    std::shared_ptr<const SourceTextValidator> operatorType;
    std::shared_ptr<const SourceTextValidator> unclosedList;
    std::shared_ptr<const SourceTextValidator> importChild;
    std::shared_ptr<const SourceTextValidator> macroSlotDeclaration;
    std::shared_ptr<const SourceTextValidator> sceneRoots;
    std::shared_ptr<const SourceTextValidator> fileLength;
    std::shared_ptr<const SourceTextValidator> duplicateObject;
    std::shared_ptr<const SourceTextValidator> childSlot;
    std::shared_ptr<const SourceTextValidator> nullAsString;
    std::shared_ptr<const SourceTextValidator> flatInterpolation;

    // On the source text, around a project catalogue
    FontValidatorFactory fontFamily;
    ThemeValidatorFactory themeToken;
    AssetValidatorFactory assetRef;

    // On the parsed document
    std::shared_ptr<const TreeValidator> macroCall;
    std::shared_ptr<const TreeValidator> duplicateAnchor;
    std::shared_ptr<const TreeValidator> duplicateName;
    std::shared_ptr<const TreeValidator> lifecycleSlots;
    std::shared_ptr<const TreeValidator> scaffoldSlots;
    std::shared_ptr<const TreeValidator> decorationConflict;
    std::shared_ptr<const TreeValidator> borderStyle;
    std::shared_ptr<const TreeValidator> visibilityInsteadOfIf;
    std::shared_ptr<const TreeValidator> scene;
    std::shared_ptr<const TreeValidator> videoDoubleControls;
    std::shared_ptr<const TreeValidator> authorWeb;
    std::shared_ptr<const TreeValidator> inertHandler;

    // On the parsed document with the vocabulary
    std::shared_ptr<const VocabularyTreeValidator> singleChild;
    std::shared_ptr<const VocabularyTreeValidator> unexpectedChild;
    std::shared_ptr<const VocabularyTreeValidator> duplicateId;
    std::shared_ptr<const VocabularyTreeValidator> sliverPlacement;
    std::shared_ptr<const VocabularyTreeValidator> viewportIntrinsics;
    std::shared_ptr<const VocabularyTreeValidator> nestedScroller;

    // Asynchronous, reading data files
    std::shared_ptr<const AsyncDocumentValidator> dataShape;
};

// The validators in force. `planner` names, in file_too_long findings, the components a shrink
// would extract; without one the finding advises splitting by hand.
[[nodiscard]] ValidatorChain
defaultValidatorChain(std::shared_ptr<const ExtractComponentProvider> planner = nullptr);

// ---- Running groups of slots (the analyzer's steps)

// The text validators that both entries run, in their order: expressionSyntax to
// flatInterpolation (the empty slots left out). Their findings come right before those of the
// storage-key validators.
[[nodiscard]] std::vector<std::shared_ptr<const SourceTextValidator>>
commonTextValidators(const ValidatorChain& chain);

// macroCall, duplicateAnchor and duplicateName (the storage keys), after the common text
// validators' findings.
void runStorageKeyValidators(const ValidatorChain& chain, AnalysisResult& result,
                             const DocumentFacts& facts);

// lifecycleSlots, then scaffoldSlots.
void runSlotValidators(const ValidatorChain& chain, AnalysisResult& result,
                       const DocumentFacts& facts);

// Findings made ahead of their validator's turn, on the tree as the parser left it, by the late
// validators that judge that tree (TreeValidator::judgesParsedTree); none for a validator that was
// not run early.
struct ParsedTreeFindings {
    std::optional<std::vector<Diagnostic>> inertHandler;
};

// Runs the late tree validators that judge the parsed tree (of them, inertHandler) on `result`,
// which must not be mounted yet, and keeps their findings apart from the result's.
[[nodiscard]] ParsedTreeFindings findingsOnParsedTree(const ValidatorChain& chain,
                                                      const AnalysisResult& result,
                                                      const DocumentFacts& facts);

// The tree validators that end the element checks, in their order: singleChild, unexpectedChild,
// duplicateId, sliverPlacement, viewportIntrinsics, decorationConflict, borderStyle,
// visibilityInsteadOfIf, scene, nestedScroller, videoDoubleControls, authorWeb, inertHandler. A
// validator whose findings `early` holds is not run again: those findings are added in its place.
void runTreeValidatorsAfterElementChecks(const ValidatorChain& chain, AnalysisResult& result,
                                         const DocumentFacts& facts,
                                         const BuilderRegistry& registry,
                                         const ParsedTreeFindings* early = nullptr);

} // namespace quorl
