/*
 * Turns an element tree into text by a depth-first walk that appends to one output string, so an
 * element's own line and its expressions come before its children. The root's path is handed down
 * unchanged and decides for each element whether its offset may be looked up in the line index or
 * its document is named instead.
 */
#include "element_parser/markup/tree_dump.h"

#include "base/line_index.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/markup/element.h"

#include <QStringList>

#include <optional>

namespace quorl {

QString lineColumn(const LineIndex& lines, std::int64_t offset)
{
    // Only the line is shifted, so an offset at column 4 of the first line prints as "1:4".
    return QStringLiteral("%1:%2").arg(lines.lineOf(offset) + 1).arg(lines.columnOf(offset));
}

namespace {

QString kindTag(const QuorlElement& element)
{
    switch (element.kind()) {
    case QuorlElementKind::Single:
        return QStringLiteral("single");
    case QuorlElementKind::Chain:
        return QStringLiteral("chain");
    case QuorlElementKind::MacrosBuilt:
        return QStringLiteral("expansion");
    case QuorlElementKind::Macros:
        return QStringLiteral("macro");
    case QuorlElementKind::FutureLoading:
        return QStringLiteral("use");
    case QuorlElementKind::Multi:
        return QStringLiteral("multi");
    case QuorlElementKind::Root:
        return QStringLiteral("root");
    case QuorlElementKind::Object:
        return QStringLiteral("object");
    case QuorlElementKind::Import:
        return QStringLiteral("import");
    }
    // Reached only by a value outside the listed kinds; leaving out a default label lets compilers
    // that check enum switches point here when a kind is added.
    return QString();
}

// `lines` indexes the entry document's text; null when the text was not given.
void dumpElement(const QuorlElement& element, int level, const LineIndex* lines,
                 const QString& entryPath, QString& out)
{
    QString indent(level * 2, u' ');
    out += indent + kindTag(element) + u' ' + element.toString();
    // An element with a negative offset prints neither a range nor a document.
    if (element.sourceOffset() >= 0) {
        out += QStringLiteral(" @%1-%2").arg(element.sourceOffset()).arg(element.headerEndOffset());
        // Line and column only for the entry document's text; imported elements name theirs.
        if (element.sourcePath() != entryPath)
            out += u" in " + element.sourcePath();
        else if (lines)
            out += u" (" + lineColumn(*lines, element.sourceOffset()) + u')';
    }
    out += u'\n';
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        QStringList quoted;
        for (const QString& token : entry.tokens())
            quoted.append(u'\'' + token + u'\'');
        // The quotes show where each token begins and ends, so an empty token stays visible as ''.
        out += indent + QStringLiteral("  = ") + valueToText(entry.key) + QStringLiteral(": [") +
               quoted.join(QStringLiteral(", ")) + u']';
        if (entry.isCallback())
            out += QStringLiteral(" callback(") + entry.argumentNames().join(QStringLiteral(", ")) +
                   u')';
        if (entry.isTemplate())
            out += QStringLiteral(" template");
        if (entry.textStart() >= 0)
            out += QStringLiteral(" @%1-%2").arg(entry.textStart()).arg(entry.textEnd());
        out += u'\n';
    }
    // Each nesting level costs one stack frame, which is why the depth of trees is capped by
    // kMaxElementDepth.
    for (const QuorlElementRef& child : element.childElements())
        dumpElement(*child, level + 1, lines, entryPath, out);
}

} // namespace

QString dumpElementTree(const QuorlElement& root, const QString& sourceText)
{
    QString out;
    // Null and empty differ: the default argument is null and builds no index, while an empty,
    // non-null text still gets one.
    const std::optional<LineIndex> lines =
        sourceText.isNull() ? std::nullopt : std::optional<LineIndex>(LineIndex(sourceText));
    dumpElement(root, 0, lines ? &*lines : nullptr, root.sourcePath(), out);
    return out;
}

} // namespace quorl
