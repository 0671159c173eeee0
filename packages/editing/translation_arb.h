#pragma once

// Translation files (".arb", JSON objects of keys and texts): setting one entry without
// disturbing the others. A pure function of text; thread-safe.

#include "base/result.h"

#include <QString>

namespace quorl {

// The JSON text `content` with `key` set to `value`: an existing key keeps its place, a new key
// goes to the end. The result is indented by two spaces and ends with one newline. Fails with
// the JSON reader's error for text that is not JSON, and with "ARB root is not a JSON object"
// when the root is something else.
[[nodiscard]] Result<QString> setArbValue(const QString& content, const QString& key,
                                          const QString& value);

} // namespace quorl
