/*
 * Gives expression tests a small document to compile in and a readable form of the compiled tree.
 * parseExpression() builds a Scope element with a Probe child that carries the expression, and
 * replaces the root, scope, probe and context held by the fixture. prepare() builds on it, and
 * valueOf() and treeOf() build on prepare(). prepareInSameDocument() and scopeVariable() work on
 * what an earlier parse left behind, so one of the others has to run first.
 */
#include "element_parser/testing/expression_test_support.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

namespace quorl::testing {

void registerLambda(const QString& name, LambdaFunction::Body body)
{
    QuorlExpressionContext::registerFunction(
        std::make_shared<LambdaFunction>(name, std::move(body)));
}

// ---- TreeText

namespace {

QString binaryText(ExprBinaryOp op)
{
    switch (op) {
    case ExprBinaryOp::add:
        return QStringLiteral("+");
    case ExprBinaryOp::sub:
        return QStringLiteral("-");
    case ExprBinaryOp::mul:
        return QStringLiteral("*");
    case ExprBinaryOp::div:
        return QStringLiteral("/");
    case ExprBinaryOp::intDiv:
        return QStringLiteral("~/");
    case ExprBinaryOp::mod:
        return QStringLiteral("%");
    case ExprBinaryOp::eq:
        return QStringLiteral("==");
    case ExprBinaryOp::neq:
        return QStringLiteral("!=");
    case ExprBinaryOp::lt:
        return QStringLiteral("<");
    case ExprBinaryOp::lte:
        return QStringLiteral("<=");
    case ExprBinaryOp::gt:
        return QStringLiteral(">");
    case ExprBinaryOp::gte:
        return QStringLiteral(">=");
    case ExprBinaryOp::and_:
        return QStringLiteral("&&");
    case ExprBinaryOp::or_:
        return QStringLiteral("||");
    case ExprBinaryOp::ifNull:
        return QStringLiteral("??");
    case ExprBinaryOp::bitAnd:
        return QStringLiteral("&");
    case ExprBinaryOp::bitOr:
        return QStringLiteral("|");
    }
    // Reached only by a value outside the listed operators, which binary() would then show as two
    // spaces between its operands.
    return QString();
}

// Positional arguments come first, then the named ones in the container's own order: 1 and 2 with
// x set to 3 give "1, 2, x: 3".
QString argumentsText(std::vector<QString> positional, const TreeText::Named& named)
{
    QStringList parts(positional.begin(), positional.end());
    for (const auto& entry : named)
        parts.append(entry.first + QStringLiteral(": ") + entry.second);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The quotes keep the string '1' apart from the number 1 in expected trees.
QString TreeText::literal(const Value& value)
{
    if (value.isString())
        return u'\'' + value.toString() + u'\'';
    return valueToText(value);
}

// The variable itself is ignored, so different variables look alike and a sum of two of them reads
// "(var + var)". A test that must tell them apart has to check values instead.
QString TreeText::readVariable(const std::shared_ptr<QuorlSubscribeVariable>&)
{
    return QStringLiteral("var");
}

QString TreeText::increment(const std::shared_ptr<QuorlSubscribeVariable>&)
{
    return QStringLiteral("var++");
}

QString TreeText::decrement(const std::shared_ptr<QuorlSubscribeVariable>&)
{
    return QStringLiteral("var--");
}

QString TreeText::assign(const std::shared_ptr<QuorlSubscribeVariable>&, QString value)
{
    return QStringLiteral("(var = ") + value + u')';
}

QString TreeText::conditional(QString condition, QString then, QString otherwise)
{
    return u'(' + condition + QStringLiteral(" ? ") + then + QStringLiteral(" : ") + otherwise +
           u')';
}

QString TreeText::subscript(QString target, QString index)
{
    return target + u'[' + index + u']';
}

// Parentheses are written around every binary node, so the text shows how operands were grouped: 1
// plus the product of 2 and 3 reads "(1 + (2 * 3))".
QString TreeText::binary(ExprBinaryOp op, QString left, QString right)
{
    return u'(' + left + u' ' + binaryText(op) + u' ' + right + u')';
}

QString TreeText::call(const QString& name, std::vector<QString> positional, Named named)
{
    return name + u'(' + argumentsText(std::move(positional), named) + u')';
}

QString TreeText::invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>&,
                                 std::vector<QString> positional, Named named)
{
    return QStringLiteral("var(") + argumentsText(std::move(positional), named) + u')';
}

// An absent inner part and an empty one both give "str()".
QString TreeText::templateString(std::optional<QString> inner)
{
    return QStringLiteral("str(") + inner.value_or(QString()) + u')';
}

QString TreeText::unsupported(const QString& description)
{
    return QStringLiteral("unsupported(") + description + u')';
}

// ---- ExpressionTest

ExpressionTest::ExpressionTest()
{
    // The hook is static and captures this fixture, so degrade reasons collect in m_degrades for
    // as long as it stays set.
    QuorlExpressionContext::setOnDegrade([this](const QuorlExpressionDegradeWarning& warning) {
        m_degrades.append(warning.reason);
    });
}

ExpressionTest::~ExpressionTest()
{
    // Without this reset the static hook would keep pointing at a destroyed fixture and write into
    // it on the next warning.
    QuorlExpressionContext::setOnDegrade(nullptr);
}

// Only stores the text; it takes effect at the next parseExpression(), and the tree already parsed
// keeps its old parameters.
void ExpressionTest::setScope(const QString& parameters)
{
    m_scopeParameters = parameters;
}

std::shared_ptr<QuorlExpressionContext> ExpressionTest::parseExpression(const QString& source,
                                                                        bool asTemplate)
{
    // The source a + 1 becomes {a + 1}, or $"a + 1" as a template. The explicit conversions give
    // both branches one type even where Qt's string builder makes each concatenation a type of its
    // own.
    QString value =
        asTemplate ? QString(QStringLiteral("$\"") + source + u'"') : QString(u'{' + source + u'}');
    // The two spaces before Probe put it one level below Scope, which makes it the child fetched
    // further down. With parameters n:1 and source n the text is "Scope n:1", then "  Probe
    // value:{n}".
    QString text = QStringLiteral("Scope ") + m_scopeParameters +
                   QStringLiteral("\n  Probe value:") + value + u'\n';
    m_root = QuorlElementParser::fromString(text, {nullptr, QStringLiteral("probe.quorl")});
    m_scope = m_root->children().at(0);
    // Raw "@" values become variables; the probe's own expression stays unprepared.
    EXPECT_TRUE(m_scope->setMountedToWidgetTree().has_value());
    m_probe = m_scope->childElements().at(0);
    m_context = m_probe->expressionContext(Value(u"value"));
    // A fatal assertion cannot be used in a function that returns a value, so a missing context is
    // recorded as a test failure and null is returned for the caller to handle.
    EXPECT_TRUE(m_context) << source.toStdString();
    return m_context;
}

Result<Value> ExpressionTest::prepare(const QString& source, bool asTemplate)
{
    std::shared_ptr<QuorlExpressionContext> context = parseExpression(source, asTemplate);
    // The failed expectation has already been recorded by the parse, so this gives a null value
    // rather than an error.
    if (!context)
        return Value();
    return context->prepare(*m_probe);
}

Result<Value> ExpressionTest::prepareInSameDocument(const QString& source)
{
    // This second document serves only to cut the source into tokens. The expression is then
    // prepared against the probe of the earlier parse, so it sees that document's scope, and
    // m_context now refers to the new expression.
    std::shared_ptr<QuorlRootElement> tokensOnly = QuorlElementParser::fromString(
        QStringLiteral("Probe value:{") + source + QStringLiteral("}\n"));
    m_context = tokensOnly->children().at(0)->expressionContext(Value(u"value"));
    // Without an earlier parse there is no probe to prepare against, and the result is a null
    // value.
    if (!m_context || !m_probe)
        return Value();
    return m_context->prepare(*m_probe);
}

// Failures in preparing and in evaluating both come back as null, so a test that must tell an
// error from a real null should use prepare().
Value ExpressionTest::valueOf(const QString& source, bool asTemplate)
{
    Result<Value> prepared = prepare(source, asTemplate);
    if (!prepared)
        return Value();
    // Preparing may give back the expression, which still has to be evaluated, or a finished value
    // such as a folded constant, which is returned as it is.
    if (auto expression = prepared->hostAs<QuorlExpressionContext>())
        return expression->evaluate().value_or(Value());
    return *prepared;
}

QString ExpressionTest::treeOf(const QString& source)
{
    Result<Value> prepared = prepare(source);
    if (!prepared)
        return QStringLiteral("failed: ") + prepared.error().message;
    TreeText text;
    // The statements are read from m_context, since the prepared value may be a folded result that
    // no longer carries a tree. Several statements are joined as "a; b".
    std::vector<QString> statements = m_context->acceptStatements(text);
    return QStringList(statements.begin(), statements.end()).join(QStringLiteral("; "));
}

// Looks in the scope of the latest parse, where mounting has already turned raw "@" values into
// variables.
std::shared_ptr<QuorlSubscribeVariable> ExpressionTest::scopeVariable(const QString& name)
{
    return quorlVariableOf(m_scope->params().value(Value(name)));
}

} // namespace quorl::testing
