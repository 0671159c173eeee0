/*
 * Counts the work of an evaluation and turns passing the limit into an error. The outermost enter
 * sets the count to zero and may install a document's limits, charge adds to the count, and the
 * last leave puts the earlier limits back. Nested evaluations share one count, kept per engine, so
 * each enter needs its own leave.
 */
#include "element_parser/expressions/work_budget.h"

#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/markup_errors.h"
#include "engine/engine_context.h"

#include <limits>

namespace quorl {

namespace {

struct WorkState {
    std::int64_t depth = 0;
    std::int64_t units = 0;
    QuorlLimits outerLimits = kQuorlDefaultLimits;
};

WorkState& workState()
{
    return EngineContext::require().slot<WorkState>();
}

// Functions may charge what they like; the count stops at the largest integer instead of wrapping
// into a small one.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

} // namespace

QString QuorlWorkLimitReached::reason() const
{
    return QStringLiteral("the evaluation did more than ") + QString::number(limit) +
           QStringLiteral(" units of work — abandoned, returned nothing");
}

Error QuorlWorkLimitReached::toError() const
{
    return Error(QString(markup_errors::kWorkLimitReached), reason(), Value(limit));
}

bool QuorlWorkLimitReached::matches(const Error& error)
{
    return error.kind == markup_errors::kWorkLimitReached;
}

bool QuorlWork::enter(const std::optional<QuorlLimits>& limits)
{
    WorkState& state = workState();
    // A nested enter keeps the running count and ignores its own limits, so nesting does not win a
    // fresh budget. It returns false but has still raised the depth.
    if (state.depth++ > 0)
        return false;
    state.units = 0;
    // Saved even when no limits are given, because the last leave restores them in either case.
    state.outerLimits = QuorlLimits::current();
    if (limits)
        QuorlLimits::setCurrent(*limits);
    return true;
}

void QuorlWork::leave()
{
    WorkState& state = workState();
    if (--state.depth == 0)
        QuorlLimits::setCurrent(state.outerLimits);
}

Result<void> QuorlWork::charge(std::int64_t units)
{
    WorkState& state = workState();
    // Outside an evaluation nothing is counted and the charge succeeds.
    if (state.depth <= 0)
        return {};
    state.units = saturatingAdd(state.units, units);
    std::int64_t limit = QuorlLimits::current().maxWorkUnits;
    // Reaching the limit exactly is allowed: with a limit of 10, the tenth unit passes and the
    // eleventh fails.
    if (state.units > limit)
        return tl::unexpected(QuorlWorkLimitReached{limit}.toError());
    return {};
}

// Only the top level is measured: a text of 10 characters costs 11, and a list of 3 items costs 4
// however large the items are.
std::int64_t QuorlWork::sizeOf(const Value& value)
{
    if (value.isString())
        return std::int64_t(value.toString().size()) + 1;
    if (value.isList())
        return std::int64_t(value.toList()->size()) + 1;
    if (value.isMap())
        return std::int64_t(value.toMap()->size()) + 1;
    return 1;
}

std::int64_t QuorlWork::depth()
{
    return workState().depth;
}

std::int64_t QuorlWork::units()
{
    return workState().units;
}

} // namespace quorl
