/*
 * Builds the map and list values that data elements publish as rows, allocating a new container
 * each time except for one empty list kept per thread.
 */
#include "editor_builders/editor_rows.h"

#include "base/value_map.h"

namespace quorl {

Value editorRow(std::initializer_list<std::pair<const char16_t*, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    // Elements of an initializer list are constant, so each value is copied here, not moved.
    for (const auto& [key, value] : entries)
        map->insert(Value(QString::fromUtf16(key)), value);
    return Value(std::move(map));
}

Value editorList(ValueList items)
{
    return Value(std::make_shared<ValueList>(std::move(items)));
}

const Value& sharedEmptyList()
{
    // Per thread: values are used on their engine's thread only.
    thread_local const Value empty = editorList({});
    return empty;
}

Value optionalNumber(std::optional<std::int64_t> number)
{
    return number ? Value(*number) : Value();
}

} // namespace quorl
