/*
 * Date arguments are read into local calendar fields, worked on there and turned back into
 * timestamps, day keys, numbers, text or lists. _asMs and _asDate do the reading, and _dateArg
 * adds a report for values that are not dates. A value that is no date leads to a neutral answer
 * such as null, 0, empty text or an empty list, while a failure, for example from a timestamp
 * beyond the calendar, ends the call through TRY_ASSIGN. Steps from day to day go through
 * midnightOf, so they follow the local calendar rather than fixed 24-hour spans.
 */
#include "element_parser/functions/date_functions.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/callback_invocation.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/functions/builtin_function.h"
#include "element_parser/functions/function_arguments.h"
#include "element_parser/functions/local_calendar.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// series walks at most this many days.
constexpr std::int64_t kMaxSeriesDays = 1100;

using OptionalMs = std::optional<std::int64_t>;

// A date value as a timestamp: an integer as it is, another number truncated (failing when it is
// not finite), text trimmed and read as ISO-8601; anything else is no date.
Result<OptionalMs> _asMs(const Value& value, const QString& functionName)
{
    // An integer is taken without a range check; localDateTimeOf does that later, for the callers
    // that need calendar fields.
    if (value.isInt())
        return OptionalMs(value.toInt());
    if (value.isDouble()) {
        TRY_ASSIGN(truncated, truncateArgument(value.toDouble(), functionName));
        return OptionalMs(truncated);
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        // Blank text counts as no date and never reaches the parser.
        if (text.isEmpty())
            return OptionalMs();
        return parseIsoDate(text);
    }
    return OptionalMs();
}

// The local date-time of a date value; nothing for no date, a failure beyond the calendar.
Result<std::optional<LocalDateTime>> _asDate(const Value& value, const QString& functionName)
{
    TRY_ASSIGN(ms, _asMs(value, functionName));
    if (!ms)
        return std::optional<LocalDateTime>();
    TRY_ASSIGN(local, localDateTimeOf(*ms));
    return std::optional<LocalDateTime>(local);
}

// _asDate of a positional argument, reporting a value that is not a date.
Result<std::optional<LocalDateTime>> _dateArg(const QString& functionName, std::int64_t i,
                                              const ValueMap& args)
{
    Value value = args.value(Value(i));
    TRY_ASSIGN(date, _asDate(value, functionName));
    // Null stands for a missing date and stays quiet; other values that are not dates are
    // reported. The message counts arguments from one, hence i + 1.
    if (!date && !value.isNull()) {
        const QString description =
            value.isString() ? u'"' + value.toString() + u'"' : typeDisplayName(value);
        QuorlExpressionContext::reportArgumentDegraded(
            functionName, QStringLiteral("argument ") + intToText(i + 1) +
                              QStringLiteral(" is not a date (") + description +
                              QStringLiteral(") — ms since epoch or an ISO-8601 string"));
    }
    return date;
}

QString _two(std::int64_t number)
{
    // 7 becomes 07 and 12 stays 12. The number must not be negative, because the zero would land
    // before the minus sign.
    return number > 9 ? intToText(number) : u'0' + intToText(number);
}

// dateKey and series both build their keys here, so the two always agree. 5 March 2024 gives
// 2024-03-05; the year is not padded.
QString dayKeyOf(const LocalDateTime& date)
{
    return intToText(date.year) + u'-' + _two(date.month) + u'-' + _two(date.day);
}

// The offset is added to the day of the month, not as milliseconds, so days of 23 or 25 hours
// still end on midnight. The sum may leave the month: 31 January plus 1 is passed on as day 32,
// and timestampOfLocal has to carry it over.
std::int64_t midnightOf(const LocalDateTime& date, int dayOffset = 0)
{
    return timestampOfLocal(date.year, date.month, date.day + dayOffset, 0, 0, 0);
}

QuorlFnSignature dateSignature(QStringList names)
{
    const std::int64_t count = names.size();
    return fixedSignature(count, count, std::move(names));
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(quorlDateClock().time_since_epoch()).count();
    // Rounds down on both sides of the epoch, where plain division would round towards zero: -1
    // microsecond gives -1 ms, and -1001 gives -2 ms.
    return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// ---- The current moment

Result<Value> nowCall(const ValueMap&, const QString&)
{
    return Value(nowMs());
}

Result<Value> todayCall(const ValueMap&, const QString&)
{
    TRY_ASSIGN(local, localDateTimeOf(nowMs()));
    return Value(midnightOf(local));
}

// ---- Reading days

Result<Value> dateKeyCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(date, _dateArg(name, 0, args));
    return Value(date ? dayKeyOf(*date) : QString());
}

// startOfDay, startOfWeek and startOfMonth: a midnight derived from the local day.
enum class DayUnit { Day, Week, Month };

// The unit is a template argument so that each variant is a plain function that fits a
// registration row. A value that is no date gives null without a report.
template <DayUnit unit> Result<Value> startOfCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(date, _asDate(args.value(Value(0)), name));
    if (!date)
        return Value();
    switch (unit) {
    case DayUnit::Day:
        return Value(midnightOf(*date));
    case DayUnit::Week:
        // Weekdays count from 1, the first day of the week: on weekday 3 the offset is -2, and on
        // weekday 1 it is 0.
        return Value(midnightOf(*date, -(date->weekday - 1)));
    case DayUnit::Month:
        return Value(timestampOfLocal(date->year, date->month, 1, 0, 0, 0));
    }
    return Value();
}

Result<Value> addDaysCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(date, _asDate(args.value(Value(0)), name));
    Value n = args.value(Value(1));
    if (!date || !n.isNumber())
        return Value();
    std::int64_t days = n.isInt() ? n.toInt() : 0;
    // A fractional count loses its fraction, so 1.9 moves the date by one day.
    if (n.isDouble()) {
        TRY_ASSIGN(truncated, truncateArgument(n.toDouble(), name));
        days = truncated;
    }
    // Far beyond the calendar's range; the clamp keeps the day count within an int.
    days = std::clamp<std::int64_t>(days, -200000000, 200000000);
    // The calendar keeps the wall-clock time across daylight-saving changes.
    const std::int64_t moved = timestampOfLocal(date->year, date->month, date->day + int(days),
                                                date->hour, date->minute, date->second);
    // The clamp above only protects the conversion to int; the result can still lie beyond the
    // timestamp range, and then the call fails instead of answering null.
    if (moved > kMaxTimestamp || moved < -kMaxTimestamp)
        return fail(QString(markup_errors::kEvaluation),
                    name + QStringLiteral(": the date is beyond ±8640000000000000 ms"));
    return Value(moved);
}

Result<Value> daysBetweenCall(const ValueMap& args, const QString& name)
{
    // Both arguments are read before either is tested, so two bad dates produce two reports.
    TRY_ASSIGN(a, _dateArg(name, 0, args));
    TRY_ASSIGN(b, _dateArg(name, 1, args));
    if (!a || !b)
        return Value(0);
    // Whole hours, so that a daylight-saving day of 23 or 25 hours still counts as one.
    const std::int64_t hours = (midnightOf(*b) - midnightOf(*a)) / 3600000;
    // 23 hours give 0.96 and 25 give 1.04, and both round to 1. The result is negative when b is
    // the earlier day.
    return Value(std::int64_t(std::round(double(hours) / 24.0)));
}

Result<Value> weekdayCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(date, _asDate(args.value(Value(0)), name));
    // 0 lies outside the weekday numbers, which start at 1, and so marks a value that is no date.
    return Value(date ? std::int64_t(date->weekday) : std::int64_t(0));
}

Result<Value> parseDateCall(const ValueMap& args, const QString& name)
{
    Value text = args.value(Value(0));
    // Only text is parsed; a number gives null here, although the other functions would take it as
    // a timestamp.
    if (!text.isString())
        return Value();
    TRY_ASSIGN(ms, _asMs(text, name));
    return ms ? Value(*ms) : Value();
}

// ---- Formatting

QString formatted(const LocalDateTime& date, const QString& pattern)
{
    // The remainder keeps the sign of the year in C++, so 100 is added and the remainder taken
    // again: 2024 gives 24, and -1 gives 99.
    const std::int64_t yearMod100 = ((date.year % 100) + 100) % 100;
    // The first match wins, so a longer token must stand before its own prefix: with yy ahead of
    // yyyy, 2024 would come out as 2424.
    const std::pair<QStringView, QString> tokens[] = {
        {u"yyyy", intToText(date.year)}, {u"yy", _two(yearMod100)},    {u"MM", _two(date.month)},
        {u"M", intToText(date.month)},   {u"dd", _two(date.day)},      {u"d", intToText(date.day)},
        {u"HH", _two(date.hour)},        {u"H", intToText(date.hour)}, {u"mm", _two(date.minute)},
        {u"ss", _two(date.second)},
    };
    QString result;
    for (qsizetype at = 0; at < pattern.size();) {
        bool replaced = false;
        for (const auto& [token, value] : tokens) {
            // Inserted values go straight to the result and are not searched for tokens again.
            // Characters that start no token are copied one by one.
            if (QStringView(pattern).mid(at).startsWith(token)) {
                result.append(value);
                at += token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.append(pattern.at(at++));
    }
    return result;
}

Result<Value> formatDateCall(const ValueMap& args, const QString& name)
{
    TRY_ASSIGN(date, _dateArg(name, 0, args));
    Value pattern = args.value(Value(1));
    if (!pattern.isNull() && !pattern.isString())
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("the pattern must be text, got ") + typeDisplayName(pattern) +
                      QStringLiteral(" — returned nothing"));
    if (!date || !pattern.isString())
        return Value(QString());
    return Value(formatted(*date, pattern.toString()));
}

// ---- Series

QuorlFnSignature seriesSignature()
{
    QuorlFnSignature signature =
        dateSignature({u"list"_qs, u"from"_qs, u"to"_qs, u"keyFn"_qs, u"valueFn"_qs});
    // Zero-based positions of keyFn and valueFn in the name list above; they must move along if a
    // parameter is inserted before them.
    signature.callbackArgs = {3, 4};
    return signature;
}

// A text key as it is, another key as its text, when it fits the text limit.
std::optional<QString> bucketKey(const Value& key)
{
    if (key.isNull())
        return std::nullopt;
    if (key.isString())
        return QuorlResultLimit::fits(key.toString()) ? std::optional(key.toString())
                                                      : std::nullopt;
    return QuorlResultLimit::textOf(key);
}

Result<Value> seriesCall(const ValueMap& args, const QString& name)
{
    Value list = args.value(Value(0));
    TRY_ASSIGN(from, _asDate(args.value(Value(1)), name));
    TRY_ASSIGN(to, _asDate(args.value(Value(2)), name));
    auto keyFn = args.value(Value(3)).hostAs<QuorlCallbackVariable>();
    auto valueFn = args.value(Value(4)).hostAs<QuorlCallbackVariable>();
    if (!list.isList() || !from || !to || !keyFn || !valueFn)
        return Value::list();

    // Buckets by day key, in list order.
    ValueMap buckets;
    for (const Value& element : *list.toList()) {
        // A failing callback ends the whole series, while a key that is null or too long only
        // leaves its element out.
        TRY_ASSIGN(key, quorlInvokeCallback(*keyFn, {element}));
        std::optional<QString> text = bucketKey(key);
        if (!text)
            continue;
        // The bucket is looked up afresh for each element, and again after an insert, so no
        // pointer into the map is kept across a change to it.
        Value* bucket = buckets.find(Value(*text));
        if (!bucket) {
            buckets.insert(Value(*text), Value::list());
            bucket = buckets.find(Value(*text));
        }
        bucket->toList()->push_back(element);
    }

    ValueList values;
    std::int64_t day = midnightOf(*from);
    const std::int64_t end = midnightOf(*to);
    // Both end days are included. If from lies after to, the loop does not run and the answer is
    // an empty list.
    while (day <= end && std::int64_t(values.size()) < kMaxSeriesDays) {
        TRY_ASSIGN(local, localDateTimeOf(day));
        // An element is found only if keyFn gave the form of dayKeyOf, such as 2024-03-05. Days
        // without elements still call valueFn, with an empty list, so the result has one number
        // per day.
        Value bucket = buckets.value(Value(dayKeyOf(local)));
        TRY_ASSIGN(result,
                   quorlInvokeCallback(*valueFn, {bucket.isList() ? bucket : Value::list()}));
        values.push_back(result.isNumber() ? result : Value(0));
        day = midnightOf(local, 1);
    }
    // Still true only when the day limit stopped the loop; a range of exactly 1100 days has moved
    // past end and is not reported.
    if (day <= end)
        QuorlExpressionContext::reportArgumentDegraded(
            name, QStringLiteral("the range is longer than 1100 days — the tail was cut off"));
    return Value::list(std::move(values));
}

} // namespace

std::chrono::system_clock::time_point quorlDateClock()
{
    return std::chrono::system_clock::now();
}

void registerDateFunctions()
{
    // Each row joins a name, its signature and its implementation. dateSignature takes the
    // argument count from the names, so all the listed parameters are required.
    registerFunctionRows({
        {u"now"_qs, dateSignature({}), nowCall},
        {u"today"_qs, dateSignature({}), todayCall},
        {u"dateKey"_qs, dateSignature({u"ts"_qs}), dateKeyCall},
        {u"startOfDay"_qs, dateSignature({u"ts"_qs}), startOfCall<DayUnit::Day>},
        {u"startOfWeek"_qs, dateSignature({u"ts"_qs}), startOfCall<DayUnit::Week>},
        {u"startOfMonth"_qs, dateSignature({u"ts"_qs}), startOfCall<DayUnit::Month>},
        {u"addDays"_qs, dateSignature({u"ts"_qs, u"n"_qs}), addDaysCall},
        {u"daysBetween"_qs, dateSignature({u"a"_qs, u"b"_qs}), daysBetweenCall},
        {u"weekday"_qs, dateSignature({u"ts"_qs}), weekdayCall},
        {u"parseDate"_qs, dateSignature({u"text"_qs}), parseDateCall},
        {u"formatDate"_qs, dateSignature({u"ts"_qs, u"pattern"_qs}), formatDateCall},
        {u"series"_qs, seriesSignature(), seriesCall},
    });
}

} // namespace quorl
