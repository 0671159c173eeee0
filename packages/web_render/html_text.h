#pragma once

// The text guards of everything the web compiler writes into HTML: text content, attribute values
// and addresses. Pure functions; thread-safe.

#include <QString>
#include <QStringView>

namespace quorl {

// Element text: "&", "<" and ">" as character references.
[[nodiscard]] QString escapeHtmlText(QStringView text);

// A double-quoted attribute value: "&" and the double quote as character references.
[[nodiscard]] QString escapeHtmlAttribute(QStringView text);

// The same, appended to `out` (one page buffer instead of a string per attribute).
void appendEscapedHtmlAttribute(QString& out, QStringView text);

// The text of "title" and of a meta "content": "&", the double quote, "<" and ">" as references.
[[nodiscard]] QString escapeHeadText(QStringView text);

// An address safe to put into "href", "src" and the like: "javascript:" and "vbscript:" addresses
// and "data:" addresses other than images become "about:blank", also when control characters or
// blanks are hidden inside the scheme; everything else is returned unchanged.
[[nodiscard]] QString safeUrl(const QString& url);

// JSON text inside a script element: every "<" as "\u003c", so no "</script>" (nor "<!--") can
// end or change the element early; the line separators U+2028 and U+2029 as escapes, so the text
// also stands as a script literal.
[[nodiscard]] QString scriptSafeJson(QStringView json);

} // namespace quorl
