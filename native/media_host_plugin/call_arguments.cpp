/*
 * Reads typed values out of a call's argument map and builds maps for the replies. The getters
 * share find for the lookup and test the value's kind before converting, so a wrong argument ends
 * in the caller's fallback, not in a failed conversion.
 */
#include "media_host_plugin/call_arguments.h"

#include "engine_host/bytes_value.h"

#include "base/value_map.h"

namespace quorl::media_host {

// Only a reference is kept: the Value must outlive this object, so do not pass a temporary.
CallArguments::CallArguments(const Value& arguments)
    : m_arguments(arguments)
{}

// The pointer leads into the caller's map and holds only while that map is unchanged.
const Value* CallArguments::find(QStringView key) const
{
    if (!m_arguments.isMap())
        return nullptr;
    return m_arguments.toMap()->find(Value(key.toString()));
}

std::int32_t CallArguments::int32(QStringView key, std::int32_t fallback) const
{
    const Value* value = find(key);
    if (!value || !value->isInt())
        return fallback;
    // Wraps, does not clamp: 4294967295 becomes -1 and 4294967296 becomes 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->toInt() & 0xffffffffLL));
}

std::int64_t CallArguments::int64(QStringView key, std::int64_t fallback) const
{
    const Value* value = find(key);
    return value && value->isInt() ? value->toInt() : fallback;
}

double CallArguments::number(QStringView key, double fallback) const
{
    const Value* value = find(key);
    if (!value)
        return fallback;
    if (value->isDouble())
        return value->toDouble();
    // Integers beyond 2^53 may lose their lowest digits here.
    if (value->isInt())
        return static_cast<double>(value->toInt());
    return fallback;
}

QString CallArguments::string(QStringView key, const QString& fallback) const
{
    const Value* value = find(key);
    return value && value->isString() ? value->toString() : fallback;
}

bool CallArguments::boolean(QStringView key, bool fallback) const
{
    const Value* value = find(key);
    return value && value->isBool() ? value->toBool() : fallback;
}

const QByteArray* CallArguments::bytes(QStringView key) const
{
    const Value* value = find(key);
    return value ? bytesOf(*value) : nullptr;
}

Value replyMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

} // namespace quorl::media_host
