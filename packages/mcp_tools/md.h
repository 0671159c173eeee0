#pragma once

// The house style of the tools' replies: the tool result map every tool answers with, and the
// Markdown pieces its texts are made of (a bold error prefix, code spans, fenced markup, usage
// lines, sections, bullets, pipe tables, headings).
//
// Pure functions; thread-safe.

#include "base/value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// {"content": [{"type": "text", "text": text}], "isError": isError}
[[nodiscard]] Value mdResult(const QString& text, bool isError = false);
// mdResult(mdError(message), true)
[[nodiscard]] Value mdErrorResult(const QString& message);
// {"content": [{"type": "image", "data": Base64 of png, "mimeType": "image/png"}], "isError":
// false}
[[nodiscard]] Value mdImageResult(const QByteArray& png);
// "**Error:** " + message
[[nodiscard]] QString mdError(const QString& message);
// The text between backticks; backticks inside are kept as they are.
[[nodiscard]] QString mdCodeSpan(const QString& text);
// "file:line:column", or "line:column" without a file.
[[nodiscard]] QString mdLoc(const std::optional<QString>& file, const QString& line,
                            const QString& column);
// A fenced block: three backticks and the language, the code, three backticks.
[[nodiscard]] QString mdCode(const QString& code, const QString& lang = QStringLiteral("quorl"));
// "**Usage:** `tool` — `form1` | `form2`"
[[nodiscard]] QString mdUsage(const QString& tool, const QStringList& forms);
// The texts that are not blank, joined by an empty line (the texts themselves are kept whole).
[[nodiscard]] QString mdSections(const QStringList& texts);
// "- " before each text, one a line.
[[nodiscard]] QString mdBullets(const QStringList& texts);
// A pipe table; the empty text without rows. Cells have "|" escaped and line breaks made blanks.
[[nodiscard]] QString mdTable(const QStringList& headers, const QList<QStringList>& rows);
// A text for one table cell: its bars escaped, its line feeds as spaces.
[[nodiscard]] QString mdCellText(QString text);
// "| a | b |" of the cells, each written by mdCellText.
[[nodiscard]] QString mdTableRow(const QStringList& cells);
// level times "#", a blank, the text.
[[nodiscard]] QString mdH(const QString& text, int level = 2);

} // namespace quorl
