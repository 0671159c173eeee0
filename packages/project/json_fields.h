#pragma once

// The errors of this package's JSON files, strict reads that fail with them, and writing values
// into records. Fields are read with base/value_fields.h: leniently for optional values (a value
// of the wrong kind usually counts as absent) and with a typed error where a file's misuse must
// not pass. Shared by the manifest, configuration, brand kit and template readers of this package.
//
// Error kinds: "project.format" (a rule of the file is broken; the message names the key) and
// "project.type" (a value has a type that its key never allows).

#include "base/result.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <QStringList>

namespace quorl::json_fields {

[[nodiscard]] tl::unexpected<Error> formatError(QString message);
[[nodiscard]] tl::unexpected<Error> typeError(QString message);

// The "project.type" error of a key whose value has another type:
// `<owner>: "<key>" must be <expected>, got <type>.`
[[nodiscard]] Error typeMismatch(QStringView owner, QStringView key, QStringView expected,
                                 const value_fields::FieldMismatch& wrong);

// Absent or null gives nothing, a text gives the text; any other value fails with a type error
// whose message begins with `owner` ("project.json") and names the key.
[[nodiscard]] Result<std::optional<QString>> textOrAbsent(const ValueMap& map, QStringView key,
                                                          QStringView owner);

// Absent or null gives null, a list gives its items; any other value fails as textOrAbsent does.
[[nodiscard]] Result<const ValueList*> listOrAbsent(const ValueMap& map, QStringView key,
                                                    QStringView owner);

// A map value that owns `map`.
[[nodiscard]] Value objectValue(ValueMap map);

// A list value of texts.
[[nodiscard]] Value textListValue(const QStringList& texts);

// A map value holding the entries of `map`, with nested maps (one level, as in size tokens)
// copied too, so that what a record writes never shares a map with the record.
[[nodiscard]] Value copiedObjectValue(const ValueMap& map);

} // namespace quorl::json_fields
