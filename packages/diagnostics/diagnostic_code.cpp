/*
 * Turns the catalogue's enumerations into text, and wire codes back into diagnostic codes. A
 * code's value is its position in the hand-written name list, so the list must keep the
 * enumeration's order. On first use one pass over that list derives the wire codes and a hash from
 * wire code to code; later calls only read these tables. Calls that start from a code go through a
 * range check before indexing, while the lookup by wire text reports an unknown text as no value.
 * The small enumerations use plain switches instead, and their toString forms add the type name in
 * front.
 */
#include "diagnostics/diagnostic_code.h"

#include "base/checks.h"

#include <QHash>

#include <array>
#include <iterator>

namespace quorl {

namespace {

// The values' names, in the enumeration's order.
constexpr QStringView kCodeNames[] = {
    u"unknownVariable",
    u"variableOutOfScope",
    u"dollarSubscript",
    u"unknownFunction",
    u"unknownNamespaceMethod",
    u"wrongArity",
    u"argTypeMismatch",
    u"redundantBraces",
    u"nullAsString",
    u"flatInterpolation",
    u"parseError",
    u"importNotFound",
    u"indentOdd",
    u"indentTab",
    u"detachedRoots",
    u"unresolvedMacro",
    u"macroExpansionLimit",
    u"macroExpansionWide",
    u"unknownElement",
    u"unknownParam",
    u"unknownObjectParam",
    u"unknownNestedParam",
    u"missingRequired",
    u"invalidParamValue",
    u"invalidVariantValue",
    u"unknownVariantTag",
    u"missingVariantTag",
    u"typeMismatch",
    u"adhocState",
    u"unknownThemeToken",
    u"assetNotFound",
    u"assetPathNotSyncable",
    u"assetFormatUnsupported",
    u"macroUnknownArg",
    u"macroArgType",
    u"macroPositionalArg",
    u"macroCallChildren",
    u"macroSeveralRoots",
    u"macroSlotAsDeclaration",
    u"fileTooLong",
    u"duplicateAnchor",
    u"lifecycleSlotsSuggested",
    u"scaffoldSlotUntagged",
    u"droppedChild",
    u"importChild",
    u"duplicateObject",
    u"childOnObject",
    u"sliverOutsideScrollView",
    u"viewportUnderIntrinsic",
    u"decorationColorAndGradient",
    u"unknownBorderStyle",
    u"dashedOnEdgeBorder",
    u"nestedScroller",
    u"videoDoubleControls",
    u"scriptWithoutConsent",
    u"htmlEmbedNoHeight",
    u"htmlEmbedBesideSession",
    u"captchaWithoutChild",
    u"captchaNeverSends",
    u"assistantWithoutChild",
    u"assistantWithoutConsent",
    u"callbackValueExpression",
    u"visibilityInsteadOfIf",
    u"ifOnRoot",
    u"unknownField",
    u"invalidDataAccess",
    u"scalarAsObject",
    u"sceneInScene",
    u"sceneMultipleRoots",
    u"keysUnordered",
    u"trackWithoutKeys",
    u"timeOutsideScene",
    u"layerNeverPlays",
    u"keyframeAfterLayer",
    u"keyframesCollide",
    u"trackSpeedAt",
    u"pauseWithoutSpeed",
    u"textSizeInFractions",
    u"spriteSizeInFractions",
    u"imageInScene",
    u"webNoOp",
    u"unknownFontFamily",
    u"fontMissingScript",
    u"emptyText",
    u"notLaidOut",
    u"zeroSize",
    u"overflow",
    u"layoutLoop",
    u"renderShake",
    u"webScriptError",
    u"truncated",
    u"contrast",
    u"offscreen",
    u"tapTarget",
    u"borderGap",
    u"radiusParallel",
    u"overlap",
    u"rawExpressionText",
    u"renderThrew",
    u"parseFailed",
    u"paramDegraded",
    u"exprDegraded",
    u"deadLayer",
    u"deadAir",
    u"valueJump",
    u"webUnsupportedElement",
    u"webFrozenRead",
    u"webNoopAction",
    u"webUnsupportedValue",
    u"webInnerPageScroller",
    u"webDuplicateId",
    u"webRenderFailed",
    u"webResultLimit",
    u"webScriptedLoop",
    u"orphanScreen",
    u"routeNoScreen",
    u"unreachableRoute",
    u"collectionNoFixture",
    u"vendoredArtifactOutdated",
    u"pageWithoutScroller",
    u"duplicateId",
    u"duplicateStorageKey",
    u"elementUnderParameter",
    u"expressionInList",
    u"unclosedList",
    u"unexpectedChild",
};

// The array takes its length from its initialisers, so a name added or left out stops the build
// here. The next assertion ties the count to the last enumerator. Neither sees two names swapped:
// a new code needs its name at the same position as its enumerator.
static_assert(std::size(kCodeNames) == kDiagnosticCodeCount);
static_assert(int(DiagnosticCode::unexpectedChild) + 1 == kDiagnosticCodeCount);

// Every capital letter becomes "_" and its lower-case letter.
QString snakeCase(QStringView name)
{
    // Capitals are split one by one, so `webNoOp` gives "web_no_op" but `webNoopAction` gives
    // "web_noop_action". A name that began with a capital would get a leading "_".
    QString wire;
    // Room for eight added underscores before the string has to grow.
    wire.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (c.isUpper()) {
            wire += u'_';
            wire += c.toLower();
        } else {
            wire += c;
        }
    }
    return wire;
}

// Everything derived from the names, indexed by the code's integer value. Filled in the
// constructor and only read afterwards.
struct CodeTables {
    CodeTables()
    {
        byWire.reserve(kDiagnosticCodeCount);
        for (int i = 0; i < kDiagnosticCodeCount; ++i) {
            names[i] = kCodeNames[i].toString();
            wires[i] = snakeCase(kCodeNames[i]);
            // The key is a view of wires[i], so it is taken after that string has its final text.
            // Changing the string later would leave the hash with a stale key.
            byWire.insert(QStringView(wires[i]), diagnosticCodeAt(i));
        }
    }

    // Fixed arrays, so the strings stay where they are while the hash holds views of them.
    std::array<QString, kDiagnosticCodeCount> names;
    std::array<QString, kDiagnosticCodeCount> wires;
    // Views into `wires`, which live as long as the tables.
    QHash<QStringView, DiagnosticCode> byWire;
};

// A function-local static: built on the first call, once even when several threads arrive
// together, and shared by the later calls.
const CodeTables& codeTables()
{
    static const CodeTables tables;
    return tables;
}

// The gate before the arrays are indexed. diagnosticCodeAt casts an int without checking it, so a
// DiagnosticCode can hold a value such as 126, one past the last index, 125.
int indexOf(DiagnosticCode code)
{
    const int index = int(code);
    HARD_CHECK(index >= 0 && index < kDiagnosticCodeCount, u"a diagnostic code outside the table");
    return index;
}

} // namespace

// Returns a QString that shares its characters with the table; a caller that edits its copy
// detaches it and leaves the table as it was.
QString diagnosticCodeName(DiagnosticCode code)
{
    return codeTables().names[indexOf(code)];
}

QString wireCode(DiagnosticCode code)
{
    return codeTables().wires[indexOf(code)];
}

// The match is exact: "unknown_variable" is found, "unknownVariable" is not. Searching by view
// needs no temporary QString.
std::optional<DiagnosticCode> diagnosticCodeFromWire(QStringView wire)
{
    const auto& byWire = codeTables().byWire;
    const auto found = byWire.constFind(wire);
    if (found == byWire.cend())
        return std::nullopt;
    return *found;
}

// Goes through diagnosticCodeName, so the range check applies here too.
QString toString(DiagnosticCode code)
{
    return QStringLiteral("DiagnosticCode.") + diagnosticCodeName(code);
}

QString evidenceLevelName(EvidenceLevel level)
{
    // There is no default branch, which lets a compiler warn when a new enumerator has no case.
    switch (level) {
    case EvidenceLevel::text:
        return QStringLiteral("text");
    case EvidenceLevel::tree:
        return QStringLiteral("tree");
    case EvidenceLevel::frame:
        return QStringLiteral("frame");
    case EvidenceLevel::advisory:
        return QStringLiteral("advisory");
    }
    // Reached only by a value outside the enumerators; the result is then a null QString.
    return {};
}

QString exerciserName(Exerciser exerciser)
{
    switch (exerciser) {
    case Exerciser::analyzer:
        return QStringLiteral("analyzer");
    case Exerciser::renderedFacts:
        return QStringLiteral("renderedFacts");
    case Exerciser::runtimeBoundary:
        return QStringLiteral("runtimeBoundary");
    case Exerciser::projectAudit:
        return QStringLiteral("projectAudit");
    case Exerciser::catalogCompare:
        return QStringLiteral("catalogCompare");
    }
    return {};
}

QString issueRevealName(IssueReveal reveal)
{
    switch (reveal) {
    case IssueReveal::savedData:
        return QStringLiteral("savedData");
    }
    return {};
}

QString issueOriginName(IssueOrigin origin)
{
    switch (origin) {
    case IssueOrigin::analyzer:
        return QStringLiteral("analyzer");
    case IssueOrigin::runtime:
        return QStringLiteral("runtime");
    case IssueOrigin::screen:
        return QStringLiteral("screen");
    case IssueOrigin::advisory:
        return QStringLiteral("advisory");
    case IssueOrigin::model:
        return QStringLiteral("model");
    }
    return {};
}

// A value without a name would leave just the prefix, "EvidenceLevel.". The three overloads below
// behave alike.
QString toString(EvidenceLevel level)
{
    return QStringLiteral("EvidenceLevel.") + evidenceLevelName(level);
}

QString toString(Exerciser exerciser)
{
    return QStringLiteral("Exerciser.") + exerciserName(exerciser);
}

QString toString(IssueReveal reveal)
{
    return QStringLiteral("IssueReveal.") + issueRevealName(reveal);
}

QString toString(IssueOrigin origin)
{
    return QStringLiteral("IssueOrigin.") + issueOriginName(origin);
}

} // namespace quorl
