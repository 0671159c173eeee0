/*
 * Turns parser callbacks, values and element trees into plain text that the markup tests can
 * compare with expected strings. The observer's callbacks append to one shared list, so the lines
 * stand in the order of the events, and the first word of a line tells which event it was. Tree
 * dumps are passed on to the element parser's own dump function.
 */
#include "element_parser/testing/markup_test_support.h"

#include "element_parser/markup/tree_dump.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"

#include <algorithm>

namespace quorl {

// The type's name comes first so that a number and a text that print alike can be told apart in a
// failure message.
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
    // The element becomes text at once, so the line shows it as it was when the callback came.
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
    // The result keeps the recorded order; an empty prefix selects all lines.
    QStringList matching;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

// ---- Helpers

Value plainValue(const Value& value)
{
    // Unwraps one level: a variable held by a variable is returned as it is.
    if (auto variable = quorlVariableOf(value))
        return variable->value();
    return value;
}

QString dumpTree(const QuorlElement& root, const QString& sourceText)
{
    return dumpElementTree(root, sourceText);
}

} // namespace quorl::testing
