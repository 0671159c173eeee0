/*
 * Fills the default validator chain and runs its slots in groups over an analysis result. The text
 * validators are only listed here for the caller to run, while the tree validators are run on the
 * spot, either one after another or through a TreeRun, which feeds several of them from a single
 * walk over the elements. In both cases findings land in the order in which the validators are
 * named, whatever the order of the work. findingsOnParsedTree() may be called before the tree is
 * mounted, and its outcome is then passed to runTreeValidatorsAfterElementChecks(), which adds
 * those findings in the validator's usual place.
 */
#include "analyzer/validator_chain.h"

#include "analyzer/analysis_result.h"
#include "analyzer/asset_ref_validator.h"
#include "analyzer/author_web_validator.h"
#include "analyzer/border_style_validator.h"
#include "analyzer/child_slot_validator.h"
#include "analyzer/data_shape_validator.h"
#include "analyzer/decoration_conflict_validator.h"
#include "analyzer/duplicate_anchor_validator.h"
#include "analyzer/duplicate_id_validator.h"
#include "analyzer/duplicate_name_validator.h"
#include "analyzer/duplicate_object_validator.h"
#include "analyzer/expression_call_validator.h"
#include "analyzer/expression_syntax_validator.h"
#include "analyzer/expression_variable_validator.h"
#include "analyzer/file_length_validator.h"
#include "analyzer/flat_interpolation_validator.h"
#include "analyzer/font_family_validator.h"
#include "analyzer/import_child_validator.h"
#include "analyzer/inert_handler_validator.h"
#include "analyzer/lifecycle_slots_validator.h"
#include "analyzer/macro_call_validator.h"
#include "analyzer/macro_slot_declaration_validator.h"
#include "analyzer/nested_scroller_validator.h"
#include "analyzer/null_as_string_validator.h"
#include "analyzer/operator_type_validator.h"
#include "analyzer/redundant_braces_validator.h"
#include "analyzer/scaffold_slots_validator.h"
#include "analyzer/scene_roots_validator.h"
#include "analyzer/scene_validator.h"
#include "analyzer/shared_tree_facts.h"
#include "analyzer/single_child_validator.h"
#include "analyzer/sliver_placement_validator.h"
#include "analyzer/theme_token_validator.h"
#include "analyzer/unclosed_list_validator.h"
#include "analyzer/unexpected_child_validator.h"
#include "analyzer/video_double_controls_validator.h"
#include "analyzer/viewport_intrinsics_validator.h"
#include "analyzer/visibility_instead_of_if_validator.h"
#include "diagnostics/diagnostic.h"

#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

namespace {

// Runs each validator directly on the result, so every one reads the tree for itself and its
// findings follow those of the validator before it. Empty slots arrive as null pointers and are
// skipped.
void runTree(std::initializer_list<const TreeValidator*> validators, AnalysisResult& result,
             const DocumentFacts& facts)
{
    for (const TreeValidator* validator : validators) {
        if (validator)
            validator->validate(result, facts);
    }
}

// Adds the findings made early in the validator's place, or runs it.
void runTreeOrAddEarly(const TreeValidator* validator,
                       const std::optional<std::vector<Diagnostic>>& early, AnalysisResult& result,
                       const DocumentFacts& facts)
{
    // What counts is that the list is present, not that it has entries. A validator that ran early
    // and found nothing left an empty list, which adds nothing here and still keeps the validator
    // from running twice.
    if (early) {
        result.diagnostics.insert(result.diagnostics.end(), early->begin(), early->end());
        return;
    }
    if (validator)
        validator->validate(result, facts);
}

// A run of validators on one tree, in their order. Each has a turn: an element check, fed by
// the one walk over the elements that the run makes first, with its findings kept apart until
// its turn; or a step run in its turn, for a validator that reads the tree its own way. No
// validator reads the findings of another, so the walk may go first.
class TreeRun {
public:
    // Only a reference is kept, so the result must outlive the run.
    explicit TreeRun(AnalysisResult& result)
        : m_result(result)
    {}

    // The validator's check, or, when it has none, `step`.
    void add(std::unique_ptr<ElementCheck> check, std::function<void()> step)
    {
        // The reference into the vector holds only until the next turn is added, so the turn is
        // filled in at once.
        Turn& turn = m_turns.emplace_back();
        turn.check = std::move(check);
        // A turn holds either a check or a step. When there is a check the step is dropped,
        // otherwise the same findings would be made twice.
        if (!turn.check)
            turn.step = std::move(step);
    }

    void addTree(std::initializer_list<const TreeValidator*> validators, const DocumentFacts& facts)
    {
        for (const TreeValidator* validator : validators) {
            // The check is created now, before any turn has run, but the step runs only in
            // finish(). The step keeps `this` and a reference to the facts, so the run must stay
            // where it is and the facts must live until then.
            if (validator)
                add(validator->elementCheck(m_result, facts),
                    [this, &facts, validator] { validator->validate(m_result, facts); });
        }
    }

    void finish()
    {
        // The two lists run in parallel: what checks[i] finds goes to lists[i].
        std::vector<ElementCheck*> checks;
        std::vector<std::vector<Diagnostic>*> lists;
        for (Turn& turn : m_turns) {
            if (turn.check) {
                checks.push_back(turn.check.get());
                // This pointer into m_turns stays valid through the walk because no turn is added
                // once finish() has begun.
                lists.push_back(&turn.findings);
            }
        }
        walkElements(m_result, checks, lists);
        // Puts the findings back in turn order. With turns A (check), B (step) and C (check), the
        // walk has already filled the lists of A and C; now A's list is appended, B runs and
        // appends its own, and C's list comes last.
        for (Turn& turn : m_turns) {
            if (!turn.check) {
                turn.step();
                continue;
            }
            m_result.diagnostics.insert(m_result.diagnostics.end(),
                                        std::make_move_iterator(turn.findings.begin()),
                                        std::make_move_iterator(turn.findings.end()));
        }
        // With the turns gone, a second finish() would not add the same findings again.
        m_turns.clear();
    }

private:
    struct Turn {
        std::unique_ptr<ElementCheck> check;
        std::vector<Diagnostic> findings;
        std::function<void()> step;
    };

    AnalysisResult& m_result;
    std::vector<Turn> m_turns;
};

} // namespace

// The order of the assignments has no effect on the run: expressionCall is set first here, yet
// commonTextValidators() puts expressionSyntax ahead of it. A null planner is passed on as it is.
ValidatorChain defaultValidatorChain(std::shared_ptr<const ExtractComponentProvider> planner)
{
    ValidatorChain chain;
    chain.expressionCall = std::make_shared<ExpressionCallValidator>();
    chain.expressionVariable = std::make_shared<ExpressionVariableValidator>();
    chain.expressionSyntax = std::make_shared<ExpressionSyntaxValidator>();
    chain.redundantBraces = std::make_shared<RedundantBracesValidator>();
    chain.operatorType = std::make_shared<OperatorTypeValidator>();
    chain.unclosedList = std::make_shared<UnclosedListValidator>();
    chain.importChild = std::make_shared<ImportChildValidator>();
    chain.macroSlotDeclaration = std::make_shared<MacroSlotDeclarationValidator>();
    chain.sceneRoots = std::make_shared<SceneRootsValidator>();
    chain.fileLength = std::make_shared<FileLengthValidator>(std::move(planner));
    chain.duplicateObject = std::make_shared<DuplicateObjectValidator>();
    chain.childSlot = std::make_shared<ChildSlotValidator>();
    chain.nullAsString = std::make_shared<NullAsStringValidator>();
    chain.flatInterpolation = std::make_shared<FlatInterpolationValidator>();
    chain.macroCall = std::make_shared<MacroCallValidator>();
    chain.duplicateAnchor = std::make_shared<DuplicateAnchorValidator>();
    chain.duplicateName = std::make_shared<DuplicateNameValidator>();
    chain.lifecycleSlots = std::make_shared<LifecycleSlotsValidator>();
    chain.scaffoldSlots = std::make_shared<ScaffoldSlotsValidator>();
    chain.singleChild = std::make_shared<SingleChildValidator>();
    chain.unexpectedChild = std::make_shared<UnexpectedChildValidator>();
    chain.duplicateId = std::make_shared<DuplicateIdValidator>();
    chain.sliverPlacement = std::make_shared<SliverPlacementValidator>();
    chain.viewportIntrinsics = std::make_shared<ViewportIntrinsicsValidator>();
    chain.decorationConflict = std::make_shared<DecorationConflictValidator>();
    chain.borderStyle = std::make_shared<BorderStyleValidator>();
    chain.visibilityInsteadOfIf = std::make_shared<VisibilityInsteadOfIfValidator>();
    chain.scene = std::make_shared<SceneValidator>();
    chain.nestedScroller = std::make_shared<NestedScrollerValidator>();
    chain.videoDoubleControls = std::make_shared<VideoDoubleControlsValidator>();
    chain.authorWeb = std::make_shared<AuthorWebValidator>();
    chain.inertHandler = std::make_shared<InertHandlerValidator>();
    // The three catalogue slots hold factories instead of validators, because the catalogue is
    // known only per analysis. The lambdas capture nothing, so each call yields a new validator
    // that shares nothing with earlier ones.
    chain.fontFamily = [](std::shared_ptr<const QuorlFontCatalog> catalog) {
        return std::make_shared<const FontFamilyValidator>(std::move(catalog));
    };
    chain.themeToken = [](std::shared_ptr<const QuorlThemeCatalog> catalog) {
        return std::make_shared<const ThemeTokenValidator>(std::move(catalog));
    };
    chain.assetRef = [](std::shared_ptr<const QuorlAssetCatalog> catalog) {
        return std::make_shared<const AssetRefValidator>(std::move(catalog));
    };
    chain.dataShape = std::make_shared<DataShapeValidator>();
    return chain;
}

// The returned pointers share ownership, so the validators stay alive even if the chain goes away
// first.
std::vector<std::shared_ptr<const SourceTextValidator>>
commonTextValidators(const ValidatorChain& chain)
{
    std::vector<std::shared_ptr<const SourceTextValidator>> validators;
    // This list sets the order of the validators, and so a new text slot has to be named here to
    // be part of the common run.
    for (const std::shared_ptr<const SourceTextValidator>& validator :
         {chain.expressionSyntax, chain.expressionCall, chain.expressionVariable,
          chain.redundantBraces, chain.operatorType, chain.unclosedList, chain.importChild,
          chain.macroSlotDeclaration, chain.sceneRoots, chain.fileLength, chain.duplicateObject,
          chain.childSlot, chain.nullAsString, chain.flatInterpolation}) {
        if (validator)
            validators.push_back(validator);
    }
    return validators;
}

void runStorageKeyValidators(const ValidatorChain& chain, AnalysisResult& result,
                             const DocumentFacts& facts)
{
    // Goes through TreeRun, so those of the three that offer an element check share one walk.
    TreeRun run(result);
    run.addTree({chain.macroCall.get(), chain.duplicateAnchor.get(), chain.duplicateName.get()},
                facts);
    run.finish();
}

void runSlotValidators(const ValidatorChain& chain, AnalysisResult& result,
                       const DocumentFacts& facts)
{
    runTree({chain.lifecycleSlots.get(), chain.scaffoldSlots.get()}, result, facts);
}

ParsedTreeFindings findingsOnParsedTree(const ValidatorChain& chain, const AnalysisResult& result,
                                        const DocumentFacts& facts)
{
    ParsedTreeFindings findings;
    // When the slot is empty or its validator does not judge the parsed tree, the list stays
    // absent, and the later run then calls the validator in its normal turn.
    if (chain.inertHandler && chain.inertHandler->judgesParsedTree()) {
        // The validator appends to whatever result it is given, so it gets one that starts with no
        // diagnostics. All that is in the list afterwards is its own, and the caller's result is
        // left unchanged.
        AnalysisResult apart = result.withDiagnostics({});
        chain.inertHandler->validate(apart, facts);
        findings.inertHandler = std::move(apart.diagnostics);
    }
    return findings;
}

void runTreeValidatorsAfterElementChecks(const ValidatorChain& chain, AnalysisResult& result,
                                         const DocumentFacts& facts,
                                         const BuilderRegistry& registry,
                                         const ParsedTreeFindings* early)
{
    // Declared before the run because the steps refer to it; it serves all vocabulary validators
    // of this run that have no element check.
    SharedTreeFacts shared(result);
    TreeRun run(result);
    const auto addVocabulary = [&](const VocabularyTreeValidator* validator) {
        // The validator pointer is captured by value, since this parameter is gone by the time the
        // step runs. The step calls validateSharing() rather than validate(), so that the shared
        // facts are used.
        if (validator)
            run.add(validator->elementCheck(result, registry),
                    [&result, &registry, &shared, validator] {
                        validator->validateSharing(result, registry, shared);
                    });
    };
    addVocabulary(chain.singleChild.get());
    addVocabulary(chain.unexpectedChild.get());
    addVocabulary(chain.duplicateId.get());
    addVocabulary(chain.sliverPlacement.get());
    addVocabulary(chain.viewportIntrinsics.get());
    run.addTree({chain.decorationConflict.get(), chain.borderStyle.get(),
                 chain.visibilityInsteadOfIf.get(), chain.scene.get()},
                facts);
    // Stands apart from the other vocabulary validators to keep its findings between those of
    // scene and videoDoubleControls.
    addVocabulary(chain.nestedScroller.get());
    run.addTree({chain.videoDoubleControls.get(), chain.authorWeb.get()}, facts);
    // Stands in when the caller passes no early findings. It is a named local because the step
    // below reads it through a reference during finish().
    const ParsedTreeFindings none;
    const ParsedTreeFindings& madeEarly = early ? *early : none;
    // A null check forces a step, so the choice between early findings and a fresh run is made in
    // the last turn. An empty inertHandler slot is handled inside the step.
    run.add(nullptr, [&] {
        runTreeOrAddEarly(chain.inertHandler.get(), madeEarly.inertHandler, result, facts);
    });
    // Nothing has been reported up to this point. Without this call the collected turns would be
    // dropped unrun, as TreeRun does no work when it is destroyed.
    run.finish();
}

} // namespace quorl
