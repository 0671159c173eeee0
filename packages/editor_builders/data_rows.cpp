#include "editor_builders/data_rows.h"

#include "base/value_map.h"

#include <cmath>

namespace quorl {

Value dataRow(std::initializer_list<std::pair<QStringView, Value>> entries)
{
    Value row = Value::map();
    for (const auto& [key, value] : entries)
        row.toMap()->insert(Value(key.toString()), value);
    return row;
}

void addToRow(Value& row, QStringView key, Value value)
{
    row.toMap()->insert(Value(key.toString()), std::move(value));
}

Value dataList(std::vector<Value> rows)
{
    return Value::list(std::move(rows));
}

std::int64_t roundedOrZero(std::optional<double> number)
{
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
