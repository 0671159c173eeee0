#pragma once

// Reading the fields of decoded JSON objects the way the project files are read: leniently for
// optional values (a value of the wrong kind usually counts as absent) and with a typed error
// where a file's misuse must not pass. Shared by the manifest, configuration, brand kit and
// template readers of this package.
//
// Error kinds: "project.format" (a rule of the file is broken; the message names the key) and
// "project.type" (a value has a type that its key never allows).

#include "base/result.h"
#include "base/value_map.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorl::json_fields {

[[nodiscard]] tl::unexpected<Error> formatError(QString message);
[[nodiscard]] tl::unexpected<Error> typeError(QString message);

// The value under `key`; null when the key is absent.
[[nodiscard]] Value field(const ValueMap& map, QStringView key);

// The map a value holds, or null when it is not a JSON object.
[[nodiscard]] const ValueMap* asObject(const Value& value);

[[nodiscard]] std::optional<QString> text(const Value& value);
[[nodiscard]] std::optional<QString> nonEmptyText(const Value& value);

// Absent or null gives nothing, a text gives the text; any other value fails with a type error
// whose message begins with `owner` ("project.json") and names the key.
[[nodiscard]] Result<std::optional<QString>> textOrAbsent(const ValueMap& map, QStringView key,
                                                          QStringView owner);

// The non-empty texts of a list value, in order; empty for anything else.
[[nodiscard]] QStringList nonEmptyTexts(const Value& value);

// A number truncated towards zero; nothing for any other value, and for numbers outside the
// 64-bit range, which cannot be truncated to an integer.
[[nodiscard]] std::optional<std::int64_t> truncatedInteger(const Value& value);

// A map value that owns `map`.
[[nodiscard]] Value objectValue(ValueMap map);

// A list value of texts.
[[nodiscard]] Value textListValue(const QStringList& texts);

// A map value holding the entries of `map`, with nested maps (one level, as in size tokens)
// copied too, so that what a record writes never shares a map with the record.
[[nodiscard]] Value copiedObjectValue(const ValueMap& map);

} // namespace quorl::json_fields
