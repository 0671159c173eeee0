/*
 * Helpers that fill row maps and look up or round the values of a publication.
 */
#include "editor_builders/data_rows.h"

#include "base/value_map.h"

#include <cmath>

namespace quorl {

void addToRow(Value& row, QStringView key, Value value)
{
    row.toMap()->insert(Value(key.toString()), std::move(value));
}

std::int64_t roundedOrZero(std::optional<double> number)
{
    // Finiteness is checked first because llround has no usable result for NaN or infinity; 2.5
    // gives 3.
    return number && std::isfinite(*number) ? std::int64_t(std::llround(*number)) : 0;
}

Value outputValue(const DataOutputs& outputs, QStringView key)
{
    for (const auto& [name, value] : outputs)
        if (name == key)
            return value;
    return Value();
}

} // namespace quorl
