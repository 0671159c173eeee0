#pragma once

// JSON text to and from Value, for project files, tool calls and wire messages.
//
// Reading is strict RFC 8259: one value, surrounded by nothing but white space; no comments, no
// trailing commas. A leading byte-order mark is skipped. Objects become maps with text keys in
// document order (a repeated key keeps its first position and takes the last value), arrays
// become lists. A number without fraction or exponent becomes an int, unless it lies outside the
// 64-bit range, where it becomes the nearest double; any other number becomes a double.
//
// Writing puts map entries in insertion order, ints as digits and doubles as doubleToText writes
// them (2.0, 0.1, 1e+21, 1.5e-7), except that negative zero is "-0.0" so that it reads back as
// itself. Text is escaped only where JSON needs it (\" \\ \b \f \n \r \t, other control
// characters as \u00xx) and where UTF-16 has no character (a lone surrogate as \udxxx); "/" and
// non-ASCII characters are written as they are.
//
// Errors carry one of these kinds:
//   "json.syntax"      the text is not JSON (the message gives line and column, counted in
//                      UTF-16 code units from 1)
//   "json.depth"       lists and maps nest deeper than kJsonMaxDepth
//   "json.unwritable"  the value holds something JSON cannot express: NaN or an infinity, a map
//                      key that is not text, a duration, a host object, or a list or map that
//                      contains itself
//
// Thread-safe: the functions share no state.

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

namespace quorl {

class ValueMap;

// The deepest nesting of lists and maps that is read or written: 512 levels pass, 513 fail.
inline constexpr int kJsonMaxDepth = 512;

enum class JsonStyle {
    // No white space at all: {"a":[1,2]}
    Compact,
    // Two-space indentation, one item per line, ": " after keys, empty collections as [] and {},
    // no newline at the end.
    Pretty,
};

[[nodiscard]] Result<Value> decodeJson(QStringView text);
[[nodiscard]] Result<Value> decodeJsonUtf8(QByteArrayView utf8);

// Reads JSON that carries another JSON document as text, as a stored envelope does: `text` must
// be an object. Its members other than `embeddedKey` are built into a map, as decodeJson builds
// them, and shown to `accept`; when it returns true and the member under `embeddedKey` is text,
// that text is decoded as JSON and returned. The result equals decodeJson of the member's text,
// but the text is read straight from the outer document's bytes and never becomes a QString.
// Besides the errors above, fails with "json.embedded" when `text` is not an object, the member
// is missing or not text, or `accept` turns the other members down.
[[nodiscard]] Result<Value> decodeJsonEmbedded(QStringView text, QStringView embeddedKey,
                                               const std::function<bool(const ValueMap&)>& accept);

[[nodiscard]] Result<QString> encodeJson(const Value& value, JsonStyle style = JsonStyle::Compact);
[[nodiscard]] Result<QByteArray> encodeJsonUtf8(const Value& value,
                                                JsonStyle style = JsonStyle::Compact);

} // namespace quorl
