#pragma once

// What a literal token of a markup line stands for: quoted text with its escapes resolved,
// numbers, durations, true / false / null, or the text itself. Variable references ("$name")
// need an element to look the name up, so QuorlElement::parseStringValue handles them before
// handing the rest to parseLiteralValue. The escapes of quoted text are those of
// expressions/text_escapes.h.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

class Value;

// Whether the text starts like a number: an optional sign, then digits, optionally with one
// point followed by at least one digit ("5", "-2.5", ".5", "12px").
[[nodiscard]] bool startsWithNumber(QStringView text);

// The number or duration a token spells, or nothing when it does not start like a number or does
// not read completely ("12px", "1.2.3"). "250ms" and "0.5s" are durations (rounded to whole
// microseconds), a token with a point is a double, anything else an integer (sign and "0x"
// prefix allowed).
[[nodiscard]] std::optional<Value> readNumericLiteral(QStringView text);

// Whether the token is quoted text (starts with a quote). Inline: the parser asks it of nearly
// every token.
[[nodiscard]] inline bool isQuotedLiteral(QStringView text)
{
    return !text.isEmpty() && (text.front() == u'"' || text.front() == u'\'');
}

// The characters of quoted text between its quotes, escapes not resolved: the first character
// and the last are taken as the quotes (an unclosed text loses its last character).
[[nodiscard]] QStringView quotedLiteralContent(QStringView text);

// The value of a literal token that is not a variable reference: quoted text unquoted and
// unescaped, a number or duration, true, false, null, or else the text itself.
[[nodiscard]] Value parseLiteralValue(const QString& text);

} // namespace quorl
