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

#include <memory>
#include <optional>

namespace quorl {

class QuorlCallbackVariable;
class QuorlElement;
class QuorlExpressionContext;
class QuorlSubscribeVariable;

// An expression that failed while a page was compiled.
struct WebEvaluationFailure {
    Error error;
};

class ElementRead {
public:
    // The stored parameter: a plain value, a variable, an expression, a callback or an object
    // element; none past the positional values or for a missing name.
    [[nodiscard]] static std::optional<Value> rawAt(const QuorlElement& element, const Value& key);
    // The build-time value: an expression evaluated, a variable's current value (member views
    // walked), anything else itself.
    [[nodiscard]] static std::optional<Value> read(const QuorlElement& element, const Value& key);
    // `read` as a number: a number itself, else its text parsed as a number literal.
    [[nodiscard]] static std::optional<Value> numAt(const QuorlElement& element, const Value& key);
    // numAt as a double.
    [[nodiscard]] static std::optional<double> doubleAt(const QuorlElement& element,
                                                        const Value& key);
    // `read` in its text form; none for an object, a list or a callback, which have no text of
    // their own.
    [[nodiscard]] static std::optional<QString> strAt(const QuorlElement& element,
                                                      const Value& key);
    [[nodiscard]] static std::shared_ptr<QuorlSubscribeVariable> varAt(const QuorlElement& element,
                                                                       const Value& key);
    [[nodiscard]] static std::shared_ptr<QuorlCallbackVariable> cbAt(const QuorlElement& element,
                                                                     const Value& key);
    [[nodiscard]] static std::shared_ptr<QuorlExpressionContext> exprAt(const QuorlElement& element,
                                                                        const Value& key);
    // The object element stored under the key (a "#name" line), or null.
    [[nodiscard]] static std::shared_ptr<QuorlElement> objAt(const QuorlElement& element,
                                                             const Value& key);
    [[nodiscard]] static bool hasAt(const QuorlElement& element, const Value& key);

    // The plain value of a stored value: a variable's current value, an expression's evaluated
    // result (throws WebEvaluationFailure when it fails), anything else itself.
    [[nodiscard]] static Value plainValue(const Value& raw);
    // A number from a value: a number itself, else the value's text parsed as a number literal
    // (decimal, "0x" hexadecimal or decimal with fraction and exponent); an integer stays one.
    [[nodiscard]] static std::optional<Value> parseNumber(const Value& value);
};

} // namespace quorl
