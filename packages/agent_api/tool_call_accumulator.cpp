/*
 * Fragments of streamed tool calls are merged by index until the whole calls can be read. add()
 * takes one delta's list and folds what it finds into the map of partial calls; build() turns that
 * map into finished records. Nothing clears the map, so build() can be called more than once and
 * add() can go on afterwards, but a new reply needs a new accumulator.
 */
#include "agent_api/tool_call_accumulator.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

using namespace value_fields;

ToolCallAccumulator::ToolCallAccumulator(std::function<void(const QString&)> warn)
    : m_warn(std::move(warn))
{}

namespace {

// Keys made once: a fragment arrives per streamed delta, often one character of arguments.
const Value& key(int which)
{
    // The order must match the Key enum below, whose values index this array: kFunctionKey is 2
    // and picks "function".
    static const Value keys[] = {Value(u"index"_qs), Value(u"id"_qs), Value(u"function"_qs),
                                 Value(u"name"_qs), Value(u"arguments"_qs)};
    return keys[which];
}
enum Key { kIndexKey, kIdKey, kFunctionKey, kNameKey, kArgumentsKey };

const Value* member(const ValueMap& map, Key which)
{
    return map.find(key(which));
}

} // namespace

void ToolCallAccumulator::add(const Value& fragments)
{
    const ValueList* list = listOf(fragments);
    if (!list)
        return;
    for (const Value& fragment : *list) {
        const ValueMap* map = mapOf(fragment);
        if (!map)
            continue;
        const Value* indexValue = member(*map, kIndexKey);
        const std::optional<std::int64_t> index =
            indexValue ? saturatedInt64(*indexValue) : std::nullopt;
        // Checked before the map is touched, so a refused fragment leaves no empty call behind.
        if (!index || *index < 0 || *index > kMaxIndex) {
            if (m_warn)
                m_warn(QStringLiteral("a tool-call fragment without a usable index was dropped"));
            continue;
        }
        // Finds the call already begun at this index or starts an empty one, so the names "re" and
        // then "ad" at index 0 end as "read".
        Partial& partial = m_partials.try_emplace(*index).first->second;
        if (const Value* id = member(*map, kIdKey); id && id->isString())
            partial.id = id->toString();
        const Value* functionValue = member(*map, kFunctionKey);
        const ValueMap* function = functionValue ? mapOf(*functionValue) : nullptr;
        if (!function)
            continue;
        if (const Value* name = member(*function, kNameKey); name && name->isString())
            partial.name += name->toString();
        if (const Value* arguments = member(*function, kArgumentsKey);
            arguments && arguments->isString())
            partial.arguments += arguments->toString();
    }
}

std::vector<ApiToolCall> ToolCallAccumulator::build() const
{
    std::vector<ApiToolCall> calls;
    calls.reserve(m_partials.size());
    for (const auto& [index, partial] : m_partials)
        calls.push_back({partial.id.value_or(u"call_"_qs + QString::number(index)), partial.name,
                         partial.arguments});
    return calls;
}

} // namespace quorl
