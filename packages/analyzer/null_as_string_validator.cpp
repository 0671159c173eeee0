/*
 * Searches the raw text for `==` or `!=` next to a quoted `null`, on either side, and warns when
 * the spot lies inside a brace expression opened on the same line. Each match is judged by the
 * text before it on its line.
 */
#include "analyzer/null_as_string_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/line_text.h"

#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

namespace quorl {

void NullAsStringValidator::validate(const SourceText& text,
                                     std::vector<Diagnostic>& diagnostics) const
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:[!=]=\\s*(?:\"null\"|'null')|(?:\"null\"|'null')\\s*[!=]=)"));
    const QString& source = text.source;
    // Every match holds the word; a page without it needs no search for the pattern.
    if (!containsText(source, u"null"))
        return;
    auto matches = pattern.globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int start = int(match.capturedStart());
        const int lineStart = lineStartOf(source, start);
        const QStringView prefix = QStringView(source).mid(lineStart, start - lineStart);
        // The last `{` before the match decides. In `{a} == "null"` it is closed by the `}` after
        // it, so nothing is reported; in `{a == "null"}` it is still open.
        const qsizetype open = prefix.lastIndexOf(u'{');
        // Only inside a brace expression still open on this line.
        if (open < 0 || prefix.indexOf(u'}', open) >= 0)
            continue;
        // The range covers the operator and the quoted text, not the other operand.
        diagnostics.push_back(Diagnostic{
            DiagnosticSeverity::warning, text.map.rangeOf(start, int(match.capturedEnd())),
            QStringLiteral("Comparing with the text \"null\" — `null` is a literal here, so this "
                           "is always false."),
            QStringLiteral("null_as_string"),
            QStringLiteral("Сравнение с текстом «null» — в этом формате `null` литерал, поэтому "
                           "условие всегда ложно и ветка не сработает ни разу.")});
    }
}

} // namespace quorl
