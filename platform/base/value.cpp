#include "base/value.h"

#include "base/checks.h"
#include "base/utf16_text_cache.h"
#include "base/value_map.h"

#include <QHashFunctions>

#include <cmath>
#include <functional>
#include <limits>

namespace quorl {

// ---- HostObject ----

HostObject::~HostObject() = default;

// A page shows this where it prints an object that has no text of its own; the type's name is
// for reports, not for the people who read the page.
QString HostObject::toText() const
{
    return QStringLiteral("<object>");
}

bool HostObject::equals(const HostObject& other) const
{
    return this == &other;
}

std::size_t HostObject::hash() const
{
    return std::hash<const void*>()(this);
}

// ---- Value ----

Value::Value(const char16_t* s)
    : m_data(cachedUtf16Text(s))
{}

Value::Value(ListRef list)
    : m_data(list ? std::move(list) : std::make_shared<ValueList>())
{}

Value::Value(MapRef map)
    : m_data(map ? std::move(map) : std::make_shared<ValueMap>())
{}

Value::Value(HostRef host)
{
    if (host)
        m_data = std::move(host);
}

Value Value::list(ValueList items)
{
    return Value(std::make_shared<ValueList>(std::move(items)));
}

Value Value::map()
{
    return Value(std::make_shared<ValueMap>());
}

double Value::toNumber() const
{
    return isInt() ? double(toInt()) : toDouble();
}

namespace {

const char* accessorName(Value::Type type)
{
    switch (type) {
    case Value::Type::Null:
        break;
    case Value::Type::Bool:
        return "toBool";
    case Value::Type::Int:
        return "toInt";
    case Value::Type::Double:
        return "toDouble";
    case Value::Type::String:
        return "toString";
    case Value::Type::List:
        return "toList";
    case Value::Type::Map:
        return "toMap";
    case Value::Type::Duration:
        return "toDuration";
    case Value::Type::Host:
        return "toHost";
    }
    return "an accessor";
}

// A value of the type with nothing in it. Collections are made fresh each time, so that a caller
// that changes what it was handed changes nothing anyone else sees.
Value emptyValueOf(Value::Type type)
{
    switch (type) {
    case Value::Type::Null:
    case Value::Type::Host:
        break;
    case Value::Type::Bool:
        return Value(false);
    case Value::Type::Int:
        return Value(0);
    case Value::Type::Double:
        return Value(0.0);
    case Value::Type::String:
        return Value(QString());
    case Value::Type::List:
        return Value::list();
    case Value::Type::Map:
        return Value::map();
    case Value::Type::Duration:
        return Value(Duration{});
    }
    return Value();
}

} // namespace

const Value& Value::typeMismatch(Type expected) const
{
    (void)SOFT_CHECK(type() == expected,
                     QStringLiteral("Value::%1() called on a value of type %2")
                         .arg(QLatin1StringView(accessorName(expected)), typeDisplayName(*this)));
    // The stand-in lives until the next mismatch on this thread, longer than any caller that
    // reads it at once.
    thread_local Value standIn;
    standIn = emptyValueOf(expected);
    if (expected == Type::Host)
        standIn.m_data = HostRef();
    return standIn;
}

namespace {

// Whether a double holds exactly the given integer. Exact also beyond 2^53, where converting the
// integer to a double would round.
bool doubleEqualsInt(double d, std::int64_t i)
{
    // 2^63 is the first double above every int64; -2^63 is the smallest int64.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (!(d >= -kTwo63 && d < kTwo63) || d != std::trunc(d))
        return false;
    return std::int64_t(d) == i;
}

std::size_t hashInt(std::int64_t i)
{
    return std::hash<std::int64_t>()(i);
}

std::size_t hashDouble(double d)
{
    // Integral doubles hash like the int they equal, so 1 and 1.0 find the same key.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= -kTwo63 && d < kTwo63 && d == std::trunc(d))
        return hashInt(std::int64_t(d));
    if (std::isnan(d))
        return 0x7ff8u;
    return std::hash<double>()(d);
}

} // namespace

bool operator==(const Value& a, const Value& b)
{
    using T = Value::Type;
    const T ta = a.type();
    const T tb = b.type();
    if (ta == T::Int && tb == T::Double)
        return doubleEqualsInt(b.toDouble(), a.toInt());
    if (ta == T::Double && tb == T::Int)
        return doubleEqualsInt(a.toDouble(), b.toInt());
    if (ta != tb)
        return false;
    switch (ta) {
    case T::Null:
        return true;
    case T::Bool:
        return a.toBool() == b.toBool();
    case T::Int:
        return a.toInt() == b.toInt();
    case T::Double:
        return a.toDouble() == b.toDouble();
    case T::String:
        return a.toString() == b.toString();
    case T::List:
        return a.toList() == b.toList();
    case T::Map:
        return a.toMap() == b.toMap();
    case T::Duration:
        return a.toDuration() == b.toDuration();
    case T::Host:
        return a.toHost()->equals(*b.toHost());
    }
    return false;
}

bool Value::sameKey(const Value& other) const
{
    if (isDouble() && other.isDouble() && std::isnan(toDouble()) && std::isnan(other.toDouble()))
        return true;
    return *this == other;
}

std::size_t Value::hash() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Bool:
        return toBool() ? 1231 : 1237;
    case Type::Int:
        return hashInt(toInt());
    case Type::Double:
        return hashDouble(toDouble());
    case Type::String:
        return qHash(toString());
    case Type::List:
        return std::hash<const void*>()(toList().get());
    case Type::Map:
        return std::hash<const void*>()(toMap().get());
    case Type::Duration:
        return hashInt(toDuration().microseconds) ^ 0x5bd1e995u;
    case Type::Host:
        return toHost()->hash();
    }
    return 0;
}

QString typeDisplayName(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return QStringLiteral("Null");
    case Value::Type::Bool:
        return QStringLiteral("bool");
    case Value::Type::Int:
        return QStringLiteral("int");
    case Value::Type::Double:
        return QStringLiteral("double");
    case Value::Type::String:
        return QStringLiteral("String");
    case Value::Type::List:
        return QStringLiteral("List");
    case Value::Type::Map:
        return QStringLiteral("Map");
    case Value::Type::Duration:
        return QStringLiteral("Duration");
    case Value::Type::Host:
        return value.toHost()->typeName();
    }
    return {};
}

} // namespace quorl
