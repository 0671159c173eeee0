/*
 * Drives a whole EngineHost from the main thread with real engines, ports and child processes. The
 * fixture builds options whose plug-ins, windows, log and process exit merely record, so even a
 * full exit leaves the test running. Each engine runs engineMain, which installs a method handler
 * and a cleanup step and may serve a named port. Tests send commands through call, which keeps the
 * main loop going until the answer is there, then end engines and compare the journal, the log and
 * the fixture's fields. The journal is shared by all engines, while EngineLocal exists once per
 * engine.
 */
#include "engine_host/engine_host.h"

#include "child_spawn.h"
#include "engine_host/engine_messenger.h"
#include "engine_host/engine_ports.h"
#include "engine_host/message_port.h"
#include "engine_host/method_channel.h"
#include "engine_host/platform_messenger.h"
#include "engine_host/port_registry.h"
#include "event_loop.h"

#include "base/value_text.h"

#include "engine/engine_context.h"

#include <gtest/gtest.h>

#include <QThread>

#include <csignal>
#include <mutex>
#include <thread>

namespace quorl {
namespace {

using testing::childRuns;
using testing::reap;
using testing::runUntil;
using testing::spawnChild;

// What the engines report, from their threads, to the test on the main thread.
class Journal {
public:
    void add(const QString& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    }
    // Answers a copy, so the caller can search it without the lock while engines go on adding
    // lines.
    std::vector<QString> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Takes no lock itself: lines() does, and the mutex is not recursive, so holding it here would
    // deadlock.
    bool contains(const QString& line) const
    {
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::ptrdiff_t indexOf(const QString& line) const
    {
        const auto all = lines();
        auto it = std::find(all.begin(), all.end(), line);
        return it == all.end() ? -1 : it - all.begin();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_lines;
};

// A function-local static is created once even when several engine threads ask for it first. It
// outlives the single test, so the fixture clears it.
Journal& journal()
{
    static Journal instance;
    return instance;
}

// Per-engine state: if two engines shared it, the counts below would add up.
struct EngineLocal {
    // Raised by the plug-ins "first" and "second"; "broken" throws without counting, so a sound
    // engine ends up with 2.
    int registrations = 0;
    QString owner;
    std::vector<std::int64_t> sequence;
    // Keeps the reply to "hold" unanswered until the engine's state is destroyed; dropping it then
    // is what answers the caller.
    MethodReply held;
    std::unique_ptr<MessagePort> inbox;
    // Ports that have to go on receiving after the function that made them has returned.
    std::vector<std::unique_ptr<MessagePort>> sessions;
    std::vector<Value> received;
};

// Needs a current engine, so it belongs in code that an engine runs: its plug-ins, entry point,
// handlers and steps. The test body uses call instead.
EngineLocal& local()
{
    return EngineContext::require().slot<EngineLocal>();
}

// Turns an answer into one line for comparison. An error is its code, message and details with
// blanks between: E_FAIL, failed and why give "error E_FAIL failed why".
QString describe(const MethodResponse& response)
{
    switch (response.kind()) {
    case MethodResponse::Kind::Success:
        return u"value " + valueToText(response.value());
    case MethodResponse::Kind::Error:
        return u"error " + response.error().code + u' ' + response.error().message + u' ' +
               valueToText(response.error().details);
    case MethodResponse::Kind::NotImplemented:
        return QStringLiteral("not implemented");
    }
    return {};
}

// The line is taken by value, so the coroutine owns its text however late the step runs.
Task<Result<void>> recordStep(QString line)
{
    journal().add(line);
    co_return Result<void>();
}

// Outlasts its limit; still ends before the engine does, so nothing is left behind.
Task<Result<void>> slowStep(std::int64_t ms, QString line)
{
    auto pause = delay(Duration::fromMilliseconds(ms));
    co_await std::move(pause);
    journal().add(line);
    co_return Result<void>();
}

// Calls the platform's test channel with all three outcomes and answers what came back.
Task<> callPlatform(MethodReply reply)
{
    MethodChannel echo(QStringLiteral("test/echo"));
    MethodChannel nobody(QStringLiteral("test/nobody"));
    QStringList answers;
    // Each call is awaited before the next one is made, so the joined answers have a fixed order.
    auto value = echo.invokeMethod(QStringLiteral("echo"), Value(7));
    answers << describe(co_await std::move(value));
    auto error = echo.invokeMethod(QStringLiteral("fail"), Value(QStringLiteral("why")));
    answers << describe(co_await std::move(error));
    auto unknown = echo.invokeMethod(QStringLiteral("unknown"));
    answers << describe(co_await std::move(unknown));
    // No handler is set for this channel, unlike the call before, which reaches a handler that
    // does not know the method. Both must come back the same.
    auto missing = nobody.invokeMethod(QStringLiteral("anything"));
    answers << describe(co_await std::move(missing));
    reply.success(Value(answers.join(u" | ")));
}

// Introduces this engine to the owner registered under the name. It sends a fresh port for the
// answer along with its own control port, and the method call is answered when the owner's hello
// arrives on that fresh port.
Task<> attachToOwner(QString ownerName, MethodReply reply)
{
    std::optional<PortAddress> owner = PortRegistry::lookup(ownerName);
    if (!owner) {
        reply.error(QStringLiteral("no_owner"));
        co_return;
    }
    auto answers = std::make_unique<MessagePort>();
    // The port's handler outlives this coroutine, so the reply moves to shared storage that the
    // handler keeps alive.
    auto pending = std::make_shared<MethodReply>(std::move(reply));
    answers->setHandler([pending](const Value& message) {
        // A reply may be answered once; a further message on this port is ignored.
        if (pending->isPending())
            pending->success(Value(message.toList()->at(0).toString()));
    });
    (void)owner->send(Value::list(
        {Value(QStringLiteral("attach")), answers->address().toValue(), controlPort().toValue()}));
    // Without this the port would be destroyed on return and the hello would have nowhere to go.
    local().sessions.push_back(std::move(answers));
}

// Calls the platform's "slow", whose answer arrives only after this engine has ended. (A callback
// rather than a coroutine: a coroutine still waiting when its engine ends is never resumed.)
void callSlow()
{
    EngineMessenger::current().invokeMethod(QStringLiteral("test/echo"), QStringLiteral("slow"), {},
                                            [](const MethodResponse& response) {
                                                journal().add(u"slow answered in " + local().owner +
                                                              u": " + describe(response));
                                            });
}

// Commands for the engine under test. A branch answers at once, or moves the reply on to a
// coroutine or into local() to be answered later.
void handleEngineCall(const MethodCall& call, MethodReply reply)
{
    const QString& method = call.method;
    if (method == u"whoami") {
        reply.success(Value(local().owner + u' ' + QString::number(local().registrations)));
    } else if (method == u"fail") {
        reply.error(QStringLiteral("E_ENGINE"), QStringLiteral("engine says no"), call.arguments);
    } else if (method == u"seq") {
        local().sequence.push_back(call.arguments.toInt());
        reply.success(call.arguments);
    } else if (method == u"hold") {
        local().held = std::move(reply);
    } else if (method == u"callPlatform") {
        (void)callPlatform(std::move(reply));
    } else if (method == u"spawn") {
        // Only an argument of true asks for a child that ignores the terminate signal. The type is
        // checked first, since most callers pass no argument.
        const pid_t pid = spawnChild(call.arguments.isBool() && call.arguments.toBool());
        // Files the child under the engine that runs this handler, which decides whose end will
        // stop it.
        Result<void> tracked = ChildProcesses::trackForCurrentEngine(pid);
        tracked ? reply.success(Value(std::int64_t(pid))) : reply.error(tracked.error().message);
    } else if (method == u"attach") {
        (void)attachToOwner(call.arguments.toString(), std::move(reply));
    } else if (method == u"burst") {
        // Sends 0 to 999 without waiting for the owner. When the name is unknown the loop does
        // nothing and the call still succeeds.
        std::optional<PortAddress> owner = PortRegistry::lookup(call.arguments.toString());
        for (int i = 0; owner && i < 1000; ++i)
            (void)owner->send(Value::list({Value(QStringLiteral("msg")), Value(i)}));
        reply.success();
    } else if (method == u"received") {
        ValueList items(local().received.begin(), local().received.end());
        reply.success(Value::list(std::move(items)));
    } else if (method == u"hang") {
        // With a 300 ms budget and 200 ms for any step: "hang" is given up at 300 ms and
        // "after" still gets its 200 ms.
        EngineShutdown::current().addStep(QStringLiteral("hang"), [name = local().owner] {
            // 450 ms is longer than the whole 300 ms budget, so this step cannot finish in time.
            return slowStep(450, u"hang ended late in " + name);
        });
        // The name is copied when the step is added, so the step does not have to reach for
        // local() while the engine shuts down.
        EngineShutdown::current().addStep(QStringLiteral("after"), [name = local().owner] {
            return slowStep(180, u"after " + name);
        });
        reply.success();
    } else if (method == u"callSlow") {
        callSlow();
        reply.success();
    } else if (method == u"end") {
        // This is a request and not the end itself: the success after it still reaches the caller,
        // as the dropped-answer test expects.
        requestEngineEnd();
        reply.success();
    }
    // Anything else: the reply is dropped, which answers "not implemented".
}

// Makes this engine the one others find by name. Its inbox takes two shapes of message: ["msg",
// value], which is stored in order of arrival, and the attach request that attachToOwner sends.
void serveAsOwner(const QString& name)
{
    EngineLocal& state = local();
    // Kept in the engine's state because the port has to receive long after the entry point has
    // returned.
    state.inbox = std::make_unique<MessagePort>();
    state.inbox->setHandler([](const Value& message) {
        const ValueList& items = *message.toList();
        if (items.at(0).toString() == u"msg") {
            local().received.push_back(items.at(1));
            return;
        }
        // ["attach", replyPort, controlPort]: a session port that hears of the window's end.
        const PortAddress reply = *PortAddress::fromValue(items.at(1));
        const PortAddress control = *PortAddress::fromValue(items.at(2));
        auto session = std::make_unique<MessagePort>();
        session->setHandler([](const Value& notice) {
            // The exit notice arrives as a null value on the session port.
            if (notice.isNull())
                journal().add(u"exit notice in " + local().owner);
        });
        (void)addExitListener(control, session->address());
        // The listener is requested before the hello goes out. Once a window's attach call is
        // answered, its end is therefore already being watched for.
        local().sessions.push_back(std::move(session));
        (void)reply.send(Value::list({Value(QStringLiteral("hello"))}));
    });
    // Registration fails when the name is in use. The journal line lets a test wait for that
    // outcome.
    if (!PortRegistry::registerPort(state.inbox->address(), name))
        journal().add(u"name taken: " + name);
}

Task<> engineMain(EngineStart start)
{
    // Set first, because the handler and the steps below use the name to tell the engines apart.
    local().owner = start.name;
    // Includes the count of registrations so far, which shows whether the plug-ins ran before the
    // entry point.
    journal().add(u"entry " + start.name + u" after " + QString::number(local().registrations) +
                  u" registrations, arguments " + start.arguments.join(u',') + u", window " +
                  start.windowArgument.value_or(QStringLiteral("none")));
    MethodChannel(QStringLiteral("test/engine")).setMethodCallHandler(handleEngineCall);
    // The step holds its own copy of the name, as start is gone once this coroutine has finished.
    EngineShutdown::current().addStep(
        QStringLiteral("record"), [name = start.name] { return recordStep(u"cleanup " + name); });
    // Both entry points run this function and differ only here. value(0) gives an empty name
    // instead of failing when there are no arguments.
    if (start.entryPoint == u"owner")
        serveAsOwner(start.arguments.value(0));
    // Nothing is awaited above, so this statement is what makes the function a coroutine. The
    // engine goes on serving calls after it.
    co_return;
}

// Stands for a real window and reports its own destruction, so closedWindows lists the engines in
// the order in which the host let go of their windows.
class FakeWindow final : public EngineWindow {
public:
    explicit FakeWindow(std::vector<EngineId>* closed, EngineId engine)
        : m_closed(closed)
        , m_engine(engine)
    {}
    ~FakeWindow() override { m_closed->push_back(m_engine); }

private:
    // Points into the fixture. That holds because every host is a local of a test body and is
    // destroyed before the fixture.
    std::vector<EngineId>* m_closed;
    EngineId m_engine;
};

class EngineHostTest : public ::testing::Test {
protected:
    EngineHostTest() { journal().clear(); }

    // The callbacks capture this fixture, so a host built from these options must not outlive it.
    // Tests change single fields before they hand the options to the host.
    EngineHost::Options options()
    {
        EngineHost::Options o;
        o.entryPoints = {{QStringLiteral("window"), engineMain},
                         {QStringLiteral("owner"), engineMain}};
        // The throwing plug-in stands between two sound ones: if its exception ended the
        // registration, "second" would never run and the count would stay at 1.
        o.enginePlugins = {
            {QStringLiteral("first"),
             [](const EngineStart& start) {
                 ++local().registrations;
                 journal().add(u"first in " + start.name);
             }},
            {QStringLiteral("broken"),
             [](const EngineStart&) { throw std::runtime_error("cannot register"); }},
            {QStringLiteral("second"),
             [](const EngineStart& start) {
                 ++local().registrations;
                 journal().add(u"second in " + start.name);
             }},
        };
        // The same check on the platform side, with the throwing plug-in first, so a working echo
        // channel proves that the failure was contained.
        o.platformPlugins = {
            {QStringLiteral("native broken"),
             [](PlatformPluginRegistrar&) { throw std::runtime_error("no device"); }},
            {QStringLiteral("echo"), [this](PlatformPluginRegistrar& registrar) {
                 // Plug-ins register once for each engine, so every handler remembers the engine
                 // it was made for and can compare it with the one named in the call.
                 const EngineId engine = registrar.engine().id;
                 registrar.messenger().setMethodCallHandler(
                     QStringLiteral("test/echo"),
                     [this, engine](const MethodCall& call, MethodReply reply) {
                         EXPECT_EQ(call.engine, engine) << "calls carry the calling engine";
                         echoCalls.push_back(call.engine);
                         // A method that matches no branch leaves the reply to be dropped, and the
                         // engine hears "not implemented".
                         if (call.method == u"echo")
                             reply.success(call.arguments);
                         else if (call.method == u"fail")
                             reply.error(QStringLiteral("E_FAIL"), QStringLiteral("failed"),
                                         call.arguments);
                         else if (call.method == u"slow")
                             held = std::move(reply);
                     });
             }}};
        o.createWindow = [this](EngineHost&, const EngineStart& start) {
            return std::make_unique<FakeWindow>(&closedWindows, start.id);
        };
        // Off by default, so that a signal to the test program keeps its normal effect; the SIGINT
        // test turns it on.
        o.exit.watchSignals = false;
        // Replaces the real exit, which would end the test program. The journal line gives the
        // exit a place among the cleanup lines, and the code is what tests wait for.
        o.exit.exitProcess = [this](int code) {
            journal().add(QStringLiteral("exit"));
            exitCode = code;
        };
        // Keeps the tag in brackets before the message, as in "[exit] SIGINT".
        o.log = [this](LogLevel, QStringView tag, const QString& message) {
            std::lock_guard lock(logMutex);
            log.push_back(u'[' + tag.toString() + u"] " + message);
        };
        return o;
    }

    // Starts an engine with a window when a window argument is given, and without one for
    // std::nullopt. A failure is reported to the test and answered with 0.
    EngineId start(EngineHost& host, const QString& entry, std::optional<QString> window,
                   QStringList arguments = {})
    {
        Result<EngineId> id =
            host.startEngine({entry, arguments, std::move(window), QString(), nullptr});
        EXPECT_TRUE(id);
        return id ? *id : 0;
    }

    // Calls the engine's test channel from the platform and waits for the answer.
    MethodResponse call(EngineHost& host, EngineId engine, const QString& method,
                        Value arguments = {}, const QString& channel = u"test/engine"_qs)
    {
        std::optional<MethodResponse> answer;
        // The messenger is used without a check, so the engine must still be running.
        host.messenger(engine)->invokeMethod(channel, method, arguments,
                                             [&](const MethodResponse& r) { answer = r; });
        // The answer arrives through the main loop, so blocking here without running the loop
        // would never see it.
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        return answer.value_or(MethodResponse::notImplemented());
    }

    // Matches part of a line, so tests need not know the tag or any measured times.
    bool logContains(const QString& part)
    {
        std::lock_guard lock(logMutex);
        return std::any_of(log.begin(), log.end(),
                           [&](const QString& line) { return line.contains(part); });
    }

    std::vector<EngineId> closedWindows;
    std::vector<EngineId> echoCalls;
    // The platform's reply to "slow", kept back until the test decides to answer it.
    MethodReply held;
    std::optional<int> exitCode;
    // Guards the log alone. The other fields have no lock, so whatever touches them has to stay on
    // the test's thread.
    std::mutex logMutex;
    std::vector<QString> log;
};

TEST_F(EngineHostTest, ThreeEnginesShareNoStateAndStartInOrder)
{
    EngineHost host(options());
    const EngineId one = start(host, u"window"_qs, u"{\"projectPath\":\"/p/one\"}"_qs, {u"-v"_qs});
    const EngineId two = start(host, u"window"_qs, QString());
    const EngineId owner = start(host, u"owner"_qs, std::nullopt, {u"test.owner.state"_qs});
    // Three engines with three lines each: first, second and entry. The broken plug-ins write to
    // the log and not to the journal.
    ASSERT_TRUE(runUntil([&] { return journal().lines().size() >= 9; }));

    const QString oneName = host.start(one)->name;
    EXPECT_EQ(call(host, one, u"whoami"_qs).value(), Value(oneName + u" 2"));
    EXPECT_EQ(call(host, two, u"whoami"_qs).value(), Value(host.start(two)->name + u" 2"))
        << "each engine counted only its own registrations";
    EXPECT_EQ(call(host, owner, u"whoami"_qs).value(), Value(host.start(owner)->name + u" 2"));

    // Registration order, each plug-in in its own guard, all before the entry point.
    EXPECT_LT(journal().indexOf(u"first in " + oneName),
              journal().indexOf(u"second in " + oneName));
    // The second text must match in full: a missing line has index -1, which fails the comparison
    // as well.
    EXPECT_LT(journal().indexOf(u"second in " + oneName),
              journal().indexOf(u"entry " + oneName +
                                u" after 2 registrations, arguments -v, window "
                                u"{\"projectPath\":\"/p/one\"}"));
    EXPECT_TRUE(journal().contains(u"entry " + host.start(owner)->name +
                                   u" after 2 registrations, arguments test.owner.state, "
                                   u"window none"));
    EXPECT_TRUE(logContains(u"registering broken in " + oneName + u" failed: cannot register"));
    EXPECT_TRUE(logContains(u"registering native broken with " + oneName + u" failed: no device"));

    // Calls the host directly because the start helper would count the refusal as a failure.
    EXPECT_FALSE(host.startEngine({u"nosuch"_qs, {}, std::nullopt, QString(), nullptr}));
}

TEST_F(EngineHostTest, EnginesCallThePlatformWithAllThreeOutcomes)
{
    EngineHost host(options());
    const EngineId one = start(host, u"window"_qs, QString());
    const EngineId two = start(host, u"window"_qs, QString());
    const QString expected = u"value 7 | error E_FAIL failed why | not implemented | "
                             u"not implemented"_qs;
    EXPECT_EQ(call(host, one, u"callPlatform"_qs).value(), Value(expected));
    EXPECT_EQ(call(host, two, u"callPlatform"_qs).value(), Value(expected));
    // Three entries per engine, for echo, fail and unknown; the call to test/nobody reaches no
    // handler. Those of the first engine come first because call waits for its answer.
    EXPECT_EQ(echoCalls, (std::vector<EngineId>{one, one, one, two, two, two}));
}

TEST_F(EngineHostTest, ThePlatformCallsEnginesWithAllThreeOutcomes)
{
    EngineHost host(options());
    const EngineId engine = start(host, u"window"_qs, QString());
    EXPECT_TRUE(call(host, engine, u"whoami"_qs).isSuccess());
    const MethodResponse error = call(host, engine, u"fail"_qs, Value(5));
    ASSERT_TRUE(error.isError());
    // The 5 is the call's own argument, handed back as the error's details.
    EXPECT_EQ(describe(error), u"error E_ENGINE engine says no 5"_qs);
    EXPECT_TRUE(call(host, engine, u"unknown"_qs).isNotImplemented());
    // Here the channel has no handler at all, while the line above tests a handler that does not
    // know the method.
    EXPECT_TRUE(call(host, engine, u"whoami"_qs, {}, u"test/unclaimed"_qs).isNotImplemented());
}

TEST_F(EngineHostTest, CallsArriveInOrderAndEachIsAnsweredOnce)
{
    EngineHost host(options());
    const EngineId engine = start(host, u"window"_qs, QString());
    std::vector<std::int64_t> answers;
    // All 500 calls go out before the first answer is awaited, so many are under way at once.
    for (int i = 0; i < 500; ++i) {
        host.messenger(engine)->invokeMethod(
            u"test/engine"_qs, u"seq"_qs, Value(i),
            [&](const MethodResponse& r) { answers.push_back(r.value().toInt()); });
    }
    ASSERT_TRUE(runUntil([&] { return answers.size() == 500; }));
    // A lost, repeated or swapped answer would put a wrong number at some index, so this checks
    // the order and the single answer together.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(answers[i], i);
}

TEST_F(EngineHostTest, AReplyDroppedWithItsEngineAnswersNotImplemented)
{
    EngineHost host(options());
    const EngineId engine = start(host, u"window"_qs, QString());
    // Keeps one window open, as the end of the last one would start the exit of the process.
    const EngineId other = start(host, u"window"_qs, QString());
    std::optional<MethodResponse> answer;
    host.messenger(engine)->invokeMethod(u"test/engine"_qs, u"hold"_qs, {},
                                         [&](const MethodResponse& r) { answer = r; });
    // The engine holds the reply, then ends without answering.
    ASSERT_TRUE(call(host, engine, u"whoami"_qs).isSuccess());
    // Calls arrive in order, so the answer to whoami shows that the engine has already taken the
    // held reply.
    host.endEngine(engine);
    // The answer and the end of the engine are separate events, so the test waits for both.
    ASSERT_TRUE(runUntil([&] { return answer.has_value() && !host.isRunning(engine); }));
    EXPECT_TRUE(answer->isNotImplemented());
    EXPECT_FALSE(exitCode) << "ending one engine never ends the process";
    EXPECT_TRUE(host.isRunning(other));
}

TEST_F(EngineHostTest, AnAnswerToAnEndedEngineIsDropped)
{
    EngineHost host(options());
    const EngineId engine = start(host, u"window"_qs, QString());
    // The engine calls the platform's "slow", which the platform holds.
    EXPECT_TRUE(call(host, engine, u"callSlow"_qs).isSuccess());
    // The engine's own call succeeds before the platform has necessarily seen "slow", so the test
    // waits until the reply is really held.
    ASSERT_TRUE(runUntil([&] { return held.isPending(); }));
    EXPECT_TRUE(call(host, engine, u"end"_qs).isSuccess());
    ASSERT_TRUE(runUntil([&] { return !host.isRunning(engine); }));
    held.success(Value(1)); // no engine to hear it: dropped, without touching what is gone
    EXPECT_FALSE(held.isPending());
    // Gives an answer that was queued by mistake the chance to be delivered before the journal is
    // checked.
    QCoreApplication::processEvents();
    for (const QString& line : journal().lines())
        EXPECT_FALSE(line.startsWith(u"slow answered")) << qPrintable(line);
}

TEST_F(EngineHostTest, PortsFindEachOtherByNameAndKeepOrder)
{
    EngineHost host(options());
    const QString name = u"test.owner.ports"_qs;
    const EngineId window = start(host, u"window"_qs, QString());
    const EngineId owner = start(host, u"owner"_qs, std::nullopt, {name});
    ASSERT_TRUE(runUntil([&] { return PortRegistry::lookup(name).has_value(); }));
    // Started only after the first owner holds the name; started together, either of them could
    // win it.
    const EngineId second = start(host, u"owner"_qs, std::nullopt, {name});
    ASSERT_TRUE(runUntil([&] { return journal().contains(u"name taken: " + name); }))
        << "a name is registered only while it is free";

    EXPECT_EQ(describe(call(host, window, u"attach"_qs, Value(name))), u"value hello"_qs);
    EXPECT_TRUE(call(host, window, u"burst"_qs, Value(name)).isSuccess());
    std::optional<Value> received;
    // The burst is answered once it is sent, not once it is received, so the owner is asked again
    // until it has all 1000. Each try waits for its own answer, which runs one runUntil inside
    // another.
    ASSERT_TRUE(runUntil([&] {
        const MethodResponse r = call(host, owner, u"received"_qs);
        if (r.value().toList()->size() == 1000)
            received = r.value();
        return received.has_value();
    }));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(received->toList()->at(i), Value(i));
    host.endEngine(second);
    ASSERT_TRUE(runUntil([&] { return !host.isRunning(second); }));
}

TEST_F(EngineHostTest, AnEngineThatEndsWithoutDetachingIsNoticed)
{
    EngineHost host(options());
    const QString name = u"test.owner.notice"_qs;
    const EngineId window = start(host, u"window"_qs, QString());
    const EngineId other = start(host, u"window"_qs, QString());
    const EngineId owner = start(host, u"owner"_qs, std::nullopt, {name});
    ASSERT_TRUE(runUntil([&] { return PortRegistry::lookup(name).has_value(); }));
    EXPECT_EQ(describe(call(host, window, u"attach"_qs, Value(name))), u"value hello"_qs);

    // The window never tells the owner that it leaves; the notice has to come from the end of its
    // engine.
    host.closeWindow(window);
    const QString notice = u"exit notice in " + host.start(owner)->name;
    // The owner's notice and the end of the window's engine may come in either order.
    ASSERT_TRUE(runUntil([&] { return journal().contains(notice) && !host.isRunning(window); }));
    EXPECT_EQ(closedWindows, std::vector<EngineId>{window});
    EXPECT_TRUE(host.isRunning(other));
    EXPECT_TRUE(host.isRunning(owner));
    EXPECT_FALSE(exitCode);

    host.endEngine(owner);
    ASSERT_TRUE(runUntil([&] { return !host.isRunning(owner); }));
    EXPECT_FALSE(PortRegistry::lookup(name)) << "the owner's name goes with its engine";
}

TEST_F(EngineHostTest, OneWindowClosingCleansUpOnlyItsEngineAndItsChildren)
{
    EngineHost host(options());
    const EngineId one = start(host, u"window"_qs, QString());
    const EngineId two = start(host, u"window"_qs, QString());
    const EngineId owner = start(host, u"owner"_qs, std::nullopt, {u"test.owner.children"_qs});
    // The pid travels back as the call's value, and by then the child is already tracked for its
    // engine.
    const pid_t childOfOne = pid_t(call(host, one, u"spawn"_qs).value().toInt());
    const pid_t childOfTwo = pid_t(call(host, two, u"spawn"_qs).value().toInt());
    const pid_t childOfOwner = pid_t(call(host, owner, u"spawn"_qs).value().toInt());
    const QString oneName = host.start(one)->name;
    const QString twoName = host.start(two)->name;
    const QString ownerName = host.start(owner)->name;

    host.closeWindow(one);
    ASSERT_TRUE(runUntil([&] { return !host.isRunning(one); }));
    EXPECT_TRUE(journal().contains(u"cleanup " + oneName));
    EXPECT_FALSE(journal().contains(u"cleanup " + twoName));
    // reap waits for the child to end. SIGTERM shows that the child was stopped by the sweep and
    // did not need to be killed.
    EXPECT_EQ(reap(childOfOne), SIGTERM);
    EXPECT_TRUE(childRuns(childOfTwo));
    EXPECT_TRUE(childRuns(childOfOwner));
    EXPECT_FALSE(exitCode);

    // The last window: every engine cleans up, one sweep, then the exit.
    host.closeWindow(two);
    // The owner is still running here, but it has no window and so does not hold up the exit; it
    // is ended along with the last window's engine.
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(host.engines().empty()) << "every engine ended before the exit";
    EXPECT_LT(journal().indexOf(u"cleanup " + twoName), journal().indexOf(u"exit"_qs));
    EXPECT_LT(journal().indexOf(u"cleanup " + ownerName), journal().indexOf(u"exit"_qs));
    EXPECT_EQ(reap(childOfTwo), SIGTERM);
    EXPECT_EQ(reap(childOfOwner), SIGTERM);
    // Three engines ran but only two had windows.
    EXPECT_EQ(closedWindows.size(), 2u);
    // The entry point is valid this time, so the refusal comes from the exit alone.
    EXPECT_FALSE(host.startEngine({u"window"_qs, {}, QString(), QString(), nullptr}))
        << "nothing starts while the process exits";
}

TEST_F(EngineHostTest, SigintReachesEveryEngineBeforeTheProcessExits)
{
    EngineHost::Options o = options();
    // Without the watcher, SIGINT would take its default action and end the test program.
    o.exit.watchSignals = true;
    EngineHost host(std::move(o));
    std::vector<QString> names;
    for (const auto& [entry, window] : std::vector<std::pair<QString, std::optional<QString>>>{
             {u"window"_qs, QString()}, {u"window"_qs, QString()}, {u"owner"_qs, std::nullopt}}) {
        const EngineId id = start(host, entry, window, {u"test.owner.sigint"_qs});
        // The entry point installs its handler and its cleanup step in one go, so an answer means
        // that the step is in place before the signal is sent.
        ASSERT_TRUE(call(host, id, u"whoami"_qs).isSuccess());
        names.push_back(host.start(id)->name);
    }
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    const std::ptrdiff_t exit = journal().indexOf(u"exit"_qs);
    for (const QString& name : names) {
        const std::ptrdiff_t cleanup = journal().indexOf(u"cleanup " + name);
        // A missing line has index -1, which would pass the order check below, so its presence is
        // checked first.
        EXPECT_GE(cleanup, 0) << qPrintable(name);
        EXPECT_LT(cleanup, exit) << qPrintable(name);
    }
    EXPECT_TRUE(host.engines().empty());
    EXPECT_TRUE(logContains(u"[exit] SIGINT"_qs));
}

TEST_F(EngineHostTest, AHangingStepLeavesTheLaterStepsTheirMinimum)
{
    EngineHost::Options o = options();
    o.exit.budget = Duration::fromMilliseconds(300);
    o.exit.minimumStep = Duration::fromMilliseconds(200);
    EngineHost host(std::move(o));
    const EngineId one = start(host, u"window"_qs, QString());
    const EngineId owner = start(host, u"owner"_qs, std::nullopt, {u"test.owner.hang"_qs});
    // The answer shows that both extra steps have been added before the exit is requested.
    ASSERT_TRUE(call(host, one, u"hang"_qs).isSuccess());
    const QString oneName = host.start(one)->name;
    const QString ownerName = host.start(owner)->name;
    host.requestExit(u"test"_qs);
    ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
    // The hanging step uses up all 300 ms of the budget. The 180 ms step can finish only because
    // the 200 ms minimum still applies to it.
    EXPECT_TRUE(journal().contains(u"after " + oneName))
        << "the step after the hanging one still ran";
    EXPECT_TRUE(journal().contains(u"cleanup " + oneName));
    // A hanging step in one engine must not cost another engine its cleanup.
    EXPECT_TRUE(journal().contains(u"cleanup " + ownerName));
    EXPECT_TRUE(logContains(oneName + u": hang did not finish within"));
}

} // namespace
} // namespace quorl
