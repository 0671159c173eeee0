#include "element_parser/markup/tree_dump.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/markup/element.h"

#include <QStringList>

namespace quorl {

QString lineColumn(const QString& text, std::int64_t offset)
{
    std::int64_t line = 1;
    std::int64_t lineStart = 0;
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
        for (const QString& token : expression.tokens)
            quoted.append(u'\'' + token + u'\'');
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

QString dumpElementTree(const QuorlElement& root, const QString& sourceText)
{
    QString out;
    dumpElement(root, 0, sourceText, root.sourcePath(), out);
    return out;
}

} // namespace quorl
