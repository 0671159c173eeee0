#pragma once

// A map value from its entries, for the JSON messages this package sends (DevTools commands,
// bridge messages, answer maps).

#include "base/value.h"
#include "base/value_map.h"

#include <initializer_list>
#include <utility>

namespace quorl {

[[nodiscard]] inline Value mapWith(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        map->insert(key, value);
    return Value(std::move(map));
}

} // namespace quorl
