/*
 * Checks how several handlers act as one callback and how variable changes are gathered while a
 * batch is open. Handlers run in order and the last successful result wins; an ordinary failure is
 * skipped, while the work limit and a change to the handler list during the call make the whole
 * call fail. A dependency listener is attached to the variables of an expression and of the
 * contexts nested in it. Batches nest by a shared depth, and a variable written several times in a
 * batch is gathered once.
 */
#include "element_parser/expressions/callback_variable.h"

#include "base/value_map.h"
#include "element_parser/expressions/deferred_notify.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Handler = QuorlCallbackVariable::Handler;

Handler returning(Value value)
{
    return [value](const MapRef&) -> Result<Value> { return value; };
}

// The view does not own its characters, so pass a literal or a constant that outlives the handler.
Handler failingWith(QLatin1StringView kind)
{
    return [kind](const MapRef&) -> Result<Value> {
        return fail(QString(kind), QStringLiteral("handler failed"));
    };
}

class CallbackVariableTest : public testing::MarkupTest {};

TEST_F(CallbackVariableTest, ReturnsTheLastResultAndSkipsFailingHandlers)
{
    // The failing handler comes last, so the 1 shows that a failure does not replace an earlier
    // result.
    QuorlCallbackVariable callback({}, {returning(Value(1)), failingWith(QLatin1StringView("x"))});
    Result<Value> result = callback.call();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, Value(1));
}

TEST_F(CallbackVariableTest, TheWorkLimitIsPassedOn)
{
    int laterCalls = 0;
    // The handler that hits the limit comes first, so a count of 0 for the second proves that the
    // call stopped there.
    QuorlCallbackVariable callback(
        {}, {failingWith(markup_errors::kWorkLimitReached), [&](const MapRef&) -> Result<Value> {
                 ++laterCalls;
                 return Value();
             }});
    Result<Value> result = callback.call();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, markup_errors::kWorkLimitReached);
    EXPECT_EQ(laterCalls, 0);
}

TEST_F(CallbackVariableTest, HandlersGetTheArgumentsAndAnEmptyHandlerGivesNull)
{
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(Value(u"item"), Value(7));
    QuorlCallbackVariable callback({QStringLiteral("item")},
                                   {[](const MapRef& args) -> Result<Value> {
                                       // The check lets the handler run when call() is given no
                                       // arguments.
                                       return args ? args->value(Value(u"item")) : Value();
                                   }});
    EXPECT_EQ(*callback.call(arguments), Value(7));
    EXPECT_EQ(*callback.call(), Value());
    // An empty handler is not skipped like a failing one: it counts as answering null, and being
    // last it replaces the 7.
    callback.addCallback(nullptr);
    EXPECT_EQ(*callback.call(arguments), Value());
}

TEST_F(CallbackVariableTest, TextSaysHowManyHandlers)
{
    EXPECT_EQ(*QuorlCallbackVariable({}, {}).call(), Value());
    // The argument names are left out of the text when there are none.
    EXPECT_EQ(QuorlCallbackVariable({}, {}).toText(), QStringLiteral("{callbacks.length: 0}"));
    EXPECT_EQ(QuorlCallbackVariable({QStringLiteral("a"), QStringLiteral("b")},
                                    {returning(Value()), returning(Value())})
                  .toText(),
              QStringLiteral("{argumentNames: [a, b], callbacks.length: 2}"));
}

TEST_F(CallbackVariableTest, ChangingTheHandlersDuringACallFails)
{
    auto callback = std::make_shared<QuorlCallbackVariable>(QStringList(), std::vector<Handler>());
    // The callback owns this handler, so a shared pointer captured here would keep the callback
    // alive through itself.
    callback->addCallback([weak = std::weak_ptr(callback)](const MapRef&) -> Result<Value> {
        weak.lock()->addCallback(returning(Value(2)));
        return Value(1);
    });
    // The handler itself succeeds with 1, yet the call must fail, because the list changed while
    // it was being run.
    Result<Value> result = callback->call();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, markup_errors::kConcurrentModification);
}

TEST_F(CallbackVariableTest, DependencyListenersFollowTheExpressionsVariables)
{
    auto a = QuorlSubscribeVariable::create(Value(1));
    auto b = QuorlSubscribeVariable::create(Value(2));
    auto nested = std::make_shared<QuorlExpressionContext>(QStringList(), false, false);
    nested->subscriptions().push_back(b);
    auto expression = std::make_shared<QuorlExpressionContext>(QStringList(), true, false);
    expression->subscriptions().push_back(a);
    expression->nestedContexts().push_back(nested);
    // The contexts now form a ring, so collecting their variables must remember the ones already
    // visited or it would never end.
    nested->nestedContexts().push_back(expression); // nested expressions may read each other

    QuorlCallbackVariable callback({}, {}, expression);
    int heard = 0;
    QuorlListener listener = makeQuorlListener([&] { ++heard; });
    callback.addDependencyListener(listener);
    // The second call must add nothing. Were the listener listed twice on each variable, the two
    // writes below would be heard four times.
    callback.addDependencyListener(listener);
    EXPECT_EQ(a->listeners().size(), 1u);
    a->setValue(Value(5));
    b->setValue(Value(6));
    EXPECT_EQ(heard, 2);
    callback.removeDependencyListener(listener);
    a->setValue(Value(7));
    EXPECT_EQ(heard, 2);
    nested->nestedContexts().clear(); // break the cycle
}

// ---- Batched notification

class DeferredNotifyTest : public testing::MarkupTest {};

TEST_F(DeferredNotifyTest, NestedBatchesHandBackVariablesOnlyAtTheOutermostEnd)
{
    auto a = QuorlSubscribeVariable::create(Value(0));
    auto b = QuorlSubscribeVariable::create(Value(0));
    QuorlDeferredNotify::begin();
    QuorlDeferredNotify::begin();
    a->setValue(Value(1));
    // A second write to the same variable must not add a second entry; the order is that of the
    // first writes, a before b.
    a->setValue(Value(2));
    b->setValue(Value(1));
    // This end only goes from depth 2 to 1, so it hands back nothing and the batch stays open.
    EXPECT_TRUE(QuorlDeferredNotify::end().empty());
    QuorlDeferredNotify::Variables collected = QuorlDeferredNotify::end();
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].get(), static_cast<QuorlNotifiable*>(a.get()));
    EXPECT_EQ(collected[1].get(), static_cast<QuorlNotifiable*>(b.get()));
    EXPECT_FALSE(QuorlDeferredNotify::isBatching());
}

TEST_F(DeferredNotifyTest, AnUnmatchedEndStillLetsTheNextBatchWork)
{
    EXPECT_TRUE(QuorlDeferredNotify::end().empty());
    // The depth really drops below zero here, and the next begin() must still open a batch that
    // collects.
    EXPECT_EQ(QuorlDeferredNotify::depth(), -1);
    auto a = QuorlSubscribeVariable::create(Value(0));
    QuorlDeferredNotify::begin();
    a->setValue(Value(1));
    EXPECT_EQ(QuorlDeferredNotify::end().size(), 1u);
}

TEST_F(DeferredNotifyTest, ABatchScopeNotifiesOnceWhenItCloses)
{
    auto a = QuorlSubscribeVariable::create(Value(0));
    int heard = 0;
    QuorlListener listener = makeQuorlListener([&] { ++heard; });
    a->addListener(listener);
    {
        // Only the notification waits; each value is stored at once. Closing the block ends the
        // batch, and the two writes are heard as one.
        QuorlDeferredNotify::Batch batch;
        a->setValue(Value(1));
        a->setValue(Value(2));
        EXPECT_EQ(heard, 0);
    }
    EXPECT_EQ(heard, 1);
    a->setValue(Value(3));
    EXPECT_EQ(heard, 2);
}

} // namespace
} // namespace quorl
