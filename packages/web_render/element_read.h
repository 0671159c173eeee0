#pragma once

// ElementRead: how the web builders and the web compiler read an element's parameters. A key is a
// parameter name (text) or a positional index (integer). A parameter of the wrong kind reads as
// absent, never as an error.
//
// An expression that fails while `read` (and the readers built on it) evaluates it ends the page
// compile: the failure is thrown as WebEvaluationFailure, which the compiler catches at its edge
// and reports to its caller.
//
// Used on the compiling engine's thread only.

#include "base/error.h"
#include "base/value.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace quorl {

class QuorlCallbackVariable;
class QuorlElement;
class QuorlExpressionContext;
class QuorlSubscribeVariable;

// An expression that failed while a page was compiled.
struct WebEvaluationFailure {
    Error error;
};

// The key of one parameter: a name or a positional index. Made in place at each call from a text,
// an index or a Value (a text or an integer; any other value names nothing); a name refers to the
// characters it was made from, so a key lives only as long as the call it is passed to.
class ParamKey {
public:
    ParamKey(const QString& name)
        : m_name(name)
        , m_named(true)
    {}
    ParamKey(QStringView name)
        : m_name(name)
        , m_named(true)
    {}
    // A literal's length is known when it is compiled; a pointer's is counted. Only literals may
    // take the first form: an array holding a shorter text would be cut wrong.
    template <std::size_t N>
    ParamKey(const char16_t (&name)[N])
        : m_name(name, qsizetype(N - 1))
        , m_named(true)
    {}
    template <class Pointer>
    requires std::same_as<Pointer, const char16_t*> ParamKey(Pointer name)
        : m_name(name)
        , m_named(true)
    {}
    ParamKey(int index)
        : m_index(index)
    {}
    ParamKey(std::int64_t index)
        : m_index(index)
    {}
    ParamKey(const Value& key);

    [[nodiscard]] bool isName() const { return m_named; }
    [[nodiscard]] QStringView name() const { return m_name; }
    // The positional index; -1 for a name or a key that names nothing.
    [[nodiscard]] std::int64_t index() const { return m_index; }

private:
    QStringView m_name;
    std::int64_t m_index = -1;
    bool m_named = false;
};

class ElementRead {
public:
    // The stored parameter itself, not copied; null past the positional values or for a missing
    // name. Valid while the element keeps its parameters.
    [[nodiscard]] static const Value* stored(const QuorlElement& element, ParamKey key);
    // The stored parameter: a plain value, a variable, an expression, a callback or an object
    // element; none past the positional values or for a missing name.
    [[nodiscard]] static std::optional<Value> rawAt(const QuorlElement& element, ParamKey key);
    // The build-time value: an expression evaluated, a variable's current value (member views
    // walked), anything else itself.
    [[nodiscard]] static std::optional<Value> read(const QuorlElement& element, ParamKey key);
    // `read` as a number: a number itself, else its text parsed as a number literal.
    [[nodiscard]] static std::optional<Value> numAt(const QuorlElement& element, ParamKey key);
    // numAt as a double.
    [[nodiscard]] static std::optional<double> doubleAt(const QuorlElement& element, ParamKey key);
    // `read` in its text form; none for an object, a list or a callback, which have no text of
    // their own.
    [[nodiscard]] static std::optional<QString> strAt(const QuorlElement& element, ParamKey key);
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> varAt(const QuorlElement& element,
                                                                       ParamKey key);
    [[nodiscard]] static std::shared_ptr<QuorlCallbackVariable> cbAt(const QuorlElement& element,
                                                                     ParamKey key);
    [[nodiscard]] static std::shared_ptr<QuorlExpressionContext> exprAt(const QuorlElement& element,
                                                                        ParamKey key);
    // The object element stored under the key (a "#name" line), or null.
    [[nodiscard]] static std::shared_ptr<QuorlElement> objAt(const QuorlElement& element,
                                                             ParamKey key);
    [[nodiscard]] static bool hasAt(const QuorlElement& element, ParamKey key);

    // The readers above on a stored value found already (null for an absent parameter), for a
    // builder that found its parameters in one walk (NamedParams below).
    // Most parameters a builder asks for are absent: that answer stays in line.
    [[nodiscard]] static std::optional<Value> readOf(const Value* stored)
    {
        if (!stored)
            return std::nullopt;
        return plainValue(*stored);
    }
    [[nodiscard]] static std::optional<double> doubleOf(const Value* stored)
    {
        if (!stored)
            return std::nullopt;
        return doubleOfStored(*stored);
    }
    [[nodiscard]] static std::optional<QString> strOf(const Value* stored)
    {
        if (!stored)
            return std::nullopt;
        return strOfStored(*stored);
    }
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> varOf(const Value* stored)
    {
        return stored ? varOfStored(*stored) : nullptr;
    }
    [[nodiscard]] static std::shared_ptr<QuorlCallbackVariable> cbOf(const Value* stored)
    {
        return stored ? cbOfStored(*stored) : nullptr;
    }
    [[nodiscard]] static std::shared_ptr<QuorlElement> objOf(const Value* stored)
    {
        return stored ? objOfStored(*stored) : nullptr;
    }

    // The host object of a value as a variable, an expression or a callback; null for anything
    // else. What quorlVariableOf and Value::hostAs answer, with the exact class tried first.
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> variableOf(const Value& value);
    [[nodiscard]] static std::shared_ptr<QuorlExpressionContext> expressionOf(const Value& value);
    [[nodiscard]] static std::shared_ptr<QuorlCallbackVariable> callbackOf(const Value& value);

    // The readers above on a parameter that is there.
    [[nodiscard]] static std::optional<double> doubleOfStored(const Value& stored);
    [[nodiscard]] static std::optional<QString> strOfStored(const Value& stored);
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> varOfStored(const Value& stored);
    [[nodiscard]] static std::shared_ptr<QuorlCallbackVariable> cbOfStored(const Value& stored);
    [[nodiscard]] static std::shared_ptr<QuorlElement> objOfStored(const Value& stored);

    // The bucket of a name in a ParamNames index.
    [[nodiscard]] static constexpr std::size_t nameBucket(std::size_t size, char16_t first)
    {
        return (size * 7 + first) % kNameBuckets;
    }
    static constexpr std::size_t kNameBuckets = 32;

    // Finds the stored values of several names in one walk over the element's parameters:
    // `found[i]` becomes what stored(element, names[i]) returns. `heads` holds the first name of
    // each bucket and `next` the next name of a name's bucket (-1 ends a bucket).
    static void storedNames(const QuorlElement& element, const std::u16string_view* names,
                            const std::int8_t* heads, const std::int8_t* next, std::size_t count,
                            const Value** found);

    // The plain value of a stored value: a variable's current value, an expression's evaluated
    // result (throws WebEvaluationFailure when it fails), anything else itself.
    [[nodiscard]] static Value plainValue(const Value& raw);
    // A number from a value: a number itself, else the value's text parsed as a number literal
    // (decimal, "0x" hexadecimal or decimal with fraction and exponent); an integer stays one.
    [[nodiscard]] static std::optional<Value> parseNumber(const Value& value);
};

// A builder's fixed list of parameter names, with an index by size and first character worked
// out when the list is compiled, so that each stored parameter finds its name at once.
template <std::size_t N> class ParamNames {
public:
    static_assert(N < 128);
    constexpr explicit ParamNames(const std::u16string_view (&names)[N])
    {
        std::copy(names, names + N, m_names.begin());
        m_heads.fill(-1);
        m_next.fill(-1);
        // Each bucket lists its names in the list's order.
        for (std::size_t i = N; i-- > 0;) {
            const std::u16string_view name = names[i];
            const std::size_t bucket =
                ElementRead::nameBucket(name.size(), name.empty() ? u'\0' : name.front());
            m_next[i] = m_heads[bucket];
            m_heads[bucket] = static_cast<std::int8_t>(i);
        }
    }
    [[nodiscard]] static constexpr std::size_t size() { return N; }
    void find(const QuorlElement& element, const Value** found) const
    {
        ElementRead::storedNames(element, m_names.data(), m_heads.data(), m_next.data(), N, found);
    }

private:
    std::array<std::u16string_view, N> m_names{};
    std::array<std::int8_t, ElementRead::kNameBuckets> m_heads{};
    std::array<std::int8_t, N> m_next{};
};

// The stored values of a builder's fixed list of parameter names, found in one walk over the
// element's parameters: a builder that reads dozens of names, most of them absent, would otherwise
// walk the parameters once per name. `Name` is an enumeration of the list's positions.
template <class Name, std::size_t N> class NamedParams {
public:
    // Every name absent.
    NamedParams() = default;
    NamedParams(const QuorlElement& element, const ParamNames<N>& names)
    {
        names.find(element, m_found.data());
    }
    // The stored value, or null when the element has no such parameter.
    [[nodiscard]] const Value* operator[](Name name) const
    {
        return m_found[static_cast<std::size_t>(name)];
    }

private:
    std::array<const Value*, N> m_found{};
};

} // namespace quorl
