/*
 * Checks key equality and hashing, the reporting of exceptions caught by guarded, and number
 * formatting for dumps. The key tests work on keys alone; the issue test needs a current engine,
 * because the sink that collects reports is a slot of that engine.
 */
#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/keys.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace tk {
namespace {

using quorl::Value;

TEST(Keys, EqualityByKind)
{
    struct Case {
        const char* name;
        KeyPtr a, b;
        bool equal;
    };
    // Made once, so that the same key can stand on both sides of a row; a second call would give
    // an unequal key.
    const KeyPtr unique = uniqueKey();
    const KeyPtr global = globalKey();
    const Case cases[] = {
        {"two absent keys", nullptr, nullptr, true},
        {"absent and present", nullptr, valueKey(Value(1)), false},
        {"value keys over equal numbers", valueKey(Value(1)), valueKey(Value(1.0)), true},
        {"value keys over different texts", valueKey(Value(u"a")), valueKey(Value(u"b")), false},
        {"unique key and itself", unique, unique, true},
        {"two unique keys", uniqueKey(), uniqueKey(), false},
        {"global key and itself", global, global, true},
        {"two global keys", globalKey(), globalKey(), false},
        {"global value keys with equal text", globalValueKey(u"a"_qs), globalValueKey(u"a"_qs),
         true},
        {"global value key and value key of the same text", globalValueKey(u"a"_qs),
         valueKey(Value(u"a")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysEqual(c.a, c.b), c.equal) << c.name;
        // Equal keys must hash alike or a hash set would miss them. The row with two null keys has
        // nothing to hash.
        if (c.equal && c.a) {
            EXPECT_EQ(c.a->hash(), c.b->hash()) << c.name;
        }
    }
}

TEST(Keys, GlobalValueKeysAreOneEntryInAHashSet)
{
    std::unordered_set<KeyPtr, KeyPtrHash, KeyPtrEqual> set;
    set.insert(globalValueKey(u"form"_qs));
    set.insert(globalValueKey(u"form"_qs));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(globalValueKey(u"form"_qs)->toString(), u"[GlobalValueKey form]");
}

TEST(Issues, GoToTheCurrentEnginesHookAndGuardedContainsExceptions)
{
    quorl::EngineContext engine{{std::make_shared<quorl::FakeClock>(), u"t"_qs}};
    // guarded takes no engine, so the scope must be open before it runs for the issue to reach
    // this hook.
    quorl::EngineContext::Scope scope(engine);
    std::vector<Issue> seen;
    engine.slot<IssueSink>().setHook([&](const Issue& i) { seen.push_back(i); });

    const std::exception_ptr error =
        guarded(u"listener"_qs, [] { throw std::runtime_error("boom"); });
    EXPECT_TRUE(error);
    EXPECT_FALSE(guarded(u"fine"_qs, [] {}));
    // Stops the test if the count is wrong, since seen[0] is read next.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, IssueKind::Callback);
    EXPECT_EQ(seen[0].message, u"listener threw: boom");
}

TEST(DumpNumber, IsLocaleFreeWithTwoDecimals)
{
    // The double nearest 1.005 lies just below it, so it rounds down. In the next case the minus
    // sign is dropped with the digits.
    EXPECT_EQ(dumpNumber(1.005), u"1.00");
    EXPECT_EQ(dumpNumber(-0.001), u"0.00");
    EXPECT_EQ(dumpNumber(std::numeric_limits<double>::infinity()), u"Infinity");
}

} // namespace
} // namespace tk
