// What expressions evaluate to, what they report, and how the work limit stops them.

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/deferred_notify.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/work_budget.h"
#include "element_parser/markup/element.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::registerLambda;

class ExpressionEvalTest : public testing::ExpressionTest {
protected:
    // spend(n): charges n units and answers null, which the call charges 1 more for.
    void registerSpend()
    {
        registerLambda(QStringLiteral("spend"), [](const ValueMap& args) -> Result<Value> {
            TRY(QuorlWork::charge(args.value(Value(0)).toInt()));
            return Value();
        });
    }
    // callWith(callback, value): runs the callback with its first argument set to value.
    void registerCallWith()
    {
        registerLambda(QStringLiteral("callWith"), [](const ValueMap& args) -> Result<Value> {
            auto callback = args.value(Value(0)).hostAs<QuorlCallbackVariable>();
            if (!callback)
                return Value();
            auto arguments = std::make_shared<ValueMap>();
            if (!callback->argumentNames().isEmpty())
                arguments->insert(Value(callback->argumentNames().front()), args.value(Value(1)));
            return callback->call(arguments);
        });
    }
    std::shared_ptr<QuorlCallbackVariable> callbackOf(const QString& source)
    {
        Result<Value> prepared = prepare(source);
        return prepared ? prepared->hostAs<QuorlCallbackVariable>() : nullptr;
    }
};

struct ValueCase {
    const char* source;
    Value expected;
};

TEST_F(ExpressionEvalTest, OperatorsComputeTheLanguagesValues)
{
    setScope(QStringLiteral(
        "@t:'text' @zero:0 @nothing:null @list:[1, 2, 3] @map:[k: 'v'] @minusSeven:-7"));
    const ValueCase cases[] = {
        {"7 / 2", Value(3.5)},
        {"6 / 3", Value(2.0)},
        {"minusSeven ~/ 2", Value(-3)},
        {"minusSeven % 3", Value(2)},
        // A leading minus subtracts everything of higher precedence from 0.
        {"-7 % 3", Value(-1)},
        {"'3' * 2", Value(6)},
        {"'3' + 2", Value(u"32")},
        {"1 == 1.0", Value(true)},
        {"'a' == 'a'", Value(true)},
        {"list == list", Value(true)},
        {"[1] == [1]", Value(false)},
        // && gives a flag; || gives the right value itself when the left is falsy.
        {"t && 1", Value(true)},
        {"zero || t", Value(u"text")},
        {"zero || 0", Value(0)},
        {"t || 0", Value(true)},
        {"nothing ?? 'fallback'", Value(u"fallback")},
        {"zero ?? 'fallback'", Value(0)},
        // !x is true != x.
        {"!0", Value(true)},
        {"!nothing", Value(true)},
        {"!t", Value(true)},
        {"!!1", Value(true)},
        {"!(1 == 1)", Value(false)},
        {"zero ? 'yes' : 'no'", Value(u"no")},
        {"list ? 'yes' : 'no'", Value(u"no")},
        // Subscripts.
        {"list[1]", Value(2)},
        {"list[-1]", Value()},
        {"list[3]", Value()},
        {"map['k']", Value(u"v")},
        {"map['x']", Value()},
        {"nothing[0]", Value()},
        {"[10, 20][1]", Value(20)},
        // Dotted names read members.
        {"map.k", Value(u"v")},
        {"list.2", Value(3)},
    };
    for (const ValueCase& row : cases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(valueOf(QString::fromUtf8(row.source)), row.expected);
    }
    // None of these passes through a named call, so no argument report was made.
    EXPECT_TRUE(m_degrades.isEmpty()) << m_degrades.join(u'|').toStdString();
}

// A call of a name the function table does not hold is still a call: null and a report, never
// the name's own text beside its arguments.
TEST_F(ExpressionEvalTest, ACallOfAnUnknownFunctionGivesNullAndIsReported)
{
    setScope(QStringLiteral("@items:[1, 2]"));
    EXPECT_EQ(valueOf(QStringLiteral("nosuch(1)")), Value());
    EXPECT_EQ(valueOf(QStringLiteral("push3(items, 4)")), Value());
    EXPECT_EQ(m_degrades,
              QStringList({QStringLiteral("nosuch: no such function — returned nothing"),
                           QStringLiteral("push3: no such function — returned nothing")}));
}

TEST_F(ExpressionEvalTest, TemplateTextOfNullDependsOnWhatIsBesideIt)
{
    setScope(QStringLiteral("@n:null"));
    // Alone, the group's value is converted to text; beside text, null counts as empty.
    EXPECT_EQ(valueOf(QStringLiteral("${n}"), true), Value());
    EXPECT_EQ(valueOf(QStringLiteral("$'${n}'")), Value(u"null"));
    EXPECT_EQ(valueOf(QStringLiteral("$'x${n}'")), Value(u"x"));
}

TEST_F(ExpressionEvalTest, ATemplateTooLongToWriteIsRefusedBeforeItIsBuilt)
{
    setScope(QStringLiteral("@big:0"));
    // A list that holds the previous list twice, forty times over: small in memory, about 2^40
    // items written out. Building its text would never finish.
    Value big = Value::list({Value(1)});
    for (int i = 0; i < 40; ++i)
        big = Value::list({big, big});
    parseExpression(QStringLiteral("$'${big}'"));
    scopeVariable(QStringLiteral("big"))->setValue(big);
    Result<Value> prepared = m_context->prepare(*m_probe);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(*m_context->evaluate(), Value(QString()));
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral(
                              "template string: the result would be longer than 1000000 "
                              "characters — returned nothing")}));
}

TEST_F(ExpressionEvalTest, ArgumentsAreFoundInTheRunningHandlersThenTheArgumentScope)
{
    registerCallWith();
    // The inner literal reads x from the handler of the outer one.
    auto outer = callbackOf(QStringLiteral("(x) { callWith((y) { x * 10 + y }, 2) }"));
    ASSERT_TRUE(outer);
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(Value(u"x"), Value(4));
    EXPECT_EQ(*outer->call(arguments), Value(42));
    // The handler's arguments are gone once it returned.
    EXPECT_FALSE(m_context->activeArguments);

    // A repeat copy's scope answers last, parents included; a null it holds is an answer.
    auto parentValues = std::make_shared<ValueMap>();
    parentValues->insert(Value(u"item"), Value(1));
    parentValues->insert(Value(u"index"), Value(7));
    auto copyValues = std::make_shared<ValueMap>();
    copyValues->insert(Value(u"item"), Value(41));
    copyValues->insert(Value(u"index"), Value());
    auto scope = std::make_shared<QuorlArgumentScope>(
        copyValues, std::make_shared<QuorlArgumentScope>(parentValues));
    parseExpression(QStringLiteral("0"));
    auto expression = std::make_shared<QuorlExpressionContext>(
        QStringList({QStringLiteral("item"), QStringLiteral("index")}), false, false);
    expression->tokens = QStringLiteral("item + 1 + ( index ? ? 100 )").split(u' ');
    expression->argumentScope = scope;
    Result<Value> prepared = expression->prepare(*m_probe);
    ASSERT_TRUE(prepared.has_value());
    // Reads arguments, so it is kept; index is the null stored in the copy's own scope.
    EXPECT_EQ(prepared->hostAs<QuorlExpressionContext>(), expression);
    EXPECT_EQ(*expression->evaluate(), Value(142));
}

TEST_F(ExpressionEvalTest, InvokingACallbackPairsPositionalValuesWithItsNames)
{
    setScope(QStringLiteral("@f:{(a, b) { a * 10 + (b ?? 0) }}"));
    EXPECT_EQ(valueOf(QStringLiteral("f(1, 2, 3)")), Value(12));
    // A positional value replaces a named one of the same name.
    EXPECT_EQ(valueOf(QStringLiteral("f(1, b: 5)")), Value(15));
    EXPECT_EQ(valueOf(QStringLiteral("f(1, a: 9)")), Value(10));
}

TEST_F(ExpressionEvalTest, HostFunctionsRunAsTheCurrentCallAndTheirLaterFailuresAreReported)
{
    setScope(QStringLiteral("@host:0 @later:0"));
    QuorlExpressionContext* seenCall = nullptr;
    ValueList seenPositional;
    auto host = std::make_shared<QuorlInvocable>(
        [&](const ValueList& positional, const ValueMap& named) -> Result<Value> {
            seenCall = QuorlExpressionContext::currentCallContext();
            seenPositional = positional;
            return Value(named.value(Value(u"k")));
        });
    parseExpression(QStringLiteral("host(1, 2, k: 'named')"));
    scopeVariable(QStringLiteral("host"))->setValue(Value(HostRef(host)));
    ASSERT_TRUE(m_context->prepare(*m_probe).has_value());
    EXPECT_EQ(*m_context->evaluate(), Value(u"named"));
    EXPECT_EQ(seenCall, m_context.get());
    EXPECT_EQ(seenPositional, ValueList({Value(1), Value(2)}));
    EXPECT_EQ(QuorlExpressionContext::currentCallContext(), nullptr);

    auto pending = QuorlPendingResult::create();
    auto writer =
        std::make_shared<QuorlInvocable>([&](const ValueList&, const ValueMap&) -> Result<Value> {
            return Value(HostRef(pending));
        });
    parseExpression(QStringLiteral("later('x')"));
    scopeVariable(QStringLiteral("later"))->setValue(Value(HostRef(writer)));
    ASSERT_TRUE(m_context->prepare(*m_probe).has_value());
    auto answer = m_context->evaluate()->hostAs<QuorlPendingResult>();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isPending());
    pending->fail(Error(QStringLiteral("io"), QStringLiteral("disk full")));
    EXPECT_FALSE(answer->isPending());
    EXPECT_FALSE(answer->hasFailed());
    EXPECT_EQ(answer->value(), Value());
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral("the write failed: disk full")}));
}

TEST_F(ExpressionEvalTest, MembersAreReadAfterIndexesCallsArgumentsAndOtherExpressions)
{
    registerLambda(QStringLiteral("firstOf"), [](const ValueMap& args) -> Result<Value> {
        Value list = args.value(Value(0));
        return list.isList() && !list.toList()->empty() ? list.toList()->front() : Value();
    });
    setScope(QStringLiteral("@people:{[[name: 'Ann', tags: ['a', 'b']], [name: 'Bo']]} @i:1 "
                            "@rows:{[[cells: [[v: 7]]]]}"));
    const ValueCase cases[] = {
        {"people[0].name", Value(u"Ann")},
        {"people[i].name", Value(u"Bo")},
        {"people[0].name == people[0]['name']", Value(true)},
        {"people[0].name + '!'", Value(u"Ann!")},
        {"'Hi ' + people[1].name", Value(u"Hi Bo")},
        {"people[0].tags[1]", Value(u"b")},
        {"people[0].tags.0", Value(u"a")},
        {"rows[0].cells[0].v", Value(7)},
        {"rows[0].cells.0.v * 2", Value(14)},
        {"firstOf(people).name", Value(u"Ann")},
        {"(people[1]).name", Value(u"Bo")},
        // What is not there reads as null, as a subscript by name does.
        {"people[0].age", Value()},
        {"people[5].name", Value()},
        {"people[1].tags[0]", Value()},
    };
    for (const ValueCase& row : cases) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(valueOf(QString::fromUtf8(row.source)), row.expected);
    }
    EXPECT_TRUE(m_degrades.isEmpty()) << m_degrades.join(u'|').toStdString();

    // The members of a callback's argument and of another expression are read as well; an
    // argument hides a variable of the same name, members and all.
    registerCallWith();
    setScope(QStringLiteral("@people:{[[name: 'Ann', tags: ['a', 'b']], [name: 'Bo']]} @i:1 "
                            "@first:{people[0]} @x:{[name: 'outer']}"));
    const ValueCase reads[] = {
        {"callWith((x) { x.name }, people[1])", Value(u"Bo")},
        {"callWith((x) { x.tags[1] }, people[0])", Value(u"b")},
        {"callWith((p) { callWith((q) { p.name + q.name }, people[1]) }, people[0])",
         Value(u"AnnBo")},
        {"first.name", Value(u"Ann")},
        {"first.tags.1", Value(u"b")},
        {"callWith((x) { x.0.name }, people)", Value(u"Ann")},
        {"x.name", Value(u"outer")},
    };
    for (const ValueCase& row : reads) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(valueOf(QString::fromUtf8(row.source)), row.expected);
    }
    EXPECT_TRUE(m_degrades.isEmpty()) << m_degrades.join(u'|').toStdString();

    // The read follows the variable it starts from.
    auto expression =
        prepareInSameDocument(QStringLiteral("people[i].name"))->hostAs<QuorlExpressionContext>();
    ASSERT_TRUE(expression);
    scopeVariable(QStringLiteral("i"))->setValue(Value(0));
    EXPECT_EQ(*expression->evaluate(), Value(u"Ann"));
}

TEST_F(ExpressionEvalTest, AssignmentsWriteVariablesButNeverMemberViews)
{
    setScope(QStringLiteral("@count:1 @state:[n: 1]"));
    auto handler = callbackOf(QStringLiteral("count = count + 1; count++; count"));
    ASSERT_TRUE(handler);
    int heard = 0;
    QuorlListener listener = makeQuorlListener([&] { ++heard; });
    scopeVariable(QStringLiteral("count"))->addListener(listener);

    EXPECT_EQ(*handler->call(), Value(3));
    EXPECT_EQ(heard, 2);
    // Inside a batch the listeners hear once, when the batch closes.
    {
        QuorlDeferredNotify::Batch batch;
        EXPECT_EQ(*handler->call(), Value(5));
        EXPECT_EQ(heard, 2);
    }
    EXPECT_EQ(heard, 3);

    // A member view computes the value and writes nothing.
    auto member =
        prepareInSameDocument(QStringLiteral("state.n = 5"))->hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(member);
    EXPECT_EQ(*member->call(), Value(1));
    auto step = prepareInSameDocument(QStringLiteral("state.n++"))->hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(step);
    EXPECT_EQ(*step->call(), Value(2));
    EXPECT_EQ(valueToText(scopeVariable(QStringLiteral("state"))->value()),
              QStringLiteral("{n: 1}"));
}

TEST_F(ExpressionEvalTest, AWriteToAValueFailsItsHandler)
{
    auto handler = callbackOf(QStringLiteral("5 = 1"));
    ASSERT_TRUE(handler);
    Result<Value> direct = handler->callbacks().front()(nullptr);
    ASSERT_FALSE(direct.has_value());
    EXPECT_EQ(direct.error().message, QStringLiteral("Value is not variable in Assignment: 5"));
    // The callback value's own call skips a failing handler.
    EXPECT_EQ(*handler->call(), Value());
}

TEST_F(ExpressionEvalTest, ArgumentProblemsAreReportedOnlyWhileANamedCallRuns)
{
    registerCallWith();
    setScope(QStringLiteral("@t:'abc' @list:[1]"));
    // At the top of an expression: silent.
    EXPECT_EQ(valueOf(QStringLiteral("t[0]")), Value());
    EXPECT_TRUE(m_degrades.isEmpty());
    // In a callback that a function runs, the reports go to the calling expression.
    Value value = valueOf(QStringLiteral("callWith((x) { [t[0], list['a'], list[1.5], t++] }, 0)"));
    EXPECT_EQ(valueToText(value), QStringLiteral("[null, null, null, null]"));
    EXPECT_EQ(m_degrades, QStringList({
                              QStringLiteral("[]: cannot index a String"),
                              QStringLiteral("[]: a list needs a number index, got String"),
                              QStringLiteral("[]: a list needs a number index, got double"),
                              QStringLiteral("++: applied to String, not a number"),
                          }));
}

TEST_F(ExpressionEvalTest, AFunctionMissingWhenTheCallRunsGivesNull)
{
    registerCallWith();
    registerLambda(QStringLiteral("gone"), [](const ValueMap&) { return Value(1); });
    setScope(QStringLiteral("@n:0"));
    ASSERT_TRUE(prepare(QStringLiteral("[gone(n), callWith((x) { gone(x) }, n)]")).has_value());
    // Another engine has its own (empty) function table.
    EngineContext other;
    EngineContext::Scope inOther(other);
    std::vector<QString> reasons;
    QuorlExpressionContext::setOnDegrade(
        [&](const QuorlExpressionDegradeWarning& warning) { reasons.push_back(warning.reason); });
    EXPECT_EQ(valueToText(*m_context->evaluate()), QStringLiteral("[null, null]"));
    // Each missing name is reported once for the expression.
    EXPECT_EQ(reasons, (std::vector<QString>{
                           QStringLiteral("gone: no such function — returned nothing"),
                           QStringLiteral("callWith: no such function — returned nothing")}));
}

TEST_F(ExpressionEvalTest, ObjectParametersAreIndexedByNameOrPosition)
{
    setScope(QStringLiteral("\n  #style color:red 10 20"));
    EXPECT_EQ(valueOf(QStringLiteral("style['color']")), Value(u"red"));
    EXPECT_EQ(valueOf(QStringLiteral("style[1]")), Value(20));
    EXPECT_EQ(valueOf(QStringLiteral("style['none']")), Value());
    // Past the positional parameters the evaluation fails: reported, null.
    EXPECT_EQ(valueOf(QStringLiteral("style[2] ?? 'never'")), Value());
    ASSERT_EQ(m_degrades.size(), 1);
    EXPECT_TRUE(m_degrades.front().startsWith(QStringLiteral("expression failed: index 2")));
}

TEST_F(ExpressionEvalTest, FailuresGoToTheEvalErrorHookWhenOneIsInstalled)
{
    std::vector<QuorlExpressionEvalError> errors;
    QuorlExpressionContext::setOnEvalError(
        [&](const QuorlExpressionEvalError& error) { errors.push_back(error); });
    setScope(QStringLiteral("@n:1"));
    EXPECT_EQ(valueOf(QStringLiteral("n ? 1")), Value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].expression, QStringLiteral("n ? 1"));
    EXPECT_EQ(errors[0].error.kind, markup_errors::kEvaluation);
    EXPECT_EQ(errors[0].sourcePath, QStringLiteral("probe.quorl"));
    EXPECT_TRUE(m_degrades.isEmpty());
    QuorlExpressionContext::setOnEvalError(nullptr);

    EXPECT_EQ(valueOf(QStringLiteral("n ? 1")), Value());
    EXPECT_EQ(m_degrades,
              QStringList({QStringLiteral("expression failed: \"?\" without its \":\"")}));
}

TEST_F(ExpressionEvalTest, AReasonReachesTheHookOncePerContextUntilTheNextPrepare)
{
    setScope(QStringLiteral("@n:'abc'"));
    ASSERT_TRUE(prepare(QStringLiteral("n * 2")).has_value());
    EXPECT_EQ(*m_context->evaluate(), Value(0));
    EXPECT_EQ(*m_context->evaluate(), Value(0));
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral("\"abc\" is not a number — read as 0")}));
    ASSERT_TRUE(m_context->prepare(*m_probe).has_value());
    EXPECT_EQ(*m_context->evaluate(), Value(0));
    EXPECT_EQ(m_degrades.size(), 2);
}

TEST_F(ExpressionEvalTest, TheTenMillionthUnitCompletesAndTheNextAbandons)
{
    registerSpend();
    const QString abandoned =
        QStringLiteral("the evaluation did more than 10000000 units of work — abandoned, returned "
                       "nothing");
    // spend(n) costs n units plus 1 for its (null) result.
    EXPECT_EQ(valueOf(QStringLiteral("spend(9999999) ?? 'done'")), Value(u"done"));
    EXPECT_EQ(QuorlWork::units(), 10000000);
    EXPECT_TRUE(m_degrades.isEmpty());
    EXPECT_EQ(valueOf(QStringLiteral("spend(10000000) ?? 'done'")), Value());
    EXPECT_EQ(m_degrades, QStringList({abandoned}));
    // Every outermost evaluation starts afresh.
    EXPECT_EQ(valueOf(QStringLiteral("spend(5) ?? 'again'")), Value(u"again"));
    EXPECT_EQ(QuorlWork::depth(), 0);
}

TEST_F(ExpressionEvalTest, ANestedExpressionPassingTheLimitAbandonsTheOutermost)
{
    registerSpend();
    setScope(QStringLiteral("@m:0 costly:{spend(10000000) ?? m}"));
    ASSERT_TRUE(prepare(QStringLiteral("costly + 1")).has_value());
    ASSERT_EQ(m_context->nestedContexts().size(), 1u);
    std::vector<QuorlExpressionDegradeWarning> warnings;
    QuorlExpressionContext::setOnDegrade(
        [&](const QuorlExpressionDegradeWarning& warning) { warnings.push_back(warning); });
    EXPECT_EQ(*m_context->evaluate(), Value());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].expression, QStringLiteral("costly + 1"));
    EXPECT_TRUE(QuorlWorkLimitReached::matches(
        Error(QString(markup_errors::kWorkLimitReached), warnings[0].reason)));

    // Inside an enclosing scope the nested evaluation hands the failure on instead.
    QuorlWork::Scope outer(std::nullopt);
    Result<Value> nested = m_context->nestedContexts().front()->evaluate();
    ASSERT_FALSE(nested.has_value());
    EXPECT_TRUE(QuorlWorkLimitReached::matches(nested.error()));
}

TEST_F(ExpressionEvalTest, ACallbackThatCallsItselfEndsAtTheDepthBound)
{
    setScope(QStringLiteral("@g:0"));
    auto handler = callbackOf(QStringLiteral("g = (x) { g(x) }; g(1)"));
    ASSERT_TRUE(handler);
    Result<Value> first = handler->callbacks().at(0)(nullptr);
    ASSERT_TRUE(first.has_value());
    Result<Value> recursion = handler->callbacks().at(1)(nullptr);
    ASSERT_FALSE(recursion.has_value());
    EXPECT_EQ(recursion.error().kind, markup_errors::kEvaluation);
    EXPECT_EQ(recursion.error().message, QStringLiteral("expressions nest too deeply"));
    // g now holds a callback whose body holds g: a cycle of shared pointers, which releasing the
    // document breaks.
    std::weak_ptr<QuorlSubscribeVariable> variable = scopeVariable(QStringLiteral("g"));
    std::weak_ptr<QuorlCallbackVariable> callback =
        variable.lock()->value().hostAs<QuorlCallbackVariable>();
    ASSERT_FALSE(callback.expired());
    first = Value(); // the assignment's result is the callback itself
    handler.reset();
    m_context.reset();
    m_probe.reset();
    m_scope.reset();
    m_root.reset();
    EXPECT_TRUE(callback.expired());
    EXPECT_TRUE(variable.expired());
}

// Documents whose variables get callbacks that read those same variables (directly or through
// each other), built and dropped one after the other: nothing of them may stay behind. The leak
// check of the sanitizer build watches the same.
TEST_F(ExpressionEvalTest, ReleasingADocumentReleasesItsVariables)
{
    std::vector<std::weak_ptr<QuorlSubscribeVariable>> variables;
    const char* handlers[] = {
        "f = (n) { n > 0 ? f(n - 1) : 0 }",
        "f = (n) { g(n) }; g = (n) { f(n) }",
        "f = () { f }",
    };
    for (const char* source : handlers) {
        setScope(QStringLiteral("@f:0 @g:0"));
        std::shared_ptr<QuorlCallbackVariable> handler = callbackOf(QString::fromUtf8(source));
        ASSERT_TRUE(handler) << source;
        for (const QuorlCallbackVariable::Handler& statement : handler->callbacks())
            ASSERT_TRUE(statement(nullptr).has_value()) << source;
        ASSERT_TRUE(scopeVariable(QStringLiteral("f"))->value().hostAs<QuorlCallbackVariable>())
            << source;
        variables.push_back(scopeVariable(QStringLiteral("f")));
        variables.push_back(scopeVariable(QStringLiteral("g")));
    }
    m_context.reset();
    m_probe.reset();
    m_scope.reset();
    m_root.reset();
    for (const std::weak_ptr<QuorlSubscribeVariable>& variable : variables)
        EXPECT_TRUE(variable.expired());
}

} // namespace
} // namespace quorl
