#pragma once

// Small builders of the rows that the editor data elements publish: maps with keys in the order
// written, lists, and the shared constant empty list (publishing it again notifies nobody, while
// every freshly built list counts as a change).
//
// Engine thread only.

#include "base/value.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace quorl {

[[nodiscard]] Value editorRow(std::initializer_list<std::pair<const char16_t*, Value>> entries);
[[nodiscard]] Value editorList(ValueList items);
[[nodiscard]] const Value& sharedEmptyList();
// The number, or none.
[[nodiscard]] Value optionalNumber(std::optional<std::int64_t> number);

} // namespace quorl
