#pragma once

// JsEmitter: translates markup expressions into page script. A visitor over an expression's
// statement tree (children first): page variables are read from the script's `state` object,
// binary operators go through the operator table `R$op`, named functions through the runtime
// table `R$`, and the service namespaces (theme, navigator, file, records, ...) through the page's
// runtime objects. What cannot run in a browser throws UnsupportedExpression, which the callers
// turn into a warning and a fallback; nothing partial is ever returned.
//
// Every build-time text reaches the script through scriptStringLiteral, so no value of the
// markup can end the script element or break out of a script string.
//
// Stateless apart from the key function (whose keys it keeps for the variables it met); one
// emitter may translate any number of expressions of one page while its variables live.
// Used on the compiling engine's thread.

#include "element_parser/expressions/expression_visitor.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorl {

class QuorlExpressionContext;
class QuorlSubscribeVariable;

// A piece of an expression the page script cannot carry. Its text form is
// "UnsupportedExpression(" + message + ")".
class UnsupportedExpression : public std::runtime_error {
public:
    explicit UnsupportedExpression(QString message);
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] QString toText() const;

private:
    QString m_message;
};

// The script place of a state key: "state." + key, or "state['" + key + "']" for a key that is
// not a plain identifier.
[[nodiscard]] QString stateAccess(const QString& key);

class JsEmitter : public ExpressionVisitor<QString> {
public:
    // The script key of a page variable (OriginModel::jsKey).
    using KeyOf = std::function<QString(const QuorlSubscribeVariable&)>;

    explicit JsEmitter(KeyOf keyOf);

    // One script expression per statement; throws UnsupportedExpression.
    [[nodiscard]] std::vector<QString> translate(const QuorlExpressionContext& expression);
    // The statements as one handler body: each closed by ";" and joined by a blank.
    [[nodiscard]] QString translateStatements(const QuorlExpressionContext& expression);
    // The statements as one value, joined by ", ".
    [[nodiscard]] QString translateValue(const QuorlExpressionContext& expression);

    // The names of the runtime table a markup call may name (its public members).
    [[nodiscard]] static bool isRuntimeFunction(const QString& name);

    QString literal(const Value& value) override;
    QString readVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable) override;
    QString argument(const QString& name) override;
    QString increment(const std::shared_ptr<QuorlSubscribeVariable>& variable) override;
    QString decrement(const std::shared_ptr<QuorlSubscribeVariable>& variable) override;
    QString assign(const std::shared_ptr<QuorlSubscribeVariable>& variable, QString value) override;
    QString conditional(QString condition, QString then, QString otherwise) override;
    QString subscript(QString target, QString index) override;
    QString binary(ExprBinaryOp op, QString left, QString right) override;
    QString call(const QString& name, std::vector<QString> positional, Named named) override;
    QString invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                           std::vector<QString> positional, Named named) override;
    QString templateString(std::optional<QString> inner) override;
    QString unsupported(const QString& description) override;

protected:
    // The script place a variable is written to: "state." + key.
    [[nodiscard]] QString stateSlot(const QuorlSubscribeVariable& variable) const;

private:
    // "state." + key for a plain variable; member views cannot be written.
    [[nodiscard]] QString assignable(const QuorlSubscribeVariable& variable) const;

    KeyOf m_keyOf;
    // The state place of each plain variable met, made once: bindings read the same few variables
    // over and over.
    mutable QHash<const QuorlSubscribeVariable*, QString> m_slots;
};

} // namespace quorl
