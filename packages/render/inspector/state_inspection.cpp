/*
 * Lists the reactive variables held by an element tree and writes a new value into one of them.
 * collectVariables and setVariable both go through walkVariables and count its visits the same
 * way, so `v3` in a listing names the fourth variable visited when it comes back as a target; this
 * holds as long as the tree and its parameters stay the same between the calls. A write has to
 * pass clockOutputWriteRefusal and is then fitted to the current value's type by coerceVarValue,
 * with the help of asBool, asInt, asDouble and the text form.
 */
#include "render/inspector/state_inspection.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"

#include <cmath>

namespace quorl {

namespace {

// Host values nest at most this deep in their text form.
constexpr int kTextFormDepth = 64;

QString typeNameOf(const Value& value)
{
    if (value.isInt())
        return u"int"_qs;
    if (value.isDouble())
        return u"double"_qs;
    if (value.isBool())
        return u"bool"_qs;
    if (value.isString())
        return u"String"_qs;
    if (value.isList())
        return u"List"_qs;
    if (value.isMap())
        return u"Map"_qs;
    return typeDisplayName(value);
}

QString textForm(const Value& value, int depth)
{
    // Lists, maps and variables each add a level, so a variable that holds itself ends in an
    // ellipsis instead of endless recursion.
    if (depth > kTextFormDepth)
        return u"…"_qs;
    if (value.isString())
        return value.toString();
    if (value.isList()) {
        QStringList items;
        // Strings go in without quotes: a list of the string `a` and the number 1 reads [a, 1].
        for (const Value& item : *value.toList())
            items << textForm(item, depth + 1);
        return u'[' + items.join(u", "_qs) + u']';
    }
    if (value.isMap()) {
        QStringList entries;
        for (const auto& [key, item] : *value.toMap())
            entries << textForm(key, depth + 1) + u": "_qs + textForm(item, depth + 1);
        return u'{' + entries.join(u", "_qs) + u'}';
    }
    if (value.isNull())
        return u"null"_qs;
    if (value.isBool())
        return value.toBool() ? u"true"_qs : u"false"_qs;
    if (value.isInt())
        return QString::number(value.toInt());
    if (value.isDouble())
        return formatShortestDouble(value.toDouble());
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
        return textForm(variable->value(), depth + 1);
    return typeDisplayName(value);
}

std::optional<Value> parseNumber(const QString& text)
{
    // Integer first, so a text that both parsers accept stays an integer.
    if (const std::optional<std::int64_t> integer = asInt(Value(text)))
        return Value(*integer);
    if (const std::optional<double> number = asDouble(Value(text)))
        return Value(*number);
    return std::nullopt;
}

} // namespace

void walkVariables(const QuorlElement& root, const VariableVisitor& visit)
{
    // `pending` holds plain pointers; `keep` owns the children for the whole walk, since the local
    // vector that delivered them is gone after each round.
    std::vector<const QuorlElement*> pending{&root};
    std::vector<QuorlElementRef> keep;
    while (!pending.empty()) {
        const QuorlElement* element = pending.back();
        pending.pop_back();
        for (const auto& [key, value] : element->params()) {
            if (!key.isString())
                continue;
            // A variable under several named parameters is visited once for each, and a visitor
            // that returns false ends the whole walk, not just this element.
            if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
                if (!visit(variable, key.toString(), *element))
                    return;
        }
        const std::vector<QuorlElementRef> children = element->childElements();
        // Pushed in reverse, so the first child comes off the stack first and elements are visited
        // in pre-order. The ids depend on this order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            keep.push_back(*child);
            pending.push_back(child->get());
        }
    }
}

Value collectVariables(const QuorlElement* root)
{
    ValueList rows;
    if (!root)
        return Value::list();
    int index = 0;
    walkVariables(*root, [&](const std::shared_ptr<QuorlSubscribeVariable>& variable,
                             const QString& name, const QuorlElement& holder) {
        // Read once, so that type and value in the row describe the same reading.
        const Value current = variable->value();
        MapRef row = std::make_shared<ValueMap>();
        row->insert(u"id"_qs, QString(u'v' + QString::number(index++)));
        row->insert(u"name"_qs, name);
        row->insert(u"element"_qs, holder.name());
        row->insert(u"runtimeType"_qs, current.isNull() ? Value() : Value(typeNameOf(current)));
        row->insert(u"value"_qs, coerceForJson(current));
        rows.push_back(Value(row));
        return true;
    });
    return Value::list(std::move(rows));
}

std::optional<QString> setVariable(const QuorlElement* root, const QString& target,
                                   const Value& value)
{
    const QString notFound = u"variable not found: "_qs + target;
    if (!root)
        return notFound;
    int index = 0;
    std::shared_ptr<QuorlSubscribeVariable> match;
    QString matchName;
    const QuorlElement* holder = nullptr;
    walkVariables(*root, [&](const std::shared_ptr<QuorlSubscribeVariable>& variable,
                             const QString& name, const QuorlElement& element) {
        // Counts as collectVariables does, from 0 and once per visit. The walk stops at the first
        // hit, so of several variables with the same name the earliest is chosen; the others are
        // reached by id.
        if (u'v' + QString::number(index++) == target || name == target) {
            match = variable;
            matchName = name;
            holder = &element;
            return false;
        }
        return true;
    });
    if (!match)
        return notFound;
    // Asked before the write: a text returned here reaches the caller as the error, and the
    // variable stays as it was.
    if (std::optional<QString> refusal = clockOutputWriteRefusal(*holder, match, matchName))
        return refusal;
    if (dynamic_cast<QuorlMemberSubscribeVariable*>(match.get()))
        return std::nullopt;
    // The current value serves as the pattern for the type: with 5 stored, the text `12` is
    // written as the integer 12.
    match->setValue(coerceVarValue(match->value(), value));
    return std::nullopt;
}

Value coerceVarValue(const Value& current, const Value& host)
{
    // Null passes whatever the current type is, so a typed variable can be cleared.
    if (host.isNull())
        return {};
    if (current.isBool()) {
        const std::optional<bool> converted = asBool(host);
        // A host value that cannot be converted is stored as it came, here and in the two branches
        // below, so the variable's type can change.
        return converted ? Value(*converted) : host;
    }
    if (current.isInt()) {
        const std::optional<std::int64_t> converted = asInt(host);
        return converted ? Value(*converted) : host;
    }
    if (current.isDouble()) {
        const std::optional<double> converted = asDouble(host);
        return converted ? Value(*converted) : host;
    }
    if (current.isString())
        return valueTextForm(host);
    if (!host.isString())
        return host;
    // Reached when the current value gives no type to follow, such as null or a list, so the text
    // picks one itself. Booleans are tried first: `1` becomes true, `2` becomes a number.
    if (const std::optional<bool> flag = asBool(host))
        return *flag;
    if (const std::optional<Value> number = parseNumber(host.toString().trimmed()))
        return *number;
    return host;
}

std::optional<bool> asBool(const Value& value)
{
    if (value.isBool())
        return value.toBool();
    // Going through the text form lets the integer 1 and ` TRUE ` count as true. A number such as
    // 2 gives none, not true.
    const QString text = valueTextForm(value).trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> asInt(const Value& value)
{
    if (value.isInt())
        return value.toInt();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 9.2e18 lies just below the largest 64-bit integer, about 9.223e18, so the cast stays in
        // range. Within the limit the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(number) || std::abs(number) > 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(number));
    }
    return parseInteger(valueTextForm(value).trimmed());
}

std::optional<double> asDouble(const Value& value)
{
    if (value.isNumber())
        return value.toNumber();
    return parseDouble(valueTextForm(value).trimmed());
}

Value coerceForJson(const Value& value)
{
    if (value.isNull() || value.isNumber() || value.isBool() || value.isString())
        return value;
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
        return coerceForJson(variable->value());
    // Lists and maps go out as one string, not as nested JSON: the list of 1 and 2 arrives as the
    // text `[1, 2]`.
    return valueTextForm(value);
}

QString valueTextForm(const Value& value)
{
    return textForm(value, 0);
}

std::optional<QString>
clockOutputWriteRefusal(const QuorlElement& holder,
                        const std::shared_ptr<QuorlSubscribeVariable>& variable,
                        const QString& name)
{
    // Counts the holder's parameters that share this very variable, comparing the object and not
    // its value. With fewer than two the write is allowed whatever the element is; from two on,
    // the holder's name decides.
    int names = 0;
    for (const auto& [key, value] : holder.params())
        if (quorlVariableOf(value) == variable)
            ++names;
    if (names < 2)
        return std::nullopt;
    const QString quoted = u'`' + name;
    if (holder.name() == u"*Scene")
        return quoted +
               u"` is the scene's clock output \u2014 the scene recomputes it every frame, so "
               u"writing it moves nothing. To show another moment call `quorl_seek {at: "
               u"<seconds>}`."_qs;
    if (holder.name() == u"*Track")
        return quoted + u"` is published by a `*Track` from the scene's clock \u2014 writing it "
                        u"is undone on the next frame. Change its `*Keyframe` lines "
                        u"(`quorl_keyframe`), or `quorl_seek` to another moment."_qs;
    return std::nullopt;
}

} // namespace quorl
