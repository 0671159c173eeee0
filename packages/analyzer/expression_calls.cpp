#include "analyzer/expression_calls.h"

#include "analyzer/line_text.h"

namespace quorl {

namespace {

bool isIdentStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// The "}" that closes the "{" at `from`, looking below `to`; -1 when there is none.
int matchingBrace(const QString& source, int from, int to)
{
    int depth = 0;
    int k = from;
    while (k < to) {
        const QChar c = source[k];
        if (c == u'\\') {
            k += 2;
            continue;
        }
        if (isQuoteChar(c)) {
            k = skipStringLiteral(source, k);
            continue;
        }
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (depth == 1)
                return k;
            --depth;
        }
        ++k;
    }
    return -1;
}

int skipTemplateLiteral(const QString& source, int i)
{
    const int length = int(source.size());
    const QChar quote = source[i];
    int k = i + 1;
    while (k < length) {
        const QChar c = source[k];
        if (c == u'\\') {
            k += 2;
            continue;
        }
        if (c == u'$' && k + 1 < length && source[k + 1] == u'{') {
            const int close = matchingBrace(source, k + 1, length);
            if (close < 0)
                return length;
            k = close + 1;
            continue;
        }
        if (c == quote)
            return k + 1;
        ++k;
    }
    return length;
}

std::optional<QString> receiverBefore(const QString& source, int nameStart)
{
    const int dot = nameStart - 1;
    int begin = dot;
    while (begin > 0 && isIdentChar(source[begin - 1]))
        --begin;
    if (begin == dot)
        return std::nullopt;
    if (begin > 0 && (source[begin - 1] == u'.' || isIdentChar(source[begin - 1])))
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
            const int close = matchingBrace(source, k + 1, end);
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

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

int skipStringLiteral(const QString& source, int i)
{
    const int length = int(source.size());
    const QChar quote = source[i];
    int k = i + 1;
    while (k < length) {
        const QChar c = source[k];
        if (c == u'\\') {
            k += 2;
            continue;
        }
        if (c == quote)
            return k + 1;
        ++k;
    }
    return length;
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
                const int end = skipTemplateLiteral(source, n);
                appendCallsInterpolatedIn(source, n, end, offset, calls);
                n = end;
            } else {
                n = skipStringLiteral(source, n);
            }
            continue;
        }
        if (c == u'/' && n + 1 < length && source[n + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', n));
            n = lineBreak < 0 ? length : lineBreak;
            continue;
        }
        if (!isIdentStart(c)) {
            ++n;
            continue;
        }
        const QChar prev = n > 0 ? source[n - 1] : QChar();
        int nameEnd = n;
        while (nameEnd < length && isIdentChar(source[nameEnd]))
            ++nameEnd;
        int next = nameEnd;
        while (next < length && (source[next] == u' ' || source[next] == u'\t'))
            ++next;
        if (next < length && source[next] == u'(' && prev != u'$' && !isIdentChar(prev)) {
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
