/*
 * Turns what was recorded during parsing into diagnostics with an English and a Russian text:
 * imports not found, indentation that does not build the tree it seems to, macro expansion that
 * grew too large, and macros without a definition. The observer supplies offsets and names, and
 * the result supplies the element tree and the mapping from offsets to locations. Everything is
 * appended to the result's diagnostics group by group, so the list is not ordered by position.
 * Most findings mark a single point; a missing import marks its whole element when that can be
 * found.
 */
#include "analyzer/parser_findings.h"

#include "analyzer/analysis_result.h"
#include "analyzer/analyzing_observer.h"
#include "analyzer/closest_names.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorl {

namespace {

// Copied elements from which the expansion is reported, whatever the budget's own limit.
constexpr std::int64_t kExpansionLimitReached = 100000;
// Exclusive, unlike the limit above: 50000 copied elements give nothing, 50001 to 99999 a warning,
// and 100000 or more the error instead.
constexpr std::int64_t kExpansionWide = 50000;

// Makes a finding at a single point, not over a stretch of text. The code comes before the message
// in these parameters but after it in Diagnostic, so take care when changing either order; both
// are strings.
Diagnostic parserFinding(const AnalysisResult& result, int offset, DiagnosticSeverity severity,
                         const QString& code, QString message, QString messageRu)
{
    const SourceLocation at = result.locationForOffset(offset);
    return Diagnostic{severity, SourceRange::point(at), std::move(message), code,
                      std::move(messageRu)};
}

// Whether one of the import's positional strings names the path. Each is compared as written and
// again after being normalized against the document's path, so a match is found whichever of the
// two forms the path has.
bool importElementNames(const QuorlElement& import, const QString& path,
                        const QString& documentPath)
{
    for (const Value& value : import.positionalParams()) {
        if (!value.isString())
            continue;
        const QString& written = value.toString();
        if (written == path || normalizeImportPath(documentPath, written) == path)
            return true;
    }
    return false;
}

// The range of the first recorded import element naming `path`, depth-first from the root's
// children in order.
std::optional<SourceRange> missingImportRange(const AnalysisResult& result, const QString& path,
                                              const QString& documentPath)
{
    if (!result.root())
        return std::nullopt;
    // The vector serves as a stack whose back is visited next, hence the reversal. With children A
    // and B it holds B, A: A is taken first, and its own children go on top of B and are visited
    // before it.
    std::vector<QuorlElementRef> pending = result.root()->childElements();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        // Empty references are dropped before anything is read through them.
        if (!element)
            continue;
        if (element->kind() == QuorlElementKind::Import &&
            importElementNames(*element, path, documentPath)) {
            // A matching import without a recorded range does not end the search; its children and
            // the remaining elements are still tried.
            if (std::optional<SourceRange> range = result.rangeOfElement(element.get()))
                return range;
        }
        // Pushed in reverse for the same reason as the root's children, so that the first child
        // ends up at the back.
        std::vector<QuorlElementRef> children = element->childElements();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return std::nullopt;
}

// Gives one error per entry of the list. If several elements import the same path, the first one
// with a recorded range is marked.
void addMissingImports(AnalysisResult& result, const QStringList& missing,
                       const QString& documentPath)
{
    for (const QString& path : missing) {
        // Without a root or a matching element the finding still appears, placed at the start of
        // the document, so a missing import is not lost for want of a position.
        const SourceRange range = missingImportRange(result, path, documentPath)
                                      .value_or(SourceRange::point(result.locationForOffset(0)));
        result.diagnostics.push_back(
            Diagnostic{DiagnosticSeverity::error, range,
                       QStringLiteral("Import '") + path + QStringLiteral("' not found."),
                       QStringLiteral("import_not_found"),
                       QStringLiteral("Импортируемый файл “") + path +
                           QStringLiteral("” не найден — всё, что он приносил, не разрешится.")});
    }
}

// Goes through four separate records of the observer, each a list of offsets, most with a value
// for the message. The findings come out kind by kind, each kind in the order in which it was
// recorded.
void addIndentation(AnalysisResult& result, const AnalyzingObserver& observer)
{
    // Only a warning, since the odd space changes nothing in the depth; the other three kinds
    // below change what the tree holds and are errors.
    for (const auto& [offset, spaces] : observer.oddIndents) {
        result.diagnostics.push_back(parserFinding(
            result, offset, DiagnosticSeverity::warning, QStringLiteral("indent_odd"),
            QStringLiteral("Indent of %1 spaces — depth counts in pairs, so the odd space moves "
                           "nothing.")
                .arg(spaces),
            QStringLiteral("Отступ в %1 пробел(а) — уровень считается парами, лишний пробел "
                           "ничего не сдвигает: строка встала выше, чем выглядит.")
                .arg(spaces)));
    }
    for (const int offset : observer.tabIndents) {
        result.diagnostics.push_back(parserFinding(
            result, offset, DiagnosticSeverity::error, QStringLiteral("indent_tab"),
            QStringLiteral("Indented with a tab — a tab is not indentation, it becomes part of "
                           "the element name."),
            QStringLiteral("Отступ табуляцией — таб не отступ вовсе: он попадает в имя элемента, "
                           "и элемент становится неизвестным.")));
    }
    // The marker %1 occurs twice in each text, and a single arg call fills both places.
    for (const auto& [offset, parameter] : observer.elementsUnderObjects) {
        result.diagnostics.push_back(parserFinding(
            result, offset, DiagnosticSeverity::error, QStringLiteral("element_under_parameter"),
            QStringLiteral("An element under '%1' is not shown — an object parameter holds only "
                           "its own parameters. Indent the element as a child of the element "
                           "the '%1' line belongs to.")
                .arg(parameter),
            QStringLiteral("Элемент под «%1» не показывается — параметр-объект хранит только "
                           "свои параметры. Сдвиньте элемент на уровень строки «%1», чтобы он "
                           "стал ребёнком её элемента.")
                .arg(parameter)));
    }
    for (const auto& [offset, spaces] : observer.indentedRoots) {
        result.diagnostics.push_back(parserFinding(
            result, offset, DiagnosticSeverity::error, QStringLiteral("detached_roots"),
            QStringLiteral("Indented by %1, yet at the root — depth counts in pairs, so this "
                           "step is not one.")
                .arg(spaces),
            QStringLiteral("Строка с отступом в %1 пробел(а) оказалась в корне — уровень "
                           "считается парами, и такой шаг шагом не является: элемент встал "
                           "рядом с деревом, а не в него, и на экран не попадёт.")
                .arg(spaces)));
    }
}

// Gives at most one finding, at the start of the document, because the count belongs to the whole
// expansion and not to one line. Without a root or a budget there is nothing to judge.
void addExpansion(AnalysisResult& result)
{
    if (!result.root() || !result.root()->expansionBudget())
        return;
    const QuorlExpansionBudget& budget = *result.root()->expansionBudget();
    // The count is compared with the fixed threshold, while the message shows the budget's own
    // limit, so the two numbers need not agree.
    if (budget.used >= kExpansionLimitReached) {
        result.diagnostics.push_back(parserFinding(
            result, 0, DiagnosticSeverity::error, QStringLiteral("macro_expansion_limit"),
            QStringLiteral("Macros unfolded to the limit of %1 copied elements; the calls past "
                           "it are left empty. A macro that calls another one several times "
                           "multiplies at every level.")
                .arg(budget.limit),
            QStringLiteral("Макросы развернулись до предела в %1 скопированных элементов — "
                           "вызовы за ним остались пустыми. Макрос, который несколько раз зовёт "
                           "другой, умножается на каждом уровне.")
                .arg(budget.limit)));
    } else if (budget.used > kExpansionWide) {
        // The arguments fill the markers in order: the first call replaces %1 with the copied
        // count, the second %2 with the limit. Swapping the calls would swap the numbers.
        result.diagnostics.push_back(parserFinding(
            result, 0, DiagnosticSeverity::warning, QStringLiteral("macro_expansion_wide"),
            QStringLiteral("Macros copy %1 elements here (the limit is %2). The file builds "
                           "whole, but parsing it is slow and one more level of nesting may not "
                           "fit.")
                .arg(budget.used)
                .arg(budget.limit),
            QStringLiteral("Макросы копируют здесь %1 элементов при пределе %2. Файл собирается "
                           "целиком, но разбирается долго, и ещё один уровень вложенности может "
                           "не поместиться.")
                .arg(budget.used)
                .arg(budget.limit)));
    }
}

// The offset of the first line that uses the macro (`$Name` first on its line), or none.
std::optional<int> macroUseOffset(const QString& source, const QString& name)
{
    // The name is accepted with or without its leading dollar sign; the pattern adds its own, so
    // it must be removed here.
    const QString bare = name.startsWith(u'$') ? name.mid(1) : name;
    // The name is escaped to be matched literally. The lookahead refuses a longer name, so a
    // search for Card passes over $CardList and $Card.title. The multiline option lets the caret
    // match at each line's start, not just at the start of the text.
    const QRegularExpression use(QStringLiteral("^[ \\t]*\\$") + QRegularExpression::escape(bare) +
                                     QStringLiteral("(?![A-Za-z0-9_.])"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = use.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    // The lookahead consumes nothing, so the match ends right after the name. Going back over the
    // name and one more character gives the dollar sign: for "  $Card" at the start of the text, 7
    // - 4 - 1 = 2, past the indent.
    return int(match.capturedEnd() - bare.size() - 1);
}

// The macros the document declares at its top level (`@Name` first on a line).
QStringList declaredMacros(const QString& source)
{
    // Only a capitalized name in the very first column counts; an indented declaration or a
    // lower-case variable does not match.
    static const QRegularExpression declaration(QStringLiteral("^@([A-Z][A-Za-z0-9_]*)"),
                                                QRegularExpression::MultilineOption);
    QStringList names;
    if (!source.contains(u'@'))
        return names;
    for (auto it = declaration.globalMatch(source); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Keeps each name once, in order of first appearance, so a repeated declaration does not
        // become a repeated candidate for the hints.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// Reports each unresolved name as an error, with a suggestion when a declared macro is close
// enough. Names are joined into the texts with plus, so a percent sign in one is not taken for a
// marker.
void addUnresolvedMacros(AnalysisResult& result, const QStringList& names, const QString& source)
{
    // The declared names are read from the whole page for hints; a page without unresolved uses
    // needs none.
    if (names.isEmpty())
        return;
    const QStringList declared = declaredMacros(source);
    for (const QString& name : names) {
        // The declared names carry no dollar sign, so it is removed before comparing; the
        // suggestion puts it back.
        const QString bare = name.startsWith(u'$') ? name.mid(1) : name;
        const QStringList close = closestNames(bare, declared, 1, 3);
        // Only the first candidate is offered. With none the hint is empty and the message simply
        // ends after its own sentence.
        const QString hint = close.isEmpty() ? QString()
                                             : QStringLiteral(" Did you mean '$") + close.first() +
                                                   QStringLiteral("'?");
        const QString hintRu = close.isEmpty() ? QString()
                                               : QStringLiteral(" Возможно, имелся в виду “$") +
                                                     close.first() + QStringLiteral("”.");
        // A macro whose use is not found first on a line is reported at offset 0, so the error is
        // still shown.
        result.diagnostics.push_back(parserFinding(
            result, macroUseOffset(source, name).value_or(0), DiagnosticSeverity::error,
            QStringLiteral("unresolved_macro"),
            QStringLiteral("Macro '") + name +
                QStringLiteral("' is not defined (it may come from a missing import).") + hint,
            QStringLiteral("Макрос “") + name +
                QStringLiteral("” не определён — возможно, из-за пропавшего импорта; на его "
                               "месте не отрисуется ничего.") +
                hintRu));
    }
}

} // namespace

// Each step only appends, so findings already in the result stay in place. The source must be the
// text the result was made from, because offsets found in it are turned into locations by the
// result. The document path serves only to normalize written import paths.
void addParserFindings(AnalysisResult& result, const AnalyzingObserver& observer,
                       const QString& documentPath, const QString& source)
{
    addMissingImports(result, observer.missingImports, documentPath);
    addIndentation(result, observer);
    addExpansion(result);
    addUnresolvedMacros(result, observer.unresolvedMacros, source);
}

} // namespace quorl
