#pragma once

// Structural equality of Values for tests: lists and maps by content (Value's own == compares
// them by identity), doubles bit for bit (so NaN equals NaN and -0.0 differs from 0.0).

#include "engine_host/bytes_value.h"

#include "base/value.h"
#include "base/value_map.h"

#include <bit>

namespace quorl::testing {

inline bool sameValue(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Double:
        return std::bit_cast<std::int64_t>(a.toDouble()) ==
               std::bit_cast<std::int64_t>(b.toDouble());
    case Value::Type::List: {
        const ValueList& x = *a.toList();
        const ValueList& y = *b.toList();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i]))
                return false;
        }
        return true;
    }
    case Value::Type::Map: {
        const ValueMap& x = *a.toMap();
        const ValueMap& y = *b.toMap();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x.at(i).first, y.at(i).first) ||
                !sameValue(x.at(i).second, y.at(i).second))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace quorl::testing
