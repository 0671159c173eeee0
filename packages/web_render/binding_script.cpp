/*
 * Turns bindings, DOM events and build-time values into JavaScript text for the page. The main
 * path is bindingValueJs: it gets the script of a variable or an expression from the JsEmitter,
 * passes it through wrapper, coercion and template in that order, and returns it with the
 * variables it reads. callbackArgsJs goes the other way, from a DOM event to a handler's
 * arguments, and the node functions give the script or id by which an element is found again. No
 * state passes from one call to the next.
 */
#include "web_render/binding_script.h"

#include "base/json.h"
#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/action_script.h"
#include "web_render/expr_usage.h"
#include "web_render/html_text.h"
#include "web_render/js_emitter.h"
#include "web_render/web_node.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quorl {

namespace {

// The units a coercion appends to the value.
bool isUnit(const QString& coerce)
{
    // These units are appended to the value as it stands, so "%" turns 50 into 50%, while the
    // separate "pct" coercion first multiplies a fraction by 100.
    static const QStringList units = {
        QStringLiteral("px"), QStringLiteral("rad"), QStringLiteral("deg"), QStringLiteral("%"),
        QStringLiteral("em"), QStringLiteral("rem"), QStringLiteral("vw"),  QStringLiteral("vh"),
    };
    return units.contains(coerce);
}

void addVariableOnce(ScriptVariables& list, const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    // Variables are compared by pointer, so two distinct variables with equal values both stay.
    // Null pointers are dropped, and the order of the existing entries does not change.
    if (variable && std::find(list.begin(), list.end(), variable) == list.end())
        list.push_back(variable);
}

// Wraps the script in the conversion the binding names; a missing or unknown coercion leaves it
// unchanged. usesColor is only raised here and not reset, so the caller must start it at false.
QString coerced(const Binding& binding, const QString& script, bool& usesColor)
{
    if (!binding.coerce)
        return script;
    const QString& coerce = *binding.coerce;
    if (coerce == u"color") {
        usesColor = true;
        return QStringLiteral("R$col(") + script + u')';
    }
    if (isUnit(coerce))
        return u'(' + script + QStringLiteral(" + ") + scriptStringLiteral(coerce) + u')';
    // Turns a fraction into a percentage: 0.25 gives ((0.25) * 100 + '%'), which is '25%'. The
    // inner parentheses make the multiplication apply to the whole script, not just its last
    // operand.
    if (coerce == u"pct")
        return QStringLiteral("((") + script + QStringLiteral(") * 100 + '%')");
    if (coerce == u"int")
        return QStringLiteral("String(Math.round(") + script + QStringLiteral("))");
    // R$op.t decides the truth in the page. A true value gives the binding's shownValue, or an
    // empty string when it has none; a false one gives 'none'.
    if (coerce == u"shown")
        return QStringLiteral("(R$op.t(") + script + QStringLiteral(") ? ") +
               (binding.shownValue ? jsLiteral(Value(*binding.shownValue)) : QStringLiteral("''")) +
               QStringLiteral(" : 'none')");
    if (coerce == u"playState")
        return QStringLiteral("(R$op.t(") + script + QStringLiteral(") ? 'paused' : 'running')");
    if (coerce == u"ignoring")
        return QStringLiteral("(R$op.t(") + script + QStringLiteral(") ? 'none' : 'auto')");
    return script;
}

// "translate({}px)" around the script: the pieces between the holes as string literals.
QString templated(const QString& templateText, const QString& script)
{
    // split keeps empty pieces, so "{}px" becomes '' + script + 'px'. That leading string makes
    // each + a concatenation even when the script yields a number. With several holes the script
    // is repeated in each.
    const QStringList pieces = templateText.split(QStringLiteral("{}"));
    QStringList literals;
    literals.reserve(pieces.size());
    for (const QString& piece : pieces)
        literals.append(scriptStringLiteral(piece));
    return literals.join(QStringLiteral(" + ") + script + QStringLiteral(" + "));
}

} // namespace

QString jsLiteral(const Value& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isInt())
        return intToText(value.toInt());
    if (value.isDouble())
        return doubleToText(value.toDouble());
    if (value.isCollection()) {
        const Result<QString> json = encodeJson(value);
        return json ? scriptSafeJson(*json) : QStringLiteral("null");
    }
    if (value.isString())
        return scriptStringLiteral(value.toString());
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
        return jsLiteral(variable->value());
    return scriptStringLiteral(valueToText(value));
}

bool truthyAtBuild(const Value& value)
{
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
        return truthyAtBuild(variable->value());
    if (value.isBool())
        return value.toBool();
    return valueToText(value) == u"true";
}

ScriptVariables readsOf(const QuorlExpressionContext& expression)
{
    return ExprUsage::of(expression).reads;
}

ScriptVariables writesOf(const QuorlExpressionContext& expression)
{
    const ExprUsage usage = ExprUsage::of(expression);
    ScriptVariables all = usage.writes;
    // The writes keep their place at the front, and a variable that is both written and read is
    // not added a second time.
    for (const auto& variable : usage.reads)
        addVariableOnce(all, variable);
    return all;
}

std::optional<BindingValueJs> bindingValueJs(const Binding& binding, JsEmitter& emitter)
{
    BindingValueJs value;
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(binding.source)) {
        value.reads = {variable};
        value.script = emitter.readVariable(variable);
    } else if (const auto expression = binding.source.hostAs<QuorlExpressionContext>()) {
        value.reads = readsOf(*expression);
        value.script = emitter.translateValue(*expression);
    } else {
        return std::nullopt;
    }
    // The wrapper is copied because replace works in place, and each "$1" in it receives the whole
    // script. It runs before the coercion, so a colour that the wrapper picks is still converted.
    if (binding.valueWrapper)
        value.script = QString(*binding.valueWrapper).replace(QStringLiteral("$1"), value.script);
    // An attribute binding ends with the wrapper: its coerce and templateText have no effect here.
    if (binding.target != BindTarget::attribute) {
        value.script = coerced(binding, value.script, value.usesColor);
        if (binding.templateText)
            value.script = templated(*binding.templateText, value.script);
    }
    return value;
}

// The event text is pasted several times into the result and the argument names go in unchanged,
// so both must already be valid script, and evaluating the event must have no side effects.
QString callbackArgsJs(const QStringList& argumentNames, const QString& event,
                       const std::optional<QString>& kind)
{
    if (argumentNames.isEmpty())
        return {};
    QString firstValue;
    // The choice controls carry their state on the clicked control itself.
    const QString choice = event + QStringLiteral(".target.closest('[aria-pressed]')");
    // closest also finds the control when the click landed on an element inside it, and gives null
    // outside one; the choice kinds then yield undefined, but chipToggle yields true. chipToggle
    // and choiceValues work out the toggle themselves, so aria-pressed must still hold the state
    // from before the click: with a and b pressed, clicking b gives 'a'.
    const QString segment = event + QStringLiteral(".target.closest('[data-quorl-choice]')");
    if (kind == u"chipToggle")
        firstValue = QStringLiteral("!(") + choice + QStringLiteral(" && ") + choice +
                     QStringLiteral(".getAttribute('aria-pressed') === 'true')");
    else if (kind == u"choiceValue")
        firstValue = u'(' + segment + QStringLiteral(" ? ") + segment +
                     QStringLiteral(".getAttribute('data-quorl-choice') : undefined)");
    else if (kind == u"choiceIndex")
        firstValue = u'(' + segment + QStringLiteral(" ? Number(") + segment +
                     QStringLiteral(".getAttribute('data-quorl-choice')) : undefined)");
    else if (kind == u"choiceValues")
        // The values of the control's segments that are pressed once the click toggled its own.
        firstValue = QStringLiteral("(function (_c) { if (!_c) return undefined; var _v = []; "
                                    "_c.parentNode.querySelectorAll(':scope > "
                                    "[data-quorl-choice]').forEach(function (_s) { var _on = "
                                    "_s.getAttribute('aria-pressed') === 'true'; if (_s === _c) "
                                    "_on = !_on; if (_on) "
                                    "_v.push(_s.getAttribute('data-quorl-choice')); }); return "
                                    "_v.join(','); })(") +
                     segment + u')';
    else if (kind == u"bool")
        firstValue = event + QStringLiteral(".target.checked");
    else if (kind == u"number")
        firstValue = QStringLiteral("Number(") + event + QStringLiteral(".target.value)");
    else
        firstValue = u'(' + event + QStringLiteral(".target.type === 'checkbox' ? ") + event +
                     QStringLiteral(".target.checked : ") + event +
                     QStringLiteral(".target.value)");
    // The guard leaves the first argument undefined when the handler runs without an event or a
    // target.
    QStringList declarations = {QStringLiteral("var ") + argumentNames.front() +
                                QStringLiteral(" = (") + event + QStringLiteral(" && ") + event +
                                QStringLiteral(".target) ? ") + firstValue +
                                QStringLiteral(" : undefined;")};
    for (qsizetype i = 1; i < argumentNames.size(); ++i)
        declarations.append(QStringLiteral("var ") + argumentNames[i] + u';');
    return declarations.join(u' ') + u' ';
}

QString nodeElementJs(const WebNode& node)
{
    // Written once per binding of a page: the digits go straight into the text.
    char digits[24];
    // Digits come out lowest first, so they fill the buffer from its end: 105 writes 5, then 0,
    // then 1. A missing or negative rid counts as 0, and the test first == end makes that 0 still
    // print one digit.
    char* end = std::end(digits);
    char* first = end;
    for (std::uint64_t rest = std::uint64_t(std::max<std::int64_t>(node.rid.value_or(0), 0));
         first == end || rest > 0; rest /= 10)
        *--first = char('0' + rest % 10);
    const qsizetype length = end - first;
    const QLatin1StringView number(first, length);
    QString js;
    js.reserve(48 + length);
    if (hasGeneratedElementId(node)) {
        js += QLatin1StringView("document.getElementById('r");
        js += number;
        js += QLatin1StringView("')");
    } else {
        js += QLatin1StringView("document.querySelector('[data-quorl-id=\"r");
        js += number;
        js += QLatin1StringView("\"]')");
    }
    return js;
}

QString nodeElementId(const WebNode& node)
{
    if (const QString* own = node.attributes.find(u"id"))
        return *own;
    return QStringLiteral("r") + intToText(node.rid.value_or(0));
}

// The answer follows the node's current attributes. Setting an "id" later changes how
// nodeElementJs and nodeElementId address the element, so ask only once the attributes are final.
bool hasGeneratedElementId(const WebNode& node)
{
    // The HTML writer moves the generated id aside for an author id (HtmlEmitter::emit).
    return !node.attributes.contains(u"id");
}

} // namespace quorl
