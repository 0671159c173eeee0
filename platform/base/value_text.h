#pragma once

#include <QString>

namespace quorl {

class Value;

// How a value is written into text (concatenation, reports, conversions): a text is itself; null
// is "null"; flags "true" / "false"; integers their digits; doubles as doubleToText writes them;
// a list "[" + items joined by ", " + "]"; a map "{" + "key: value" entries joined by ", " + "}";
// a duration as hours:minutes:seconds.microseconds ("0:00:00.500000", "-1:02:03.000004"); host
// objects by their own text. Cyclic collections are written as "[...]" / "{...}" where they
// recur. Any depth of nesting is written; the stack does not grow with it.
[[nodiscard]] QString valueToText(const Value& value);

} // namespace quorl
