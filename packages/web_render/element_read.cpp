#include "web_render/element_read.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace quorl {

namespace {

// Parameter maps no larger than this are walked: a name compares with the stored keys as it is,
// without a Value made for it (builders look up dozens of names per element, most of them
// absent). A larger map finds the name through its index.
constexpr std::size_t kWalkedParams = 16;

// The stored value itself, or null when absent: the readers below copy only what they return,
// since builders read many parameters of every element they build.
const Value* storedAt(const QuorlElement& element, ParamKey key)
{
    if (!key.isName()) {
        const std::int64_t index = key.index();
        const ValueList& positional = element.positionalParams();
        if (index < 0 || index >= static_cast<std::int64_t>(positional.size()))
            return nullptr;
        return &positional[static_cast<std::size_t>(index)];
    }
    const ValueMap& params = element.params();
    const QStringView name = key.name();
    if (params.size() > kWalkedParams)
        return params.find(Value(name.toString()));
    for (const auto& [stored, value] : params) {
        if (!stored.isString())
            continue;
        const QString& text = stored.toString();
        // Sizes and first characters rule out most names before their characters are compared.
        if (text.size() == name.size() && (name.isEmpty() || text.front() == name.front()) &&
            QStringView(text) == name)
            return &value;
    }
    return nullptr;
}

// The host object of the value as a T, or null. Builders cast the hosts of their parameters many
// times per element; a cast through the classes searches their graph, while the exact class, the
// usual case, is one comparison of the type.
template <class T> std::shared_ptr<T> hostAsExactFirst(const Value& value)
{
    if (!value.isHost())
        return nullptr;
    const HostRef& host = value.toHost();
    if (host && typeid(*host) == typeid(T))
        return std::static_pointer_cast<T>(host);
    return std::dynamic_pointer_cast<T>(host);
}

} // namespace

std::shared_ptr<QuorlSubscribeVariable> ElementRead::variableOf(const Value& value)
{
    return hostAsExactFirst<QuorlSubscribeVariable>(value);
}

std::shared_ptr<QuorlExpressionContext> ElementRead::expressionOf(const Value& value)
{
    return hostAsExactFirst<QuorlExpressionContext>(value);
}

std::shared_ptr<QuorlCallbackVariable> ElementRead::callbackOf(const Value& value)
{
    return hostAsExactFirst<QuorlCallbackVariable>(value);
}

ParamKey::ParamKey(const Value& key)
{
    if (key.isString()) {
        m_name = key.toString();
        m_named = true;
    } else if (key.isInt()) {
        m_index = key.toInt();
    }
}

const Value* ElementRead::stored(const QuorlElement& element, ParamKey key)
{
    return storedAt(element, key);
}

std::optional<Value> ElementRead::rawAt(const QuorlElement& element, ParamKey key)
{
    if (const Value* stored = storedAt(element, key))
        return *stored;
    return std::nullopt;
}

Value ElementRead::plainValue(const Value& raw)
{
    if (!raw.isHost())
        return raw;
    if (const auto variable = variableOf(raw))
        return variable->value();
    if (const auto expression = expressionOf(raw)) {
        Result<Value> result = expression->evaluate();
        if (!result)
            throw WebEvaluationFailure{result.error()};
        return std::move(*result);
    }
    return raw;
}

std::optional<Value> ElementRead::read(const QuorlElement& element, ParamKey key)
{
    const Value* raw = storedAt(element, key);
    if (!raw)
        return std::nullopt;
    return plainValue(*raw);
}

std::optional<Value> ElementRead::parseNumber(const Value& value)
{
    if (value.isNumber())
        return value;
    if (value.isNull())
        return std::nullopt;
    const QString text = valueToText(value);
    if (const std::optional<std::int64_t> integer = parseInteger(text))
        return Value(*integer);
    const QString trimmed = text.trimmed();
    // Only number literals: the words NaN and Infinity are no literal of the markup.
    if (trimmed.isEmpty() || trimmed.back().isLetter())
        return std::nullopt;
    if (const std::optional<double> real = parseDouble(trimmed))
        return Value(*real);
    return std::nullopt;
}

std::optional<Value> ElementRead::numAt(const QuorlElement& element, ParamKey key)
{
    std::optional<Value> value = read(element, key);
    if (!value)
        return std::nullopt;
    return parseNumber(*value);
}

std::optional<double> ElementRead::doubleAt(const QuorlElement& element, ParamKey key)
{
    const Value* stored = storedAt(element, key);
    if (!stored)
        return std::nullopt;
    return doubleOfStored(*stored);
}

std::optional<double> ElementRead::doubleOfStored(const Value& stored)
{
    // A number written as it is, the common case, needs no evaluation or parsing.
    if (stored.isNumber())
        return stored.toNumber();
    std::optional<Value> number = parseNumber(plainValue(stored));
    if (!number)
        return std::nullopt;
    return number->toNumber();
}

std::optional<QString> ElementRead::strAt(const QuorlElement& element, ParamKey key)
{
    const Value* stored = storedAt(element, key);
    if (!stored)
        return std::nullopt;
    // A text written as it is, the common case, is itself.
    if (stored->isString())
        return stored->toString();
    return strOfStored(*stored);
}

std::optional<QString> ElementRead::strOfStored(const Value& stored)
{
    // A text written as it is, the common case, is itself.
    if (stored.isString())
        return stored.toString();
    const Value value = plainValue(stored);
    // An object (a "#style" block sharing the key), a list or a callback is not a text: its
    // printed form would reach the page as if the author had written it.
    if (value.isCollection() || value.isHost())
        return std::nullopt;
    return valueToText(value);
}

std::shared_ptr<QuorlSubscribeVariable> ElementRead::varAt(const QuorlElement& element,
                                                           ParamKey key)
{
    const Value* raw = storedAt(element, key);
    return raw ? variableOf(*raw) : nullptr;
}

std::shared_ptr<QuorlSubscribeVariable> ElementRead::varOfStored(const Value& stored)
{
    return variableOf(stored);
}

std::shared_ptr<QuorlCallbackVariable> ElementRead::cbAt(const QuorlElement& element, ParamKey key)
{
    const Value* raw = storedAt(element, key);
    return raw ? callbackOf(*raw) : nullptr;
}

std::shared_ptr<QuorlCallbackVariable> ElementRead::cbOfStored(const Value& stored)
{
    return callbackOf(stored);
}

std::shared_ptr<QuorlExpressionContext> ElementRead::exprAt(const QuorlElement& element,
                                                            ParamKey key)
{
    const Value* raw = storedAt(element, key);
    return raw ? raw->hostAs<QuorlExpressionContext>() : nullptr;
}

std::shared_ptr<QuorlElement> ElementRead::objAt(const QuorlElement& element, ParamKey key)
{
    const Value* raw = storedAt(element, key);
    return raw ? objOfStored(*raw) : nullptr;
}

std::shared_ptr<QuorlElement> ElementRead::objOfStored(const Value& stored)
{
    // An object element ("#name" block), what builders ask for here, is known by its exact type
    // without the search through the element classes that a cast from the host object makes.
    if (stored.isHost()) {
        const HostRef& host = stored.toHost();
        if (host && typeid(*host) == typeid(QuorlObjectElement)) {
            std::shared_ptr<QuorlElement> object =
                std::static_pointer_cast<QuorlObjectElement>(host);
            return object->isObjectElement() ? object : nullptr;
        }
    }
    QuorlElementRef object = elementOf(stored);
    return object && object->isObjectElement() ? object : nullptr;
}

bool ElementRead::hasAt(const QuorlElement& element, ParamKey key)
{
    return storedAt(element, key) != nullptr;
}

void ElementRead::storedNames(const QuorlElement& element, const std::u16string_view* names,
                              const std::int8_t* heads, const std::int8_t* next, std::size_t count,
                              const Value** found)
{
    std::fill(found, found + count, nullptr);
    for (const auto& [stored, value] : element.params()) {
        if (!stored.isString())
            continue;
        const QString& text = stored.toString();
        const auto size = static_cast<std::size_t>(text.size());
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        for (std::int8_t i = heads[nameBucket(size, size == 0 ? u'\0' : chars[0])]; i >= 0;
             i = next[i]) {
            const auto slot = static_cast<std::size_t>(i);
            // The first parameter of a name is the one a lookup finds. The characters compare as
            // one block of memory rather than one by one.
            if (names[slot].size() == size &&
                std::memcmp(names[slot].data(), chars, size * sizeof(char16_t)) == 0) {
                if (!found[slot])
                    found[slot] = &value;
                break;
            }
        }
    }
}

} // namespace quorl
