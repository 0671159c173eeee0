// The engine's function table and the reports functions file.

#include "element_parser/expressions/expression_function.h"

#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/function_table.h"
#include "element_parser/expressions/work_budget.h"
#include "engine/engine_context.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorl {
namespace {

using testing::registerLambda;

// The base fixture supplies valueOf, which evaluates an expression text, and m_degrades, where the
// reported messages are collected.
class FunctionTableTest : public testing::ExpressionTest {};

TEST_F(FunctionTableTest, ALaterRegistrationReplacesAndKeepsItsPlace)
{
    // The reference is taken while the table is empty and read again after three registrations, so
    // the check below also demands that functionNames hands out the live list and not a copy.
    const QStringList& names = QuorlExpressionContext::functionNames();
    EXPECT_TRUE(names.isEmpty());
    registerLambda(QStringLiteral("first"), [](const ValueMap&) { return Value(1); });
    registerLambda(QStringLiteral("second"), [](const ValueMap&) { return Value(2); });
    // Registering "first" again must neither move it behind "second" nor list it twice; only the
    // function behind the name changes, so the call yields 3 instead of 1.
    registerLambda(QStringLiteral("first"), [](const ValueMap&) { return Value(3); });
    EXPECT_EQ(names, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(QuorlExpressionContext::hasFunction(QStringLiteral("first")));
    EXPECT_EQ(QuorlExpressionContext::getFunction(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(valueOf(QStringLiteral("first()")), Value(3));

    // Each engine has its own table.
    EngineContext other;
    // From here to the end of the test the static lookups go to the other engine. The scope is
    // declared after that engine, so it is closed before the engine is destroyed.
    EngineContext::Scope inOther(other);
    EXPECT_FALSE(QuorlExpressionContext::hasFunction(QStringLiteral("first")));
}

// A worker reads a snapshot: the table as it stood when taken, without an engine on its thread,
// while the engine's table goes on changing.
TEST_F(FunctionTableTest, ASnapshotIsReadOnAThreadWithoutAnEngine)
{
    registerLambda(QStringLiteral("first"), [](const ValueMap&) { return Value(1); });
    // The snapshot is taken between the two registrations, so it must hold "first" and must not
    // gain "second" later.
    const std::shared_ptr<const QuorlFunctionTableSnapshot> snapshot =
        QuorlFunctionTable::snapshot();
    registerLambda(QStringLiteral("second"), [](const ValueMap&) { return Value(2); });

    // Each field starts with the opposite of what is expected, or empty, so a thread that wrote
    // nothing would fail the checks.
    struct Seen {
        bool engine = true;
        bool first = false;
        bool second = true;
        QStringList names;
        bool found = false;
    } seen;
    // The snapshot is captured by value, so the thread holds its own share of it. The results are
    // captured by reference and must not be read before the join.
    std::thread reader([&seen, snapshot] {
        // While this scope is open, the static lookups on this thread are answered from the
        // snapshot; no engine is current here to supply a table.
        const QuorlFunctionTable::ReadingScope reading(snapshot);
        seen.engine = EngineContext::current() != nullptr;
        seen.first = QuorlFunctionTable::contains(QStringLiteral("first"));
        seen.second = QuorlFunctionTable::contains(QStringLiteral("second"));
        seen.names = QuorlFunctionTable::names();
        seen.found = QuorlFunctionTable::find(QStringLiteral("first")) != nullptr;
    });
    // The join orders the thread's writes before the checks that follow, and a thread still
    // joinable at its destruction would terminate the program.
    reader.join();
    EXPECT_FALSE(seen.engine);
    EXPECT_TRUE(seen.first);
    EXPECT_FALSE(seen.second) << "registered after the snapshot";
    EXPECT_EQ(seen.names, QStringList({QStringLiteral("first")}));
    EXPECT_TRUE(seen.found);
    // The engine's own table is untouched by the reading and has both.
    EXPECT_EQ(QuorlFunctionTable::names(),
              QStringList({QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(FunctionTableTest, FunctionsGetPositionalAndNamedArgumentsInOneMap)
{
    ValueMap seen;
    // The arguments are copied out, because the map is only lent to the function for the call.
    registerLambda(QStringLiteral("f"), [&seen](const ValueMap& args) {
        seen = args;
        return Value(u"0123456789");
    });
    EXPECT_EQ(valueOf(QStringLiteral("f(1, null, key: 'k')")), Value(u"0123456789"));
    // Positional arguments are keyed by their position from 0 and named ones by their name, in
    // written order: 0 gives 1, 1 gives null, "key" gives "k". The size is asserted first because
    // the lines below index into the map.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.at(0).first, Value(0));
    EXPECT_EQ(seen.at(1), (ValueMap::Entry{Value(1), Value()})); // a written null keeps its key
    EXPECT_EQ(seen.at(2), (ValueMap::Entry{Value(u"key"), Value(u"k")}));
    // The result's size was charged: its 10 characters plus 1.
    EXPECT_EQ(QuorlWork::units(), 11);
}

TEST_F(FunctionTableTest, ArgumentReportsReachTheCallingExpressionOnlyDuringTheCall)
{
    registerLambda(QStringLiteral("padLeft"), [](const ValueMap&) {
        QuorlExpressionContext::reportArgumentDegraded(
            QStringLiteral("padLeft"), QStringLiteral("argument 2 must be a number"));
        return Value();
    });
    EXPECT_EQ(valueOf(QStringLiteral("padLeft('x', 'y')")), Value());
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral("padLeft: argument 2 must be a number")}));
    // The call context is gone once the call returns, so the report made next has no expression to
    // reach and the number of messages stays 1.
    EXPECT_EQ(QuorlExpressionContext::currentCallContext(), nullptr);

    QuorlExpressionContext::reportArgumentDegraded(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(m_degrades.size(), 1);
}

TEST_F(FunctionTableTest, AFailingFunctionAbandonsTheExpression)
{
    // The return type is spelled out because the body only returns an error, from which
    // Result<Value> could not be deduced.
    registerLambda(QStringLiteral("boom"), [](const ValueMap&) -> Result<Value> {
        return fail(QStringLiteral("test"), QStringLiteral("cannot truncate NaN"));
    });
    // The failure in the second item discards the whole list: the result is null and not a list
    // holding 1 and null.
    EXPECT_EQ(valueOf(QStringLiteral("[1, boom()]")), Value());
    EXPECT_EQ(m_degrades, QStringList({QStringLiteral("expression failed: cannot truncate NaN")}));
    // The call context must be cleared on the failing path as well, or later reports would be
    // credited to this call.
    EXPECT_EQ(QuorlExpressionContext::currentCallContext(), nullptr);
}

TEST_F(FunctionTableTest, TheSignatureNamesTheTypeOfEveryPosition)
{
    QuorlFnSignature signature;
    // Position 0 is covered by argTypes and position 1 by callbackArgs; position 2 is in neither
    // and falls back to any.
    signature.argTypes = {QuorlArgType::list};
    signature.callbackArgs = {1};
    EXPECT_EQ(signature.argTypeAt(0), QuorlArgType::list);
    EXPECT_EQ(signature.argTypeAt(1), QuorlArgType::callback);
    EXPECT_EQ(signature.argTypeAt(2), QuorlArgType::any);
}

} // namespace
} // namespace quorl
