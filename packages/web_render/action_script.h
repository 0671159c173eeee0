#pragma once

// The page script of an action given as text ("navigate:/about", "form:submit", or the name of a
// page action): as an inline "onclick" when the text is known at build time, and as a script
// fragment that runs an action text known only in the browser.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

// A single-quoted script string of the text. Backslashes and single quotes are escaped, and so
// are line terminators and "<" (written as escapes), so the literal can stand in an inline
// script and an event attribute without ending it early.
[[nodiscard]] QString scriptStringLiteral(const QString& text);
// The length of that literal, and the literal written at `out` (returns the end of what it wrote):
// for texts built in place, without a string of their own.
[[nodiscard]] qsizetype scriptStringLiteralLength(QStringView text);
QChar* writeScriptStringLiteral(QChar* out, QStringView text);

// The "onclick" text of a non-empty action text. None for a "navigate:" path that leaves the
// site ("//host" or "/\host" would be read by the browser as another host).
[[nodiscard]] std::optional<QString> stringActionOnclick(const QString& action);

// Runs the action text the script expression `valueJs` yields, for the element `elementJs`; a
// value that is not a non-empty text does nothing.
[[nodiscard]] QString runtimeActionJs(const QString& valueJs, const QString& elementJs);

} // namespace quorl
