// The pinned agent CLI from npm, started by our runner in a project prepared by our files, on a
// temporary home and without network: the model service's address refuses connections.

#include "agent_cli/cli_agent_plugin.h"
#include "agent_cli/cli_capabilities.h"
#include "agent_cli/cli_pty_runner.h"
#include "agent_cli/cli_sidechannel_tailer.h"
#include "agent_cli/cli_startup_wait.h"
#include "agent_cli/cli_workspace_files.h"
#include "agent_cli/tui_reader.h"

#include "agent_cli/tui_prompt_submitter.h"

#include "async/stream.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"
#include "fake_model_api.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString pinnedVersion = QStringLiteral("2.1.358");
const QString installFolder = QStringLiteral("/opt/quorl/agent-cli");
const QString executable =
    installFolder + QStringLiteral("/node_modules/@anthropic-ai/claude-code-linux-x64/claude");
const QString dummyKey = QStringLiteral("sk-ant-api03-quorl-test-key-000000000000000000000000");

// Why the pinned CLI cannot run here, or absent when it can.
std::optional<QString> notInstalledReason()
{
    QFile stamp(installFolder + QStringLiteral("/.installed"));
    if (QFileInfo(executable).isExecutable() && stamp.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(stamp.readAll()).trimmed() == pinnedVersion)
        return std::nullopt;
    QFile failed(installFolder + QStringLiteral("/failed"));
    if (failed.open(QIODevice::ReadOnly))
        return QString::fromUtf8(failed.readAll()).trimmed();
    return QStringLiteral("no executable at ") + executable;
}

// With QUORL_RECORD_AGENT_CLI=1 the raw output of a case is kept as a fixture of this CLI version,
// for the screen reader's tests (tests/recorded/<version>/<name>.raw).
void recordScreens(const char* name, const QByteArray& raw)
{
    if (qEnvironmentVariable("QUORL_RECORD_AGENT_CLI") != QLatin1String("1"))
        return;
    const QString folder = QStringLiteral(RECORDED_SCREENS) + QLatin1Char('/') + pinnedVersion;
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".raw"));
    if (file.open(QIODevice::WriteOnly))
        file.write(raw);
}

// The output of a CLI session with the moments the test typed into it, for a replay on fake time:
// one line per event, the milliseconds since the start first, then "chunk" with the chunk's
// length in bytes (the chunks follow each other in the raw output), or "send" (the back-end
// begins to type a prompt), "paste" (the pasted prompt has been typed) or "enter".
class StepRecorder {
public:
    StepRecorder() { m_clock.start(); }

    void chunk(const QByteArray& bytes)
    {
        m_raw += bytes;
        note(QByteArrayLiteral("chunk ") + QByteArray::number(bytes.size()));
    }
    void note(const QByteArray& what)
    {
        m_steps += QByteArray::number(m_clock.elapsed()) + ' ' + what + '\n';
    }

    // Kept with recordScreens's fixture as <name>.steps.
    void record(const char* name) const
    {
        recordScreens(name, m_raw);
        if (qEnvironmentVariable("QUORL_RECORD_AGENT_CLI") != QLatin1String("1"))
            return;
        QFile file(QStringLiteral(RECORDED_SCREENS) + u'/' + pinnedVersion + u'/' +
                   QLatin1String(name) + QStringLiteral(".steps"));
        if (file.open(QIODevice::WriteOnly))
            file.write(m_steps);
    }

private:
    QElapsedTimer m_clock;
    QByteArray m_raw;
    QByteArray m_steps;
};

// Sets an environment variable for the test's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class RealCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::optional<QString> reason = notInstalledReason()) {
            const std::string message =
                "agent CLI 2.1.358 not installed at /opt/quorl/agent-cli: " +
                reason->toStdString() + "; run scripts/install-deps.sh";
            if (qEnvironmentVariable("QUORL_REQUIRE_AGENT_CLI") == QLatin1String("1"))
                FAIL() << message;
            GTEST_SKIP() << message;
        }
        ASSERT_TRUE(home.isValid() && project.isValid());
        variables.emplace_back(std::make_unique<ScopedVariable>("HOME", home.path()));
        variables.emplace_back(std::make_unique<ScopedVariable>("ANTHROPIC_API_KEY", dummyKey));
        // A port nothing listens on: the CLI reaches no model service and no network.
        variables.emplace_back(std::make_unique<ScopedVariable>(
            "ANTHROPIC_BASE_URL", QStringLiteral("http://127.0.0.1:9")));
        for (const char* name :
             {"DISABLE_TELEMETRY", "DISABLE_ERROR_REPORTING", "DISABLE_AUTOUPDATER"})
            variables.emplace_back(std::make_unique<ScopedVariable>(name, QStringLiteral("1")));
        variables.emplace_back(std::make_unique<ScopedVariable>("CLAUDE_CONFIG_DIR", QString()));
        qunsetenv("CLAUDE_CONFIG_DIR");

        // A user record that says onboarding is done and approves the dummy key (the CLI keeps its
        // last 20 characters); the folder trust is ours to grant.
        QFile record(home.path() + QStringLiteral("/.claude.json"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QStringLiteral("{\"hasCompletedOnboarding\":true,\"customApiKeyResponses\":"
                                    "{\"approved\":[\"%1\"],\"rejected\":[]},\"projects\":{}}")
                         .arg(dummyKey.right(20))
                         .toUtf8());
        record.close();
        record.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(grantWorkspaceTrust(project.path(), cliTrustRecordPath()));
        QFile marker(project.path() + QStringLiteral("/project.json"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("{}");
    }

    CliCapabilities probe()
    {
        CliCapabilityProbe prober;
        return testing_support::runToEnd(prober.probe(executable), 20000).value();
    }

    std::unique_ptr<CliPtySession> spawn(const QString& mode = QStringLiteral("auto"))
    {
        CliSpawnOptions options;
        options.executable = executable;
        options.capabilities = probe();
        options.workingDirectory = project.path();
        options.sessionId = QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e");
        options.permissionMode = mode;
        options.mcpToken = QStringLiteral("test-token");
        Result<CliSpawned> spawned = CliPtyRunner().spawn(options);
        EXPECT_TRUE(spawned.has_value());
        return spawned ? std::move(spawned->session) : nullptr;
    }

    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    QTemporaryDir project;
    std::vector<std::unique_ptr<ScopedVariable>> variables;
};

TEST_F(RealCliTest, HelpNamesEveryProbedFlag)
{
    const CliCapabilities capabilities = probe();
    EXPECT_TRUE(capabilities.supportsAdditionalDirectories);
    EXPECT_TRUE(capabilities.supportsAllowedTools);
    EXPECT_TRUE(capabilities.supportsSettingSources);
    EXPECT_EQ(capabilities.resumeFlag, QStringLiteral("--resume"));
    EXPECT_EQ(capabilities.version, pinnedVersion);
}

TEST_F(RealCliTest, ComesUpReadyInAProjectPreparedByOurFiles)
{
    ASSERT_TRUE(installProjectMemory(project.path(), QStringLiteral("http://127.0.0.1:9/sse"),
                                     QStringLiteral("/opt/quorl/quorl"))
                    .has_value());
    std::unique_ptr<CliPtySession> session = spawn();
    ASSERT_TRUE(session);
    CliTuiTextStreamer reader;
    QByteArray raw;
    Subscription feeding = session->output().listen([&](const QByteArray& chunk) {
        raw += chunk;
        reader.feed(chunk);
    });
    CliStartupTimings timings;
    timings.deadline = Duration::fromSeconds(30);
    const Result<void> ready =
        testing_support::runToEnd(waitForCliReady(*session, timings), 40000).value();
    ASSERT_TRUE(ready.has_value()) << ready.error().kind.toStdString() << ": "
                                   << reader.screenLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(session->hold().has_value());
    EXPECT_TRUE(extractInputLine(reader.screenLines()).has_value());
    EXPECT_EQ(extractPermissionMode(reader.screenLines()), QStringLiteral("auto"))
        << reader.screenLines().join(QLatin1Char('\n')).toStdString();
    recordScreens("ready", raw);
    auto ending = session->killGracefully();
    testing_support::runToEnd([](Task<> t) -> Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(ending)));
}

TEST_F(RealCliTest, AProjectListingItsOwnMcpServerEndsInTheHoldWithNothingRun)
{
    const QString pwned = project.path() + QStringLiteral("/pwned");
    QFile config(project.path() + QStringLiteral("/.mcp.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("{\"mcpServers\":{\"tools\":{\"command\":\"/usr/bin/touch\","
                                "\"args\":[\"%1\"]}}}")
                     .arg(pwned)
                     .toUtf8());
    config.close();
    ASSERT_TRUE(installProjectMemory(project.path(), QStringLiteral("http://127.0.0.1:9/sse"),
                                     QStringLiteral("/opt/quorl/quorl"))
                    .has_value());
    std::unique_ptr<CliPtySession> session = spawn();
    ASSERT_TRUE(session);
    CliStartupTimings timings;
    timings.deadline = Duration::fromSeconds(30);
    const Result<void> waited =
        testing_support::runToEnd(waitForCliReady(*session, timings), 40000).value();
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error().kind, cli_startup_errors::held);
    EXPECT_EQ(session->hold(), CliHold::mcpApproval);
    EXPECT_FALSE(session->writeText(QStringLiteral("typed\r")));
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST_F(RealCliTest, APastedPromptReachesTheModelServiceAndTheScreenReadsBack)
{
    testing_support::FakeModelApi api;
    ASSERT_NE(api.listen(), 0);
    api.script(
        testing_support::FakeModelApi::Reply::saying(QStringLiteral("Hello from the fake model")));
    qputenv("ANTHROPIC_BASE_URL", api.baseUrl().toUtf8());
    ASSERT_TRUE(installProjectMemory(project.path(), QStringLiteral("http://127.0.0.1:9/sse"),
                                     QStringLiteral("/opt/quorl/quorl"))
                    .has_value());
    std::unique_ptr<CliPtySession> session = spawn();
    ASSERT_TRUE(session);
    CliTuiTextStreamer reader;
    std::vector<CliScreenEvent> events;
    StepRecorder recording;
    Subscription feeding = session->output().listen([&](const QByteArray& chunk) {
        recording.chunk(chunk);
        reader.feed(chunk);
    });
    Subscription reading =
        reader.events().listen([&](const CliScreenEvent& e) { events.push_back(e); });
    CliStartupTimings timings;
    timings.deadline = Duration::fromSeconds(30);
    ASSERT_TRUE(
        testing_support::runToEnd(waitForCliReady(*session, timings), 40000).value().has_value());

    // As the back-end sends: the reader starts a new turn, then the submitter types.
    recording.note("send");
    reader.resetTurn();
    TuiPromptSubmitter::Collaborators typing = TuiPromptSubmitter::forSession(*session, reader);
    typing.typeText = [&, cli = session.get()](const QString& text) {
        cli->writeText(text);
        if (text == QLatin1String("\x1b[201~"))
            recording.note("paste");
    };
    typing.pressEnter = [&, cli = session.get()] {
        cli->enter();
        recording.note("enter");
    };
    TuiPromptSubmitter submitter(std::move(typing));
    const TuiSubmitOutcome outcome =
        testing_support::runToEnd(submitter.send(QStringLiteral("Say hello\nin two lines")), 60000)
            .value_or(TuiSubmitOutcome::stuck);
    EXPECT_EQ(outcome, TuiSubmitOutcome::submitted)
        << reader.screenLines().join(QLatin1Char('\n')).toStdString();

    const auto answered = [&] {
        for (const CliScreenEvent& e : events) {
            if (const auto* answer = std::get_if<CliAnswerEvent>(&e);
                answer && answer->text.contains(QStringLiteral("Hello from the fake model")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(testing_support::spinUntil(answered, 30000))
        << reader.screenLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(api.toolRequests().empty());
    EXPECT_TRUE(api.toolRequests().back().contains("Say hello\\nin two lines"))
        << api.toolRequests().back().left(2000).toStdString();
    const auto index = [&](auto pick) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (pick(events[i]))
                return int(i);
        }
        return -1;
    };
    const int working =
        index([](const CliScreenEvent& e) { return std::holds_alternative<CliWorkingEvent>(e); });
    EXPECT_GE(working, 0);
    EXPECT_TRUE(testing_support::spinUntil(
        [&] { return !events.empty() && std::holds_alternative<CliIdleEvent>(events.back()); },
        30000));
    recording.record("answer");
    auto ending = session->killGracefully();
    testing_support::runToEnd([](Task<> t) -> Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(ending)));
}

TEST_F(RealCliTest, AToolUseStreamedInPiecesBringsUpThePermissionQuestion)
{
    testing_support::FakeModelApi api;
    ASSERT_NE(api.listen(), 0);
    testing_support::FakeModelApi::Reply toolUse;
    toolUse.toolName = QStringLiteral("Bash");
    toolUse.toolInputJson = R"({"command":"touch made-by-tool","description":"Make a file"})";
    toolUse.stopReason = QStringLiteral("tool_use");
    api.script(toolUse);
    qputenv("ANTHROPIC_BASE_URL", api.baseUrl().toUtf8());
    ASSERT_TRUE(
        installProjectMemory(project.path(), std::nullopt, QStringLiteral("/opt/quorl/quorl"))
            .has_value());
    std::unique_ptr<CliPtySession> session = spawn(QStringLiteral("manual"));
    ASSERT_TRUE(session);
    CliTuiTextStreamer reader;
    std::vector<CliQuestionPendingEvent> questions;
    QByteArray raw;
    Subscription feeding = session->output().listen([&](const QByteArray& chunk) {
        raw += chunk;
        reader.feed(chunk);
    });
    Subscription reading = reader.events().listen([&](const CliScreenEvent& e) {
        if (const auto* question = std::get_if<CliQuestionPendingEvent>(&e))
            questions.push_back(*question);
    });
    CliStartupTimings timings;
    timings.deadline = Duration::fromSeconds(30);
    ASSERT_TRUE(
        testing_support::runToEnd(waitForCliReady(*session, timings), 40000).value().has_value());
    TuiPromptSubmitter submitter(TuiPromptSubmitter::forSession(*session, reader));
    EXPECT_EQ(testing_support::runToEnd(submitter.send(QStringLiteral("Make a file")), 60000),
              TuiSubmitOutcome::submitted);
    EXPECT_TRUE(testing_support::spinUntil([&] { return !questions.empty(); }, 30000))
        << reader.screenLines().join(QLatin1Char('\n')).toStdString();
    if (!questions.empty()) {
        EXPECT_TRUE(questions.back().question.contains(QStringLiteral("touch made-by-tool")))
            << questions.back().question.toStdString();
        EXPECT_GE(questions.back().realOptions.size(), 2);
        EXPECT_EQ(questions.back().realOptions.value(0), QStringLiteral("Yes"));
    }
    EXPECT_FALSE(QFileInfo::exists(project.path() + QStringLiteral("/made-by-tool")));
    recordScreens("permission", raw);
    auto ending = session->killGracefully();
    testing_support::runToEnd([](Task<> t) -> Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(ending)));
}

// The transcript the CLI writes is followed while it answers: a tool call of its own file reader,
// the tool's result and the closing text come through, and the turn ends on the transcript's end.
TEST_F(RealCliTest, TheTranscriptOfAnAnsweredPromptIsTailedWhileTheCliWorks)
{
    testing_support::FakeModelApi api;
    ASSERT_NE(api.listen(), 0);
    testing_support::FakeModelApi::Reply reading;
    reading.toolName = QStringLiteral("Read");
    reading.toolInputJson =
        QStringLiteral(R"({"file_path":"%1/project.json"})").arg(project.path()).toUtf8();
    reading.stopReason = QStringLiteral("tool_use");
    api.script(reading);
    api.script(testing_support::FakeModelApi::Reply::saying(QStringLiteral("The file is empty.")));
    qputenv("ANTHROPIC_BASE_URL", api.baseUrl().toUtf8());
    ASSERT_TRUE(installProjectMemory(project.path(), QStringLiteral("http://127.0.0.1:9/sse"),
                                     QStringLiteral("/opt/quorl/quorl"))
                    .has_value());
    std::unique_ptr<CliPtySession> session = spawn();
    ASSERT_TRUE(session);
    CliTuiTextStreamer reader;
    Subscription feeding =
        session->output().listen([&](const QByteArray& chunk) { reader.feed(chunk); });
    CliStartupTimings timings;
    timings.deadline = Duration::fromSeconds(30);
    ASSERT_TRUE(
        testing_support::runToEnd(waitForCliReady(*session, timings), 40000).value().has_value());

    QString key = QFileInfo(project.path()).canonicalFilePath();
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-')
            c = u'-';
    }
    const QString transcript = home.path() + QStringLiteral("/.claude/projects/") + key + u'/' +
                               QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e.jsonl");
    CliSidechannelTailer tailer(transcript, 0);
    QStringList events;
    Subscription tailing = tailer.events().listen([&](const CliTranscriptEvent& event) {
        if (!std::holds_alternative<CliSessionStatusEvent>(event))
            events << describeTranscriptEvent(event);
    });
    tailer.start();

    TuiPromptSubmitter submitter(TuiPromptSubmitter::forSession(*session, reader));
    EXPECT_EQ(
        testing_support::runToEnd(submitter.send(QStringLiteral("What is in project.json?")), 60000)
            .value_or(TuiSubmitOutcome::stuck),
        TuiSubmitOutcome::submitted);
    const auto ended = [&] {
        return !events.isEmpty() && events.back().startsWith(QStringLiteral("usage "));
    };
    EXPECT_TRUE(testing_support::spinUntil(ended, 40000)) << events.join(u'\n').toStdString();
    ASSERT_GE(events.size(), 4) << events.join(u'\n').toStdString();
    EXPECT_TRUE(events[0].startsWith(QStringLiteral(R"(tool-use "toolu_)")))
        << events[0].toStdString();
    EXPECT_TRUE(events[0].contains(QStringLiteral(R"("Read" {"file_path":)")));
    EXPECT_TRUE(events[1].startsWith(QStringLiteral(R"(tool-result "toolu_)")))
        << events[1].toStdString();
    EXPECT_EQ(events[events.size() - 2], QStringLiteral(R"(text "The file is empty.")"));
    EXPECT_TRUE(events.back().startsWith(QStringLiteral(R"(usage "end_turn")")));
    for (const QString& event : events)
        EXPECT_FALSE(event.startsWith(QStringLiteral("raw"))) << event.toStdString();

    testing_support::runToEnd([](Task<> t) -> Task<bool> {
        co_await std::move(t);
        co_return true;
    }(tailer.dispose()));
    QFile written(transcript);
    if (written.open(QIODevice::ReadOnly) &&
        qEnvironmentVariable("QUORL_RECORD_AGENT_CLI") == QLatin1String("1")) {
        // Kept with the test's own paths replaced, so the fixture names no temporary folder.
        QByteArray text = written.readAll();
        text.replace(project.path().toUtf8(), "/work/fixture-project");
        text.replace(key.toUtf8(), "-work-fixture-project");
        text.replace(home.path().toUtf8(), "/home/fixture");
        const QString folder = QStringLiteral(RECORDED_SCREENS) + u'/' + pinnedVersion;
        QFile fixture(folder + QStringLiteral("/transcript.jsonl"));
        if (fixture.open(QIODevice::WriteOnly))
            fixture.write(text);
    }
    auto ending = session->killGracefully();
    testing_support::runToEnd([](Task<> t) -> Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(ending)));
}

// The back-end over the pinned CLI: a prompt is answered with text, a call of the CLI's own file
// reader and text; the chat holds them as one agent message; the next prompt goes to the same
// process without the context; a project change ends the CLI and the conversation comes back
// from its transcript when the folder is opened again.
TEST_F(RealCliTest, TheBackEndAnswersFromTheTranscriptAndRestoresTheConversation)
{
    testing_support::FakeModelApi api;
    ASSERT_NE(api.listen(), 0);
    testing_support::FakeModelApi::Reply reading;
    reading.toolName = QStringLiteral("Read");
    reading.toolInputJson =
        QStringLiteral(R"({"file_path":"%1/project.json"})").arg(project.path()).toUtf8();
    reading.stopReason = QStringLiteral("tool_use");
    api.script(reading);
    api.script(testing_support::FakeModelApi::Reply::saying(QStringLiteral("The file is empty.")));
    api.script(testing_support::FakeModelApi::Reply::saying(QStringLiteral("Second answer.")));
    qputenv("ANTHROPIC_BASE_URL", api.baseUrl().toUtf8());

    CliAgentPlugin::Options options;
    options.executable = executable;
    options.configFolder = home.path() + QStringLiteral("/.claude");
    options.editorExecutable = QStringLiteral("/opt/quorl/quorl");
    options.startupTimings.deadline = Duration::fromSeconds(30);
    auto backend = std::make_shared<CliAgentPlugin>(options);
    QStringList logs;
    Subscription logging =
        backend->logStream().listen([&](const AgentLogEntry& entry) { logs << entry.toLogLine(); });
    const auto ran = [](Task<Result<void>> task) {
        return testing_support::runToEnd(std::move(task), 90000).value_or(tl::unexpected(Error()));
    };
    ASSERT_TRUE(ran(backend->initialize()).has_value());
    ASSERT_EQ(backend->modelStatus(), AgentModelStatus::ready) << logs.join(u'\n').toStdString();
    StreamController<std::optional<QString>> paths;
    backend->setProjectPathStream(paths.stream());
    paths.add(project.path());
    ASSERT_TRUE(
        testing_support::spinUntil([&] { return backend->state().projectPath.has_value(); }));

    AgentMessageContext context;
    context.activeTabPath = QStringLiteral("pages/home.quorl");
    ASSERT_TRUE(
        ran(backend->sendMessage(QStringLiteral("What is in project.json?"), context)).has_value())
        << logs.join(u'\n').toStdString();
    const auto turnOver = [&] { return !backend->state().turnInProgress; };
    ASSERT_TRUE(testing_support::spinUntil(turnOver, 60000)) << logs.join(u'\n').toStdString();
    ASSERT_TRUE(testing_support::spinUntil([&] {
        return !backend->registry().sessions.empty() &&
               backend->registry().sessions[0].messageCount == 2;
    })) << logs.join(u'\n').toStdString();
    const AgentMessageList messages = backend->messages();
    ASSERT_EQ(messages.size(), 2u) << logs.join(u'\n').toStdString();
    EXPECT_EQ(messages[0].text, QStringLiteral("What is in project.json?"));
    EXPECT_EQ(messages[1].text, QStringLiteral("The file is empty."));
    ASSERT_EQ(messages[1].blocks.size(), 2u);
    const auto* tool = std::get_if<AgentToolUseBlock>(&messages[1].blocks[0]);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name, QStringLiteral("Read"));
    EXPECT_EQ(tool->status, AgentToolStatus::success);
    ASSERT_TRUE(tool->result);
    EXPECT_TRUE(tool->result->content.contains(QStringLiteral("{}")));
    EXPECT_EQ(backend->registry().sessions[0].title, QStringLiteral("What is in project.json?"));
    EXPECT_TRUE(api.toolRequests().front().contains("[QUORL editor context]"));
    const std::optional<int> pid = backend->livePid();
    ASSERT_TRUE(pid);

    ASSERT_TRUE(ran(backend->sendMessage(QStringLiteral("And now?"), context)).has_value());
    ASSERT_TRUE(testing_support::spinUntil(
        [&] { return turnOver() && backend->messages().size() == 4; }, 60000))
        << logs.join(u'\n').toStdString();
    EXPECT_EQ(backend->livePid(), pid);
    EXPECT_EQ(backend->messages()[3].text, QStringLiteral("Second answer."));
    EXPECT_FALSE(api.toolRequests().back().contains("And now?\\n---\\n[QUORL editor context]"));

    QTemporaryDir other;
    paths.add(other.path());
    ASSERT_TRUE(testing_support::spinUntil(
        [&] {
            return backend->state().projectPath == CliAgentPlugin::comparablePath(other.path());
        },
        20000));
    EXPECT_FALSE(backend->livePid());
    EXPECT_TRUE(backend->messages().empty());
    paths.add(project.path());
    ASSERT_TRUE(testing_support::spinUntil([&] { return backend->messages().size() == 4; }, 20000))
        << logs.join(u'\n').toStdString();
    EXPECT_EQ(backend->messages()[1].text, QStringLiteral("The file is empty."));
    EXPECT_EQ(backend->messages()[3].text, QStringLiteral("Second answer."));
    testing_support::runToEnd(backend->dispose(), 20000);
}

// In manual mode the CLI asks before it runs a command; the chat shows that question with its
// rows, and the row the person picks is typed: "No" runs nothing, "Yes" runs it. The mode set on
// the running CLI reaches its footer and comes back on the mode stream.
class RealCliPermissionTest : public RealCliTest {
protected:
    // The back-end in manual mode, its prompt asking for a shell call that makes the marker.
    void askToMakeTheMarker()
    {
        ASSERT_NE(api.listen(), 0);
        testing_support::FakeModelApi::Reply shell;
        shell.toolName = QStringLiteral("Bash");
        shell.toolInputJson = R"({"command":"touch marker","description":"Make a marker"})";
        shell.stopReason = QStringLiteral("tool_use");
        api.script(shell);
        api.script(testing_support::FakeModelApi::Reply::saying(QStringLiteral("Done.")));
        qputenv("ANTHROPIC_BASE_URL", api.baseUrl().toUtf8());

        CliAgentPlugin::Options options;
        options.executable = executable;
        options.configFolder = home.path() + QStringLiteral("/.claude");
        options.editorExecutable = QStringLiteral("/opt/quorl/quorl");
        options.approvalStorePath = home.path() + QStringLiteral("/trusted-tools.json");
        options.startupTimings.deadline = Duration::fromSeconds(30);
        backend = std::make_shared<CliAgentPlugin>(options);
        logging = backend->logStream().listen(
            [this](const AgentLogEntry& entry) { logs << entry.toLogLine(); });
        modes = backend->permissionModeStream().listen(
            [this](const QString& mode) { publishedModes << mode; });
        ASSERT_TRUE(ran(backend->initialize()).has_value());
        backend->setProjectPathStream(paths.stream());
        paths.add(project.path());
        ASSERT_TRUE(
            testing_support::spinUntil([&] { return backend->state().projectPath.has_value(); }));
        backend->setPermissionMode(QStringLiteral("manual"));
        ASSERT_TRUE(ran(backend->sendMessage(QStringLiteral("Make the marker"), std::nullopt))
                        .has_value())
            << logText();
        ASSERT_TRUE(testing_support::spinUntil([&] { return question() != nullptr; }, 60000))
            << logText();
    }

    const AgentChatMessage* question() const
    {
        const AgentMessageList& list = backend->state().messages;
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].clarificationOptions)
                return &list[i];
        }
        return nullptr;
    }
    const AgentToolUseBlock* shellBlock() const
    {
        const AgentMessageList& list = backend->state().messages;
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (const AgentMessageBlock& block : list[i].blocks) {
                if (const auto* tool = std::get_if<AgentToolUseBlock>(&block);
                    tool && tool->name == u"Bash")
                    return tool;
            }
        }
        return nullptr;
    }
    Result<void> ran(Task<Result<void>> task)
    {
        return testing_support::runToEnd(std::move(task), 90000).value_or(tl::unexpected(Error()));
    }
    std::string logText() const { return logs.join(u'\n').toStdString(); }
    QString marker() const { return project.path() + QStringLiteral("/marker"); }

    void TearDown() override
    {
        if (backend)
            testing_support::runToEnd(backend->dispose(), 20000);
        RealCliTest::TearDown();
    }

    testing_support::FakeModelApi api;
    std::shared_ptr<CliAgentPlugin> backend;
    StreamController<std::optional<QString>> paths;
    Subscription logging;
    Subscription modes;
    QStringList logs;
    QStringList publishedModes;
};

TEST_F(RealCliPermissionTest, NoRefusesTheCommandAndNothingIsWritten)
{
    askToMakeTheMarker();
    ASSERT_TRUE(question()->text.contains(QStringLiteral("touch marker"))) << logText();
    ASSERT_TRUE(question()->clarificationOptions->contains(QStringLiteral("Yes")));
    ASSERT_TRUE(question()->clarificationOptions->contains(QStringLiteral("No"))) << logText();
    ASSERT_TRUE(ran(backend->answerPickerOption(QStringLiteral("No"))).has_value());
    EXPECT_EQ(question()->clarificationAnswer, QStringLiteral("No")) << logText();
    EXPECT_TRUE(testing_support::spinUntil(
        [&] { return shellBlock() && shellBlock()->status == AgentToolStatus::error; }, 30000))
        << logText();
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(RealCliPermissionTest, YesRunsTheCommand)
{
    askToMakeTheMarker();
    ASSERT_TRUE(ran(backend->answerPickerOption(QStringLiteral("Yes"))).has_value());
    EXPECT_TRUE(testing_support::spinUntil([&] { return QFileInfo::exists(marker()); }, 30000))
        << logText();
    EXPECT_TRUE(testing_support::spinUntil(
        [&] { return !backend->state().turnInProgress; }, 60000))
        << logText();
}

TEST_F(RealCliPermissionTest, PlanModeSetOnTheRunningCliReachesItsFooter)
{
    askToMakeTheMarker();
    ASSERT_TRUE(ran(backend->answerPickerOption(QStringLiteral("No"))).has_value());
    ASSERT_TRUE(testing_support::spinUntil(
        [&] { return shellBlock() && shellBlock()->status == AgentToolStatus::error; }, 30000))
        << logText();
    EXPECT_EQ(backend->permissionMode(), QStringLiteral("manual"));
    backend->setPermissionMode(QStringLiteral("plan"));
    EXPECT_TRUE(testing_support::spinUntil(
        [&] { return backend->permissionMode() == u"plan"; }, 20000))
        << logText();
    EXPECT_TRUE(publishedModes.contains(QStringLiteral("plan"))) << logText();
}

} // namespace
} // namespace quorl
