#pragma once

// Building the insertion-ordered maps and lists of the source tools' result payloads.
//
// Free functions; thread-safe.

#include "base/value.h"
#include "base/value_map.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace quorl::value_build {

// A map of the entries, in order; null values are left out (an absent key).
inline Value object(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries) {
        if (!value.isNull())
            map.toMap()->insert(Value(key), value);
    }
    return map;
}

inline void put(Value& map, const QString& key, Value value)
{
    map.toMap()->insert(Value(key), std::move(value));
}

inline Value textList(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

inline Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

} // namespace quorl::value_build
