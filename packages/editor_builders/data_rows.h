#pragma once

// Small helpers of the editor's data elements beside editor_rows.h: the values one publication
// writes, key by key in the order they are written.
//
// Values made per publication; engine thread only.

#include "editor_builders/editor_rows.h"

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// One publication: every output key with its value, in writing order.
using DataOutputs = std::vector<std::pair<QString, Value>>;

// Appends one key to a row map (editorRow).
void addToRow(Value& row, QStringView key, Value value);

// The text, or the empty text.
[[nodiscard]] inline Value textOrEmpty(const std::optional<QString>& text)
{
    return Value(text.value_or(QString()));
}
// The number rounded to a whole one; 0 when there is none.
[[nodiscard]] std::int64_t roundedOrZero(std::optional<double> number);

// The value the publication gives `key`; null when it has none.
[[nodiscard]] Value outputValue(const DataOutputs& outputs, QStringView key);

} // namespace quorl
