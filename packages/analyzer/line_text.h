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
