/*
 * Finds file paths and frame lists in a page's text by jumping to a marker character (a dot,
 * colon, quote or bracket), then reading the keyword backwards from it and the value forwards. The
 * four scans share one shape: a candidate that fails a test is dropped and the search goes on one
 * character later, while a match moves `from` and the loop position past its end. `from` keeps a
 * later keyword from reaching back into the previous match, so matches never overlap and come out
 * in text order.
 */
#include "analyzer/asset_ref_scan.h"

#include "analyzer/line_text.h"

#include <QStringView>

#include <initializer_list>
#include <optional>

namespace quorl::asset_ref_scan {

namespace {

qsizetype skipSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && isPatternSpace(text[at]))
        ++at;
    return at;
}

qsizetype skipSpacesBack(QStringView text, qsizetype end)
{
    while (end > 0 && isPatternSpace(text[end - 1]))
        --end;
    return end;
}

// `"([^"$&{@][^"]*)"` with its opening quote at `quote`: the match, or none.
std::optional<Mention> quotedPathAt(QStringView text, qsizetype quote)
{
    // Two characters must remain, the quote and the one after it, or the read of `first` would
    // leave the text.
    if (quote >= text.size() || text[quote] != u'"' || quote + 1 >= text.size())
        return std::nullopt;
    const QChar first = text[quote + 1];
    // A second quote is refused too, so an empty path is no match.
    if (first == u'"' || first == u'$' || first == u'&' || first == u'{' || first == u'@')
        return std::nullopt;
    const qsizetype close = text.indexOf(u'"', quote + 2);
    if (close < 0)
        return std::nullopt;
    // `start` stays 0 until the caller, which knows where the keyword began, fills it in. With its
    // quote at 10, `"a.png"` closes at 16: end 17, inner 11.
    return Mention{0, int(close + 1), text.mid(quote + 1, close - quote - 1).toString(),
                   int(quote + 1)};
}

// The one of `words` that ends at `end` and begins no earlier than `from`, where `startsWell`
// accepts its start; its start, or -1.
template <typename StartTest>
qsizetype wordEndingAt(QStringView text, qsizetype end, qsizetype from,
                       std::initializer_list<QStringView> words, StartTest startsWell)
{
    for (QStringView word : words) {
        const qsizetype start = end - word.size();
        // `from` is never negative, so this also rejects a word longer than the text before `end`.
        if (start >= from && text.mid(start, word.size()) == word && startsWell(start))
            return start;
    }
    return -1;
}

// `\b` before a word: the text starts there or a non-word character comes before.
auto wordBoundary(QStringView text)
{
    // The captured view still points into the caller's string, which must outlive the returned
    // test. `mysrc:` fails at `src`, `#backgroundImage:` passes at its `b`.
    return [text](qsizetype start) { return start == 0 || !isPatternWordChar(text[start - 1]); };
}

// `(?<!\S)` before a word: the text starts there or a white space comes before.
auto afterSpace(QStringView text)
{
    // Stricter than a word boundary: `Image` as the tail of `#backgroundImage`, or right after a
    // `*`, is refused.
    return [text](qsizetype start) { return start == 0 || isPatternSpace(text[start - 1]); };
}

} // namespace

std::vector<Mention> handedToFileActions(const QString& source)
{
    const QStringView text(source);
    std::vector<Mention> found;
    qsizetype from = 0;
    for (qsizetype dot = text.indexOf(u'.'); dot >= 0; dot = text.indexOf(u'.', dot + 1)) {
        const qsizetype start = wordEndingAt(text, dot, from, {u"file"}, wordBoundary(text));
        if (start < 0)
            continue;
        const QStringView action = text.mid(dot + 1, 4);
        if (action != u"open" && action != u"save")
            continue;
        // A longer name such as `file.opened(` fails here, because its next character is neither a
        // space nor the bracket.
        qsizetype at = skipSpaces(text, dot + 5);
        if (at >= text.size() || text[at] != u'(')
            continue;
        at = skipSpaces(text, at + 1);
        std::optional<Mention> path = quotedPathAt(text, at);
        if (!path)
            continue;
        path->start = int(start);
        from = path->end;
        // The loop searches on from `dot + 1`, which is now `from`, so dots inside the path are
        // passed over. For `file.open("a.pdf")` at offset 0 the next search begins at 17.
        dot = from - 1;
        found.push_back(std::move(*path));
    }
    return found;
}

std::vector<Mention> sourceParameters(const QString& source)
{
    const QStringView text(source);
    std::vector<Mention> found;
    qsizetype from = 0;
    for (qsizetype colon = text.indexOf(u':'); colon >= 0; colon = text.indexOf(u':', colon + 1)) {
        const qsizetype start = wordEndingAt(
            text, skipSpacesBack(text, colon), from,
            {u"src", u"url", u"path", u"backgroundImage", u"foregroundImage"}, wordBoundary(text));
        if (start < 0)
            continue;
        std::optional<Mention> path = quotedPathAt(text, skipSpaces(text, colon + 1));
        if (!path)
            continue;
        path->start = int(start);
        from = path->end;
        colon = from - 1;
        found.push_back(std::move(*path));
    }
    return found;
}

std::vector<Mention> pictureValues(const QString& source)
{
    const QStringView text(source);
    std::vector<Mention> found;
    qsizetype from = 0;
    for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', quote + 1)) {
        const qsizetype wordEnd = skipSpacesBack(text, quote);
        // At least one space must part word and value: `Image"a.png"` is no match.
        if (wordEnd == quote)
            continue;
        const qsizetype start =
            wordEndingAt(text, wordEnd, from,
                         {u"#backgroundImage", u"#foregroundImage", u"#image", u"Image"},
                         afterSpace(text));
        if (start < 0)
            continue;
        std::optional<Mention> path = quotedPathAt(text, quote);
        if (!path)
            continue;
        path->start = int(start);
        from = path->end;
        quote = from - 1;
        found.push_back(std::move(*path));
    }
    return found;
}

std::vector<Mention> frameLists(const QString& source)
{
    const QStringView text(source);
    std::vector<Mention> found;
    qsizetype from = 0;
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        // Becomes -1 when nothing but spaces precedes the bracket, hence the test before the read.
        const qsizetype colon = skipSpacesBack(text, open) - 1;
        if (colon < 0 || text[colon] != u':')
            continue;
        const qsizetype start =
            wordEndingAt(text, skipSpacesBack(text, colon), from, {u"frames"}, wordBoundary(text));
        if (start < 0)
            continue;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            continue;
        // The text may be empty, as for `frames:[]`. `frames:["a.png"]` at offset 0 gives start 0,
        // inner 8, end 16.
        found.push_back(Mention{int(start), int(close + 1),
                                text.mid(open + 1, close - open - 1).toString(), int(open + 1)});
        from = close + 1;
        open = close;
    }
    return found;
}

} // namespace quorl::asset_ref_scan
