#pragma once

// The small map helpers of the agents' preview handlers: an argument of the agent's map, a key
// put into a reply, and the {"error": text} refusal.

#include "base/value.h"
#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl::agent_reply {

inline Value arg(const Value& args, QStringView key)
{
    const ValueMap* map = value_fields::mapOf(args);
    return map ? value_fields::field(*map, key) : Value();
}

inline void put(Value& map, const QString& key, Value value)
{
    map.toMap()->insert(Value(key), std::move(value));
}

inline Value refusal(const QString& message)
{
    Value answer = Value::map();
    put(answer, QStringLiteral("error"), Value(message));
    return answer;
}

} // namespace quorl::agent_reply
