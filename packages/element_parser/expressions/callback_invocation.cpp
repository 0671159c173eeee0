/*
 * Runs a callback value with positional arguments, and checks beforehand that an argument is a
 * callback at all.
 */
#include "element_parser/expressions/callback_invocation.h"

#include "base/value_map.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/work_budget.h"

#include <algorithm>

namespace quorl {

Result<Value> quorlInvokeCallback(QuorlCallbackVariable& callback, const ValueList& values)
{
    const QStringList& names = callback.argumentNames();
    auto arguments = std::make_shared<ValueMap>();
    // Values are paired with names up to the shorter list: three names and two values bind two
    // arguments and leave the third out of the map, and surplus values are dropped.
    const std::size_t count = std::min(std::size_t(names.size()), values.size());
    for (std::size_t i = 0; i < count; ++i)
        arguments->insert(Value(names.at(qsizetype(i))), values[i]);
    // One unit per run, so a long list stops at the evaluation's work limit.
    TRY(QuorlWork::charge(1));
    return callback.call(arguments);
}

// True means the argument cannot be used. A null is refused without a report; another kind of
// value is reported with its position, where index 0 reads as argument 1.
bool _badCallback(const QString& functionName, std::int64_t index, const Value& value)
{
    if (value.hostAs<QuorlCallbackVariable>())
        return false;
    if (!value.isNull())
        QuorlExpressionContext::reportArgumentDegraded(
            functionName, QStringLiteral("argument ") + QString::number(index + 1) +
                              QStringLiteral(" must be a callback `(x){…}`, got ") +
                              typeDisplayName(value) + QStringLiteral(" — returned nothing"));
    return true;
}

} // namespace quorl
