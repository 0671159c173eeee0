/*
 * Builds nested value maps for a range, one inner map for each end, using only line and column;
 * the offset that a location also carries is left out.
 */
#include "analyzer/range_json.h"

#include "base/value.h"
#include "base/value_map.h"

namespace quorl {

namespace {

Value lineColumnJson(const SourceLocation& location)
{
    auto map = std::make_shared<ValueMap>();
    // Widened explicitly to a 64-bit integer before it is wrapped as a Value.
    map->insert(QStringLiteral("line"), Value(std::int64_t(location.line)));
    map->insert(QStringLiteral("column"), Value(std::int64_t(location.column)));
    return Value(std::move(map));
}

} // namespace

Value rangeJson(const SourceRange& range)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("start"), lineColumnJson(range.start));
    map->insert(QStringLiteral("end"), lineColumnJson(range.end));
    return Value(std::move(map));
}

} // namespace quorl
