#include "element_parser/functions/higher_order_functions.h"

#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/arithmetic.h"
#include "element_parser/expressions/callback_invocation.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorl {

namespace {

// Only the flag true passes a test; 1 or a non-empty text do not, unlike conditions.
bool isExactlyTrue(const Value& value)
{
    return value.isBool() && value.toBool();
}

const ValueList& emptyList()
{
    static const ValueList empty;
    return empty;
}

QuorlFnSignature callbackSignature(QStringList names, std::vector<std::int64_t> callbackArgs)
{
    // Counted before the names are moved into the call: argument order is unspecified.
    const std::int64_t count = names.size();
    QuorlFnSignature signature = fixedSignature(count, count, std::move(names));
    signature.callbackArgs = std::move(callbackArgs);
    return signature;
}

// The functions called as (list, fn): `run` goes over the list with the callback; a bad callback
// answers `whenBad` of the list argument instead.
struct ListCallback {
    Value (*whenBad)(const Value& list);
    Result<Value> (*run)(const ValueList& list, QuorlCallbackVariable& fn);
};

QuorlFunctionRow::Call overList(ListCallback callback)
{
    return [callback](const ValueMap& args, const QString& name) -> Result<Value> {
        // The list is held here: a callback may replace the variable it came from.
        Value list = args.value(Value(0));
        Value fn = args.value(Value(1));
        if (_badCallback(name, 1, fn))
            return callback.whenBad(list);
        return callback.run(list.isList() ? *list.toList() : emptyList(),
                            *fn.hostAs<QuorlCallbackVariable>());
    };
}

Result<Value> runOn(QuorlCallbackVariable& fn, const ValueList& list, std::size_t i)
{
    return quorlInvokeCallback(fn, {list[i], Value(std::int64_t(i))});
}

Value emptyListValue(const Value&)
{
    return Value::list();
}

Value falseValue(const Value&)
{
    return Value(false);
}

Result<Value> mapEach(const ValueList& list, QuorlCallbackVariable& fn)
{
    ValueList results;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRY_ASSIGN(result, runOn(fn, list, i));
        results.push_back(std::move(result));
    }
    return Value::list(std::move(results));
}

Result<Value> keepPassing(const ValueList& list, QuorlCallbackVariable& fn)
{
    ValueList kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRY_ASSIGN(result, runOn(fn, list, i));
        if (isExactlyTrue(result))
            kept.push_back(list[i]);
    }
    return Value::list(std::move(kept));
}

// any stops at the first exactly true result, all at the first other one.
template <bool stopOn> Result<Value> quantify(const ValueList& list, QuorlCallbackVariable& fn)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRY_ASSIGN(result, runOn(fn, list, i));
        if (isExactlyTrue(result) == stopOn)
            return Value(stopOn);
    }
    return Value(!stopOn);
}

Result<Value> reduceCall(const ValueMap& args, const QString& name)
{
    Value list = args.value(Value(0));
    Value accumulator = args.value(Value(1));
    Value fn = args.value(Value(2));
    if (_badCallback(name, 2, fn))
        return accumulator;
    auto callback = fn.hostAs<QuorlCallbackVariable>();
    for (const Value& element : list.isList() ? *list.toList() : emptyList()) {
        TRY_ASSIGN(next, quorlInvokeCallback(*callback, {accumulator, element}));
        accumulator = std::move(next);
    }
    return accumulator;
}

// Numeric order with -0.0 before 0.0 and NaN after every other number (equal to NaN).
int compareNumbers(const Value& a, const Value& b)
{
    if (a.isInt() && b.isInt())
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    const bool aNan = a.isDouble() && std::isnan(a.toDouble());
    const bool bNan = b.isDouble() && std::isnan(b.toDouble());
    if (aNan || bNan)
        return int(aNan) - int(bNan);
    // A long double holds every 64-bit integer exactly, so mixed pairs compare by value.
    const long double x = a.isInt() ? (long double)a.toInt() : a.toDouble();
    const long double y = b.isInt() ? (long double)b.toInt() : b.toDouble();
    if (x != y)
        return x < y ? -1 : 1;
    if (a.isDouble() && b.isDouble())
        return int(!std::signbit(a.toDouble())) - int(!std::signbit(b.toDouble()));
    return 0;
}

int compareKeys(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b);
    return _compareText(QuorlResultLimit::textOf(a).value_or(QString()),
                        QuorlResultLimit::textOf(b).value_or(QString()));
}

// The list argument itself, not a copy.
Value listOrEmpty(const Value& list)
{
    return list.isList() ? list : Value::list();
}

Result<Value> sortByKeys(const ValueList& list, QuorlCallbackVariable& fn)
{
    std::vector<std::pair<Value, Value>> keyed; // key, element
    keyed.reserve(list.size());
    for (const Value& element : list) {
        TRY_ASSIGN(key, quorlInvokeCallback(fn, {element}));
        keyed.emplace_back(std::move(key), element);
    }
    // A stable merge sort: equal keys keep their input order, and mixed number and text keys
    // (which need not order consistently) cannot send it out of bounds.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return compareKeys(a.first, b.first) < 0;
    });
    ValueList sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, element] : keyed)
        sorted.push_back(std::move(element));
    return Value::list(std::move(sorted));
}

Value emptyMapValue(const Value&)
{
    return Value(std::make_shared<ValueMap>());
}

Result<Value> groupByKeys(const ValueList& list, QuorlCallbackVariable& fn)
{
    // Keys in order of first appearance, each with the position of its group.
    ValueMap groupOf;
    std::vector<ValueList> groups;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRY_ASSIGN(key, runOn(fn, list, i));
        const Value* at = groupOf.find(key);
        if (!at) {
            groupOf.insert(key, Value(std::int64_t(groups.size())));
            groups.emplace_back();
            at = groupOf.find(key);
        }
        groups[std::size_t(at->toInt())].push_back(list[i]);
    }
    auto result = std::make_shared<ValueMap>();
    for (const auto& [key, index] : groupOf)
        result->insert(key, Value::list(std::move(groups[std::size_t(index.toInt())])));
    return Value(result);
}

Value zeroValue(const Value&)
{
    return Value(0);
}

Result<Value> sumResults(const ValueList& list, QuorlCallbackVariable& fn)
{
    // Integers add as the + operator adds them, until a double joins.
    Value sum(0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRY_ASSIGN(result, runOn(fn, list, i));
        if (!result.isNumber())
            continue;
        TRY_ASSIGN(next, QuorlArithmetic::binary(ExprBinaryOp::add, sum, result));
        sum = std::move(next);
    }
    return sum;
}

Result<Value> updateWhereCall(const ValueMap& args, const QString& name)
{
    Value argument = args.value(Value(0));
    Value working = argument.isList() ? argument : Value::list();
    Value test = args.value(Value(1));
    if (_badCallback(name, 1, test))
        return working;
    Value fn = args.value(Value(2));
    if (_badCallback(name, 2, fn))
        return working;
    auto testCallback = test.hostAs<QuorlCallbackVariable>();
    auto fnCallback = fn.hostAs<QuorlCallbackVariable>();
    ValueList updated = *working.toList();
    for (std::size_t i = 0; i < updated.size(); ++i) {
        const Value index{std::int64_t(i)};
        TRY_ASSIGN(passes, quorlInvokeCallback(*testCallback, {updated[i], index}));
        if (!isExactlyTrue(passes))
            continue;
        TRY_ASSIGN(replacement, quorlInvokeCallback(*fnCallback, {updated[i], index}));
        updated[i] = std::move(replacement);
    }
    return Value::list(std::move(updated));
}

} // namespace

int _compareText(const QString& a, const QString& b)
{
    // QString::compare orders by UTF-16 code units, whatever the locale.
    const int folded = QString::compare(a.toLower(), b.toLower());
    const int order = folded != 0 ? folded : QString::compare(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void registerHigherOrderFunctions()
{
    const QuorlFnSignature listAndCallback = callbackSignature({u"list"_qs, u"fn"_qs}, {1});
    registerFunctionRows({
        {u"map"_qs, listAndCallback, overList({emptyListValue, mapEach})},
        {u"filter"_qs, listAndCallback, overList({emptyListValue, keepPassing})},
        {u"where"_qs, listAndCallback, overList({emptyListValue, keepPassing})},
        {u"any"_qs, listAndCallback, overList({falseValue, quantify<true>})},
        {u"all"_qs, listAndCallback, overList({falseValue, quantify<false>})},
        {u"reduce"_qs, callbackSignature({u"list"_qs, u"init"_qs, u"fn"_qs}, {2}), reduceCall},
        {u"sortBy"_qs, listAndCallback, overList({listOrEmpty, sortByKeys})},
        {u"groupBy"_qs, listAndCallback, overList({emptyMapValue, groupByKeys})},
        {u"sumBy"_qs, listAndCallback, overList({zeroValue, sumResults})},
        {u"updateWhere"_qs, callbackSignature({u"list"_qs, u"test"_qs, u"fn"_qs}, {1, 2}),
         updateWhereCall},
    });
}

} // namespace quorl
