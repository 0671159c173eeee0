/*
 * Turns the loosely typed Values of a decoded map into typed C++ results, without ever calling an
 * accessor on a value of another type. The lenient readers test a single Value and answer with
 * nothing, a null pointer or the fallback when the type does not fit. The strict readers all go
 * through readOptional, which looks the key up with field() and keeps "absent or null" apart from
 * "wrong type". No state is kept between calls.
 */
#include "base/value_fields.h"

#include "base/value_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl::value_fields {

namespace {

// 2^63 is exactly representable; every double below it in magnitude converts exactly.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The field's value when it is present, not null and accepted by `accepts`; nothing when absent
// or null; the mismatch else.
template <class T, class Accepts, class Take>
FieldRead<T> readOptional(const ValueMap& map, QStringView key, Accepts accepts, Take take)
{
    // A copy, so a mismatch can carry it out of this call; for a list or map only the reference is
    // copied. An absent key arrives here as null too, so one test covers both cases.
    const Value value = field(map, key);
    if (value.isNull())
        return std::optional<T>();
    // Must come before `take`, whose accessor requires the type that `accepts` has checked.
    if (!accepts(value))
        return tl::unexpected<FieldMismatch>(FieldMismatch{value});
    return std::optional<T>(take(value));
}

} // namespace

// ---- Lenient readers

Value field(const ValueMap& map, QStringView key)
{
    return map.value(Value(key.toString()));
}

// The pointer is borrowed: it is good only while some reference keeps the map alive.
const ValueMap* mapOf(const Value& value)
{
    return value.isMap() ? value.toMap().get() : nullptr;
}

const ValueList* listOf(const Value& value)
{
    return value.isList() ? value.toList().get() : nullptr;
}

std::optional<QString> textOf(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyTextOf(const Value& value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QString textOr(const Value& value, const QString& fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// Items that do not fit are skipped, so positions may shift: "a", "", 3, "b" gives "a", "b".
QStringList nonEmptyTextsOf(const Value& value)
{
    QStringList texts;
    const ValueList* items = listOf(value);
    if (!items)
        return texts;
    for (const Value& item : *items) {
        if (std::optional<QString> text = nonEmptyTextOf(item))
            texts << *text;
    }
    return texts;
}

std::optional<bool> boolOf(const Value& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

bool boolOr(const Value& value, bool fallback)
{
    return boolOf(value).value_or(fallback);
}

std::optional<double> numberOf(const Value& value)
{
    if (!value.isNumber())
        return std::nullopt;
    return value.toNumber();
}

std::optional<std::int64_t> truncatedInteger(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double truncated = std::trunc(value.toDouble());
    // The bounds differ because -2^63 fits in 64 bits and 2^63 does not. The test must precede the
    // cast, which is undefined for NaN, infinities and values out of range. So -2.9 gives -2, and
    // 1e19 gives nothing.
    if (!std::isfinite(truncated) || truncated >= kTwoTo63 || truncated < -kTwoTo63)
        return std::nullopt;
    return std::int64_t(truncated);
}

std::optional<std::int64_t> saturatedInt64(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // NaN compares false with both bounds below, so without this test it would reach the cast.
    if (std::isnan(number))
        return 0;
    if (number >= kTwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (number < -kTwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(std::trunc(number));
}

std::optional<int> saturatedInt(const Value& value)
{
    const std::optional<std::int64_t> wide = saturatedInt64(value);
    if (!wide)
        return std::nullopt;
    // Clamped while still 64 bits wide, since narrowing first could wrap: 3000000000 gives
    // 2147483647.
    return int(std::clamp<std::int64_t>(*wide, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// ---- Strict readers of optional fields

FieldRead<QString> optionalText(const ValueMap& map, QStringView key)
{
    // An empty text counts as present here, unlike in nonEmptyTextOf.
    return readOptional<QString>(
        map, key, [](const Value& v) { return v.isString(); },
        [](const Value& v) { return v.toString(); });
}

FieldRead<bool> optionalBool(const ValueMap& map, QStringView key)
{
    return readOptional<bool>(
        map, key, [](const Value& v) { return v.isBool(); },
        [](const Value& v) { return v.toBool(); });
}

FieldRead<std::int64_t> optionalInt(const ValueMap& map, QStringView key)
{
    return readOptional<std::int64_t>(
        map, key, [](const Value& v) { return v.isInt(); },
        [](const Value& v) { return v.toInt(); });
}

FieldRead<double> optionalNumber(const ValueMap& map, QStringView key)
{
    return readOptional<double>(
        map, key, [](const Value& v) { return v.isNumber(); },
        [](const Value& v) { return v.toNumber(); });
}

FieldRead<ListRef> optionalList(const ValueMap& map, QStringView key)
{
    // The result shares the list with the map, so a change through it shows in both.
    return readOptional<ListRef>(
        map, key, [](const Value& v) { return v.isList(); },
        [](const Value& v) { return v.toList(); });
}

FieldRead<MapRef> optionalMap(const ValueMap& map, QStringView key)
{
    return readOptional<MapRef>(
        map, key, [](const Value& v) { return v.isMap(); },
        [](const Value& v) { return v.toMap(); });
}

} // namespace quorl::value_fields
