// Reactive variables, member views, listener rounds, and the reactivity of expressions.

#include "element_parser/expressions/subscribe_variable.h"

#include "base/value_map.h"
#include "element_parser/expressions/deferred_notify.h"
#include "element_parser/expressions/expression_context.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorl {
namespace {

class SubscribeVariableTest : public testing::MarkupTest {
protected:
    // Makes a new listener handle at each call. The counter is captured by reference, so it must
    // outlive the last notification.
    QuorlListener counting(int& count)
    {
        return makeQuorlListener([&count] { ++count; });
    }
};

TEST_F(SubscribeVariableTest, OnlyARealChangeNotifies)
{
    auto variable = QuorlSubscribeVariable::create(Value(1));
    int heard = 0;
    // The handle is a temporary, so the count can only rise if the variable itself keeps the
    // listener.
    variable->addListener(counting(heard));
    variable->setValue(Value(1.0)); // equal numbers
    EXPECT_EQ(heard, 0);
    variable->setValue(Value(2));
    EXPECT_EQ(heard, 1);

    // Lists are compared by identity and not by content. Storing the same list twice is one
    // change, from 1 to 2, and a new list with equal items is another, from 2 to 3.
    Value list = Value::list({Value(1)});
    variable->setValue(list);
    variable->setValue(list);
    EXPECT_EQ(heard, 2);
    variable->setValue(Value::list({Value(1)})); // another list with the same items
    EXPECT_EQ(heard, 3);

    // The quiet store already leaves the new value in place, so the setValue after it finds no
    // change and the listeners do not hear of either.
    variable->setValueWithoutNotify(Value(u"quiet"));
    variable->setValue(Value(u"quiet"));
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(variable->value(), Value(u"quiet"));
}

TEST_F(SubscribeVariableTest, ListenersAreKeptOncePerHandle)
{
    auto variable = QuorlSubscribeVariable::create();
    int heard = 0;
    // The handle is kept in a local because adding twice and removing must all name the same
    // listener; a second call of counting would make a different one.
    QuorlListener listener = counting(heard);
    variable->addListener(listener);
    variable->addListener(listener);
    EXPECT_EQ(variable->listeners().size(), 1u);
    // One removal is enough, since the second add did not store the handle again.
    variable->removeListener(listener);
    EXPECT_TRUE(variable->listeners().empty());
    variable->setValue(Value(1));
    EXPECT_EQ(heard, 0);
}

TEST_F(SubscribeVariableTest, ARoundWalksTheListAsItIsAtEachStep)
{
    struct Round {
        const char* name;
        // What the first listener does to the variable's list while the round runs.
        std::function<void(QuorlSubscribeVariable&, const QuorlListener& later)> during;
        const char* expected; // the listeners called, in order
    };
    // All listeners write to this one log, so it shows both who was called and in which order.
    QStringList calls;
    auto recording = [&calls](const char* name) {
        return makeQuorlListener([&calls, name] { calls.append(QString::fromUtf8(name)); });
    };
    QuorlListener late = recording("late");
    QuorlListener second = recording("second");
    // In each row the first listener acts on the list while the round is running. An added
    // listener goes to the end and is reached after "second"; a removed one is skipped although it
    // was registered when the round began.
    const Round rounds[] = {
        {"a listener added during the round is called in it",
         [&](QuorlSubscribeVariable& v, const QuorlListener&) { v.addListener(late); },
         "first second late"},
        {"a listener removed before its turn is not called",
         [&](QuorlSubscribeVariable& v, const QuorlListener&) { v.removeListener(second); },
         "first"},
        {"a throwing listener ends the round",
         [&](QuorlSubscribeVariable&, const QuorlListener&) {
             // The exception must not leave setValue, because the checks after that call still
             // have to run.
             throw std::runtime_error("listener failed");
         },
         "first"},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        calls.clear();
        auto variable = QuorlSubscribeVariable::create(Value(0));
        // The listener is stored in the variable, so capturing the shared pointer would make a
        // cycle that keeps both alive. The raw pointer is enough, since the variable outlives the
        // round.
        QuorlSubscribeVariable* raw = variable.get();
        variable->addListener(makeQuorlListener([&calls, &round, raw, &late] {
            // The call is logged before the action, so "first" appears even in the row where the
            // action throws.
            calls.append(QStringLiteral("first"));
            round.during(*raw, late);
        }));
        // It has to be registered after the acting listener, so that its turn is still to come
        // when that one removes it or throws.
        variable->addListener(second);
        variable->setValue(Value(1));
        EXPECT_EQ(calls.join(u' '), QString::fromUtf8(round.expected));
        EXPECT_EQ(variable->value(), Value(1)); // stored whatever the listeners did
    }
}

TEST_F(SubscribeVariableTest, AThrowingListenerStopsOnlyItsOwnRound)
{
    auto variable = QuorlSubscribeVariable::create(Value(0));
    // Switches the throwing off for the second round, which shows that an aborted round leaves the
    // variable and its later listeners working.
    bool fail = true;
    int later = 0;
    variable->addListener(makeQuorlListener([&fail] {
        if (fail)
            throw std::runtime_error("once");
    }));
    variable->addListener(counting(later));
    variable->setValue(Value(1));
    // The counting listener comes after the throwing one and misses the first round. That
    // notification is not made up for later: the second round brings the count to 1, not 2.
    EXPECT_EQ(later, 0);
    fail = false;
    variable->setValue(Value(2));
    EXPECT_EQ(later, 1);
}

TEST_F(SubscribeVariableTest, ChangesInABatchNotifyOnceWhenTheOutermostBatchCloses)
{
    auto a = QuorlSubscribeVariable::create(Value(0));
    auto b = QuorlSubscribeVariable::create(Value(0));
    int heardA = 0;
    int heardB = 0;
    a->addListener(counting(heardA));
    b->addListener(counting(heardB));
    {
        QuorlDeferredNotify::Batch outer;
        {
            QuorlDeferredNotify::Batch inner;
            a->setValue(Value(1));
            a->setValue(Value(2));
            b->setValue(Value(1));
        }
        // The inner batch has closed here, but the outer one is still open, so nothing may have
        // been sent yet.
        EXPECT_EQ(heardA + heardB, 0);
    }
    // Two changes of the same variable are merged into one notification, sent when the outer batch
    // is destroyed; by then the variable holds the last value, 2.
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 1);
    EXPECT_EQ(a->value(), Value(2));
}

TEST_F(SubscribeVariableTest, MemberViewsReadThroughTheirBaseAndListenToIt)
{
    auto items =
        QuorlSubscribeVariable::create(Value::list({Value(u"a"), Value(u"b"), Value(u"c")}));
    struct Case {
        const char* path;
        Value expected;
    };
    // The list has three items, so "2" reads the last one. A negative index, an index past the end
    // and a text that is no number give null instead of an error.
    for (const Case& row :
         {Case{"2", Value(u"c")}, Case{"-1", Value()}, Case{"3", Value()}, Case{"x", Value()}}) {
        SCOPED_TRACE(row.path);
        auto view = QuorlMemberSubscribeVariable::create(items, {QString::fromUtf8(row.path)});
        EXPECT_EQ(view->value(), row.expected);
    }

    auto user = std::make_shared<ValueMap>();
    auto address = std::make_shared<ValueMap>();
    address->insert(Value(u"city"), Value(u"Riga"));
    user->insert(Value(u"address"), Value(address));
    auto base = QuorlSubscribeVariable::create(Value(user));
    auto city = QuorlMemberSubscribeVariable::create(base, {QStringLiteral("address")});
    // A view may be based on another view: this one reads "city" from what the view below it reads
    // as "address" from the plain variable.
    auto deeper = QuorlMemberSubscribeVariable::create(city, {QStringLiteral("city")});
    EXPECT_EQ(deeper->value(), Value(u"Riga"));
    // The text names only the view's own part of the path, not the "address" of the view it is
    // based on.
    EXPECT_EQ(deeper->toText(), QStringLiteral("<member:city=Riga>"));

    // Listeners go to the plain variable at the bottom, whatever part of it changes.
    int heard = 0;
    deeper->addListener(counting(heard));
    // Both views pass the listener down, so neither keeps it and only the variable at the bottom
    // has one entry.
    EXPECT_TRUE(deeper->listeners().empty());
    EXPECT_EQ(base->listeners().size(), 1u);
    // The new value has no address at all, yet the listener is called: notification depends on the
    // base changing and not on what the view reads.
    base->setValue(Value(u"anything"));
    EXPECT_EQ(heard, 1);
    // Views are read-only.
    deeper->setValue(Value(1));
    // The write through the view is dropped without reaching the base.
    EXPECT_EQ(base->value(), Value(u"anything"));
}

TEST_F(SubscribeVariableTest, IdsAreUniqueWithinTheEngineAndTextShowsTheValue)
{
    auto a = QuorlSubscribeVariable::create(Value(5));
    auto view = QuorlMemberSubscribeVariable::create(a, {});
    auto b = QuorlSubscribeVariable::create(Value(u"x"));
    // Only differences are compared, so the test does not depend on the engine's first id. A view
    // draws from the same counter as a plain variable, even with an empty path.
    EXPECT_EQ(view->id(), a->id() + 1);
    EXPECT_EQ(b->id(), a->id() + 2);
    EXPECT_EQ(a->toText(), QStringLiteral("<int:5>"));
    EXPECT_EQ(b->toText(), QStringLiteral("<String:x>"));
}

// ---- Expressions

class ExpressionReactivityTest : public testing::ExpressionTest {};

TEST_F(ExpressionReactivityTest, AnExpressionListensToTheVariablesItReadsAlsoThroughOthers)
{
    // Here a and b are reactive variables, k is a plain number, and sum is an expression of its
    // own that reads a.
    setScope(QStringLiteral("@a:1 @b:2 k:3 sum:{a + k}"));
    ASSERT_TRUE(prepare(QStringLiteral("sum * b")).has_value());
    EXPECT_TRUE(m_context->isReactive());
    EXPECT_EQ(m_context->subscriptions().size(), 1u); // b; a is read through sum
    ASSERT_EQ(m_context->nestedContexts().size(), 1u);

    int heard = 0;
    QuorlListener listener = makeQuorlListener([&heard] { ++heard; });
    m_context->addListener(listener);
    // This change reaches the listener through the nested expression, the next one directly, which
    // makes two calls. Then sum is 10 + 3 = 13, and 13 * 3 gives 39.
    scopeVariable(QStringLiteral("a"))->setValue(Value(10));
    scopeVariable(QStringLiteral("b"))->setValue(Value(3));
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(*m_context->evaluate(), Value(39));
    m_context->removeListener(listener);
    // After the removal even a change that would alter the result is no longer heard.
    scopeVariable(QStringLiteral("a"))->setValue(Value(0));
    EXPECT_EQ(heard, 2);

    // Without variables, only a reactive nested expression makes it reactive.
    ASSERT_TRUE(prepareInSameDocument(QStringLiteral("k + 1")).has_value());
    // k is a plain number, so nothing this expression reads can announce a change.
    EXPECT_FALSE(m_context->isReactive());
}

TEST_F(ExpressionReactivityTest, AsVariableMirrorsTheValueAndNotifiesOnlyRealChanges)
{
    setScope(QStringLiteral("@n:4"));
    ASSERT_TRUE(prepare(QStringLiteral("n % 2")).has_value());
    // Asking again must return the same variable, otherwise listeners would be spread over several
    // mirrors.
    std::shared_ptr<QuorlSubscribeVariable> mirror = m_context->asVariable();
    EXPECT_EQ(m_context->asVariable(), mirror);
    EXPECT_EQ(mirror->value(), Value(0));

    int heard = 0;
    mirror->addListener(makeQuorlListener([&heard] { ++heard; }));
    auto n = scopeVariable(QStringLiteral("n"));
    n->setValue(Value(6)); // still 0
    EXPECT_EQ(heard, 0);
    // 7 % 2 is 1 where the mirror held 0, so this is the first change its listener hears.
    n->setValue(Value(7));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(mirror->value(), Value(1));
}

} // namespace
} // namespace quorl
