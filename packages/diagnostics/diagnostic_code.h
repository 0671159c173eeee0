#pragma once

// The catalogued diagnostic codes and the small enumerations of the catalogue's rows (see
// diagnostic_catalogue.h). Every code has a wire form, its name in snake_case (every capital
// letter becomes "_" and the lower-case letter): `unknownVariable` is "unknown_variable". The wire
// form is what diagnostics, ignore directives, the issue lists, the agents and the run-time
// reporters exchange.
//
// Text forms of the enumerations: the enumeration's name, a dot and the value's name
// ("DiagnosticCode.unknownParam", "IssueOrigin.runtime").

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

// The 126 codes, in the catalogue's order.
enum class DiagnosticCode {
    unknownVariable,
    variableOutOfScope,
    dollarSubscript,
    unknownFunction,
    unknownNamespaceMethod,
    wrongArity,
    argTypeMismatch,
    redundantBraces,
    nullAsString,
    flatInterpolation,
    parseError,
    importNotFound,
    indentOdd,
    indentTab,
    detachedRoots,
    unresolvedMacro,
    macroExpansionLimit,
    macroExpansionWide,
    unknownElement,
    unknownParam,
    unknownObjectParam,
    unknownNestedParam,
    missingRequired,
    invalidParamValue,
    invalidVariantValue,
    unknownVariantTag,
    missingVariantTag,
    typeMismatch,
    adhocState,
    unknownThemeToken,
    assetNotFound,
    assetPathNotSyncable,
    assetFormatUnsupported,
    macroUnknownArg,
    macroArgType,
    macroPositionalArg,
    macroCallChildren,
    macroSeveralRoots,
    macroSlotAsDeclaration,
    fileTooLong,
    duplicateAnchor,
    lifecycleSlotsSuggested,
    scaffoldSlotUntagged,
    droppedChild,
    importChild,
    duplicateObject,
    childOnObject,
    sliverOutsideScrollView,
    viewportUnderIntrinsic,
    decorationColorAndGradient,
    unknownBorderStyle,
    dashedOnEdgeBorder,
    nestedScroller,
    videoDoubleControls,
    scriptWithoutConsent,
    htmlEmbedNoHeight,
    htmlEmbedBesideSession,
    captchaWithoutChild,
    captchaNeverSends,
    assistantWithoutChild,
    assistantWithoutConsent,
    callbackValueExpression,
    visibilityInsteadOfIf,
    ifOnRoot,
    unknownField,
    invalidDataAccess,
    scalarAsObject,
    sceneInScene,
    sceneMultipleRoots,
    keysUnordered,
    trackWithoutKeys,
    timeOutsideScene,
    layerNeverPlays,
    keyframeAfterLayer,
    keyframesCollide,
    trackSpeedAt,
    pauseWithoutSpeed,
    textSizeInFractions,
    spriteSizeInFractions,
    imageInScene,
    webNoOp,
    unknownFontFamily,
    fontMissingScript,
    emptyText,
    notLaidOut,
    zeroSize,
    overflow,
    layoutLoop,
    renderShake,
    webScriptError,
    truncated,
    contrast,
    offscreen,
    tapTarget,
    borderGap,
    radiusParallel,
    overlap,
    rawExpressionText,
    renderThrew,
    parseFailed,
    paramDegraded,
    exprDegraded,
    deadLayer,
    deadAir,
    valueJump,
    webUnsupportedElement,
    webFrozenRead,
    webNoopAction,
    webUnsupportedValue,
    webInnerPageScroller,
    webDuplicateId,
    webRenderFailed,
    webResultLimit,
    webScriptedLoop,
    orphanScreen,
    routeNoScreen,
    unreachableRoute,
    collectionNoFixture,
    vendoredArtifactOutdated,
    pageWithoutScroller,
    // The editor's own markup checks beyond the list above: a line that never shows, a value
    // that overwrites another.
    duplicateId,
    duplicateStorageKey,
    elementUnderParameter,
    expressionInList,
    unclosedList,
    unexpectedChild,
};

inline constexpr int kDiagnosticCodeCount = 126;

// The code at `index` of the enumeration (0 to kDiagnosticCodeCount - 1).
[[nodiscard]] constexpr DiagnosticCode diagnosticCodeAt(int index)
{
    return static_cast<DiagnosticCode>(index);
}

// "unknownVariable"
[[nodiscard]] QString diagnosticCodeName(DiagnosticCode code);

// "unknown_variable"
[[nodiscard]] QString wireCode(DiagnosticCode code);

// The code whose wire form is `wire`; none for text that is not a catalogued wire code.
[[nodiscard]] std::optional<DiagnosticCode> diagnosticCodeFromWire(QStringView wire);

// "DiagnosticCode.unknownVariable"
[[nodiscard]] QString toString(DiagnosticCode code);

// Where a code's evidence is seen, in this order.
enum class EvidenceLevel {
    // In the source text itself.
    text,
    // In the parsed element tree.
    tree,
    // In a rendered frame, or reported while rendering.
    frame,
    // Project-wide advice.
    advisory,
};

// Which part of the system raises a code, in this order.
enum class Exerciser {
    // The analyzer.
    analyzer,
    // Checks on a rendered screen.
    renderedFacts,
    // Reports of the renderer and of the web compiler at run time.
    runtimeBoundary,
    // Project audits.
    projectAudit,
    // Comparison of the project's copies with the artifact catalogue.
    catalogCompare,
};

// Where the cause of a finding is to be looked for, when not in the markup.
enum class IssueReveal {
    // The project's saved data.
    savedData,
};

// Where an issue comes from; the issue lists keep one list per origin.
enum class IssueOrigin { analyzer, runtime, screen, advisory, model };

// The values' names: "text", "renderedFacts", "savedData", "runtime".
[[nodiscard]] QString evidenceLevelName(EvidenceLevel level);
[[nodiscard]] QString exerciserName(Exerciser exerciser);
[[nodiscard]] QString issueRevealName(IssueReveal reveal);
[[nodiscard]] QString issueOriginName(IssueOrigin origin);

// "EvidenceLevel.text", "Exerciser.renderedFacts", "IssueReveal.savedData", "IssueOrigin.runtime"
[[nodiscard]] QString toString(EvidenceLevel level);
[[nodiscard]] QString toString(Exerciser exerciser);
[[nodiscard]] QString toString(IssueReveal reveal);
[[nodiscard]] QString toString(IssueOrigin origin);

} // namespace quorl
