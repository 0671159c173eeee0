#pragma once

// Small character and line helpers that the text validators share.

#include <QString>
#include <QStringView>

namespace quorl {

// A double or a single quote.
[[nodiscard]] inline bool isQuoteChar(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The white space of `\s` in the text checks' patterns: ASCII only.
[[nodiscard]] inline bool isPatternSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The word characters of `\w` and `\b` in the text checks' patterns: [A-Za-z0-9_].
[[nodiscard]] inline bool isPatternWordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// Whether `text` begins with `prefix`, as QStringView::startsWith does (case-sensitive). Inline:
// the text checks ask it of every line and every "$", for prefixes of a few characters, where the
// library's call and its general comparison cost more than the characters compared.
[[nodiscard]] inline bool beginsWith(QStringView text, QStringView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (text[i] != prefix[i])
            return false;
    }
    return true;
}

// The count of leading whitespace characters.
[[nodiscard]] inline int indentationOf(QStringView line)
{
    int count = 0;
    while (count < line.size() && line[count].isSpace())
        ++count;
    return count;
}

// The count of leading blanks and tabs.
[[nodiscard]] inline int blankIndentOf(QStringView line)
{
    int count = 0;
    while (count < line.size() && (line[count] == u' ' || line[count] == u'\t'))
        ++count;
    return count;
}

// The text without trailing white space.
[[nodiscard]] inline QStringView rightTrimmed(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

// The offset at which the line holding `position` starts.
[[nodiscard]] inline int lineStartOf(const QString& source, int position)
{
    return position <= 0 ? 0 : int(source.lastIndexOf(u'\n', position - 1)) + 1;
}

// The offset of the line break that ends the line holding `position`, or the source length.
[[nodiscard]] inline int lineEndOf(const QString& source, int position)
{
    const qsizetype lineBreak = source.indexOf(u'\n', position);
    return lineBreak < 0 ? int(source.size()) : int(lineBreak);
}

} // namespace quorl
