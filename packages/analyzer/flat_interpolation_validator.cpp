/*
 * Walks the raw source once, from one slash or quote to the next, and warns about plain string
 * literals that hold something written like an interpolation. Line comments and template strings
 * are stepped over whole, so that only plain literals reach the pattern.
 */
#include "analyzer/flat_interpolation_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/line_text.h"

#include "analyzer/expression_scan.h"
#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

namespace quorl {

const QRegularExpression& flatInterpolationHole()
{
    // The closing brace is not part of the pattern: "{x", "${ x" and "{$x" all match, while "{}"
    // and "{1}" do not, since a letter or underscore must come first.
    static const QRegularExpression hole(QStringLiteral("\\$?\\{\\s*\\$?[A-Za-z_][A-Za-z0-9_]*"));
    return hole;
}

void FlatInterpolationValidator::validate(const SourceText& text,
                                          std::vector<Diagnostic>& diagnostics) const
{
    const QRegularExpression& hole = flatInterpolationHole();
    const QString& source = text.source;
    const int length = int(source.size());
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        // Quotes inside a line comment must not open a string, or the scan would take the code
        // after them for text.
        if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', i));
            i = lineBreak < 0 ? length : lineBreak;
            continue;
        }
        if (!isQuoteChar(c)) {
            i = int(nextOf<u'/', u'"', u'\''>(source, i + 1));
            continue;
        }
        // A "$" directly before the quote marks a template, whose holes do interpolate.
        if (i > 0 && source[i - 1] == u'$') {
            i = expression_scan::skipString(source, i);
            continue;
        }
        const int end = expression_scan::skipLiteral(source, i);
        // A hole needs an opening brace; most strings have none.
        const QStringView literal = QStringView(source).mid(i, end - i);
        // The cheap brace test comes first to spare the pattern. A literal gets one warning over
        // its whole range, however many holes it has.
        if (literal.contains(u'{') && hole.match(literal).hasMatch()) {
            diagnostics.push_back(Diagnostic{
                DiagnosticSeverity::warning, text.map.rangeOf(i, end),
                QStringLiteral("An expression in a plain string is not evaluated — prefix the "
                               "literal with `$` (`$\"…${x}…\"`) or drop the quotes for a bare "
                               "expression."),
                QStringLiteral("flat_interpolation"),
                QStringLiteral("Выражение в обычной строке не вычислится — на экран уедут сами "
                               "скобки. Нужен шаблон с префиксом `$`: `$\"…${x}…\"`, либо "
                               "выражение без кавычек.")});
        }
        i = end;
    }
}

} // namespace quorl
