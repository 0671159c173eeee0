#include "agent_api/tool_call_accumulator.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

using namespace value_fields;

ToolCallAccumulator::ToolCallAccumulator(std::function<void(const QString&)> warn)
    : m_warn(std::move(warn))
{}

void ToolCallAccumulator::add(const Value& fragments)
{
    const ValueList* list = listOf(fragments);
    if (!list)
        return;
    for (const Value& fragment : *list) {
        const ValueMap* map = mapOf(fragment);
        if (!map)
            continue;
        const std::optional<std::int64_t> index = saturatedInt64(field(*map, u"index"));
        if (!index || *index < 0 || *index > kMaxIndex) {
            if (m_warn)
                m_warn(QStringLiteral("a tool-call fragment without a usable index was dropped"));
            continue;
        }
        Partial& partial = m_partials[*index];
        if (const std::optional<QString> id = textOf(field(*map, u"id")))
            partial.id = *id;
        const ValueMap* function = mapOf(field(*map, u"function"));
        if (!function)
            continue;
        if (const std::optional<QString> name = textOf(field(*function, u"name")))
            partial.name += *name;
        if (const std::optional<QString> arguments = textOf(field(*function, u"arguments")))
            partial.arguments += *arguments;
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
