#pragma once

// Line helpers of the source-level refactorings: a document is a list of lines split at "\n",
// indentation counts leading spaces, and an element's subtree is the run of deeper lines below it.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorl {

// The number of leading U+0020 characters; a tab or any other character ends the count.
[[nodiscard]] int indentOf(QStringView line);

// Empty after trimming white space on both sides.
[[nodiscard]] bool isBlankLine(QStringView line);

// The index of the last line of the subtree of the element on `row`: the last following non-blank
// line indented deeper, before the first non-blank line that is not (blank lines after it do not
// count); `row` itself when nothing deeper follows or `row` is not a line.
[[nodiscard]] int subtreeEndLine(const QStringList& lines, int row);

// The text split at "\n", each line without one trailing "\r".
[[nodiscard]] QStringList splitSourceLines(const QString& source);

// "\r\n" when the text holds one anywhere, else "\n".
[[nodiscard]] QString lineEndingOf(const QString& source);

} // namespace quorl
