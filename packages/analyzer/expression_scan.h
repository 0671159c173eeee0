#pragma once

// The character scans that the expression validators share: where the brace expressions and the
// `${…}` placeholders of a markup document stand, which names they read or call, and the `$name`
// references. They work on raw text, so they also see expressions of elements that failed to
// parse. Offsets are UTF-16 code units; a span is a half-open pair. Pure functions.

#include <QString>

#include <optional>
#include <vector>

namespace quorl::expression_scan {

struct Span {
    int start = 0;
    int end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

// Identifier characters: a name starts with [A-Za-z_] and goes on with [A-Za-z0-9_]. Inline:
// every scan asks them for each character of the document.
[[nodiscard]] inline bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

[[nodiscard]] inline bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// Calls `visit(name, end)` with each name after an "@" (`@([A-Za-z_][A-Za-z0-9_]*)`) and the
// offset just after it, in order: a scan from one "@" to the next.
template <class Visit> void forEachNameAfterAt(const QString& source, const Visit& visit)
{
    const qsizetype size = source.size();
    for (qsizetype at = source.indexOf(u'@'); at >= 0; at = source.indexOf(u'@', at + 1)) {
        if (at + 1 >= size || !isNameStart(source[at + 1]))
            continue;
        qsizetype end = at + 2;
        while (end < size && isNameChar(source[end]))
            ++end;
        visit(QStringView(source).sliced(at + 1, end - at - 1), end);
        at = end - 1;
    }
}

// `i` is at the quote of a plain literal: the offset just after the closing quote, or none when
// the source ends first. A backslash skips the next character; placeholders are not looked at.
[[nodiscard]] std::optional<int> literalEnd(const QString& source, int i);
// literalEnd, or the source length for a literal that is never closed.
[[nodiscard]] int skipLiteral(const QString& source, int i);
// `i` is at a quote: the offset just after the closing quote, or none when the source ends
// first. A "${" placeholder is skipped whole, with its own strings. In a plain literal a
// backslash skips the next character; in a template (the quote follows a "$") a backslash is
// plain text, as the markup tokenizer reads it.
[[nodiscard]] std::optional<int> stringEnd(const QString& source, int i);
// stringEnd, or the source length for a string that is never closed.
[[nodiscard]] int skipString(const QString& source, int i);
// `i` is at a "{": the offset of the "}" that closes it, looking below `to`, or -1. Strings inside
// are passed over (with their placeholders), so their braces do not count.
[[nodiscard]] int closingBrace(const QString& source, int i, int to);
// `i` is at a "{": the offset just after its closing "}", or the source length.
[[nodiscard]] int skipPlaceholder(const QString& source, int i);
// The inner texts of the "${…}" placeholders between `from` and `to`.
[[nodiscard]] std::vector<Span> placeholderSpans(const QString& source, int from, int to);
// The inner texts of all top-level brace expressions and of all "${…}" placeholders of quoted
// strings, in source order (a string's placeholders before the enclosing brace span); "//"
// comments are passed over. A brace or a string that is never closed ends with its line.
[[nodiscard]] std::vector<Span> expressionSpans(const QString& source);
// The names the span reads: not after ".", "$" or a digit, not followed by "(", ":" or a single
// "=" (calls, named arguments and keys, assignment targets); quoted strings are passed over.
[[nodiscard]] std::vector<Span> identifiersIn(const QString& source, Span span);
// The names the span calls: followed, after spaces, by "(".
[[nodiscard]] std::vector<Span> callsIn(const QString& source, Span span);
// What identifiersIn and callsIn find in each of the spans, in their order, from one walk of
// each span; `readNames` holds the text of each read, for checks that all look the names up.
struct ExpressionNames {
    std::vector<Span> reads;
    std::vector<QString> readNames;
    std::vector<Span> calls;
};
[[nodiscard]] ExpressionNames namesInAll(const QString& source, const std::vector<Span>& spans);
// The `$name` references outside strings (the name without its "$") and the inner texts of the
// "${…}" placeholders of quoted strings, in source order.
[[nodiscard]] std::vector<Span> dollarRefs(const QString& source);

[[nodiscard]] inline QString textOf(const QString& source, Span span)
{
    return source.mid(span.start, span.end - span.start);
}

} // namespace quorl::expression_scan
