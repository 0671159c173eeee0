#include "analyzer/macro_slot_declaration_validator.h"

#include "diagnostics/diagnostic.h"

#include <QRegularExpression>
#include <QStringTokenizer>

namespace quorl {

namespace {

QString slotMessage(const QString& name)
{
    return QStringLiteral("`@Macros ") + name +
           QStringLiteral("` does not declare a macro — `@Macros` is the template slot of "
                          "`*Repeat`/`itemBuilder`. Declare it as `@") +
           name + QStringLiteral(" …` and use it as `$") + name + QStringLiteral("`.");
}

QString slotMessageRu(const QString& name)
{
    return QStringLiteral("`@Macros ") + name +
           QStringLiteral("` не объявляет макрос — `@Macros` это слот шаблона "
                          "`*Repeat`/`itemBuilder`. Объявите его как `@") +
           name + QStringLiteral(" …` и вызывайте `$") + name + QStringLiteral("`.");
}

} // namespace

void MacroSlotDeclarationValidator::validate(const SourceText& text,
                                             std::vector<Diagnostic>& diagnostics) const
{
    // A name followed by ":" is a slot parameter (`@Macros index:0`), not a name.
    static const QRegularExpression slotLine(
        QStringLiteral("^@Macros[ \\t]+([A-Za-z_]\\w*)(?![\\w:])"));
    int lineStart = 0;
    for (const QStringView line : qTokenize(QStringView(text.source), u'\n')) {
        // The expression is anchored at "@Macros": other lines need not be matched.
        if (!line.startsWith(u"@Macros")) {
            lineStart += int(line.size()) + 1;
            continue;
        }
        const QRegularExpressionMatch match = slotLine.match(line.toString());
        if (match.hasMatch()) {
            const QString name = match.captured(1);
            diagnostics.push_back(
                Diagnostic{DiagnosticSeverity::error,
                           text.map.rangeOf(lineStart, lineStart + int(match.capturedEnd())),
                           slotMessage(name), QStringLiteral("macro_slot_as_declaration"),
                           slotMessageRu(name)});
        }
        lineStart += int(line.size()) + 1;
    }
}

} // namespace quorl
