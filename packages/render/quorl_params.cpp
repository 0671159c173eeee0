/*
 * Reads an element's loosely typed values as the kinds a builder asks for. A typed read finds the
 * raw value by key, resolves a variable, expression or nested object to what it gives now, and
 * passes that to the coercion chosen by the requested type; what does not coerce goes to the host
 * hook and the default is answered. Handlers, callbacks and notifiers start from the raw value
 * instead, because they need the variable or expression itself. The values come either from an
 * element held weakly or from a block the view owns, and one accessor hides the difference.
 * Reactive values are collected on first demand and cached for the life of the view.
 */
#include "render/quorl_params.h"

#include "render/action_intents.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/param_coercion.h"
#include "render/value_notifier.h"
#include "render/value_parser.h"

#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

namespace quorl {

// Storage for a view with no element behind it. It is filled before the view is handed out and
// held as const from then on.
struct QuorlParams::OwnValues {
    ValueMap named;
    ValueList positional;
};

namespace {

// ---- The kinds a typed read can ask for

template <class T> struct ParamKind;

// Each specialisation supplies the type name sent in reports and the conversion from a resolved
// value. Those with neutral() can also be read through getValue, which falls back to it when there
// is no default.
template <> struct ParamKind<QString> {
    static QString name() { return u"String"_qs; }
    static std::optional<QString> coerce(const Value& value) { return coerceParamToText(value); }
    static QString neutral() { return QString(u""_qs); }
};

template <> struct ParamKind<double> {
    static QString name() { return u"double"_qs; }
    static std::optional<double> coerce(const Value& value) { return coerceParamToDouble(value); }
    static double neutral() { return 0.0; }
};

template <> struct ParamKind<std::int64_t> {
    static QString name() { return u"int"_qs; }
    static std::optional<std::int64_t> coerce(const Value& value)
    {
        return coerceParamToInt(value);
    }
    static std::int64_t neutral() { return 0; }
};

// There is no neutral duration, so getValue cannot be instantiated for this kind; get answers an
// empty optional instead.
template <> struct ParamKind<Duration> {
    static QString name() { return u"Duration"_qs; }
    static std::optional<Duration> coerce(const Value& value)
    {
        return coerceParamToDuration(value);
    }
};

template <> struct ParamKind<bool> {
    static QString name() { return u"bool"_qs; }
    static std::optional<bool> coerce(const Value& value) { return coerceParamToBool(value); }
    static bool neutral() { return false; }
};

template <> struct ParamKind<Value> {
    static QString name() { return u"dynamic"_qs; }
    // Accepts whatever it is given, so a read of this kind never causes a coercion report.
    static std::optional<Value> coerce(const Value& value) { return value; }
};

template <> struct ParamKind<QuorlParamsRef> {
    static QString name() { return u"QuorlParams"_qs; }
    static std::optional<QuorlParamsRef> coerce(const Value& value)
    {
        // A nested object has already been wrapped by resolveQuorlParamValue when it gets here, so
        // the cast looks for a QuorlParams and not for an element.
        if (auto nested = value.hostAs<QuorlParams>())
            return QuorlParamsRef(std::move(nested));
        return std::nullopt;
    }
};

template <> struct ParamKind<ListRef> {
    static QString name() { return u"List"_qs; }
    static std::optional<ListRef> coerce(const Value& value)
    {
        // A single value is not turned into a list of one; it counts as a value of the wrong kind.
        if (value.isList())
            return value.toList();
        return std::nullopt;
    }
};

template <> struct ParamKind<MapRef> {
    static QString name() { return u"Map"_qs; }
    static std::optional<MapRef> coerce(const Value& value)
    {
        if (value.isMap())
            return value.toMap();
        return std::nullopt;
    }
};

template <> struct ParamKind<QuorlParamFunction> {
    static QString name() { return u"Function"_qs; }
    static std::optional<QuorlParamFunction> coerce(const Value& value)
    {
        auto callback = value.hostAs<QuorlCallbackVariable>();
        if (!callback)
            return std::nullopt;
        // The lambda shares ownership of the callback, so the function can still be called after
        // this view and its element are gone.
        return QuorlParamFunction(
            [callback](const MapRef& arguments) { return callback->call(arguments); });
    }
};

// The two shared empty containers give values() something to point at when the element is gone, so
// its readers need no null test.
const ValueMap& emptyMap()
{
    static const ValueMap empty;
    return empty;
}

const ValueList& emptyList()
{
    static const ValueList empty;
    return empty;
}

// One recorder per thread: reads made on another thread are not told to it.
thread_local QuorlParams::ReadRecorder t_readRecorder;

// The result points into the given containers and is valid only while their owner lives. Null
// means absent, which differs from a pointer to a stored null value.
const Value* findRaw(const ValueMap& named, const ValueList& positional, const Value& key)
{
    if (key.isString())
        return named.find(key);
    if (key.isInt()) {
        const std::int64_t index = key.toInt();
        // With two positional values, 0 and 1 find an entry while 2 and -1 find nothing. The sign
        // is tested before the cast, since a negative index would turn into a huge unsigned one.
        if (index >= 0 && std::uint64_t(index) < positional.size())
            return &positional[std::size_t(index)];
    }
    return nullptr;
}

// The value a fixed view keeps: what a variable or an expression holds now.
Value currentValueOf(const Value& raw)
{
    if (!raw.isHost())
        return raw;
    if (auto variable = quorlVariableOf(raw))
        return variable->value();
    if (auto expression = raw.hostAs<QuorlExpressionContext>()) {
        Result<Value> value = expression->evaluate();
        // A failed evaluation becomes null, which a typed read then treats like a missing key.
        return value ? *value : Value();
    }
    // Other host objects pass through unchanged, so a callback stays callable and a nested element
    // is not frozen along with the values around it.
    return raw;
}

// Walks named values before positional ones and descends into a nested object where it meets it.
// Nothing drops duplicates: a variable used under two names is listed twice.
void collectListenables(const ValueMap& named, const ValueList& positional,
                        std::vector<std::shared_ptr<QuorlListenable>>& into)
{
    auto visit = [&into](const Value& value) {
        if (!value.isHost())
            return;
        if (auto variable = quorlVariableOf(value)) {
            into.push_back(variable);
            return;
        }
        if (auto expression = value.hostAs<QuorlExpressionContext>()) {
            // An expression that is not reactive is left out, so on its own it does not make the
            // element's view need a rebuild wrapper.
            if (expression->isReactive())
                into.push_back(expression);
            return;
        }
        if (QuorlElementRef object = elementOf(value))
            collectListenables(object->params(), object->positionalParams(), into);
    };
    for (const auto& entry : named)
        visit(entry.second);
    for (const Value& value : positional)
        visit(value);
}

// Asks a root element for its own top root and any other element for that of its root. A document
// nested in another therefore gets the scope id of the outermost one, and an element without a
// root gets an empty id.
QString documentScopeId(QuorlElement& element)
{
    QuorlRootElement* root = element.kind() == QuorlElementKind::Root
                                 ? static_cast<QuorlRootElement*>(&element)
                                 : element.root();
    return root ? root->topRoot().scopeId() : QString();
}

} // namespace

Value resolveQuorlParamValue(const Value& raw)
{
    if (!raw.isHost())
        return raw;
    // Must come before currentValueOf, which would hand the element back as it is. Each read makes
    // a new view, and that view does not keep the nested element alive.
    if (QuorlElementRef object = elementOf(raw))
        return Value(HostRef(QuorlParams::fromElement(object)));
    return currentValueOf(raw);
}

// ---- Construction and raw access

std::shared_ptr<QuorlParams> QuorlParams::fromElement(const std::shared_ptr<QuorlElement>& element)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<QuorlParams> params(new QuorlParams());
    // Only the values are read through this weak reference. The names, scope id and position below
    // are copied, so they still answer after the element is gone.
    params->m_element = element;
    params->m_boundVariableNames = element->boundVariableNames();
    params->m_scopeId = documentScopeId(*element);
    if (element->hasName())
        params->m_elementName = element->name();
    // An empty path is left unset, so a report can tell a missing path from a real one.
    if (!element->sourcePath().isEmpty())
        params->m_sourcePath = element->sourcePath();
    params->m_sourceOffset = element->sourceOffset();
    // A macro expansion's own values never cause a wrapper; they are heard only through a wrapper
    // made for its children's conditions.
    if (element->kind() == QuorlElementKind::MacrosBuilt)
        params->m_needsWrap = false;
    return params;
}

// An owned block wins over an element, and the shared empty containers stand in when there is
// neither. The first member of the result owns what the two pointers refer to, so the pointers may
// be used only while that result exists.
QuorlParams::Values QuorlParams::values() const
{
    if (m_own)
        return {m_own, &m_own->named, &m_own->positional};
    if (std::shared_ptr<QuorlElement> element = m_element.lock())
        return {element, &element->params(), &element->positionalParams()};
    return {nullptr, &emptyMap(), &emptyList()};
}

void QuorlParams::setReadRecorder(ReadRecorder recorder)
{
    t_readRecorder = std::move(recorder);
}

void QuorlParams::noteRead(const Value& key) const
{
    // A view without an element name, such as one made by fromValues, records nothing even when a
    // recorder is set.
    if (t_readRecorder && m_elementName) [[unlikely]]
        t_readRecorder(*m_elementName, key);
}

Value QuorlParams::rawValue(const Value& key) const
{
    noteRead(key);
    const Values current = values();
    const Value* raw = findRaw(*current.named, *current.positional, key);
    // Returns a value and not a pointer, so it outlives the local that holds the element. Null
    // covers both a missing key and a stored null; declares() tells the two apart for names.
    return raw ? *raw : Value();
}

QStringList QuorlParams::keys() const
{
    const Values current = values();
    QStringList names;
    names.reserve(qsizetype(current.named->size()));
    for (const auto& entry : *current.named) {
        // Named values may have keys that are not text; those are skipped, so the result can be
        // shorter than the map.
        if (entry.first.isString())
            names << entry.first.toString();
    }
    return names;
}

bool QuorlParams::declares(const QString& name) const
{
    noteRead(Value(name));
    return values().named->contains(Value(name));
}

Value QuorlParams::contributed(const QString& name) const
{
    noteRead(Value(name));
    return values().named->value(Value(name));
}

std::size_t QuorlParams::positionalCount() const
{
    return values().positional->size();
}

// ---- Typed reads

std::optional<Value> QuorlParams::resolvedValue(const Value& key) const
{
    noteRead(key);
    const Values current = values();
    const Value* raw = findRaw(*current.named, *current.positional, key);
    if (!raw)
        return std::nullopt;
    Value resolved = resolveQuorlParamValue(*raw);
    // Null is tested after resolving, so a variable that holds null and an expression that fails
    // both end up as absent and cause no report.
    if (resolved.isNull())
        return std::nullopt;
    return resolved;
}

// Only a value that is present and of the wrong kind is reported. A list read as MapRef, for
// example, is reported with the expected type Map, and then the default is returned.
template <class T>
std::optional<T> QuorlParams::get(const Value& key, std::optional<T> defaultValue) const
{
    std::optional<Value> resolved = resolvedValue(key);
    if (!resolved)
        return defaultValue;
    if (std::optional<T> coerced = ParamKind<T>::coerce(*resolved))
        return coerced;
    reportCoerced(key, *resolved, ParamKind<T>::name());
    return defaultValue;
}

// Falls back twice: for a missing integer, a default of 3 gives 3, and no default gives the
// neutral 0.
template <class T> T QuorlParams::getValue(const Value& key, std::optional<T> defaultValue) const
{
    if (std::optional<T> value = get<T>(key, std::move(defaultValue)))
        return *value;
    return ParamKind<T>::neutral();
}

// The template bodies live in this source file, so other sources can link only the kinds
// instantiated here. A new kind needs a ParamKind specialisation and a line in this list.
template std::optional<QString> QuorlParams::get(const Value&, std::optional<QString>) const;
template std::optional<double> QuorlParams::get(const Value&, std::optional<double>) const;
template std::optional<std::int64_t> QuorlParams::get(const Value&,
                                                      std::optional<std::int64_t>) const;
template std::optional<Duration> QuorlParams::get(const Value&, std::optional<Duration>) const;
template std::optional<bool> QuorlParams::get(const Value&, std::optional<bool>) const;
template std::optional<Value> QuorlParams::get(const Value&, std::optional<Value>) const;
template std::optional<QuorlParamsRef> QuorlParams::get(const Value&,
                                                        std::optional<QuorlParamsRef>) const;
template std::optional<ListRef> QuorlParams::get(const Value&, std::optional<ListRef>) const;
template std::optional<MapRef> QuorlParams::get(const Value&, std::optional<MapRef>) const;
template std::optional<QuorlParamFunction>
QuorlParams::get(const Value&, std::optional<QuorlParamFunction>) const;

template QString QuorlParams::getValue(const Value&, std::optional<QString>) const;
template double QuorlParams::getValue(const Value&, std::optional<double>) const;
template std::int64_t QuorlParams::getValue(const Value&, std::optional<std::int64_t>) const;
template bool QuorlParams::getValue(const Value&, std::optional<bool>) const;

std::optional<tk::Color> QuorlParams::getColor(const Value& key) const
{
    // Read as Value, which coerces anything, so get sends no report and the one below is the only
    // one made here. An absent colour stays empty, while an unreadable one becomes transparent.
    std::optional<Value> value = get<Value>(key);
    if (!value)
        return std::nullopt;
    if (std::optional<tk::Color> color = QuorlValueParser::tryParseColor(*value))
        return color;
    // Colour reports carry no element or position: the parsers that read colours share them.
    if (const auto& hook = QuorlRegister::hooks().onParamCoerced)
        hook(QuorlParamCoercion{key, u"Color"_qs, *value, std::nullopt, std::nullopt, -1});
    return tk::Color::transparent();
}

// With a minimum of 1 and no default, a stored 0 gives 1, a key that holds null gives 1, and a
// missing key gives null. A default below the minimum is raised as well.
std::optional<std::int64_t> QuorlParams::getCount(const Value& key,
                                                  std::optional<std::int64_t> defaultValue,
                                                  std::int64_t minimum) const
{
    std::optional<std::int64_t> value = get<std::int64_t>(key, defaultValue);
    if (!value) {
        // The value is empty only when no default was given. Presence then decides between null
        // and the minimum, and it is checked for names only, so a positional key answers null.
        if (!key.isString() || !declares(key.toString()))
            return std::nullopt;
        return defaultValue ? std::max(*defaultValue, minimum) : minimum;
    }
    return std::max(*value, minimum);
}

std::optional<double> QuorlParams::getExtent(const Value& key) const
{
    std::optional<double> extent = get<double>(key);
    // Zero and negative values give null, and so does NaN, because it fails the comparison.
    if (extent && *extent > 0)
        return extent;
    return std::nullopt;
}

tk::KeyPtr QuorlParams::getWidgetKey() const
{
    std::optional<Value> value = get<Value>(Value(u"key"_qs));
    if (!value)
        return nullptr;
    const QString text = valueToText(*value);
    // A text of "#row" gives the global key "row". A lone "#" has no name after it, so it falls
    // through to the plain value key.
    if (text.size() > 1 && text.startsWith(u'#'))
        return tk::globalValueKey(text.mid(1));
    return tk::valueKey(*value);
}

std::shared_ptr<QuorlCallbackVariable> QuorlParams::getCallbackVariable(const Value& key) const
{
    const Value raw = rawValue(key);
    if (auto callback = raw.hostAs<QuorlCallbackVariable>())
        return callback;
    // Looks one step through a variable: the value it holds now must itself be the callback.
    if (auto variable = quorlVariableOf(raw))
        return variable->value().hostAs<QuorlCallbackVariable>();
    return nullptr;
}

namespace {

QuorlVoidCallback dispatchingText(QString action)
{
    return [action = std::move(action)](tk::BuildContext& context) {
        QuorlActionIntent::invoke(context, action);
    };
}

// Evaluates at call time, so the handler sees the values its variables have then and not those at
// build. A failed evaluation, an empty text or a result that is not text dispatches nothing.
QuorlVoidCallback evaluatingExpression(std::shared_ptr<QuorlExpressionContext> expression)
{
    return [expression = std::move(expression)](tk::BuildContext& context) {
        Result<Value> result = expression->evaluate();
        if (result && result->isString() && !result->toString().isEmpty())
            QuorlActionIntent::invoke(context, result->toString());
    };
}

// Chooses the handler by the kind of value. Null, a number or any other kind that is neither text
// nor a callback gives an empty function, which callers read as nothing to call.
QuorlVoidCallback callbackOfLiteral(const Value& value)
{
    if (value.isString())
        return dispatchingText(value.toString());
    if (auto callback = value.hostAs<QuorlCallbackVariable>()) {
        return [callback = std::move(callback)](tk::BuildContext&) {
            // A failing handler was reported by the expression engine; a tap has nothing to add.
            (void)callback->call();
        };
    }
    return {};
}

} // namespace

QuorlVoidCallback QuorlParams::getVoidCallback(const Value& key) const
{
    const Value raw = rawValue(key);
    // The variable is read now, so the handler keeps the action or callback held at this moment; a
    // later change takes effect only through a new call of this method.
    if (auto variable = quorlVariableOf(raw))
        return callbackOfLiteral(variable->value());
    if (auto expression = raw.hostAs<QuorlExpressionContext>()) {
        // An expression that reaches the host skips the trial evaluation, so merely building the
        // view does not run it. It gets a handler whatever it would give.
        if (!expression->reachesHost()) {
            // Evaluated now only to learn whether there is anything to call: a handler that
            // gives no action keeps its button disabled.
            Result<Value> now = expression->evaluate();
            if (!now || now->isNull() || (now->isString() && now->toString().isEmpty()))
                return {};
        }
        return evaluatingExpression(std::move(expression));
    }
    return callbackOfLiteral(raw);
}

// Works on the raw value because resolving it would lose the variable to follow. A literal gives
// null.
std::shared_ptr<QuorlValueNotifier> QuorlParams::getValueNotifier(const Value& key) const
{
    const Value raw = rawValue(key);
    if (auto variable = quorlVariableOf(raw))
        return std::make_shared<QuorlValueNotifier>(std::move(variable));
    if (auto expression = raw.hostAs<QuorlExpressionContext>())
        return QuorlValueNotifier::followingExpression(expression->asVariable());
    return nullptr;
}

std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>>
QuorlParams::getSubscriptions() const
{
    std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>> subscriptions;
    for (const auto& [name, value] : *values().named) {
        if (!name.isString())
            continue;
        if (auto variable = quorlVariableOf(value))
            subscriptions.emplace_back(name.toString(), std::move(variable));
    }
    return subscriptions;
}

void QuorlParams::reportCoercion(const Value& key, const Value& value,
                                 const QString& expectedType) const
{
    reportCoerced(key, value, expectedType);
}

void QuorlParams::reportCoerced(const Value& key, const Value& value,
                                const QString& expectedType) const
{
    const auto& hook = QuorlRegister::hooks().onParamCoerced;
    if (!hook)
        return;
    // For a view made from plain values the name and path are empty and the offset is -1.
    hook(QuorlParamCoercion{key, expectedType, value, m_elementName, m_sourcePath, m_sourceOffset});
}

// ---- Reactivity

const std::vector<std::shared_ptr<QuorlListenable>>& QuorlParams::listenables() const
{
    // Filled on the first call and not refreshed, so values the element gains later are not seen.
    // The list shares ownership of its entries, so they can still be reached after the element is
    // gone.
    if (!m_listenables) {
        std::vector<std::shared_ptr<QuorlListenable>> collected;
        const Values current = values();
        collectListenables(*current.named, *current.positional, collected);
        m_listenables = std::move(collected);
    }
    return *m_listenables;
}

// A preset answer skips the collection: macro expansions, plain values and fixed views start at
// false. Their listenables() can still be collected when asked for directly.
bool QuorlParams::isNeedWrapBuilder() const
{
    if (!m_needsWrap)
        m_needsWrap = !listenables().empty();
    return *m_needsWrap;
}

void QuorlParams::addListener(const QuorlListener& listener) const
{
    for (const auto& listenable : listenables())
        listenable->addListener(listener);
}

// Walks the same cached list as addListener, so each entry that got the listener is visited again,
// even if the element has gone in the meantime.
void QuorlParams::removeListener(const QuorlListener& listener) const
{
    for (const auto& listenable : listenables())
        listenable->removeListener(listener);
}

std::shared_ptr<QuorlParams> QuorlParams::fromValues(ValueMap named)
{
    auto own = std::make_shared<OwnValues>();
    own->named = std::move(named);
    std::shared_ptr<QuorlParams> params(new QuorlParams());
    params->m_own = std::move(own);
    // Set by hand, so the view is never wrapped for rebuilds, even if one of the given values is a
    // variable.
    params->m_needsWrap = false;
    return params;
}

// Copies the values into a block of its own, so later changes of a variable do not reach the
// result. A failed expression is stored as null under its key, which declares() still finds.
std::shared_ptr<QuorlParams> QuorlParams::getFinalParamsFromQuorlParams() const
{
    auto own = std::make_shared<OwnValues>();
    const Values current = values();
    own->named.reserve(current.named->size());
    for (const auto& [key, value] : *current.named)
        own->named.insert(key, currentValueOf(value));
    own->positional.reserve(current.positional->size());
    for (const Value& value : *current.positional)
        own->positional.push_back(currentValueOf(value));

    std::shared_ptr<QuorlParams> fixed(new QuorlParams());
    fixed->m_own = std::move(own);
    // The identity is copied along with the values, so coercion reports and the read recorder
    // still name the original element.
    fixed->m_scopeId = m_scopeId;
    fixed->m_elementName = m_elementName;
    fixed->m_sourcePath = m_sourcePath;
    fixed->m_sourceOffset = m_sourceOffset;
    fixed->m_needsWrap = false;
    return fixed;
}

} // namespace quorl
