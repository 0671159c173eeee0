/*
 * Checks the exact lines that startup tracing prints, and when it prints none. A fake clock makes
 * the times predictable, and the console printer is redirected into a list. Tracing has to be
 * begun before marks show; each mark then gives the time since the beginning and since the mark
 * before it.
 */
#include "plugin_manager/startup_trace.h"

#include "plugin_manager/console_lines.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorl {
namespace {

class StartupTraceTest : public ::testing::Test {
protected:
    StartupTraceTest()
    {
        ConsoleLines::setPrinter([this](const QString& line) { lines.push_back(line); });
    }
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    std::vector<QString> lines;
};

TEST_F(StartupTraceTest, MarksShowElapsedAndDeltaRightAligned)
{
    clock->advanceMillis(5000);
    StartupTrace::begin(true);
    clock->advanceMillis(7);
    StartupTrace::mark(u"plugin InfoPlugin"_qs);
    clock->advanceMillis(1227);
    StartupTrace::mark(u"runApp"_qs);
    clock->advanceMillis(122222);
    StartupTrace::mark(u"late"_qs);
    // The elapsed times add up: 7, then 7 + 1227 = 1234, then 1234 + 122222 = 123456. Numbers are
    // padded to five places, and longer ones are printed in full. The wall time includes the 5000
    // ms that passed before tracing began.
    EXPECT_EQ(lines, (std::vector<QString>{
                         u"[startup] t0 wall=1767225605000"_qs,
                         u"[startup] +    7 ms  (    7)  plugin InfoPlugin"_qs,
                         u"[startup] + 1234 ms  ( 1227)  runApp"_qs,
                         u"[startup] +123456 ms  (122222)  late"_qs,
                     }));
}

TEST_F(StartupTraceTest, NothingPrintsWhileTracingIsOff)
{
    StartupTrace::mark(u"before begin"_qs);
    StartupTrace::begin(false);
    clock->advanceMillis(10);
    StartupTrace::mark(u"off"_qs);
    EXPECT_TRUE(lines.empty());
    clock->advanceMillis(500);
    StartupTrace::begin(true);
    clock->advanceMillis(3);
    StartupTrace::mark(u"on"_qs);
    // Shows 3 and not 513, as the 10 and 500 ms before the second begin do not count.
    EXPECT_EQ(lines.back(), u"[startup] +    3 ms  (    3)  on"_qs) << "begin restarts the clock";
}

TEST_F(StartupTraceTest, OnlyExactlyOneEnablesTracing)
{
    // A null value stands for an unset variable, which is tested apart from an empty one.
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{"1", true}, {"true", false}, {"01", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases) {
        if (c.value)
            ::setenv("QUORL_STARTUP_TRACE", c.value, 1);
        else
            ::unsetenv("QUORL_STARTUP_TRACE");
        EXPECT_EQ(StartupTrace::enabledByEnvironment(), c.enabled) << (c.value ? c.value : "unset");
    }
    ::unsetenv("QUORL_STARTUP_TRACE");
}

} // namespace
} // namespace quorl
