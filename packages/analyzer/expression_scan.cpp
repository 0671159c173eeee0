/*
 * Finds spans in raw markup by character offset. String skipping and brace matching call each
 * other: a brace search jumps over strings, and a string search jumps over placeholders, so quotes
 * and braces nested in one another pair up correctly. The span finders use this pair to mark out
 * expressions, placeholders and `$name` references. The name finders then take such spans and sort
 * the names in them into reads and calls by the characters on either side. No state is kept
 * between calls.
 */
#include "analyzer/expression_scan.h"

#include "analyzer/char_search.h"
#include "analyzer/line_text.h"

#include <algorithm>

namespace quorl::expression_scan {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int skipToLineBreak(const QString& source, int i)
{
    const int lineBreak = int(source.indexOf(u'\n', i));
    return lineBreak < 0 ? int(source.size()) : lineBreak;
}

void append(std::vector<Span>& into, std::vector<Span> spans)
{
    into.insert(into.end(), spans.begin(), spans.end());
}

// Appends the names the span reads to `reads` and the names it calls to `calls`; either may be
// null when its names are not wanted.
void namesIn(const QString& source, Span span, std::vector<Span>* reads, std::vector<Span>* calls)
{
    const int end = std::min(span.end, int(source.size()));
    int i = span.start;
    while (i < end) {
        const QChar c = source[i];
        if (isQuoteChar(c)) {
            // The string is searched for in the whole source, so `i` may land past `end`; the loop
            // then stops.
            i = skipString(source, i);
            continue;
        }
        if (!isNameStart(c)) {
            ++i;
            continue;
        }
        const int nameStart = i;
        while (i < end && isNameChar(source[i]))
            ++i;
        const int nameEnd = i;
        // The character before shows whether this is a name of its own: in `a.b` the `b` is a
        // member, and in `2x` the walk steps over the digit and would otherwise report `x`. `i`
        // already stands after the name, so the loop still moves on.
        if (nameStart > 0) {
            const QChar before = source[nameStart - 1];
            if (before == u'.' || before == u'$' || isDigit(before))
                continue;
        }
        int next = nameEnd;
        while (next < end && source[next] == u' ')
            ++next;
        const QChar after = next < end ? source[next] : QChar();
        const bool isCall = after == u'(';
        if (isCall) {
            if (calls)
                calls->push_back({nameStart, nameEnd});
            // Leaves here even when calls are not wanted, so a called name is not counted as a
            // read.
            continue;
        }
        const bool isKey = after == u':';
        // One "=" makes the name a target, two make it a comparison: `n = n + 1` reads just the
        // second `n`, while `n == 1` reads `n`.
        const bool isAssignment = after == u'=' && next + 1 < end && source[next + 1] != u'=';
        if (reads && !isKey && !isAssignment)
            reads->push_back({nameStart, nameEnd});
    }
}

} // namespace

std::optional<int> literalEnd(const QString& source, int i)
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
        // The characters to look for are fixed at compile time, so both quote kinds are listed;
        // the other kind, as in `'a"b'`, is met and passed by.
        k = int(nextOf<u'\\', u'"', u'\''>(source, k + 1));
    }
    return std::nullopt;
}

int skipLiteral(const QString& source, int i)
{
    return literalEnd(source, i).value_or(int(source.size()));
}

// The walk begins on the opening brace itself, so depth is 1 after the first step and a "}" met at
// depth 1 is the match: `{a{b}c}` from 0 reaches depth 2 at offset 2, returns to 1 at 4 and gives
// 6.
int closingBrace(const QString& source, int i, int to)
{
    const int end = std::min(to, int(source.size()));
    int depth = 0;
    int k = i;
    while (k < end) {
        const QChar c = source[k];
        if (isQuoteChar(c)) {
            // A string that is never closed, or that ends at or beyond `end`, carries k out of the
            // loop and gives -1.
            k = skipString(source, k);
            continue;
        }
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (depth == 1)
                return k;
            --depth;
        }
        // The search stops at `end`, as the walk does.
        k = int(nextOf<u'"', u'\'', u'{', u'}'>(QStringView(source).first(end), k + 1));
    }
    return -1;
}

// Differs from literalEnd in what a quote inside a placeholder means: for `"${f("x")}"` from 0,
// closingBrace returns 9 and the result is 11, where literalEnd would stop at the quote at 5 and
// return 6.
std::optional<int> stringEnd(const QString& source, int i)
{
    const int length = int(source.size());
    const QChar quote = source[i];
    // The text of a template is read as the markup tokenizer reads it: a backslash there is an
    // ordinary character, so the template's own quote always ends it.
    const bool isTemplate = i > 0 && source[i - 1] == u'$';
    int k = i + 1;
    while (k < length) {
        const QChar c = source[k];
        if (c == u'\\' && !isTemplate) {
            k += 2;
            continue;
        }
        if (c == u'$' && k + 1 < length && source[k + 1] == u'{') {
            const int close = closingBrace(source, k + 1, length);
            if (close < 0)
                return std::nullopt;
            k = close + 1;
            continue;
        }
        if (c == quote)
            return k + 1;
        k = int(nextOf<u'\\', u'$', u'"', u'\''>(source, k + 1));
    }
    return std::nullopt;
}

int skipString(const QString& source, int i)
{
    return stringEnd(source, i).value_or(int(source.size()));
}

int skipPlaceholder(const QString& source, int i)
{
    const int close = closingBrace(source, i, int(source.size()));
    return close < 0 ? int(source.size()) : close + 1;
}

std::vector<Span> placeholderSpans(const QString& source, int from, int to)
{
    std::vector<Span> spans;
    const int length = int(source.size());
    int k = from;
    // `to` is just after the string, so its closing quote is not tried as a start; the second test
    // keeps source[k + 1] in range.
    while (k < to - 1 && k + 1 < length) {
        if (source[k] == u'$' && source[k + 1] == u'{') {
            const int close = closingBrace(source, k + 1, length);
            if (close < 0) {
                spans.push_back({k + 2, length});
                break;
            }
            spans.push_back({k + 2, close});
            k = close + 1;
            continue;
        }
        // The search stops at `to`, as the walk does: a page may hold no "$" after a string.
        k = int(nextOf<u'$'>(QStringView(source).first(std::min(to, length)), k + 1));
    }
    return spans;
}

std::vector<Span> expressionSpans(const QString& source)
{
    std::vector<Span> spans;
    const int length = int(source.size());
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        if (isQuoteChar(c)) {
            // skipString gives the source length both for an unclosed string and for one whose
            // closing quote is the last character. The check below looks at that last character:
            // `"a"` ends at 3 with a quote at 2, while a lone `"` ends at 1, where the quote is
            // the opening one.
            int end = skipString(source, i);
            // A string that is never closed is a fault of its line (reported as a syntax
            // error); the lines after it are read on their own.
            if (end >= length && (end <= i + 1 || source[end - 1] != c))
                end = lineEndOf(source, i);
            append(spans, placeholderSpans(source, i, end));
            i = end;
        } else if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            i = skipToLineBreak(source, i);
        } else if (c == u'{') {
            const int open = i;
            int depth = 1;
            int k = i + 1;
            while (k < length && depth > 0) {
                // Only strings and braces count inside the expression.
                k = int(nextOf<u'"', u'\'', u'{', u'}'>(source, k));
                if (k >= length)
                    break;
                const QChar inner = source[k];
                if (isQuoteChar(inner)) {
                    const int end = skipString(source, k);
                    append(spans, placeholderSpans(source, k, end));
                    k = end;
                    continue;
                }
                if (inner == u'{')
                    ++depth;
                else if (inner == u'}')
                    --depth;
                if (depth > 0)
                    ++k;
            }
            // k is not advanced after the last "}", so it still stands on it: `{a + b}` gives the
            // span 1 to 6 and the scan goes on at 7. Inner braces change the depth but get no span
            // of their own.
            if (depth == 0) {
                spans.push_back({open + 1, k});
                i = k + 1;
            } else {
                // Never closed: the expression is taken to end with its line, so the lines after
                // it are not read as its text.
                const int lineEnd = lineEndOf(source, open);
                spans.push_back({open + 1, lineEnd});
                i = lineEnd;
            }
        } else {
            i = int(nextOf<u'"', u'\'', u'/', u'{'>(source, i + 1));
        }
    }
    return spans;
}

std::vector<Span> identifiersIn(const QString& source, Span span)
{
    std::vector<Span> reads;
    namesIn(source, span, &reads, nullptr);
    return reads;
}

std::vector<Span> callsIn(const QString& source, Span span)
{
    std::vector<Span> calls;
    namesIn(source, span, nullptr, &calls);
    return calls;
}

ExpressionNames namesInAll(const QString& source, const std::vector<Span>& spans)
{
    ExpressionNames names;
    for (const Span& span : spans)
        namesIn(source, span, &names.reads, &names.calls);
    names.readNames.reserve(names.reads.size());
    // Filled in the order of `reads`, so readNames[n] is the text of reads[n]; a change to one
    // list must be made to the other.
    for (const Span& read : names.reads)
        names.readNames.push_back(textOf(source, read));
    return names;
}

std::vector<Span> dollarRefs(const QString& source)
{
    std::vector<Span> spans;
    const int length = int(source.size());
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        if (isQuoteChar(c)) {
            const int end = skipString(source, i);
            append(spans, placeholderSpans(source, i, end));
            i = end;
        } else if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            i = skipToLineBreak(source, i);
        } else if (c == u'$' && i + 1 < length && isNameStart(source[i + 1])) {
            int k = i + 1;
            while (k < length && isNameChar(source[k]))
                ++k;
            spans.push_back({i + 1, k});
            i = k;
        } else {
            // A "$" before a quote is stepped past here; the quote then takes the first branch,
            // where skipString sees the "$" behind it and reads a template.
            i = int(nextOf<u'"', u'\'', u'/', u'$'>(source, i + 1));
        }
    }
    return spans;
}

} // namespace quorl::expression_scan
