#pragma once

// Calling an element's callback with arguments: the callback gets a map of named arguments
// ("value", "index" ...). A callback written with argument names of its own, such as
// `(v) {level = v}`, also finds the arguments under its names, in order, so both
// `onChanged:(value) {...}` and `onChanged:(v) {...}` see the new value.
//
// Engine thread only.

#include "base/value.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class QuorlCallbackVariable;

using QuorlNamedArguments = std::vector<std::pair<QString, Value>>;

// Calls the callback with the arguments; a failure was reported by the expression engine.
void quorlCallWithArguments(const std::shared_ptr<QuorlCallbackVariable>& callback,
                            const QuorlNamedArguments& arguments);

} // namespace quorl
