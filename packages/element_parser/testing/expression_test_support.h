#pragma once

// Shared pieces of the expression tests: a fixture that compiles expressions through the real
// parser inside a scope element and records the engine's reports, a test function for the
// function table, and a visitor that writes trees as fully bracketed text.

#include "base/result.h"
#include "base/value.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/expression_visitor.h"

#include "element_parser/testing/markup_test_support.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {
class QuorlRootElement;
}

namespace quorl::testing {

// A named function whose call is a lambda.
class LambdaFunction final : public QuorlExpressionFunction {
public:
    using Body = std::function<Result<Value>(const ValueMap& args)>;

    LambdaFunction(QString name, Body body)
        : m_name(std::move(name))
        , m_body(std::move(body))
    {}

    QString name() const override { return m_name; }
    const QuorlFnSignature& signature() const override { return m_signature; }
    Result<Value> call(const ValueMap& args) const override { return m_body(args); }

private:
    QString m_name;
    QuorlFnSignature m_signature;
    Body m_body;
};

void registerLambda(const QString& name, LambdaFunction::Body body);

// Writes a tree as text: operators as "(left op right)", calls as "name(a, key: b)", texts in
// single quotes, arguments by name, variables as "var".
class TreeText final : public ExpressionVisitor<QString> {
public:
    QString literal(const Value& value) override;
    QString readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override;
    QString argument(const QString& name) override { return name; }
    QString increment(const std::shared_ptr<QuorlSubscribeVariable>&) override;
    QString decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override;
    QString assign(const std::shared_ptr<QuorlSubscribeVariable>&, QString value) override;
    QString conditional(QString condition, QString then, QString otherwise) override;
    QString subscript(QString target, QString index) override;
    QString binary(ExprBinaryOp op, QString left, QString right) override;
    QString call(const QString& name, std::vector<QString> positional, Named named) override;
    QString invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>&,
                           std::vector<QString> positional, Named named) override;
    QString templateString(std::optional<QString> inner) override;
    QString unsupported(const QString& description) override;
};

// An engine with a degrade hook that records every reason, and a document whose element "Scope"
// holds the parameters the test gives. Expressions are parsed as the value of a parameter of a
// child element of Scope, so that they see its variables.
class ExpressionTest : public MarkupTest {
protected:
    ExpressionTest();
    ~ExpressionTest() override;

    // The parameters of the scope element, as written on its line ("@count:1 name:'Ann'").
    void setScope(const QString& parameters);
    // The expression "{source}" (or, when `asTemplate`, the interpolated string $"source"),
    // parsed and left unprepared.
    std::shared_ptr<QuorlExpressionContext> parseExpression(const QString& source,
                                                            bool asTemplate = false);
    // parseExpression, then prepare.
    Result<Value> prepare(const QString& source, bool asTemplate = false);
    // Prepares another expression in the document of the last one, so that it sees the same
    // variables.
    Result<Value> prepareInSameDocument(const QString& source);
    // What a parameter written as "{source}" reads as: the prepared value, or the expression's
    // evaluation when preparing kept it (a callback value stays as it is). Null when preparing
    // failed.
    Value valueOf(const QString& source, bool asTemplate = false);
    // The tree of the source's root (or only) statement as TreeText writes it.
    QString treeOf(const QString& source);
    // A variable of the scope element.
    std::shared_ptr<QuorlSubscribeVariable> scopeVariable(const QString& name);

    std::shared_ptr<QuorlRootElement> m_root;
    std::shared_ptr<QuorlElement> m_scope;
    std::shared_ptr<QuorlElement> m_probe;
    std::shared_ptr<QuorlExpressionContext> m_context; // the last one parsed
    QStringList m_degrades;

private:
    QString m_scopeParameters;
};

} // namespace quorl::testing
