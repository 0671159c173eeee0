#include "analyzer/redundant_braces_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"

#include "diagnostics/diagnostic.h"

#include <QHash>

#include <utility>

namespace quorl {

namespace {

bool isBreakOrBlank(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// The "}" that closes the "{" at `open`; a backslash does not protect a quote here. -1 when the
// source ends first.
int matchBrace(const QString& source, int open)
{
    QChar quote;
    int depth = 0;
    for (int k = open; k < source.size(); ++k) {
        const QChar c = source[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuoteChar(c)) {
            quote = c;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (depth == 1)
                return k;
            --depth;
        }
    }
    return -1;
}

// A bare variable path, `^[A-Za-z_]\w*(\.[A-Za-z_]\w*)*$` (where "$" also takes a last line
// break), but not one of the literals: a scan, as this is asked of every brace expression.
bool isRedundant(QStringView inner)
{
    if (inner == QLatin1StringView("true") || inner == QLatin1StringView("false") ||
        inner == QLatin1StringView("null"))
        return false;
    if (inner.endsWith(u'\n'))
        inner.chop(1);
    qsizetype at = 0;
    while (true) {
        if (at >= inner.size() || !expression_scan::isNameStart(inner[at]))
            return false;
        ++at;
        while (at < inner.size() && isPatternWordChar(inner[at]))
            ++at;
        if (at == inner.size())
            return true;
        if (inner[at] != u'.')
            return false;
        ++at;
    }
}

// The finding's texts for a brace expression holding `inner`.
std::pair<QString, QString> redundantTexts(const QString& inner)
{
    return {QStringLiteral("'{") + inner + QStringLiteral("}' is a bare variable read — '$") +
                inner + QStringLiteral("' says the same thing shorter."),
            QStringLiteral("“{") + inner + QStringLiteral("}” — это просто чтение переменной; “$") +
                inner + QStringLiteral("” короче и читается как ссылка.")};
}

} // namespace

void RedundantBracesValidator::validate(const SourceText& text,
                                        std::vector<Diagnostic>& diagnostics) const
{
    const QString& source = text.source;
    const int length = int(source.size());
    // By the name as it stands in the page: no copy of it is made for a name met before.
    QHash<QStringView, std::pair<QString, QString>> textsOf;
    QChar quote;
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        if (!quote.isNull()) {
            // Inside quotes only the closing quote is read; a quote never closed ends the look.
            const qsizetype closing = source.indexOf(quote, i);
            if (closing < 0)
                return;
            quote = QChar();
            i = int(closing) + 1;
            continue;
        }
        if (isQuoteChar(c)) {
            quote = c;
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', i));
            if (lineBreak < 0)
                return;
            i = lineBreak + 1;
            continue;
        }
        if (c != u'{') {
            i = int(nextOf<u'/', u'"', u'\'', u'{'>(source, i + 1));
            continue;
        }
        const bool qualifies = i == 0 || isBreakOrBlank(source[i - 1]) || source[i - 1] == u':';
        const int close = matchBrace(source, i);
        if (close < 0)
            return;
        const bool followedWell = close + 1 >= length || isBreakOrBlank(source[close + 1]);
        const QStringView inner = QStringView(source).sliced(i + 1, close - i - 1);
        if (qualifies && followedWell && isRedundant(inner)) {
            // A page reads the same names again and again: each one's texts are made once.
            auto texts = textsOf.constFind(inner);
            if (texts == textsOf.constEnd())
                texts = textsOf.insert(inner, redundantTexts(inner.toString()));
            diagnostics.push_back(Diagnostic{DiagnosticSeverity::hint,
                                             text.map.rangeOf(i, close + 1), texts->first,
                                             QStringLiteral("redundant_braces"), texts->second});
        }
        i = close + 1;
    }
}

} // namespace quorl
