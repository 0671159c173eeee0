/*
 * Measures indentation and splits text into lines, so that an element's extent follows from
 * indentation alone.
 */
#include "analyzer/refactoring/subtree_lines.h"

namespace quorl {

int indentOf(QStringView line)
{
    int count = 0;
    while (count < line.size() && line[count] == u' ')
        ++count;
    return count;
}

bool isBlankLine(QStringView line)
{
    return line.trimmed().isEmpty();
}

int subtreeEndLine(const QStringList& lines, int row)
{
    if (row < 0 || row >= lines.size())
        return row;
    const int indent = indentOf(lines[row]);
    int end = row;
    for (int i = row + 1; i < lines.size(); ++i) {
        // Skipped without moving the end, so a blank line counts only when a deeper line follows
        // it.
        if (isBlankLine(lines[i]))
            continue;
        if (indentOf(lines[i]) <= indent)
            break;
        end = i;
    }
    return end;
}

QStringList splitSourceLines(const QString& source)
{
    // An empty text gives one empty line, and a final "\n" gives an empty last line.
    QStringList lines = source.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QString lineEndingOf(const QString& source)
{
    return source.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

} // namespace quorl
