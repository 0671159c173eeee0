/*
 * Finds data-loading elements whose result is read below them before it can have arrived, working
 * on source lines rather than on parsed expressions. validate picks the candidate elements by
 * name, then builds one Document that the checks of all of them share. For each candidate,
 * checkDataSource gathers the lines of repeats driven by the data and searches the remaining
 * subtree lines for the variable's name. A candidate yields at most one hint, and the hints join
 * the result's diagnostics once every candidate is done.
 */
#include "analyzer/lifecycle_slots_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace quorl {

namespace {

// What one check reads, built once per analysis.
struct Document {
    const AnalysisResult& result;
    // Indexed by 0-based line number, the same numbering that paramLineOwner uses.
    QStringList lines;
    // 0-based line of a parameter continuation line to the element that owns it.
    QHash<int, const QuorlElement*> paramLineOwner;

    bool isParamLineOf(int line, const QuorlElement* element) const
    {
        // A line without an owner yields a null pointer, which matches no real element.
        return paramLineOwner.value(line) == element;
    }

    // The lines after `start` indented deeper than it, up to the first non-blank line that is
    // not; blank lines are passed over.
    template <class Visit> void forEachLineBelow(int start, Visit visit) const
    {
        // `start` must be a valid index, so callers check it first. With indents 2, 4, blank, 6, 2
        // from `start` on, the lines at 4 and 6 are visited and the last one ends the walk.
        const int indent = blankIndentOf(lines[start]);
        for (int line = start + 1; line < lines.size(); ++line) {
            if (lines[line].trimmed().isEmpty())
                continue;
            if (blankIndentOf(lines[line]) <= indent)
                return;
            visit(line);
        }
    }
};

// The variable a parameter publishes (`key:@name`), without the "@".
std::optional<QString> outputVar(const QuorlElement& element, const QString& key)
{
    const std::optional<QString> text = paramText(element, key);
    // A lone "@" names nothing, so at least one character must follow it.
    if (!text || text->size() < 2 || !text->startsWith(u'@'))
        return std::nullopt;
    return text->mid(1);
}

std::vector<QuorlElementRef> childrenOf(const QuorlElement& element)
{
    // Null entries are left out, so callers may dereference what they get.
    std::vector<QuorlElementRef> children;
    for (const QuorlElementRef& child : element.childElements()) {
        if (child && !child->isObjectElement())
            children.push_back(child);
    }
    return children;
}

bool hasLifecycleSlot(const std::vector<QuorlElementRef>& children)
{
    for (const QuorlElementRef& child : children) {
        const std::optional<QString> id = paramText(*child, QStringLiteral("id"));
        if (id && (*id == u"loading" || *id == u"error" || *id == u"ready"))
            return true;
    }
    return false;
}

// For data `items` and count `n` this matches `count:$n`, `values:$items` and `over: { items }`.
// The lookahead demands white space or the line's end after the reference, so `values:$items.rows`
// and `values:$itemsOld` do not count as driving.
QRegularExpression drivingPattern(const QString& dataVar, const std::optional<QString>& countVar)
{
    auto reference = [](const QString& name) -> QString {
        const QString escaped = QRegularExpression::escape(name);
        return QStringLiteral("(\\$") + escaped + QStringLiteral("|\\{\\s*") + escaped +
               QStringLiteral("\\s*\\})(?=\\s|$)");
    };
    QStringList alternatives;
    if (countVar)
        alternatives.append(QStringLiteral("(^|\\s)count:\\s*") + reference(*countVar));
    alternatives.append(QStringLiteral("(^|\\s)(values|over):\\s*") + reference(dataVar));
    return QRegularExpression(alternatives.join(u'|'));
}

// The lines of the `*Repeat` blocks that the data drives, below `children`.
QSet<int> repeatDrivenLines(const Document& document, const std::vector<QuorlElementRef>& children,
                            const QRegularExpression& driving)
{
    QSet<int> driven;
    // A stack filled in reverse, so that popping from the back visits elements in document order,
    // parents before children.
    std::vector<QuorlElementRef> pending(children.rbegin(), children.rend());
    while (!pending.empty()) {
        const QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (element->name() == u"*Repeat") {
            const std::optional<SourceRange> range = document.result.rangeOfElement(element.get());
            const int start = range ? range->start.line : -1;
            if (start >= 0 && start < document.lines.size()) {
                // Starts with the repeat's own first line, which forEachLineBelow leaves out.
                QList<int> block{start};
                document.forEachLineBelow(start, [&](int line) { block.append(line); });
                bool drivenByData = driving.match(document.lines[start]).hasMatch();
                for (int line : block) {
                    // Below the first line only the repeat's own parameter lines can show what
                    // drives it; a match on a nested element's line says nothing about this
                    // repeat.
                    drivenByData = drivenByData || (document.isParamLineOf(line, element.get()) &&
                                                    driving.match(document.lines[line]).hasMatch());
                }
                // The whole block is excluded, body included, so its children need no visit of
                // their own.
                if (drivenByData) {
                    for (int line : block)
                        driven.insert(line);
                    continue;
                }
            }
        }
        // Also reached by a repeat that something else drives, since a repeat nested in it may
        // still be driven by the data.
        const std::vector<QuorlElementRef> below = childrenOf(*element);
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return driven;
}

Diagnostic suggestion(const QString& element, const QString& data, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::hint, range,
        u'\'' + element + QStringLiteral("' publishes async data '@") + data +
            QStringLiteral("' that its subtree reads, but has no id:loading/error/ready slot — on "
                           "the pre-load frame '@") +
            data +
            QStringLiteral("' is null. Add id:loading/error/ready children (Mechanism 2) so the "
                           "ready subtree mounts only once the data is present."),
        QStringLiteral("lifecycle_slots_suggested"),
        QStringLiteral("“") + element + QStringLiteral("” публикует асинхронные данные “@") + data +
            QStringLiteral("”, которые читает его поддерево, но не имеет слотов "
                           "id:loading/error/ready — на кадре до загрузки “@") +
            data +
            QStringLiteral("” равен null. Добавьте детей id:loading/error/ready, чтобы готовое "
                           "поддерево монтировалось только после появления данных.")};
}

void checkDataSource(const Document& document, const QuorlElement& element,
                     std::vector<Diagnostic>& found)
{
    const std::optional<QString> dataVar = outputVar(element, QStringLiteral("data"));
    if (!dataVar)
        return;
    const std::vector<QuorlElementRef> children = childrenOf(element);
    if (children.empty() || hasLifecycleSlot(children))
        return;
    const std::optional<SourceRange> range = document.result.rangeOfElement(&element);
    // forEachLineBelow indexes the lines without a check of its own, so the start line is tested
    // here.
    if (!range || range->start.line >= document.lines.size())
        return;
    const QRegularExpression driving =
        drivingPattern(*dataVar, outputVar(element, QStringLiteral("count")));
    const QSet<int> driven = repeatDrivenLines(document, children, driving);
    // A whole-word search: with `items` it finds `$items` and `{items.length}` but not
    // `itemsTotal`. It asks for no `$` or braces, so the bare word in ordinary text counts as a
    // read too.
    const QRegularExpression read(QStringLiteral("\\b") + QRegularExpression::escape(*dataVar) +
                                  QStringLiteral("\\b"));
    bool reads = false;
    document.forEachLineBelow(range->start.line, [&](int line) {
        // The source's own continuation lines are skipped because the one that publishes the
        // variable contains its name and would pass for a read.
        reads = reads || (!document.isParamLineOf(line, &element) && !driven.contains(line) &&
                          read.match(document.lines[line]).hasMatch());
    });
    if (reads)
        found.push_back(suggestion(element.name(), *dataVar, *range));
}

} // namespace

void LifecycleSlotsValidator::validate(AnalysisResult& result, const DocumentFacts& facts) const
{
    if (facts.dataSourceNames.isEmpty())
        return;
    std::vector<std::shared_ptr<QuorlElement>> sources;
    forEachTreeElement(*result.root(), [&](const std::shared_ptr<QuorlElement>& element) {
        if (facts.dataSourceNames.contains(element->name()))
            sources.push_back(element);
    });
    // Most pages load no data: their lines are not cut.
    if (sources.empty())
        return;
    Document document{result, facts.source.split(u'\n'), {}};
    // Turns each entry's character offset into a line number; if two entries fall on one line, the
    // later one owns it.
    for (const ParamLineOwners::Entry& entry : result.paramLineOwners().entries())
        document.paramLineOwner.insert(result.sourceMap().lineOfOffset(entry.offset),
                                       entry.element.get());
    std::vector<Diagnostic> found;
    for (const std::shared_ptr<QuorlElement>& element : sources)
        checkDataSource(document, *element, found);
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
