/*
 * Records parser events as lines of text and writes element trees in a fixed text form for
 * comparison with golden files. The observer's callbacks share one list, whose order is the order
 * of the events. The dump walks the tree from the root, appending to a single string: an element's
 * own line, then its expressions, then its children one level deeper. Any change to a word, blank
 * or bracket written here changes the expected texts too.
 */
#include "markup_test_support.h"

#include "base/value_text.h"
#include "element_parser/element_kinds.h"
#include "element_parser/expression_context.h"
#include "element_parser/root_element.h"
#include "element_parser/subscribe_variable.h"

#include <algorithm>

namespace quorl {

void PrintTo(const Value& value, std::ostream* os)
{
    *os << typeDisplayName(value).toStdString() << ' ' << valueToText(value).toStdString();
}

} // namespace quorl

namespace quorl::testing {

// ---- RecordingObserver

void RecordingObserver::onSource(const QString& sourcePath, const QString&)
{
    lines.append(QStringLiteral("source ") + sourcePath);
}

void RecordingObserver::onElementParsed(const std::shared_ptr<QuorlElement>& element,
                                        std::int64_t lineStart, std::int64_t lineEnd)
{
    // The text of the element is taken during the callback, so later changes to the element do not
    // show in the line.
    lines.append(
        QStringLiteral("parsed %1 %2-%3").arg(element->toString()).arg(lineStart).arg(lineEnd));
}

void RecordingObserver::onTabIndent(std::int64_t position)
{
    lines.append(QStringLiteral("tab %1").arg(position));
}

void RecordingObserver::onOddIndent(std::int64_t position, std::int64_t spaces)
{
    lines.append(QStringLiteral("odd %1 %2").arg(position).arg(spaces));
}

void RecordingObserver::onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces)
{
    lines.append(QStringLiteral("detached %1 %2").arg(lineStart).arg(spaces));
}

void RecordingObserver::onMissingImport(const QString& path)
{
    lines.append(QStringLiteral("missing ") + path);
}

void RecordingObserver::onUnresolvedMacro(const QString& name)
{
    lines.append(QStringLiteral("unresolved ") + name);
}

void RecordingObserver::onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit)
{
    lines.append(QStringLiteral("too-deep %1 %2").arg(lineStart).arg(depthLimit));
}

QStringList RecordingObserver::linesStartingWith(const QString& prefix) const
{
    QStringList matching;
    // Compares from the first character and with case, so a prefix such as "odd " picks out one
    // kind of event.
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

// ---- Helpers

Value plainValue(const Value& value)
{
    if (auto variable = quorlVariableOf(value))
        return variable->value();
    return value;
}

QString lineColumn(const QString& text, std::int64_t offset)
{
    std::int64_t line = 1;
    std::int64_t lineStart = 0;
    // The break at the offset itself is not counted, so it belongs to the line it ends. An offset
    // past the text keeps the last line and a column beyond its end.
    for (std::int64_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("%1:%2").arg(line).arg(offset - lineStart);
}

namespace {

QString kindTag(const QuorlElement& element)
{
    // Without a default branch, a compiler that warns about unhandled enum values points here when
    // a kind is added.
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
    return QString();
}

void dumpElement(const QuorlElement& element, int level, const QString& text,
                 const QString& entryPath, QString& out)
{
    QString indent(level * 2, u' ');
    out += indent + kindTag(element) + u' ' + element.toString();
    // A negative offset means the element has no place in a source; its line then ends after the
    // debug text, without a path.
    if (element.sourceOffset() >= 0) {
        out += QStringLiteral(" @%1-%2").arg(element.sourceOffset()).arg(element.headerEndOffset());
        // Line and column only for the entry document's text; imported elements name theirs.
        if (element.sourcePath() != entryPath)
            out += u" in " + element.sourcePath();
        else if (!text.isNull())
            out += u" (" + lineColumn(text, element.sourceOffset()) + u')';
    }
    out += u'\n';
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        const QuorlExpressionContext& expression = *entry.context;
        QStringList quoted;
        // The quotes show where tokens begin and end: ['a b'] is one token, ['a', 'b'] are two.
        for (const QString& token : expression.tokens)
            quoted.append(u'\'' + token + u'\'');
        // The two extra blanks put an expression at the depth of the element's children, and the
        // "=" tells it from them.
        out += indent + QStringLiteral("  = ") + valueToText(entry.key) + QStringLiteral(": [") +
               quoted.join(QStringLiteral(", ")) + u']';
        if (expression.isCallback)
            out += QStringLiteral(" callback(") +
                   expression.argumentNames.join(QStringLiteral(", ")) + u')';
        if (expression.isTemplate)
            out += QStringLiteral(" template");
        if (expression.textStart >= 0)
            out += QStringLiteral(" @%1-%2").arg(expression.textStart).arg(expression.textEnd);
        out += u'\n';
    }
    for (const QuorlElementRef& child : element.childElements())
        dumpElement(*child, level + 1, text, entryPath, out);
}

} // namespace

QString dumpTree(const QuorlElement& root, const QString& sourceText)
{
    QString out;
    // The root's path stands for the entry document. A null sourceText, the default, leaves out
    // line and column, while an empty text that is not null still gets them.
    dumpElement(root, 0, sourceText, root.sourcePath(), out);
    return out;
}

} // namespace quorl::testing
