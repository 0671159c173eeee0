#pragma once

// The JSON object a changed or conflicted file holds, as the change summary reads it: nothing for
// a text that is not JSON, nests deeper than the JSON reader takes, is not an object at its top
// level or repeats a key in any object (the reader would keep only the last value, and a summary
// or merge of such a file would silently drop the others).
//
// Pure functions; thread-safe.

#include "base/value.h"

#include <QStringView>

#include <optional>

namespace quorl {

[[nodiscard]] std::optional<MapRef> decodeJsonObjectText(QStringView text);

} // namespace quorl
