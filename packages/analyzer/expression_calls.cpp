#include "analyzer/expression_calls.h"

#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"

namespace quorl {

namespace {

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

void appendCallsInterpolatedIn(const QString& source, int quote, int end, int offset,
                               std::vector<ExpressionCall>& calls)
{
    int k = quote + 1;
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
        if (!expression_scan::isNameStart(c)) {
            ++n;
            continue;
        }
        const QChar prev = n > 0 ? source[n - 1] : QChar();
        int nameEnd = n;
        while (nameEnd < length && expression_scan::isNameChar(source[nameEnd]))
            ++nameEnd;
        int next = nameEnd;
        while (next < length && (source[next] == u' ' || source[next] == u'\t'))
            ++next;
        if (next < length && source[next] == u'(' && prev != u'$' &&
            !expression_scan::isNameChar(prev)) {
            ExpressionCall call;
            call.name = source.mid(n, nameEnd - n);
            call.isMember = prev == u'.';
            if (call.isMember)
                call.receiver = receiverBefore(source, n);
            call.start = offset + n;
            call.end = offset + nameEnd;
            call.openParen = offset + next;
            calls.push_back(std::move(call));
        }
        n = nameEnd;
    }
    return calls;
}

} // namespace quorl
