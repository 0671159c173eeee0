#pragma once

// QuorlParams: how a builder reads its element's parameters. It is a typed view over the
// element's named and positional values (the element's own, not copies): reading resolves what
// the markup put there (a literal, a reactive variable, a brace expression, a nested "#" object,
// a callback) into a plain value now, coerces it to the kind the builder asks for, and reports a
// value that does not coerce through the parameter-coerced hook (then answers the default). It
// also collects the element's reactive values, so the pipeline knows whether the element's view
// must be rebuilt when they change.
//
//   auto width = params->get<double>(u"width"_qs);             // std::optional<double>
//   double opacity = params->getValue<double>(u"opacity"_qs, 1.0);
//   std::optional<tk::Color> color = params->getColor(u"color"_qs);
//
// Keys: a text addresses a named value, an integer a positional one (0 is the first); anything
// else addresses nothing.
//
// Reading never throws and never fails on bad markup. A QuorlParams is made per build (the
// pipeline makes one whenever it builds or wraps an element) and shared by the views that hold
// it; it does not keep its element alive: once the element tree is gone, it reads as empty. Used
// on the engine's thread only.

#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/listenable.h"

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/keys.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tk {
class BuildContext;
}

namespace quorl {

class QuorlCallbackVariable;
class QuorlElement;
class QuorlParams;
class QuorlSubscribeVariable;
class QuorlValueNotifier;

using QuorlParamsRef = std::shared_ptr<const QuorlParams>;
// A callback parameter handed out as a function: calls the markup callback with the arguments.
using QuorlParamFunction = std::function<Result<Value>(const MapRef& arguments)>;
// A button or gesture handler: runs from a build context inside the view that holds it (an action
// text is dispatched from there).
using QuorlVoidCallback = std::function<void(tk::BuildContext& context)>;

class QuorlParams final : public HostObject, public std::enable_shared_from_this<QuorlParams> {
public:
    // A view over the element's values, with its bound names, its root's scope id, its name and
    // its source position. Never wraps a macro expansion's own values.
    [[nodiscard]] static std::shared_ptr<QuorlParams>
    fromElement(const std::shared_ptr<QuorlElement>& element);
    // A block of plain values that no element holds (a style sent by a host command).
    [[nodiscard]] static std::shared_ptr<QuorlParams> fromValues(ValueMap named);

    // ---- Raw access (unresolved: a variable stays a variable)

    // The raw value under the key, or null.
    [[nodiscard]] Value operator[](const Value& key) const { return rawValue(key); }
    [[nodiscard]] Value rawValue(const Value& key) const;
    // The names of the named values, in order.
    [[nodiscard]] QStringList keys() const;
    // Whether the name is among the named values, whatever its value.
    [[nodiscard]] bool declares(const QString& name) const;
    // The raw named value (the local theme a Theme element set on itself).
    [[nodiscard]] Value contributed(const QString& name) const;
    // How many positional values there are.
    [[nodiscard]] std::size_t positionalCount() const;

    const QStringList& boundVariableNames() const { return m_boundVariableNames; }
    // The runtime-scope id of the element's document; empty when it renders in none.
    const QString& scopeId() const { return m_scopeId; }
    const std::optional<QString>& elementName() const { return m_elementName; }
    // The element read, while its tree lives; null for plain values.
    [[nodiscard]] std::shared_ptr<QuorlElement> element() const { return m_element.lock(); }
    const std::optional<QString>& sourcePath() const { return m_sourcePath; }
    std::int64_t sourceOffset() const { return m_sourceOffset; }

    // ---- Typed reads

    // The value under the key coerced to T, or `defaultValue`. An absent value, or one that
    // resolves to null, answers the default silently; one that does not coerce is reported first.
    // T is one of QString, double, std::int64_t, Duration, bool (coerced as the parameter rules
    // say), Value (any value, resolved), QuorlParamsRef (a nested "#" object), ListRef, MapRef or
    // QuorlParamFunction (a callback).
    template <class T>
    [[nodiscard]] std::optional<T> get(const Value& key,
                                       std::optional<T> defaultValue = std::nullopt) const;
    // The same, never empty: the default, else the neutral value of T ("" , 0.0, 0, false).
    template <class T>
    [[nodiscard]] T getValue(const Value& key, std::optional<T> defaultValue = std::nullopt) const;

    // A colour in any written form; a value that is no colour is reported and reads transparent.
    [[nodiscard]] std::optional<tk::Color> getColor(const Value& key) const;
    // A count of at least `minimum`: an integer under the key (a smaller one is raised), else the
    // default, else `minimum` when the key is present but unreadable; null when absent.
    [[nodiscard]] std::optional<std::int64_t>
    getCount(const Value& key, std::optional<std::int64_t> defaultValue = std::nullopt,
             std::int64_t minimum = 0) const;
    // A positive extent, or null.
    [[nodiscard]] std::optional<double> getExtent(const Value& key) const;
    // `mapping` of the value read as S (null when absent).
    template <class S, class Mapping>
    [[nodiscard]] auto getMapped(const Value& key, Mapping mapping) const
    {
        return mapping(get<S>(key));
    }
    // The view key from "key": "#name" gives the global value key "name"; anything else a value
    // key over the value itself.
    [[nodiscard]] tk::KeyPtr getWidgetKey() const;
    // The callback under the key (directly, or as a variable's value), or null.
    [[nodiscard]] std::shared_ptr<QuorlCallbackVariable>
    getCallbackVariable(const Value& key) const;
    // `adapter` applied to that callback, or nothing.
    template <class Adapter>
    [[nodiscard]] auto getCallback(const Value& key, Adapter adapter) const
        -> std::optional<decltype(adapter(std::shared_ptr<QuorlCallbackVariable>()))>
    {
        if (auto callback = getCallbackVariable(key))
            return adapter(std::move(callback));
        return std::nullopt;
    }
    // A handler for a button or a gesture: an action text dispatches that action, a callback is
    // called, an expression is evaluated on each call (its non-empty text result dispatched).
    // Empty when there is nothing to call (so a button stays disabled).
    [[nodiscard]] QuorlVoidCallback getVoidCallback(const Value& key) const;
    // A two-way binding over the variable (or the expression) under the key, or null.
    [[nodiscard]] std::shared_ptr<QuorlValueNotifier> getValueNotifier(const Value& key) const;
    // The named values that are variables (member views included), by name, in order.
    [[nodiscard]] std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>>
    getSubscriptions() const;

    // Sends a coercion report with this view's element name and position to the host; nothing
    // without a hook. For builders and parsers that find a bad value themselves.
    void reportCoercion(const Value& key, const Value& value, const QString& expectedType) const;

    // ---- Reactivity

    // Whether any reactive value (a variable, an expression that reads one; nested objects
    // included) was collected. Computed once.
    [[nodiscard]] bool isNeedWrapBuilder() const;
    // The collected reactive values, in collection order.
    [[nodiscard]] const std::vector<std::shared_ptr<QuorlListenable>>& listenables() const;
    // Adds (removes) the listener on every collected reactive value.
    void addListener(const QuorlListener& listener) const;
    void removeListener(const QuorlListener& listener) const;
    // A view whose values are fixed now: variables read, expressions evaluated.
    [[nodiscard]] std::shared_ptr<QuorlParams> getFinalParamsFromQuorlParams() const;

    // ---- What the builders read

    // Told of every parameter read through a QuorlParams on this thread (raw or typed, a presence
    // check included), with the element's name and the key. The tests hold the builders to the
    // element vocabulary with it; an empty recorder (the default) records nothing.
    using ReadRecorder = std::function<void(const QString& elementName, const Value& key)>;
    static void setReadRecorder(ReadRecorder recorder);

    // ---- HostObject

    QString typeName() const override { return u"QuorlParams"_qs; }

private:
    struct OwnValues;
    struct Values {
        std::shared_ptr<const void> keepAlive;
        const ValueMap* named = nullptr;
        const ValueList* positional = nullptr;
    };

    QuorlParams() = default;
    Values values() const;
    void noteRead(const Value& key) const;
    // The value under the key resolved for reading; nothing when absent or null.
    std::optional<Value> resolvedValue(const Value& key) const;
    void reportCoerced(const Value& key, const Value& value, const QString& expectedType) const;

    std::weak_ptr<QuorlElement> m_element;
    std::shared_ptr<const OwnValues> m_own;
    QStringList m_boundVariableNames;
    QString m_scopeId;
    std::optional<QString> m_elementName;
    std::optional<QString> m_sourcePath;
    std::int64_t m_sourceOffset = -1;
    mutable std::optional<bool> m_needsWrap;
    mutable std::optional<std::vector<std::shared_ptr<QuorlListenable>>> m_listenables;
};

// Resolves one raw parameter value as a read does: a variable gives its current value, an
// expression its value now (null when it fails), a nested "#" object a QuorlParams over it;
// anything else stays.
[[nodiscard]] Value resolveQuorlParamValue(const Value& raw);

} // namespace quorl
