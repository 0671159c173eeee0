/*
 * Scans text by hand, character by character, to find brace blocks in a source and bracket reads
 * of given variables in an expression. The two public functions work in sequence: a block's text
 * can be searched for chains, and the block's offset plus the chain's offset gives the place in
 * the source. For "<p>{d[0]}</p>" the block starts at 4 and the chain at 0 within it. Both rely on
 * the same quote skipping, so brackets and braces inside quoted text do not count towards nesting.
 * No state is kept between calls.
 */
#include "analyzer/access_chains.h"

#include "analyzer/line_text.h"

namespace quorl {

namespace {

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// ASCII letters, digits and underscore; any other character ends a name.
bool isWordChar(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// `i` is at a quote: the offset after the next unescaped quote of the same kind, or the length.
int skipQuoted(const QString& text, int i)
{
    const QChar quote = text[i];
    int k = i + 1;
    while (k < text.size()) {
        if (text[k] == u'\\') {
            // Steps over the backslash and the character after it, so an escaped quote does not
            // end the text.
            k += 2;
            continue;
        }
        if (text[k] == quote)
            return k + 1;
        ++k;
    }
    // A trailing backslash can push k past the end, so the length is returned instead of k.
    return int(text.size());
}

// The "]" that matches the "[" at `open`, or -1.
int matchingBracket(const QString& text, int open)
{
    int depth = 0;
    int k = open;
    while (k < text.size()) {
        const QChar c = text[k];
        // A "]" inside a quoted key must not close the bracket: in "['a]b']" the match is the last
        // character.
        if (isQuoteChar(c)) {
            k = skipQuoted(text, k);
            continue;
        }
        if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (depth == 1)
                return k;
            --depth;
        }
        ++k;
    }
    return -1;
}

// Whether `inner` (without its quotes) holds an unescaped quote of the kind `quote`.
bool hasUnescapedQuote(QStringView inner, QChar quote)
{
    for (qsizetype k = 0; k < inner.size(); ++k) {
        if (inner[k] == u'\\') {
            ++k;
            continue;
        }
        if (inner[k] == quote)
            return true;
    }
    return false;
}

// Sorts a bracket's content into a key, an index or a dynamic segment: "'label'" gives the key
// label, "0" the index 0, and "i + 1" a dynamic one.
AccessSegment segmentOf(const QString& bracketText)
{
    const QString text = bracketText.trimmed();
    if (text.size() >= 2 && isQuoteChar(text[0]) && text.back() == text[0]) {
        const QStringView inner = QStringView(text).mid(1, text.size() - 2);
        // Matching outer quotes are not enough: "'a' + 'b'" also starts and ends with one, but the
        // quotes inside show that it is an expression.
        if (!hasUnescapedQuote(inner, text[0]))
            return inner.toString();
    }
    bool isInteger = false;
    const qint64 index = text.toLongLong(&isInteger);
    if (isInteger)
        return std::int64_t(index);
    return DynamicSegment{};
}

} // namespace

std::vector<AccessChain> extractAccessChains(const QString& text, const QSet<QString>& names)
{
    std::vector<AccessChain> chains;
    const int length = int(text.size());
    int i = 0;
    while (i < length) {
        const QChar c = text[i];
        // A name may not start in the middle of a word, so the d in "xd" or "1d" is not taken for
        // the variable d.
        const bool starts = (isLetter(c) || c == u'_') && (i == 0 || !isWordChar(text[i - 1]));
        if (!starts) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && isWordChar(text[i]))
            ++i;
        const QString name = text.mid(start, i - start);
        // The index already stands after the word, so the scan moves on.
        if (!names.contains(name))
            continue;
        AccessChain chain{name, start, {}};
        while (i < length && text[i] == u'[') {
            const int close = matchingBracket(text, i);
            // An unclosed bracket ends the chain, which keeps the segments read so far.
            if (close < 0)
                break;
            chain.segments.push_back(segmentOf(text.mid(i + 1, close - i - 1)));
            i = close + 1;
        }
        // A name without brackets is reported too, with no segments.
        chains.push_back(std::move(chain));
    }
    return chains;
}

std::vector<ExpressionBlock> expressionBlocks(const QString& source)
{
    std::vector<ExpressionBlock> blocks;
    const int length = int(source.size());
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        if (isQuoteChar(c)) {
            i = skipQuoted(source, i);
            continue;
        }
        if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', i));
            // Stops at the line break, or at the end when the comment is on the last line.
            i = lineBreak < 0 ? length : lineBreak;
            continue;
        }
        if (c != u'{') {
            ++i;
            continue;
        }
        int depth = 0;
        int close = -1;
        int k = i;
        while (k < length) {
            const QChar inner = source[k];
            if (isQuoteChar(inner)) {
                k = skipQuoted(source, k);
                continue;
            }
            if (inner == u'{') {
                // The depth drops only at a "}", since the second operand is evaluated only then.
                // "{a{b}c}" therefore gives one block, "a{b}c".
                ++depth;
            } else if (inner == u'}' && --depth == 0) {
                close = k;
                break;
            }
            ++k;
        }
        if (close < 0) {
            // Moves past this brace alone, so a closed block further in is still found: "{ a {b}"
            // gives "b" at offset 5.
            ++i;
            continue;
        }
        blocks.push_back({source.mid(i + 1, close - i - 1), i + 1});
        i = close + 1;
    }
    return blocks;
}

} // namespace quorl
