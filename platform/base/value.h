#pragma once

// The one dynamic value of the system: what expressions compute with, what parameters, JSON,
// method channels and tool calls carry.
//
// Scalars (null, bool, 64-bit int, double, text, duration) are held by value. Lists, maps and host
// objects are held by reference: copying a Value copies the reference, so two Values may share one
// list, and a change through one is seen through the other, as script languages do.
//
// Equality (operator==): numbers by value across int and double (1 == 1.0, exactly, also above
// 2^53), texts by content, durations by length, null and bools by value; lists, maps and host
// objects by identity unless the host object says otherwise. Hashing agrees with that equality,
// so Values can be map keys. Map keys additionally treat NaN as equal to itself, so a NaN key can
// be found again.
//
// Not thread-safe: a Value and everything it references belongs to one engine at a time.

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace quorl {

class Value;
class ValueMap;
class HostObject;

using ValueList = std::vector<Value>;
using ListRef = std::shared_ptr<ValueList>;
using MapRef = std::shared_ptr<ValueMap>;
using HostRef = std::shared_ptr<HostObject>;

// A length of time, in whole microseconds (durations in markup are written as "250ms" or "0.5s").
struct Duration {
    std::int64_t microseconds = 0;

    static constexpr Duration fromMilliseconds(std::int64_t ms) { return {ms * 1000}; }
    static constexpr Duration fromSeconds(std::int64_t s) { return {s * 1000000}; }
    constexpr std::int64_t inMilliseconds() const { return microseconds / 1000; }

    friend constexpr bool operator==(Duration, Duration) = default;
    friend constexpr auto operator<=>(Duration, Duration) = default;
};

// The extension point for objects of higher layers that values may hold: callbacks, elements,
// reactive variables, host functions. Compared by identity unless a subclass overrides equals()
// and hash() together.
class HostObject {
public:
    // The kinds that the markup layers ask a value about on every walk over a document. Telling
    // them by a tag keeps those questions free of a dynamic_cast; every other object is Other.
    enum class Kind : std::uint8_t { Other, Element, SubscribeVariable };

    virtual ~HostObject();

    Kind hostKind() const { return m_hostKind; }

    // The display name of the object's type in reports, for example "QuorlCallbackVariable".
    virtual QString typeName() const = 0;
    // How the object is written into text.
    virtual QString toText() const;
    virtual bool equals(const HostObject& other) const;
    virtual std::size_t hash() const;

protected:
    HostObject() = default;
    // For the subclasses that the kind names: the element and the subscribe variable bases.
    explicit HostObject(Kind kind)
        : m_hostKind(kind)
    {}

private:
    Kind m_hostKind = Kind::Other;
};

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Int, Double, String, List, Map, Duration, Host };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : m_data(b)
    {}
    Value(int i)
        : m_data(std::int64_t(i))
    {}
    Value(std::int64_t i)
        : m_data(i)
    {}
    Value(double d)
        : m_data(d)
    {}
    Value(QString s)
        : m_data(std::move(s))
    {}
    // Null-terminated characters, such as a literal: made again from the same characters at the
    // same address on the same thread, the text is shared with the last one made instead of
    // copied (base/utf16_text_cache.h), so maps keyed by literals hold one text per key.
    Value(const char16_t* s);
    Value(QLatin1StringView s)
        : m_data(QString(s))
    {}
    Value(Duration d)
        : m_data(d)
    {}
    Value(ListRef list);
    Value(MapRef map);
    Value(HostRef host);
    // Narrow C strings would silently become bools; spell the encoding out instead.
    Value(const char*) = delete;

    // Fresh collections.
    [[nodiscard]] static Value list(ValueList items = {});
    [[nodiscard]] static Value map();

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }
    bool isCollection() const { return isList() || isMap(); }
    bool isDuration() const { return type() == Type::Duration; }
    bool isHost() const { return type() == Type::Host; }

    // ---- Typed accessors ----
    // Each accessor has a precondition: the value is of its type (toNumber: an int or a double).
    // Test the type first (type(), isInt(), ...), above all for values that came from outside
    // (JSON, documents, tool calls, wire messages), or read fields through base/value_fields.h.
    // Breaking the precondition is a programming error and a soft check (base/checks.h): it never
    // throws, logs which accessor met which type, and returns the type's empty value (false, 0,
    // 0.0, empty text, a zero duration, a fresh empty list or map, no host object), so that the
    // application keeps running.
    bool toBool() const { return get<bool>(Type::Bool); }
    std::int64_t toInt() const { return get<std::int64_t>(Type::Int); }
    double toDouble() const { return get<double>(Type::Double); }
    // The number as a double, for an int or a double.
    double toNumber() const;
    const QString& toString() const { return get<QString>(Type::String); }
    Duration toDuration() const { return get<Duration>(Type::Duration); }
    const ListRef& toList() const { return get<ListRef>(Type::List); }
    const MapRef& toMap() const { return get<MapRef>(Type::Map); }
    const HostRef& toHost() const { return get<HostRef>(Type::Host); }

    // The host object as T, or null when this is not a host object of that type.
    template <class T> std::shared_ptr<T> hostAs() const
    {
        return isHost() ? std::dynamic_pointer_cast<T>(toHost()) : nullptr;
    }

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    std::size_t hash() const;
    // Whether the two values are the same map key: equality, with NaN equal to itself.
    bool sameKey(const Value& other) const;

private:
    template <class T> const T& get(Type expected) const
    {
        if (const T* held = std::get_if<T>(&m_data)) [[likely]]
            return *held;
        return *std::get_if<T>(&typeMismatch(expected).m_data);
    }
    // Reports an accessor called on a value of another type; returns a stand-in of the expected
    // type where the build has no assertions.
    const Value& typeMismatch(Type expected) const;

    std::variant<std::monostate, bool, std::int64_t, double, QString, ListRef, MapRef, Duration,
                 HostRef>
        m_data;
};

struct ValueHash {
    std::size_t operator()(const Value& v) const { return v.hash(); }
};
struct ValueKeyEqual {
    bool operator()(const Value& a, const Value& b) const { return a.sameKey(b); }
};

// The display name of a value's type in reports: "Null", "int", "double", "bool", "String",
// "List", "Map", "Duration", or the host object's own type name.
[[nodiscard]] QString typeDisplayName(const Value& value);

} // namespace quorl
