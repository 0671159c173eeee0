/*
 * Finds calls by walking the source to each "(" outside strings and "//" comments and reading the
 * name backwards from there. A plain string is jumped over whole. A template string goes to a
 * second walk, which cuts out each placeholder and runs the main scan on it again, so templates
 * nested in placeholders are reached by recursion. Each level passes its own starting offset down,
 * which keeps the reported offsets relative to the whole document.
 */
#include "analyzer/expression_calls.h"

#include "analyzer/char_search.h"
#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"

#include <optional>

namespace quorl {

namespace {

// Expects a "." at nameStart - 1. In `a.b.c(` the walk back from the last dot takes in `b`, finds
// another dot before it and gives none, so the call is not reported as one on `b`.
std::optional<QString> receiverBefore(const QString& source, int nameStart)
{
    const int dot = nameStart - 1;
    int begin = dot;
    while (begin > 0 && expression_scan::isNameChar(source[begin - 1]))
        --begin;
    if (begin == dot)
        return std::nullopt;
    if (begin > 0 && (source[begin - 1] == u'.' || expression_scan::isNameChar(source[begin - 1])))
        return std::nullopt;
    return source.mid(begin, dot - begin);
}

// The call whose "(" stands at `paren`: a name written right before it (blanks and tabs
// between), not after "$" and not the tail of a longer word, such as "2x". Read back from the "("
// rather than forward from every name: a page has far fewer "(" than names.
std::optional<ExpressionCall> callOpenedAt(const QString& source, int paren, int offset)
{
    int nameEnd = paren;
    while (nameEnd > 0 && (source[nameEnd - 1] == u' ' || source[nameEnd - 1] == u'\t'))
        --nameEnd;
    int nameStart = nameEnd;
    while (nameStart > 0 && expression_scan::isNameChar(source[nameStart - 1]))
        --nameStart;
    if (nameStart == nameEnd || !expression_scan::isNameStart(source[nameStart]))
        return std::nullopt;
    const QChar prev = nameStart > 0 ? source[nameStart - 1] : QChar();
    if (prev == u'$')
        return std::nullopt;
    ExpressionCall call;
    call.name = source.mid(nameStart, nameEnd - nameStart);
    call.isMember = prev == u'.';
    if (call.isMember)
        call.receiver = receiverBefore(source, nameStart);
    call.start = offset + nameStart;
    call.end = offset + nameEnd;
    call.openParen = offset + paren;
    return call;
}

void appendCallsInterpolatedIn(const QString& source, int quote, int end, int offset,
                               std::vector<ExpressionCall>& calls)
{
    int k = quote + 1;
    // `end` is just past the closing quote, so stopping at end - 1 leaves that quote out and keeps
    // source[k + 1] in range.
    while (k < end - 1) {
        const QChar c = source[k];
        if (c == u'\\') {
            k += 2;
            continue;
        }
        if (c == u'$' && source[k + 1] == u'{') {
            const int close = expression_scan::closingBrace(source, k + 1, end);
            if (close < 0)
                return;
            const QString inner = source.mid(k + 2, close - (k + 2));
            // The inner text is a copy that counts from 0, so its place is added back: in
            // `$"${go()}"` with offset 0, k is 2 and `go` is reported at 4.
            std::vector<ExpressionCall> nested = expressionCallsIn(inner, offset + k + 2);
            calls.insert(calls.end(), nested.begin(), nested.end());
            k = close + 1;
            continue;
        }
        ++k;
    }
}

} // namespace

QString ExpressionCall::toString() const
{
    const QString called = name + QStringLiteral("()");
    // A chained call has no receiver, so `a.b.c(` prints as "c()".
    return receiver ? *receiver + u'.' + called : called;
}

std::vector<ExpressionCall> expressionCallsIn(const QString& source, int offset)
{
    std::vector<ExpressionCall> calls;
    const int length = int(source.size());
    int n = 0;
    while (n < length) {
        const QChar c = source[n];
        if (isQuoteChar(c)) {
            if (n > 0 && source[n - 1] == u'$') {
                // skipString passes over placeholders whole, so a quote inside one does not end
                // the template early.
                const int end = expression_scan::skipString(source, n);
                appendCallsInterpolatedIn(source, n, end, offset, calls);
                n = end;
            } else {
                n = expression_scan::skipLiteral(source, n);
            }
            continue;
        }
        if (c == u'/' && n + 1 < length && source[n + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', n));
            n = lineBreak < 0 ? length : lineBreak;
            continue;
        }
        if (c != u'(') {
            n = int(nextOf<u'"', u'\'', u'/', u'('>(source, n + 1));
            continue;
        }
        if (std::optional<ExpressionCall> call = callOpenedAt(source, n, offset))
            calls.push_back(std::move(*call));
        // Moves past the "(" alone, so the arguments are scanned too: `sum(max(1, 2))` gives
        // `sum`, then `max`.
        ++n;
    }
    return calls;
}

} // namespace quorl
