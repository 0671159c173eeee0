#pragma once

// Binding values and script literals: how a node's binding becomes a script expression (its
// variable or expression, then its wrapper, coercion and template), how a handler's arguments are
// taken from a DOM event, and how build-time values are written into the page script. Shared by
// the client script and the view compilers.
//
// Pure functions; used on the compiling engine's thread (they read variables' current values).

#include "base/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class JsEmitter;
class QuorlExpressionContext;
class QuorlSubscribeVariable;
struct Binding;
class WebNode;

using ScriptVariables = std::vector<std::shared_ptr<QuorlSubscribeVariable>>;

// A script expression and the page variables it reads.
struct BindingValueJs {
    QString script;
    ScriptVariables reads;
    // The colour coercion calls the colour runtime `R$col`.
    bool usesColor = false;
};

// A build-time value as a script literal: "null", "true", numbers as the markup prints them
// ("2.0", "NaN", "-Infinity"), lists and maps as JSON, anything else as a single-quoted string.
// Every text goes through scriptStringLiteral and JSON through scriptSafeJson, so no value can end
// the script element or escape its string.
[[nodiscard]] QString jsLiteral(const Value& value);

// The build-time truth of a parameter value: a variable stands for its current value; a bool is
// itself; anything else is true only when its text is "true".
[[nodiscard]] bool truthyAtBuild(const Value& value);

// The variables the statements read; the variables they write followed by those they read.
[[nodiscard]] ScriptVariables readsOf(const QuorlExpressionContext& expression);
[[nodiscard]] ScriptVariables writesOf(const QuorlExpressionContext& expression);

// The value of a text, style, attribute or value binding; none when it has neither a variable nor
// an expression. Throws UnsupportedExpression when the expression cannot be translated.
[[nodiscard]] std::optional<BindingValueJs> bindingValueJs(const Binding& binding,
                                                           JsEmitter& emitter);

// Declares a callback's arguments from the DOM event `event`: the first takes the target's
// checked state ("bool"), its value as a number ("number"), the opposite of the clicked choice
// control's pressed state ("chipToggle"), the clicked segment's value ("choiceValue") or number
// ("choiceIndex"), the comma-joined values of the segments pressed after the click toggled its
// own ("choiceValues"), or its value (a checkbox's checked state); the others are declared
// without a value. Empty without arguments.
[[nodiscard]] QString callbackArgsJs(const QStringList& argumentNames, const QString& event,
                                     const std::optional<QString>& kind);

// The script that finds the element of a node that has an element id: by its id "r<n>", or, on a
// node that keeps its author's anchor id, by the attribute "data-quorl-id" that then carries
// "r<n>". Only for nodes with an element id.
[[nodiscard]] QString nodeElementJs(const WebNode& node);
// The id a runtime finds the node's element by (getElementById): its generated id "r<n>", or the
// author's id that the element carries instead. Only for nodes with an element id.
[[nodiscard]] QString nodeElementId(const WebNode& node);
// Whether the node's element carries its generated id "r<n>" as its id: fan-out, which finds
// elements by those ids, writes only such nodes.
[[nodiscard]] bool hasGeneratedElementId(const WebNode& node);

} // namespace quorl
