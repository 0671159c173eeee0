// How expression tokens become operator trees and what preparing returns.

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"

#include "element_parser/testing/expression_test_support.h"
#include "base/sanitizer_build.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class ExpressionSyntaxTest : public testing::ExpressionTest {};

struct TreeCase {
    const char* source;
    const char* tree;
};

// Unknown words stand for their own text, so they show as quoted words in the trees.
const TreeCase kPrecedenceCases[] = {
    {"a + b * c", "('a' + ('b' * 'c'))"},
    {"a * b + c", "(('a' * 'b') + 'c')"},
    {"a - b - c", "(('a' - 'b') - 'c')"},
    {"a / b * c", "(('a' / 'b') * 'c')"},
    {"a == b * c + d", "('a' == (('b' * 'c') + 'd'))"},
    // "&" and "|" bind like "*", not below comparison.
    {"a & b == c", "(('a' & 'b') == 'c')"},
    {"a | b + c", "(('a' | 'b') + 'c')"},
    {"a % b | c", "(('a' % 'b') | 'c')"},
    {"a || b && c", "('a' || ('b' && 'c'))"},
    {"a && b || c", "(('a' && 'b') || 'c')"},
    {"a ?? b || c", "(('a' ?? 'b') || 'c')"},
    {"a < b == c >= d", "((('a' < 'b') == 'c') >= 'd')"},
    {"a <= b != c > d", "((('a' <= 'b') != 'c') > 'd')"},
    {"a ~/ b", "('a' ~/ 'b')"},
    // Conditionals nest to the right and take everything of higher precedence.
    {"a ? b : c", "('a' ? 'b' : 'c')"},
    {"a ? b : c ? d : e", "('a' ? 'b' : ('c' ? 'd' : 'e'))"},
    {"x == 1 ? a + 1 : b", "(('x' == 1) ? ('a' + 1) : 'b')"},
    {"a ? b : c + 1", "('a' ? 'b' : ('c' + 1))"},
    // Unary minus: after an operator, at the start, not after a subscript.
    {"2 * -x", "(2 * (0 - 'x'))"},
    {"-a * b", "(0 - ('a' * 'b'))"},
    {"a - -(b)", "('a' - (0 - 'b'))"},
    {"a[0] - 1", "('a'[0] - 1)"},
    {"a + b[0] * c", "('a' + ('b'[0] * 'c'))"},
    {"a * b[0] + c", "(('a' * 'b'[0]) + 'c')"},
    {"a[0][1]", "'a'[0][1]"},
    // A member after an operand is a subscript by name; later segments may be positions.
    {"a[0].b", "'a'[0]['b']"},
    {"a[0].b[1].c", "'a'[0]['b'][1]['c']"},
    {"a[0].b.c * 2", "('a'[0]['b']['c'] * 2)"},
    {"a[0].b.2", "'a'[0]['b'][2]"},
    {"1 - a[0].b", "(1 - 'a'[0]['b'])"},
    {"(a).b", "'a'['b']"},
    {"[k: 1].k", "mapOf('k', 1)['k']"},
    // After an operator, or when it is no member path, a dotted word is a word.
    {"1 + .b", "(1 + '.b')"},
    {"a[0] .5", "('a'[0] + 0.5)"},
    {"a[0].b..c", "('a'[0] + '.b..c')"},
    // Side by side means "+", wrapping only the operand before it.
    {"a * b c", "('a' * ('b' + 'c'))"},
    {"a b c", "('a' + ('b' + 'c'))"},
    {"a[0] 'x'", "('a'[0] + 'x')"},
    // A comma outside a call or collection literal is ignored.
    {"a, b", "('a' + 'b')"},
    // Prefix "!" compares with true.
    {"!x", "(true != 'x')"},
    {"!a && b", "((true != 'a') && 'b')"},
    {"(a + b) * c", "(('a' + 'b') * 'c')"},
    {"()", "null"},
    // Collection literals.
    {"[1, 2]", "listOf(1, 2)"},
    {"[]", "listOf()"},
    {"[:]", "mapOf()"},
    {"[a: 1, 'b': 2 + 3]", "mapOf('a', 1, 'b', (2 + 3))"},
    {"[[1], [k: 2]]", "listOf(listOf(1), mapOf('k', 2))"},
    // A number is not a key: its ":" is a conditional colon without "?", and the entry goes.
    {"[1: x]", "listOf()"},
    // A name followed by a group is a call, also of a function the table does not hold.
    {"foo(1)", "foo(1)"},
    // Not a callback literal: the parameter list fails the name pattern.
    {"(x + y) { z }", "(('x' + 'y') + 'z')"},
};

TEST_F(ExpressionSyntaxTest, OperatorsBindByPrecedenceAndAssociateLeft)
{
    for (const TreeCase& row : kPrecedenceCases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(treeOf(QString::fromUtf8(row.source)), QString::fromUtf8(row.tree));
    }
}

TEST_F(ExpressionSyntaxTest, CallsTakePositionalAndNamedArgumentsOnlyWhenTheNameIsAFunction)
{
    testing::registerLambda(QStringLiteral("f"), [](const ValueMap&) { return Value(); });
    setScope(QStringLiteral("x:5"));
    // The first word of an argument is held back: x names the argument, although x is a variable.
    EXPECT_EQ(treeOf(QStringLiteral("f(x: 1, x, 2 + 3)")), QStringLiteral("f(5, (2 + 3), x: 1)"));
    // Only collection literals take quoted keys; in a call the entry is a stray ":" and goes.
    EXPECT_EQ(treeOf(QStringLiteral("f(f(1), 'a' : 2)")), QStringLiteral("f(f(1))"));
    EXPECT_EQ(treeOf(QStringLiteral("f()")), QStringLiteral("f()"));
    // The result of a call has members.
    EXPECT_EQ(treeOf(QStringLiteral("f(x).name.first")), QStringLiteral("f(5)['name']['first']"));
    // A function name without "(" is a word like any other.
    EXPECT_EQ(treeOf(QStringLiteral("f + 1")), QStringLiteral("('f' + 1)"));
}

TEST_F(ExpressionSyntaxTest, VariablesInvocationsAndWritesKeepTheirKinds)
{
    setScope(QStringLiteral("@n:1 @g:0"));
    EXPECT_EQ(treeOf(QStringLiteral("n + 1")), QStringLiteral("(var + 1)"));
    EXPECT_EQ(treeOf(QStringLiteral("g(1, k: n)")), QStringLiteral("var(1, k: var)"));
    EXPECT_EQ(treeOf(QStringLiteral("n = n + 1")), QStringLiteral("(var = (var + 1))"));
    EXPECT_EQ(treeOf(QStringLiteral("n++; n--")), QStringLiteral("var++; var--"));
    EXPECT_EQ(treeOf(QStringLiteral("5 = 1")), QStringLiteral("unsupported(assign:ValueNode)"));
    EXPECT_EQ(treeOf(QStringLiteral("a ? b")), QStringLiteral("unsupported(conditional)"));
}

TEST_F(ExpressionSyntaxTest, StringsInsideExpressionsAndTemplateValues)
{
    setScope(QStringLiteral("@name:'Ann' a:1 b:2"));
    EXPECT_EQ(treeOf(QStringLiteral("$'Hi ${name}!' + 1")),
              QStringLiteral("(str(('Hi ' + (var + '!'))) + 1)"));
    EXPECT_EQ(treeOf(QStringLiteral("$''")), QStringLiteral("str()"));

    // A template parameter value is text with interpolated groups.
    EXPECT_EQ(valueOf(QStringLiteral("Total: ${a}"), true), Value(u"Total: 1"));
    // Two adjacent groups holding numbers are added; a string inside an expression is text.
    EXPECT_EQ(valueOf(QStringLiteral("${a}${b}"), true), Value(3));
    EXPECT_EQ(valueOf(QStringLiteral("$'${a}${b}'")), Value(u"3"));
    EXPECT_EQ(valueOf(QStringLiteral("Hi ${name}, ${a + b}"), true), Value(u"Hi Ann, 3"));
}

TEST_F(ExpressionSyntaxTest, PrepareReturnsNothingAValueTheExpressionOrACallback)
{
    setScope(QStringLiteral("@n:1 k:2"));
    // Nothing to compile.
    EXPECT_EQ(*prepare(QStringLiteral("")), Value());
    EXPECT_EQ(*prepare(QStringLiteral(";;")), Value());
    // Constants fold, also constant parameters.
    EXPECT_EQ(*prepare(QStringLiteral("1 + 2")), Value(3));
    EXPECT_EQ(*prepare(QStringLiteral("k * 10")), Value(20));
    // A variable keeps the expression.
    Result<Value> reactive = prepare(QStringLiteral("n + 1"));
    ASSERT_TRUE(reactive.has_value());
    EXPECT_EQ(reactive->hostAs<QuorlExpressionContext>(), m_context);
    EXPECT_EQ(m_context->rootNode(), m_context->statements().front());
    // Writes, several statements and callback bodies are callback values.
    for (const char* source : {"n++", "n = 2", "n; k", "(x) { x * 2 }"}) {
        SCOPED_TRACE(source);
        Result<Value> prepared = prepare(QString::fromUtf8(source));
        ASSERT_TRUE(prepared.has_value());
        EXPECT_TRUE(prepared->hostAs<QuorlCallbackVariable>());
    }
    // A prefix "++" is no increment.
    Result<Value> prefix = prepare(QStringLiteral("++n"));
    EXPECT_FALSE(prefix.has_value() && prefix->hostAs<QuorlCallbackVariable>());
}

TEST_F(ExpressionSyntaxTest, ACallbackLiteralIsANestedCallbackWithItsOwnArguments)
{
    Result<Value> prepared = prepare(QStringLiteral("(x, y) { x + y }"));
    ASSERT_TRUE(prepared.has_value());
    auto callback = prepared->hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->argumentNames(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(Value(u"x"), Value(2));
    arguments->insert(Value(u"y"), Value(3));
    EXPECT_EQ(*callback->call(arguments), Value(5));

    // The body of a literal inside an expression is one of its nested expressions.
    prepare(QStringLiteral("[(a) { a }]"));
    ASSERT_EQ(m_context->nestedContexts().size(), 1u);
    const auto& body = m_context->nestedContexts().front();
    EXPECT_TRUE(body->isCallback);
    EXPECT_EQ(body->ownArgumentNames, QStringList({QStringLiteral("a")}));
    EXPECT_EQ(body->parentContext.lock(), m_context);
}

TEST_F(ExpressionSyntaxTest, AMixedCollectionLiteralKeepsTheKeyedEntriesAndSaysSo)
{
    Value map = valueOf(QStringLiteral("[a: 1, 2]"));
    EXPECT_EQ(valueToText(map), QStringLiteral("{a: 1}"));
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral(
                              "collection literal mixes keyed and unkeyed items — the unkeyed "
                              "ones are dropped")}));
}

TEST_F(ExpressionSyntaxTest, AStrayClosingBracketOrOperatorFailsPrepare)
{
    for (const char* source : {")", "a ] b", "1 + + 2", "* ) ("}) {
        SCOPED_TRACE(source);
        Result<Value> prepared = prepare(QString::fromUtf8(source));
        ASSERT_FALSE(prepared.has_value());
        EXPECT_EQ(prepared.error().kind, markup_errors::kExpressionSyntax);
    }
    // An unmatched ":" drops its statement; unclosed brackets keep only the innermost list.
    EXPECT_EQ(*prepare(QStringLiteral("a : b")), Value());
    EXPECT_EQ(*prepare(QStringLiteral("a + (b")), Value(u"b"));
}

TEST_F(ExpressionSyntaxTest, NestingIsBoundedByACleanPrepareFailure)
{
    auto nested = [](int levels) -> QString {
        return QString(levels, u'(') + QStringLiteral("1") + QString(levels, u')');
    };
    EXPECT_EQ(valueOf(nested(int(kMaxExpressionNesting))), Value(1));
    Result<Value> tooDeep = prepare(nested(int(kMaxExpressionNesting) + 1));
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_EQ(tooDeep.error().kind, markup_errors::kExpressionTooDeep);

    // Callback literals count their enclosing brackets.
    QString literals = QStringLiteral("1");
    for (int i = 0; i < kMaxExpressionNesting; ++i)
        literals = QStringLiteral("[(x) { ") + literals + QStringLiteral(" }]");
    Result<Value> deepLiterals = prepare(literals);
    ASSERT_FALSE(deepLiterals.has_value());
    EXPECT_EQ(deepLiterals.error().kind, markup_errors::kExpressionTooDeep);

    // Long chains nest without brackets; their trees are bounded too.
    auto chain = [](int terms) -> QString {
        QStringList ones(terms, QStringLiteral("1"));
        return ones.join(QStringLiteral(" + "));
    };
    // A chain evaluates one frame per term; under the address sanitizer a frame is several
    // times its size (redzones around every local), and the evaluator's stack budget, not the
    // tree bound, stops a chain of half the bound's length there.
#if defined(QUORL_ADDRESS_SANITIZER)
    constexpr std::int64_t kEvaluatedTerms = kMaxExpressionTreeDepth / 8;
#else
    constexpr std::int64_t kEvaluatedTerms = kMaxExpressionTreeDepth / 2;
#endif
    EXPECT_EQ(valueOf(chain(int(kEvaluatedTerms))), Value(kEvaluatedTerms));
    Result<Value> longChain = prepare(chain(int(kMaxExpressionTreeDepth) + 1));
    ASSERT_FALSE(longChain.has_value());
    EXPECT_EQ(longChain.error().kind, markup_errors::kExpressionTooDeep);
}

TEST_F(ExpressionSyntaxTest, HostReachKeepsAnExpressionFromBeingFolded)
{
    testing::registerLambda(QStringLiteral("action"), [](const ValueMap&) { return Value(1); });
    testing::registerLambda(QStringLiteral("pure"), [](const ValueMap&) { return Value(2); });
    setScope(QStringLiteral("@g:0"));
    struct Case {
        const char* source;
        bool reachesHost;
    };
    const Case cases[] = {
        {"pure(1) + 1", false}, {"action('x')", true},     {"pure(action('x'))", true},
        {"g(1)", true},         {"[1, 2][0]", false},      {"$'a${action(1)}'", true},
        {"a ? b", true},        {"1 ? pure() : 2", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.source);
        Result<Value> prepared = prepare(QString::fromUtf8(row.source));
        ASSERT_TRUE(prepared.has_value());
        EXPECT_EQ(m_context->reachesHost(), row.reachesHost);
        EXPECT_EQ(prepared->hostAs<QuorlExpressionContext>() != nullptr, row.reachesHost);
    }
}

} // namespace
} // namespace quorl
