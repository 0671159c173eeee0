/*
 * Checks how a commit message is drafted by each kind of backend: a local fleet server, an agent
 * CLI and a chat-completions service, all replaced by fakes. A backend id goes through
 * `buildCommitAsker`, which yields an asker or nothing; `CommitMessageService` asks it and falls
 * back to a message built from the changed files when there is no asker, an error or no answer in
 * time. Settings come from the fixture's own variables and temporary home, so a fake must be set
 * up before the asker is built. Tests of the time limit use a fake clock while real processes run,
 * so they serve Qt events and advance the clock separately.
 */
#include "git_session/commit_message_backends.h"

#include "agent_api/testing/fake_chat_completions.h"
#include "agent_cli/cli_binary_resolver.h"
#include "base/json.h"
#include "base/value_map.h"
#include "change_summary/commit_prompt.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <map>

namespace quorl {
namespace {

// Takes the task by value, so the coroutine owns it while suspended. `out` must outlive the
// returned task, which writes to it on completion.
template <class T> Task<> collectInto(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}

// Spins the event loop until the task has ended.
template <class T> T await(Task<T> task)
{
    std::optional<T> result;
    // Holds the wrapping task for as long as the loop below serves its events.
    auto keeper = collectInto(std::move(task), &result);
    QDeadlineTimer deadline(20000);
    // Ends on the result or after 20 seconds, so a task that hangs fails the test instead of
    // blocking the run.
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(result.has_value()) << "the task did not end";
    // After a timeout the caller gets a default value and goes on, so `T` must be default
    // constructible.
    return std::move(result).value_or(T{});
}

// One screen and one translation file, both modified. Their categories give the fallback "Update
// screens, translations" with "Files changed: 2" that several tests expect.
std::vector<ChangeFacts> twoScreens()
{
    ChangeFacts one;
    one.path = u"quorl/home.quorl"_qs;
    one.kind = u"modified"_qs;
    one.category = u"screens"_qs;
    ChangeFacts two = one;
    two.path = u"data/strings/app_ru.arb"_qs;
    two.category = u"translations"_qs;
    return {one, two};
}

// Gives each test its own home folder and its own set of variables. Tests change `variables`
// before building a service, and the backends see those values instead of the process environment.
class CommitBackendsTest : public ::testing::Test {
protected:
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    std::map<QString, QString> variables{{u"HOME"_qs, QString()}};

    // The lookup reads `variables` when it is called, so later changes are seen. A name that is
    // not in the map is reported as unset, not looked up in the real environment. It refers to the
    // fixture and must not outlive it.
    CommitBackendEnvironment environment()
    {
        // Set here because `home` supplies the path; settings under the real user's home are
        // thereby left out of the test.
        variables[u"HOME"_qs] = home.path();
        CommitBackendEnvironment environment;
        environment.variable = [this](const QString& name) -> std::optional<QString> {
            auto found = variables.find(name);
            if (found == variables.end())
                return std::nullopt;
            return found->second;
        };
        return environment;
    }

    // Builds a service whose backend id is fixed and whose asker is made afresh on request, with
    // the environment as it is at that moment. The lambda uses the fixture, so the service must
    // not outlive the test.
    CommitMessageService serviceFor(QString id)
    {
        return CommitMessageService(
            {[id] { return id; },
             [this](QString backendId) -> Task<Result<std::optional<CommitAsker>>> {
                 auto building = buildCommitAsker(backendId, environment());
                 std::optional<CommitAsker> asker = co_await std::move(building);
                 co_return asker;
             }});
    }
};

TEST_F(CommitBackendsTest, OnlyKnownIdsHaveAnAsker)
{
    // Ids are case-sensitive: "Local" has no asker although "local" is a backend. "deepseek" is a
    // known id too, but finds no settings in the empty home.
    for (const QString& id : {u"deepseek"_qs, u"Local"_qs, u""_qs, u"router"_qs})
        EXPECT_FALSE(await(buildCommitAsker(id, environment()))) << id.toStdString();
    const CommitMessageOutcome outcome =
        await(serviceFor(u"deepseek"_qs).generate(twoScreens(), u"ru"_qs, u"shop"_qs));
    // Without an asker the service still gives a message, here in Russian because the locale is
    // "ru", and names the backend in the reason.
    EXPECT_EQ(outcome.reason, u"no model on \"deepseek\"");
    EXPECT_TRUE(outcome.message.startsWith(u"Обновлены экраны, переводы"));
}

TEST_F(CommitBackendsTest, FleetPortComesFromTheEnvironment)
{
    // The default port is 8765. Blanks around a number are dropped, so " 9000 " gives 9000, while
    // text that is no number and 70000, above the highest port 65535, give the default.
    EXPECT_EQ(commitFleetPort(std::nullopt), 8765);
    EXPECT_EQ(commitFleetPort(u" 9000 "_qs), 9000);
    EXPECT_EQ(commitFleetPort(u"port"_qs), 8765);
    EXPECT_EQ(commitFleetPort(u"70000"_qs), 8765);
}

// ---- against the fake fleet server

class FleetBackendTest : public CommitBackendsTest {
protected:
    // One process object serves the whole test, so a running server must be ended before
    // `startServer` is called again.
    QProcess server;
    QString journal;

    // Writes the stream script, starts the fake server and waits until it prints its address. The
    // backend then finds it through `QUORL_FLEET_PORT`.
    void startServer(const std::map<QString, QString>& serverEnvironment,
                     const QByteArray& streamPieces = "[]")
    {
        journal = home.filePath(u"journal.jsonl"_qs);
        QFile stream(home.filePath(u"stream.json"_qs));
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        stream.write(streamPieces);
        // Closed before the start, so the server finds the whole script on disk.
        stream.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_qs, home.path());
        env.insert(u"FAKE_FLEET_JOURNAL"_qs, journal);
        env.insert(u"FAKE_FLEET_STREAM"_qs, stream.fileName());
        // Inserted last, so a test's own values win over the ones above.
        for (const auto& [name, value] : serverEnvironment)
            env.insert(name, value);
        server.setProcessEnvironment(env);
        // Port 0 lets the system choose a free port, which is known only from the line the server
        // prints.
        server.start(u"python3"_qs,
                     {QStringLiteral(FAKE_FLEET_SERVER), u"--addr"_qs, u"127.0.0.1:0"_qs});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith(u"listening on ")) << line.toStdString();
        // "listening on " has 13 characters, so "listening on 41873" leaves "41873".
        variables[u"QUORL_FLEET_PORT"_qs] = line.mid(13);
    }
    // Waits for the process to end, because a `QProcess` should not be destroyed while its program
    // still runs.
    ~FleetBackendTest() override
    {
        server.kill();
        server.waitForFinished(5000);
    }
    // Reads the journal anew at each call, so it can be polled while the server writes. A line
    // that does not decode, such as one only half written, becomes a null value, which `field`
    // accepts.
    std::vector<Value> requests()
    {
        std::vector<Value> entries;
        QFile file(journal);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    entries.push_back(decodeJsonUtf8(line).value_or(Value()));
            }
        }
        return entries;
    }
};

// Anything other than a map gives a null value, so journal entries need no check before they are
// compared.
Value field(const Value& map, const char16_t* key)
{
    return map.isMap() ? map.toMap()->value(Value(QString::fromUtf16(key))) : Value();
}

TEST_F(FleetBackendTest, DraftsFromTheDoneEventAndSendsThePrompt)
{
    // The two data lines of the first `done` event form one text with a line break between them,
    // with or without a blank after "data:". The service then separates subject and body by an
    // empty line. The `status` event and the second `done` add nothing to the message.
    startServer({{u"FLEET_TOKEN"_qs, u"s3cret-token"_qs}, {u"FAKE_FLEET_DISCOVERY"_qs, u"1"_qs}},
                R"(["event: status\ndata: thinking\n\n",
                    "event: done\ndata: Fix header\ndata:Add the menu\n\n",
                    "event: done\ndata: ignored\n\n"])");
    const std::vector<ChangeFacts> facts = twoScreens();
    const CommitMessageOutcome outcome =
        await(serviceFor(u"local"_qs).generate(facts, u"en"_qs, u"shop"_qs, u"menu"_qs));
    EXPECT_TRUE(outcome.fromModel) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.message, u"Fix header\n\nAdd the menu");

    // The expected body is built from the same facts and hint: the question is the system part, an
    // empty line and the user part. Comparing encoded text also fixes the order of the keys.
    const CommitPrompt prompt = buildCommitPrompt(facts, u"en", u"menu", u"shop");
    const QString expectedText = uR"({"session":"commit-message","question":)"_qs +
                                 encodeJson(Value(prompt.system + u"\n\n" + prompt.user)).value() +
                                 uR"(,"locale":"en"})"_qs;
    // Entries for other paths are skipped, so without this flag the test would also pass if the
    // question had never been sent.
    bool sawTask = false;
    for (const Value& entry : requests()) {
        if (field(entry, u"path") != Value(u"/task/stream"_qs))
            continue;
        sawTask = true;
        EXPECT_EQ(encodeJson(field(entry, u"body")).value(), expectedText);
        EXPECT_EQ(field(entry, u"token"), Value(u"s3cret-token"_qs));
        EXPECT_EQ(field(entry, u"contentType"), Value(u"application/json"_qs));
    }
    EXPECT_TRUE(sawTask);
}

TEST_F(FleetBackendTest, AServerThatCannotAnswerGivesTheFallback)
{
    // A failed health answer means there is no asker at all, so the reason is "no model". Further
    // down, a failed task comes from an asker that exists, so its reason starts with the backend
    // id and carries the error.
    startServer({{u"FAKE_FLEET_HEALTH_STATUS"_qs, u"503"_qs}});
    const CommitMessageOutcome unhealthy =
        await(serviceFor(u"local"_qs).generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_EQ(unhealthy.reason, u"no model on \"local\"");
    EXPECT_EQ(unhealthy.message, u"Update screens, translations\n\nFiles changed: 2");
    // A `QProcess` cannot be started again while its program runs, so the first server has to end
    // here.
    server.kill();
    server.waitForFinished(5000);

    startServer({{u"FAKE_FLEET_TASK_STATUS"_qs, u"500"_qs}});
    const CommitMessageOutcome failing =
        await(serviceFor(u"local"_qs).generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_TRUE(failing.reason.startsWith(u"local: ")) << failing.reason.toStdString();
    EXPECT_TRUE(failing.reason.contains(u"fleet answered 500")) << failing.reason.toStdString();
    EXPECT_FALSE(failing.fromModel);
}

// On the fake clock: a stream that never ends gives the fallback at the limit.
TEST_F(FleetBackendTest, AStreamThatNeverEndsGivesUpAtTheLimit)
{
    // After one status event the stream stays open without a `done`, so only the time limit can
    // end the question.
    startServer({}, R"(["event: status\ndata: thinking\n\n", {"await_tool_result": true}])");
    // The service runs on the fake clock while the server runs in real time, so the limit passes
    // only when the test advances the clock.
    auto clock = std::make_shared<FakeClock>();
    EngineContext fakeEngine{{clock, {}}};
    EngineContext::Scope fakeScope{fakeEngine};
    std::optional<CommitMessageOutcome> result;
    // `await` would spin until its own deadline, as nothing moves the fake clock there. The task
    // is kept here instead and watched through `result`.
    auto keeper =
        collectInto(serviceFor(u"local"_qs).generate(twoScreens(), u"en"_qs, u"shop"_qs), &result);
    // The journal shows when the question has reached the server; advancing the clock earlier
    // could hit the steps before it.
    const auto asked = [this] {
        for (const Value& entry : requests()) {
            if (field(entry, u"path") == Value(u"/task/stream"_qs))
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(10000);
    while (!asked() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(asked());
    // A few more turns give the status event a chance to arrive; it must not count as an answer.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(result);
    // The outcome is expected as soon as the clock has moved, with no further events served in
    // between.
    clock->advance(kCommitMessageTimeout);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, u"local took longer than 45s");
    EXPECT_EQ(result->message, u"Update screens, translations\n\nFiles changed: 2");
    // The abandoned stream ends with the server, on this engine, and its answer is dropped.
    server.kill();
    // The broken stream ends the abandoned question. The turns below let that late end arrive, and
    // the result must still hold the timeout.
    server.waitForFinished(5000);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(result->reason, u"local took longer than 45s");
}

TEST_F(FleetBackendTest, NoServerMeansNoAsker)
{
    // No fleet server answers on this port, so no asker is built.
    variables[u"QUORL_FLEET_PORT"_qs] = u"1"_qs;
    EXPECT_FALSE(await(buildCommitAsker(u"local"_qs, environment())));
}

// The discovery file in the home folder holds the token, but the server is started with its proof
// turned off. An asker is still built; it is the question that fails, and neither the reason nor a
// journal entry may contain the token.
TEST_F(FleetBackendTest, TheTokenGoesOnlyToAServerThatProvesIt)
{
    // `QFile` does not create folders, so the path must exist before the file is opened.
    QDir().mkpath(home.filePath(u".quorl/llm"_qs));
    QFile discovery(home.filePath(u".quorl/llm/fleet.json"_qs));
    ASSERT_TRUE(discovery.open(QIODevice::WriteOnly));
    discovery.write(R"({"token": "s3cret-token"})");
    discovery.close();
    startServer({{u"FAKE_FLEET_PROVE"_qs, u"0"_qs}, {u"FLEET_TOKEN"_qs, u"s3cret-token"_qs}},
                R"(["event: done\ndata: Fix\n\n"])");
    const CommitMessageOutcome outcome =
        await(serviceFor(u"local"_qs).generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_FALSE(outcome.fromModel);
    EXPECT_TRUE(outcome.reason.startsWith(u"local: ")) << outcome.reason.toStdString();
    EXPECT_FALSE(outcome.reason.contains(u"s3cret")) << outcome.reason.toStdString();
    // Looks at the whole journal and not just the task request, so a token sent along with an
    // earlier check would be caught too.
    for (const Value& entry : requests())
        EXPECT_NE(field(entry, u"token"), Value(u"s3cret-token"_qs));
}

// ---- against a fake agent CLI on the search path

class CliBackendTest : public CommitBackendsTest {
protected:
    // Holds the fake `claude` and the files it writes beside itself, which `read` fetches by name.
    QTemporaryDir bin;

    // Installs a shell script that answers `--version` on its own and runs `body` for other
    // arguments, so a version check neither triggers the body nor overwrites what it records.
    void installCli(const QByteArray& body)
    {
        QFile script(bin.filePath(u"claude"_qs));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nif [ \"$1\" = --version ]; then echo 1.0; exit 0; fi\n" + body);
        script.close();
        // Without the execute permission the script could not be started as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Becomes the whole search path the resolver sees, so a CLI installed on the machine is
        // not picked up.
        variables[u"PATH"_qs] = bin.path();
    }
    // Like `serviceFor`, but the environment also gets `findCli`. The lambdas share ownership of
    // the resolver, so it lives as long as the service needs it.
    CommitMessageService cliService(std::shared_ptr<CliBinaryResolver> resolver)
    {
        return CommitMessageService(
            {[] { return u"claude"_qs; },
             [this, resolver](QString id) -> Task<Result<std::optional<CommitAsker>>> {
                 CommitBackendEnvironment env = environment();
                 env.findCli = [resolver] { return resolver->resolve(); };
                 auto building = buildCommitAsker(id, env);
                 std::optional<CommitAsker> asker = co_await std::move(building);
                 co_return asker;
             }});
    }
    // Each call makes a new resolver, so nothing an earlier one found is carried over. It reads
    // the fixture's variables when asked.
    std::shared_ptr<CliBinaryResolver> resolver()
    {
        return std::make_shared<CliBinaryResolver>(
            CliBinaryResolver::Options{[this](const QString& name) -> std::optional<QString> {
                                           auto found = variables.find(name);
                                           if (found == variables.end())
                                               return std::nullopt;
                                           return found->second;
                                       },
                                       {}});
    }
    // A file that does not exist reads as empty, which lets a test poll for output not written
    // yet.
    QByteArray read(const QString& name)
    {
        QFile file(bin.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CliBackendTest, RunsThePrintModeWithThePromptOnItsInput)
{
    // Records the arguments one per line and the whole input, then prints a draft. Its last line
    // break must be gone from the message.
    installCli("printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
               "cat > \"$(dirname \"$0\")/stdin\"\n"
               "printf 'Fix header\\n\\n- one\\n'\n");
    const std::vector<ChangeFacts> facts = twoScreens();
    // The project name contains shell substitutions. If a shell read the prompt, they would create
    // a file `pwned`; the input must instead hold the name unchanged.
    const CommitMessageOutcome outcome = await(
        cliService(resolver()).generate(facts, u"en"_qs, u"shop `touch pwned` $(touch pwned)"_qs));
    EXPECT_TRUE(outcome.fromModel) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.message, u"Fix header\n\n- one");
    EXPECT_EQ(read(u"args"_qs), "--print\n--model\nhaiku\n--output-format\ntext\n");
    const CommitPrompt prompt =
        buildCommitPrompt(facts, u"en", {}, u"shop `touch pwned` $(touch pwned)");
    EXPECT_EQ(read(u"stdin"_qs), (prompt.system + u"\n\n" + prompt.user + u"\n").toUtf8());
    EXPECT_FALSE(QFile::exists(u"pwned"_qs)) << "no shell read the prompt";
}

TEST_F(CliBackendTest, ReportsAFailingOrMissingCli)
{
    // The reason carries the exit code and the trimmed error output: "  boom  " becomes "boom".
    installCli("echo '  boom  ' >&2\nexit 3\n");
    const CommitMessageOutcome failing =
        await(cliService(resolver()).generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_EQ(failing.reason, u"claude: Bad state: claude exited with 3: boom");

    // The home folder holds no `claude`, and the next call makes a new resolver. The asker still
    // exists, so the reason is its own error and not "no model".
    variables[u"PATH"_qs] = home.path();
    variables[u"QUORL_FORCE_NO_AGENT"_qs] = u"1"_qs;
    const CommitMessageOutcome missing =
        await(cliService(resolver()).generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_EQ(missing.reason, u"claude: Bad state: claude is not installed");
}

// On the fake clock: the limit passes, the reason says so and the CLI's whole group is ended.
TEST_F(CliBackendTest, ACliPastTheLimitIsEndedWithItsGroup)
{
    // `$$` is the shell's process id. The background `sleep` is a second process in its group and
    // `wait` keeps the shell running, so ending the shell alone would leave one behind.
    installCli("echo $$ > \"$(dirname \"$0\")/pid\"\nsleep 100 &\nwait\n");
    auto clock = std::make_shared<FakeClock>();
    EngineContext fakeEngine{{clock, {}}};
    EngineContext::Scope fakeScope{fakeEngine};
    // The path is handed over directly, so no resolver takes part in this test.
    auto found = std::make_shared<std::optional<QString>>(bin.filePath(u"claude"_qs));
    const CommitMessageService service(
        {[] { return u"claude"_qs; },
         [this, found](QString id) -> Task<Result<std::optional<CommitAsker>>> {
             CommitBackendEnvironment env = environment();
             env.findCli = [found]() -> Task<std::optional<QString>> { co_return *found; };
             auto building = buildCommitAsker(id, env);
             std::optional<CommitAsker> asker = co_await std::move(building);
             co_return asker;
         }});
    std::optional<CommitMessageOutcome> result;
    auto keeper = collectInto(service.generate(twoScreens(), u"en"_qs, u"shop"_qs), &result);
    QDeadlineTimer started(10000);
    // Waits for content and not just for the file, since the shell creates it before writing the
    // id. The clock is flushed but not advanced, so the limit cannot pass here.
    while (read(u"pid"_qs).isEmpty() && !started.hasExpired()) {
        clock->flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const pid_t pid = pid_t(read(u"pid"_qs).trimmed().toInt());
    // An unreadable id gives 0, and `kill` with 0 would address the test's own process group, so
    // the test must stop here.
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(result);
    clock->advance(kCommitMessageTimeout);
    // The outcome may need a few turns of the loop after the limit, unlike the fleet test, which
    // expects it at once.
    for (int i = 0; i < 10 && !result; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, u"claude took longer than 45s");
    QDeadlineTimer deadline(5000);
    // Signal 0 sends nothing and only asks whether the group `pid` still has a process. The loop
    // waits up to 5 seconds for both the shell and its `sleep` to disappear.
    while (::kill(-pid, 0) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(::kill(-pid, 0), 0) << "a process of the CLI's group is left";
}

// ---- against a fake chat-completions service

TEST_F(CommitBackendsTest, TheApiDraftsFromItsContentUpToTheFinishWithTheFlashModel)
{
    FakeChatCompletions service;
    // The pieces are joined in order and the empty one adds nothing: "Update the " and "home
    // screen". The piece after `finish_reason` must not reach the draft.
    service.enqueue(FakeAnswer::events({R"({"choices":[{"delta":{"content":"Update the "}}]})",
                                        R"({"choices":[{"delta":{"content":""}}]})",
                                        R"({"choices":[{"delta":{"content":"home screen"}}]})",
                                        R"({"choices":[{"delta":{},"finish_reason":"stop"}]})",
                                        R"({"choices":[{"delta":{"content":" and more"}}]})"}));
    // The base address points at the fake service, so the question stays on this machine.
    const QString settingsText = u"{\"mode\": \"direct\", \"app_token\": \"sk-test\", "
                                 u"\"base_url\": \""_qs +
                                 service.baseUrl() + u"\"}"_qs;
    // The settings must be on disk before the asker is built; the same id has no asker in an empty
    // home.
    ASSERT_TRUE(writeTextFileAtomically(home.filePath(u".quorl/deepseek.json"_qs), settingsText));
    CommitBackendEnvironment settings = environment();
    settings.network = std::make_shared<QNetworkAccessManager>();
    const std::optional<CommitAsker> asker = await(buildCommitAsker(u"deepseek"_qs, settings));
    ASSERT_TRUE(asker);
    // The asker is called without the service, so the reply is its own text and an error would not
    // be hidden by the fallback.
    const Result<QString> reply = await((*asker)(u"Write it."_qs, u"Changes: home"_qs));
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ(*reply, u"Update the home screen"_qs);
    // One question makes exactly one request. The instruction goes out as the system message and
    // the changes as the user message.
    ASSERT_EQ(service.journal().size(), 1u);
    const Result<Value> body = decodeJson(QString::fromUtf8(service.journal()[0].body));
    ASSERT_TRUE(body && body->isMap());
    EXPECT_EQ(body->toMap()->value(u"model"_qs), Value(u"deepseek-v4-flash"_qs));
    EXPECT_EQ(
        encodeJson(body->toMap()->value(u"messages"_qs)).value_or(QString()),
        uR"([{"role":"system","content":"Write it."},{"role":"user","content":"Changes: home"}])"_qs);

    // A failing answer passes its error on; the proxy mode without an account has no asker.
    service.enqueue(FakeAnswer::error(400, R"({"error":{"message":"bad request"}})"));
    // The same settings now go through the service, which turns the error into a reason beside its
    // fallback message.
    const CommitMessageOutcome outcome = await(
        CommitMessageService({[] { return u"deepseek"_qs; },
                              [settings](QString id) -> Task<Result<std::optional<CommitAsker>>> {
                                  auto building = buildCommitAsker(std::move(id), settings);
                                  std::optional<CommitAsker> built = co_await std::move(building);
                                  co_return built;
                              }})
            .generate(twoScreens(), u"en"_qs, u"shop"_qs));
    EXPECT_FALSE(outcome.reason.isEmpty()) << "a failed answer is not a draft";
    // Overwrites the direct settings; the asker built next reads the file again and finds proxy
    // mode.
    ASSERT_TRUE(writeTextFileAtomically(home.filePath(u".quorl/deepseek.json"_qs),
                                        uR"({"mode": "proxy"})"_qs));
    EXPECT_FALSE(await(buildCommitAsker(u"deepseek"_qs, environment())));
}

} // namespace
} // namespace quorl
