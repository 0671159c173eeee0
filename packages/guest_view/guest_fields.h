#pragma once

// Building and reading the maps that travel on "guest_view" (internal to the package).

#include "base/value.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

namespace quorl::guest_fields {

// A map of the entries, in order.
[[nodiscard]] Value mapOf(std::initializer_list<std::pair<QString, Value>> entries);
// The value under `key` of a map; null for anything else.
[[nodiscard]] Value fieldOf(const Value& map, QStringView key);

} // namespace quorl::guest_fields
