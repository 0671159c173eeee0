/*
 * Builds value maps with room reserved up front for their entries, and reads a field back without
 * the caller first checking that the value is a map.
 */
#include "guest_view/guest_fields.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl::guest_fields {

Value mapOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    MapRef map = ValueMap::withRoom(entries.size());
    for (const auto& [key, value] : entries)
        map->insert(Value(key), value);
    return Value(std::move(map));
}

Value fieldOf(const Value& map, QStringView key)
{
    const ValueMap* fields = value_fields::mapOf(map);
    return fields ? value_fields::field(*fields, key) : Value();
}

} // namespace quorl::guest_fields
