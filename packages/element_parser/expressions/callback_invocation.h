#pragma once

// Running a callback literal (a QuorlCallbackVariable) from a function: the higher-order
// functions and the renderer's data elements hand it positional values, which it pairs with the
// callback's declared parameter names.

#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace quorl {

class QuorlCallbackVariable;

// Pairs the i-th parameter name with the i-th value for every i below both counts (surplus
// values are dropped, parameters without a value stay unset), charges one unit of work and runs
// the callback. Fails when the work limit is passed or the callback fails.
[[nodiscard]] Result<Value> quorlInvokeCallback(QuorlCallbackVariable& callback,
                                                const ValueList& values);

// Whether the argument at `index` is not a callback. A bad one files the report "argument <n> must
// be a callback `(x){…}`, got <type> — returned nothing" for `functionName`, unless it is null,
// which is refused silently.
[[nodiscard]] bool _badCallback(const QString& functionName, std::int64_t index,
                                const Value& value);

} // namespace quorl
