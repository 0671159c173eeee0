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
class QuorlParams;

using QuorlNamedArguments = std::vector<std::pair<QString, Value>>;

// Calls the callback with the arguments; a failure was reported by the expression engine.
void quorlCallWithArguments(const std::shared_ptr<QuorlCallbackVariable>& callback,
                            const QuorlNamedArguments& arguments);

// The callback under the key (a callback value, directly or in a variable), or null: an action
// text or any other value gives no handler.
[[nodiscard]] std::shared_ptr<QuorlCallbackVariable> quorlCallbackParam(const QuorlParams& params,
                                                                        const QString& key);

} // namespace quorl
