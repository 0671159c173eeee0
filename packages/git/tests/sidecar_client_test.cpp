// The engine client against a scripted engine on a fake clock.

#include "git/sidecar_client.h"
#include "git/testing/scripted_sidecar.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using git_testing::ScriptedSidecars;

struct Outcome {
    std::optional<GitResult> result;
    GitCompletion sink()
    {
        return [this](GitResult r) { result = std::move(r); };
    }
    GitErrorCode code() const
    {
        return result && !*result ? result->error().code : GitErrorCode::unknown;
    }
    QString message() const { return result && !*result ? result->error().message : QString(); }
};

class SidecarClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    ScriptedSidecars sidecars;
    std::vector<GitEngineEventKind> events;
    QStringList stderrLines;
    std::unique_ptr<SidecarClient> client = makeClient();

    std::unique_ptr<SidecarClient> makeClient()
    {
        SidecarClient::Options options;
        options.startProcess = sidecars.starter();
        options.onEvent = [this](GitEngineEventKind kind) { events.push_back(kind); };
        options.onStderr = [this](const QString& line) { stderrLines.append(line); };
        return std::make_unique<SidecarClient>(u"/opt/quorl/bin/quorl-git"_qs, options);
    }
    Value request(int index) { return *decodeJson(sidecars.last().written().at(index)); }
    std::int64_t idOf(int index) { return request(index).toMap()->value(u"id"_qs).toInt(); }
    // Starts the engine with a hello and answers nothing.
    void startEngine()
    {
        Outcome ping;
        client->call(u"ping"_qs, std::nullopt, Value::map(), ping.sink());
        sidecars.last().hello();
        clock->flush();
        sidecars.last().printLine(R"({"id":)" + QByteArray::number(idOf(0)) +
                                  R"(,"ok":true,"result":{}})");
        clock->flush();
        ASSERT_TRUE(ping.result && *ping.result);
    }
};

TEST_F(SidecarClientTest, ConcurrentFirstCallsShareOneStartAndGoOutAfterTheHello)
{
    Outcome a, b;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), a.sink());
    client->call(u"log"_qs, u"/r"_qs, Value::map(), b.sink());
    ASSERT_EQ(sidecars.started.size(), 1u);
    EXPECT_TRUE(sidecars.last().written().isEmpty());
    sidecars.last().hello();
    ASSERT_EQ(sidecars.last().written().size(), 2);
    EXPECT_EQ(sidecars.last().written()[0], uR"({"id":1,"op":"status","repo":"/r","args":{}})"_qs);
    EXPECT_EQ(idOf(1), 2);
    sidecars.last().printLine(R"({"id":2,"ok":true,"result":5})");
    sidecars.last().printLine(R"({"id":1,"ok":false})");
    EXPECT_FALSE(a.result) << "completions never run inside the engine's output";
    clock->flush();
    ASSERT_TRUE(b.result && *b.result);
    EXPECT_EQ((*b.result)->toMap()->value(u"value"_qs), Value(5));
    EXPECT_EQ(a.code(), GitErrorCode::internal);
    EXPECT_EQ(a.message(), u"the engine failed without saying why"_qs);
    EXPECT_EQ(events, std::vector{GitEngineEventKind::started});
}

TEST_F(SidecarClientTest, AConfigurationTakesTheFirstIdAfterEveryStart)
{
    Outcome configured, call;
    client->configure(GitEngineConfig{std::nullopt, GitIdentity{u"A"_qs, u"a@x"_qs}},
                      configured.sink());
    clock->flush();
    ASSERT_TRUE(configured.result && *configured.result);
    client->call(u"status"_qs, u"/r"_qs, Value::map(), call.sink());
    sidecars.last().hello();
    ASSERT_EQ(sidecars.last().written().size(), 1);
    EXPECT_EQ(
        sidecars.last().written()[0],
        uR"({"id":1,"op":"configure","args":{"ssh":null,"identity":{"name":"A","email":"a@x"}}})"_qs);
    sidecars.last().printLine(R"({"id":1,"ok":true,"result":{}})");
    clock->flush();
    ASSERT_EQ(sidecars.last().written().size(), 2);
    EXPECT_EQ(idOf(1), 2);
}

TEST_F(SidecarClientTest, AProtocolMismatchIsNotACrash)
{
    Outcome call;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), call.sink());
    sidecars.last().hello(2);
    clock->flush();
    EXPECT_EQ(call.code(), GitErrorCode::engineVersionMismatch);
    EXPECT_EQ(call.message(),
              u"/opt/quorl/bin/quorl-git speaks protocol 2, this editor speaks 1"_qs);
    EXPECT_EQ(call.result->error().detail.toMap()->value(u"expected"_qs), Value(1));
    EXPECT_TRUE(sidecars.last().killed());
    EXPECT_TRUE(events.empty());
}

TEST_F(SidecarClientTest, ASilentEngineIsKilledAfterFiveSecondsAndTheNextCallStartsAgain)
{
    Outcome first;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), first.sink());
    clock->advanceMillis(4999);
    EXPECT_FALSE(first.result);
    clock->advanceMillis(1);
    EXPECT_EQ(first.code(), GitErrorCode::engineCrashed);
    EXPECT_EQ(first.message(), u"/opt/quorl/bin/quorl-git said nothing within 5s"_qs);
    EXPECT_TRUE(sidecars.last().killed());
    Outcome second;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), second.sink());
    EXPECT_EQ(sidecars.started.size(), 2u);

    sidecars.last().exit(3);
    clock->flush();
    EXPECT_EQ(second.message(), u"/opt/quorl/bin/quorl-git exited with 3 before saying hello"_qs);
}

TEST_F(SidecarClientTest, ThreeCrashesInAMinuteStopRestartsUntilTheFirstIsOld)
{
    for (int i = 0; i < 3; ++i) {
        startEngine();
        Outcome waiting;
        client->call(u"status"_qs, u"/r"_qs, Value::map(), waiting.sink());
        sidecars.last().printError("fatal: boom\n");
        sidecars.last().exit(134);
        clock->flush();
        EXPECT_EQ(waiting.code(), GitErrorCode::engineCrashed);
        EXPECT_EQ(waiting.message(), u"the git engine exited with 134 during status"_qs);
        EXPECT_TRUE(waiting.result->error().detail.toMap()->contains(u"stderr"_qs));
        clock->advanceMillis(10000);
    }
    Outcome refused;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), refused.sink());
    clock->flush();
    EXPECT_EQ(refused.code(), GitErrorCode::engineCrashed);
    EXPECT_EQ(refused.message(),
              u"the git engine crashed 3 times in the last 60s and was not restarted"_qs);
    EXPECT_EQ(sidecars.started.size(), 3u);
    clock->advanceMillis(31000);
    Outcome again;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), again.sink());
    EXPECT_EQ(sidecars.started.size(), 4u);
    EXPECT_EQ(stderrLines.size(), 3);
    sidecars.last().hello();
    EXPECT_EQ(events.back(), GitEngineEventKind::started);
}

TEST_F(SidecarClientTest, ATimedOutRequestIsCancelledThenFailsAndTheEngineIsKilled)
{
    startEngine();
    Outcome slow, other;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), slow.sink());
    client->call(u"fetch"_qs, u"/r"_qs, Value::map(), other.sink());
    const std::int64_t slowId = idOf(1);
    clock->advanceMillis(120000);
    const Value cancel = request(3);
    EXPECT_EQ(cancel.toMap()->value(u"op"_qs), Value(u"cancel"_qs));
    EXPECT_EQ(cancel.toMap()->value(u"args"_qs).toMap()->value(u"target"_qs), Value(slowId));
    clock->advanceMillis(2000);
    EXPECT_EQ(slow.code(), GitErrorCode::timeout);
    EXPECT_EQ(slow.message(), u"status did not finish within 120s and did not stop when asked"_qs);
    clock->flush();
    EXPECT_EQ(other.code(), GitErrorCode::engineCrashed);
    EXPECT_EQ(events.back(), GitEngineEventKind::crashed);
}

TEST_F(SidecarClientTest, AnEngineThatAnswersTheCancelInTimeGivesItsOwnAnswer)
{
    startEngine();
    Outcome slow;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), slow.sink());
    const QByteArray id = QByteArray::number(idOf(1));
    clock->advanceMillis(121000);
    sidecars.last().printLine(
        R"({"id":)" + id +
        R"(,"ok":false,"error":{"code":"cancelled","message":"stopped","detail":{}}})");
    clock->advanceMillis(2000);
    EXPECT_EQ(slow.code(), GitErrorCode::cancelled);
    EXPECT_FALSE(sidecars.last().killed());
}

TEST_F(SidecarClientTest, UnreadableLinesAreIgnoredAndStderrKeepsItsNewestFifty)
{
    startEngine();
    Outcome call;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), call.sink());
    sidecars.last().print("\n   \nnot json\n{\"id\":\"x\",\"ok\":true}\n");
    for (int i = 0; i < 60; ++i)
        sidecars.last().printError("line " + QByteArray::number(i) + "\n");
    sidecars.last().printLine(
        R"({"id":2,"ok":false,"error":{"code":"weird_code","message":"m","detail":{"k":1}}})");
    clock->flush();
    EXPECT_EQ(call.code(), GitErrorCode::unknown);
    const Value detail = call.result->error().detail;
    EXPECT_EQ(detail.toMap()->value(u"k"_qs), Value(1));
    const ValueList& tail = *detail.toMap()->value(u"stderr"_qs).toList();
    ASSERT_EQ(tail.size(), 50u);
    EXPECT_EQ(tail.front(), Value(u"line 10"_qs));
    EXPECT_EQ(stderrLines.size(), 60);

    sidecars.last().printError("fatal: https://alice:s3cret@example.com/r.git refused\n");
    EXPECT_EQ(stderrLines.last(), u"fatal: https://example.com/r.git refused"_qs);
}

TEST_F(SidecarClientTest, AnOutputLinePastTheLimitKillsTheEngine)
{
    startEngine();
    Outcome call;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), call.sink());
    sidecars.last().print(QByteArray(SidecarClient::kMaxOutputLineBytes + 1, 'x'));
    clock->flush();
    EXPECT_TRUE(sidecars.last().killed());
    EXPECT_EQ(call.code(), GitErrorCode::engineCrashed);
}

TEST_F(SidecarClientTest, StartFailuresAndDisposal)
{
    sidecars.failStart = true;
    Outcome missing;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), missing.sink());
    clock->flush();
    EXPECT_EQ(missing.code(), GitErrorCode::engineMissing);
    EXPECT_EQ(missing.message(), u"cannot start /opt/quorl/bin/quorl-git: no such file"_qs);

    bool disposed = false;
    client->dispose([&] { disposed = true; });
    clock->flush();
    EXPECT_TRUE(disposed) << "no engine runs: dispose returns at once";
    Outcome after;
    client->call(u"status"_qs, u"/r"_qs, Value::map(), after.sink());
    clock->flush();
    EXPECT_EQ(after.message(), u"the git engine was shut down"_qs);
}

TEST_F(SidecarClientTest, DisposeKillsAnEngineThatIgnoresShutdownWithinTheLimits)
{
    startEngine();
    bool disposed = false;
    client->dispose([&] { disposed = true; });
    EXPECT_EQ(request(1).toMap()->value(u"op"_qs), Value(u"shutdown"_qs));
    clock->advanceMillis(3999);
    EXPECT_FALSE(disposed);
    clock->advanceMillis(1);
    clock->flush();
    EXPECT_TRUE(sidecars.last().killed());
    EXPECT_TRUE(disposed);
    EXPECT_EQ(events.back(), GitEngineEventKind::exited);
}

TEST_F(SidecarClientTest, ARequestCanBeAwaited)
{
    std::optional<GitResult> seen;
    Task<GitResult> task = client->request(u"status"_qs, u"/r"_qs, Value::map());
    auto done = std::move(task).then([&](GitResult result) { seen = std::move(result); });
    sidecars.last().hello();
    sidecars.last().printLine(R"({"id":1,"ok":true,"result":{"branch":"main"}})");
    EXPECT_FALSE(seen);
    clock->flush();
    ASSERT_TRUE(seen && *seen);
    EXPECT_EQ((*seen)->toMap()->value(u"branch"_qs), Value(u"main"_qs));
}

TEST_F(SidecarClientTest, TimeLimits)
{
    EXPECT_EQ(SidecarClient::timeoutFor(u"clone"_qs), Duration::fromSeconds(300));
    EXPECT_EQ(SidecarClient::timeoutFor(u"push"_qs), Duration::fromSeconds(300));
    EXPECT_EQ(SidecarClient::timeoutFor(u"status"_qs), Duration::fromSeconds(120));
    EXPECT_EQ(SidecarClient::timeoutFor(u"configure"_qs), Duration::fromSeconds(10));
}

} // namespace
} // namespace quorl
