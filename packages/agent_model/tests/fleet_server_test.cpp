// The fleet client against a real HTTP server (tests/fake_fleet_server.py): the five requests, the
// event stream, the token proof, and finding or starting the server.

#include "agent_model/fleet_launch.h"
#include "agent_model/fleet_transport.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace quorl {
namespace {

// A value that cannot be encoded becomes "?", so the comparison fails with readable text instead
// of the helper dereferencing an empty result.
QString journalText(const Value& value)
{
    return QString::fromUtf8(encodeJsonUtf8(value).value_or(QByteArray("?")));
}

// A port nothing listens on (just now).
int freePort()
{
    // Port 0 asks the system to choose. The probe closes on return, which frees the port for the
    // server but also for any other process.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Creates the parent folders, replaces the old content and sets the permissions last, so a file
// that existed before also ends with the ones asked for. False means that opening the file or
// setting its permissions failed.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(bytes);
    file.close();
    return file.setPermissions(permissions);
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Gives each test a fake server process, a folder and a home of its own. The server notes its
// starts and requests as JSON lines in a journal file, and the tests learn from that file what
// really went over the wire.
class FleetServerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The servers must be gone before the fixture's temporary folders are removed, since they
        // write into them; hence the wait after each kill.
        for (QProcess* server : m_servers) {
            server->kill();
            server->waitForFinished(5000);
            delete server;
        }
    }

    // The fake server started directly, on a free port unless one is given; its port.
    int startServer(const QMap<QString, QString>& settings, int port = 0)
    {
        auto* server = new QProcess;
        // Listed before it starts, so TearDown also frees a process that never came up.
        m_servers << server;
        QProcessEnvironment environment = baseEnvironment();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            environment.insert(it.key(), it.value());
        // This replaces the inherited environment, so settings of the machine running the tests do
        // not reach the server. The test's own settings went in last and override the base ones.
        server->setProcessEnvironment(environment);
        server->start(QStringLiteral(PYTHON3_PROGRAM),
                      {QStringLiteral(FAKE_FLEET_SERVER), u"--addr"_qs,
                       u"127.0.0.1:"_qs + QString::number(port)});
        // Waiting for output also waits for the server to be up. The last word of its first line
        // is the port, which is how a port chosen by the system gets back here; 0 stands for no
        // start.
        if (!server->waitForReadyRead(20000))
            return 0;
        const QString line = QString::fromUtf8(server->readLine()).trimmed();
        return line.section(u' ', -1).toInt();
    }

    // Only what the server needs: PATH to find programs, a temporary HOME so that discovery files
    // stay out of the user's own, and the two files through which the tests and the server talk.
    QProcessEnvironment baseEnvironment() const
    {
        QProcessEnvironment environment;
        environment.insert(u"PATH"_qs, qEnvironmentVariable("PATH"));
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"FAKE_FLEET_JOURNAL"_qs, journalPath());
        environment.insert(u"FAKE_FLEET_STREAM"_qs, m_folder.filePath(u"stream.json"_qs));
        return environment;
    }

    QString journalPath() const { return m_folder.filePath(u"journal"_qs); }

    // The journal's lines: requests as "METHOD path token? body", starts as "started ...".
    QStringList journal(bool withChallenges = true) const
    {
        QStringList lines;
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        // The line feed after the last entry leaves an empty piece at the end, which is skipped,
        // as it is not JSON.
        for (const QByteArray& raw : file.readAll().split('\n')) {
            if (raw.isEmpty())
                continue;
            // The map is copied because the decoded value it belongs to is gone at the end of this
            // statement.
            const ValueMap entry = *decodeJsonUtf8(raw)->toMap();
            if (entry.value(u"event"_qs).isString()) {
                lines << entry.value(u"event"_qs).toString();
                continue;
            }
            QString line =
                entry.value(u"method"_qs).toString() + u' ' + entry.value(u"path"_qs).toString();
            // Challenges are the requests by which the server is made to prove the token. Leaving
            // them out lets a test look at the other requests without counting proofs.
            if (entry.value(u"challenge"_qs).toBool()) {
                if (!withChallenges)
                    continue;
                line += u" challenge"_qs;
            }
            if (entry.value(u"token"_qs).isString())
                line += u" token="_qs + entry.value(u"token"_qs).toString();
            if (!entry.value(u"body"_qs).isNull())
                line += u' ' + journalText(entry.value(u"body"_qs));
            lines << line;
        }
        return lines;
    }

    // The journal's start entries, whole.
    std::vector<ValueMap> starts() const
    {
        // Servers started by the test and by a link write to the same journal, so the size of this
        // list is the number of launches from either side.
        std::vector<ValueMap> found;
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray& raw : file.readAll().split('\n'))
            if (!raw.isEmpty())
                if (const ValueMap entry = *decodeJsonUtf8(raw)->toMap();
                    entry.value(u"event"_qs) == Value(u"started"_qs))
                    found.push_back(entry);
        return found;
    }

    // The server takes the file up again for later streams, so a test can call this repeatedly
    // while one server runs. A failed ASSERT leaves only this helper, not the test.
    void streamPieces(const QByteArray& json)
    {
        ASSERT_TRUE(writeFile(m_folder.filePath(u"stream.json"_qs), json, kOwnerOnly));
    }

    // Runs a task to its end from plain test code. After 30 seconds without an answer the test is
    // marked as failed and a default T is returned, so T needs a default constructor.
    template <class T> T wait(Task<T> task)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        QElapsedTimer waited;
        waited.start();
        // Network replies and process signals arrive through Qt's event loop, so the wait has to
        // keep processing events; a plain sleep would never see the task finish.
        while (!result && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(result) << "no answer";
        return result ? std::move(*result) : T();
    }
    // The same wait for a task without a value, where a flag takes the place of the optional.
    void wait(Task<> task)
    {
        bool finished = false;
        auto done = std::move(task).then([&] { finished = true; });
        QElapsedTimer waited;
        waited.start();
        while (!finished && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(finished) << "no end";
    }

    static QString address(int port) { return u"http://127.0.0.1:"_qs + QString::number(port); }

    // The real clock is used here, as the server is another process and real time passes while it
    // answers. The scope follows the engine it refers to, so it ends first.
    EngineContext m_engine{{std::make_shared<SystemClock>(), {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_folder;
    QTemporaryDir m_home;
    // Owned by the fixture: startServer adds to the list and TearDown deletes what is in it.
    QList<QProcess*> m_servers;
};

// ---- The transport

TEST_F(FleetServerTest, RequestsCarryTheirBodiesAndTheTokenGoesOnlyToAServerThatProvedIt)
{
    const int port = startServer({{u"FLEET_TOKEN"_qs, u"t0k"_qs}});
    ASSERT_GT(port, 0);
    // The slash at the end is dropped from the base address; otherwise adding /health would give
    // two slashes in a row.
    HttpFleetTransport transport(address(port) + u'/', u"t0k"_qs);
    EXPECT_EQ(transport.baseUrl(), address(port));
    EXPECT_TRUE(wait(transport.health()));
    EXPECT_TRUE(wait(transport.attach(42)));
    EXPECT_TRUE(wait(transport.postToolResult(u"c1"_qs, true, u"out"_qs, u"s"_qs)));
    EXPECT_TRUE(wait(transport.cancel(u"s"_qs)));
    // The journal is compared whole, so an extra request would fail too. The health check needs no
    // proof; one challenge comes before the first request with the token, and the following two
    // rely on that proof.
    EXPECT_EQ(
        journal(),
        (QStringList{
            u"started"_qs, u"GET /health"_qs, u"GET /health challenge"_qs,
            uR"(POST /attach token=t0k {"pid":42})"_qs,
            uR"(POST /tool_result token=t0k {"session":"s","id":"c1","output":"out","is_error":true})"_qs,
            uR"(POST /cancel token=t0k {"session":"s"})"_qs}));

    // Without a token nothing is proved and no token header is sent.
    HttpFleetTransport open(address(port), std::nullopt);
    EXPECT_TRUE(wait(open.cancel(u"s"_qs)));
    EXPECT_EQ(journal().constLast(), uR"(POST /cancel {"session":"s"})"_qs);

    HttpFleetTransport nobody(address(freePort()), std::nullopt);
    EXPECT_FALSE(wait(nobody.health()));
    const Result<void> refused = wait(nobody.cancel(u"s"_qs));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, u"fleet");
}

TEST_F(FleetServerTest, AProgramThatCannotProveTheTokenIsNeverSentIt)
{
    // The server holds another token than the client and is told not to prove it, so the client
    // has to notice this before it sends anything of value.
    const int port =
        startServer({{u"FLEET_TOKEN"_qs, u"other"_qs}, {u"FAKE_FLEET_PROVE"_qs, u"0"_qs}});
    ASSERT_GT(port, 0);
    HttpFleetTransport transport(address(port), u"secret"_qs);
    EXPECT_TRUE(wait(transport.health())) << "it does answer";
    EXPECT_FALSE(wait(transport.verifyServer()));
    const Result<void> posted = wait(transport.postToolResult(u"c"_qs, false, u"x"_qs, u"s"_qs));
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().kind, u"fleet");
    // Error messages can end up in logs, so the token must not be part of one.
    EXPECT_FALSE(posted.error().message.contains(u"secret"_qs));
    int events = 0;
    const Result<void> streamed = wait(
        transport.taskStream({u"s"_qs, u"hi"_qs, u"en"_qs}, [&events](FleetEvent) -> Task<bool> {
            ++events;
            co_return true;
        }));
    EXPECT_FALSE(streamed);
    EXPECT_EQ(events, 0);
    for (const QString& line : journal())
        EXPECT_FALSE(line.contains(u"token="_qs)) << line.toStdString();
    // Not even a request without the token goes out: neither the tool result nor the task text
    // reaches the unproved server.
    EXPECT_FALSE(journal().join(u'\n').contains(u"POST"_qs));
}

TEST_F(FleetServerTest, TheTaskStreamHandsOverEventsInOrderUntilDoneWhileToolResultsArePosted)
{
    // The strings are pieces of the response body, cut in the middle of a line and mixing both
    // line ends. The await entry holds the stream back until a tool result is posted, and the
    // event after done must not be handed over.
    streamPieces(R"([": a comment\n",
                     "event: status\r\ndata: Reading", " files\r\n\r\n",
                     "event: tool_call\ndata: {\"id\": \"c1\", \"name\": \"screen\"}\n\n",
                     {"await_tool_result": true},
                     "data:  two blanks\ndata:none\nid: 7\n\n",
                     "event: done\ndata: the answer\n\n",
                     "event: status\ndata: after done\n\n"])");
    const int port = startServer({{u"FLEET_TOKEN"_qs, u"t"_qs}});
    ASSERT_GT(port, 0);
    HttpFleetTransport transport(address(port), u"t"_qs);
    QStringList events;
    FleetTaskRequest request{u"s1"_qs, u"Hi"_qs, u"en"_qs};
    request.context = u"Active file: a.quorl"_qs;
    request.mode = u"app"_qs;
    const Result<void> streamed =
        wait(transport.taskStream(request, [&events, &transport](FleetEvent event) -> Task<bool> {
            events << event.toString();
            if (event.name == u"tool_call") {
                // The server waits for this result before it goes on with the stream.
                auto posting = transport.postToolResult(u"c1"_qs, false, u"shot"_qs, u"s1"_qs);
                // The stream stays open while this second request runs, so a transport that
                // allowed one request at a time would hang here. The next event waits for the
                // handler, which is why "posted" stands before the message event.
                const Result<void> posted = co_await std::move(posting);
                events << (posted ? u"posted"_qs : posted.error().message);
            }
            co_return true;
        }));
    EXPECT_TRUE(streamed) << streamed.error().message.toStdString();
    EXPECT_EQ(events, (QStringList{u"FleetEvent(status, Reading files)"_qs,
                                   uR"(FleetEvent(tool_call, {"id": "c1", "name": "screen"}))"_qs,
                                   u"posted"_qs, u"FleetEvent(message,  two blanks\nnone)"_qs,
                                   u"FleetEvent(done, the answer)"_qs}));
    // The request is searched for, not expected last, because the tool result is posted after it.
    const QStringList requests = journal(false);
    EXPECT_TRUE(requests.contains(
        uR"(POST /task/stream token=t {"session":"s1","question":"Hi","locale":"en","context":"Active file: a.quorl","mode":"app"})"_qs))
        << requests.join(u'\n').toStdString();

    // A body that is not UTF-8 fails the stream; a handler that answers false ends it.
    streamPieces(R"(["event: status\ndata: ok\n\n", {"bytes": [255, 254, 10, 10]}])");
    // Bytes 255 and 254 cannot occur in UTF-8. The list is emptied because request and events are
    // used again for the next streams.
    events.clear();
    const auto collect = [&events](FleetEvent event) -> Task<bool> {
        events << event.name;
        co_return true;
    };
    const Result<void> broken = wait(transport.taskStream(request, collect));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message, u"the event stream is not UTF-8");
    streamPieces(R"(["event: status\ndata: one\n\nevent: status\ndata: two\n\n"])");
    events.clear();
    // Both events come in one piece, so "two" may already be there when the handler answers false;
    // it is still not handed over. Stopping this way counts as success, not as an error.
    const Result<void> stopped =
        wait(transport.taskStream(request, [&events](FleetEvent event) -> Task<bool> {
            events << event.data;
            co_return false;
        }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(events, QStringList{u"one"_qs});
}

// ---- Finding and starting the server

TEST(FleetLaunchRules, PortsSessionIdsArgumentsRootsAndExecutables)
{
    // Builds an environment from nothing but the given pairs, so variables set on the test machine
    // cannot change the results.
    const auto environment = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        QProcessEnvironment result;
        for (const auto& [name, value] : pairs)
            result.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        return result;
    };
    // Blanks around the number are ignored; a value that is no number, or none at all, gives the
    // default 8765.
    EXPECT_EQ(resolveFleetPort(environment({{"QUORL_FLEET_PORT", " 9000 "}})), 9000);
    EXPECT_EQ(resolveFleetPort(environment({{"QUORL_FLEET_PORT", "word"}})), 8765);
    EXPECT_EQ(resolveFleetPort(environment({})), 8765);

    EXPECT_EQ(fleetSessionIdForProject(u"C:\\work\\my app"_qs), u"C--work-my-app");
    EXPECT_EQ(fleetSessionIdForProject(u" /home/ann/shop-2 "_qs), u"-home-ann-shop-2");
    EXPECT_EQ(fleetSessionIdForProject(u"  "_qs), u"editor");
    EXPECT_EQ(fleetSessionIdForProject(std::nullopt), u"editor");
    EXPECT_EQ(fleetSessionIdForProject(u"/tmp/café"_qs), u"-tmp-caf-");

    // The root is the first argument even when empty, so its position is fixed; an empty device
    // leaves out the --device pair altogether.
    EXPECT_EQ(buildFleetArgs(u"127.0.0.1:1"_qs, u"auto"_qs, QString()),
              (QStringList{QString(), u"--addr"_qs, u"127.0.0.1:1"_qs, u"--device"_qs, u"auto"_qs,
                           u"--host-tools"_qs}));
    EXPECT_EQ(buildFleetArgs(u"a"_qs, QString(), u"/r"_qs),
              (QStringList{u"/r"_qs, u"--addr"_qs, u"a"_qs, u"--host-tools"_qs}));

    // The root is what stands before target/release. A path without these folders has none, and
    // neither has one where nothing stands before them.
    EXPECT_EQ(deriveLlmRoot(u"/home/ann/src/quorl-fleet/target/release/fleet-server"_qs),
              std::optional(u"/home/ann/src/quorl-fleet"_qs));
    EXPECT_EQ(deriveLlmRoot(u"/usr/bin/fleet-server"_qs), std::nullopt);
    EXPECT_EQ(deriveLlmRoot(u"/target/release/fleet-server"_qs), std::nullopt);

    // The order is the preference: the release build comes before the debug build. Without HOME
    // there is no place to look.
    const QStringList candidates = fleetBinaryCandidates(environment({{"HOME", "/home/ann"}}));
    EXPECT_EQ(candidates, (QStringList{u"/home/ann/src/quorl-fleet/target/release/fleet-server"_qs,
                                       u"/home/ann/src/quorl-fleet/target/debug/fleet-server"_qs}));
    EXPECT_TRUE(fleetBinaryCandidates(environment({})).isEmpty());
    // The check for an existing file is passed in, so these rules are tested without putting files
    // on the disk.
    const auto onlyDebug = [&candidates](const QString& path) { return path == candidates[1]; };
    EXPECT_EQ(resolveFleetBinary(candidates, environment({}), onlyDebug),
              std::optional(candidates[1]));
    EXPECT_EQ(
        resolveFleetBinary(candidates, environment({{"LM_ENGINE_BIN", "/opt/missing"}}), onlyDebug),
        std::nullopt)
        << "a named executable that is missing is not replaced by a candidate";
    // A variable holding only blanks counts as unset, so the candidates are tried, unlike with the
    // named path above.
    EXPECT_EQ(resolveFleetBinary(candidates, environment({{"LM_ENGINE_BIN", "  "}}), onlyDebug),
              std::optional(candidates[1]));
    // 64 hexadecimal digits are 32 bytes, and two calls must not give the same token.
    const QString token = FleetDiscovery::generateToken();
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{64}$"_qs).match(token).hasMatch())
        << token.toStdString();
    EXPECT_NE(token, FleetDiscovery::generateToken());
}

TEST_F(FleetServerTest, TheDiscoveryTokenCountsOnlyFromAPrivateFileOfThisUser)
{
    QProcessEnvironment environment;
    environment.insert(u"HOME"_qs, m_home.path());
    const FleetDiscovery discovery(environment);
    const QString file = discovery.discoveryFile();
    EXPECT_EQ(file, m_home.path() + u"/.quorl/llm/fleet.json"_qs);
    // This has to come before the table, whose rounds leave a file behind.
    EXPECT_EQ(wait(discovery.readToken()), std::nullopt) << "no file";

    struct Case {
        const char* name;
        QByteArray text;
        QFile::Permissions permissions;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"a private file", R"({"token": "abc", "port": 1})", kOwnerOnly, u"abc"_qs},
        {"an empty token", R"({"token": ""})", kOwnerOnly, std::nullopt},
        {"a number", R"({"token": 5})", kOwnerOnly, std::nullopt},
        {"no JSON", "token=abc", kOwnerOnly, std::nullopt},
        {"readable by others", R"({"token": "abc"})", kOwnerOnly | QFile::ReadOther, std::nullopt},
        {"writable by the group", R"({"token": "abc"})", kOwnerOnly | QFile::WriteGroup,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each round starts from a mode that others may write to, so the permissions set on the
        // next line alone decide the case.
        ASSERT_TRUE(writeFile(file, c.text, kOwnerOnly | QFile::WriteOther));
        ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
        EXPECT_EQ(wait(discovery.readToken()), c.token) << c.name;
    }
    // A link is not followed, even to a private file.
    const QString elsewhere = m_folder.filePath(u"fleet.json"_qs);
    // The target is private and holds a usable token, so the link itself is the one reason left to
    // refuse it.
    ASSERT_TRUE(writeFile(elsewhere, R"({"token": "abc"})", kOwnerOnly));
    // The old file must go first, as a link is not created over an existing name.
    QFile::remove(file);
    ASSERT_TRUE(QFile::link(elsewhere, file));
    EXPECT_EQ(wait(discovery.readToken()), std::nullopt);
}

// Runs the whole link between editor and server. The fake server lies where the link looks for a
// built executable under the temporary home, and the link's log and status callbacks are recorded
// for the tests to compare.
class FleetLinkTest : public FleetServerTest {
protected:
    void SetUp() override
    {
        // Chosen once, so that a link and a server started by the test itself can meet on the same
        // port.
        m_port = freePort();
        // The fake server as the executable a developer built.
        m_executable = m_home.filePath(u"src/quorl-fleet/target/release/fleet-server"_qs);
        QFile script(QStringLiteral(FAKE_FLEET_SERVER));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        // The script is copied with the right to execute, because the link runs it directly as a
        // program. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(writeFile(m_executable, script.readAll(), kOwnerOnly | QFile::ExeOwner));
    }

    void TearDown() override
    {
        // Destroying a link leaves its server running, so the process is killed while the link can
        // still name it. The links go before the base class cleans up and while the lists their
        // callbacks write to still exist.
        for (const std::unique_ptr<FleetServerLink>& link : m_links)
            if (QProcess* started = link->serverProcess()) {
                started->kill();
                started->waitForFinished(5000);
            }
        m_links.clear();
        FleetServerTest::TearDown();
    }

    FleetServerLink& link(QProcessEnvironment environment)
    {
        FleetServerLink::Options options;
        options.environment = std::move(environment);
        options.editorPid = 4242;
        options.log = [this](const AgentLogEntry& entry) {
            // Level, tag and message are joined by single blanks; logOf relies on this to find the
            // tag as the second word.
            m_log << agentLogLevelName(entry.level) + u' ' + entry.tag + u' ' + entry.message;
        };
        options.statusChanged = [this](AgentModelStatus status) { m_statuses << int(status); };
        // Links are held by pointer, so a reference returned earlier stays valid when the vector
        // grows.
        m_links.push_back(std::make_unique<FleetServerLink>(std::move(options)));
        return *m_links.back();
    }

    // The port variable leads the link to m_port. The server inherits these settings as well, so
    // one environment serves both sides.
    QProcessEnvironment linkEnvironment() const
    {
        QProcessEnvironment environment = baseEnvironment();
        environment.insert(u"QUORL_FLEET_PORT"_qs, QString::number(m_port));
        environment.insert(u"FAKE_FLEET_DISCOVERY"_qs, u"1"_qs);
        return environment;
    }

    // Waits until the relayed server output holds `text`; whether it did.
    bool waitForOutput(const QString& text)
    {
        // Server output arrives after ensureRunning is done and at no fixed moment, so the log is
        // checked repeatedly for up to 20 seconds.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            if (logOf(u"fleet"_qs).join(u'\n').contains(text))
                return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return false;
    }

    QStringList logOf(const QString& tag) const
    {
        QStringList lines;
        // Words are counted from 0: in "info spawn launching ..." word 1 is spawn.
        for (const QString& line : m_log)
            if (line.section(u' ', 1, 1) == tag)
                lines << line;
        return lines;
    }

    int m_port = 0;
    QString m_executable;
    QStringList m_log;
    QList<int> m_statuses;
    std::vector<std::unique_ptr<FleetServerLink>> m_links;
};

constexpr int kLoading = int(AgentModelStatus::loading);
constexpr int kReady = int(AgentModelStatus::ready);
constexpr int kError = int(AgentModelStatus::error);
constexpr int kNotLoaded = int(AgentModelStatus::notLoaded);

TEST_F(FleetLinkTest, TurnsAskingTogetherShareOneLaunchAndALostServerIsStartedAgain)
{
    FleetServerLink& fleet = link(linkEnvironment());
    // The first call is not waited for before the second is made, so the two overlap. One loading,
    // one ready and one start in the journal show that they shared the launch.
    auto first = fleet.ensureRunning();
    wait(fleet.ensureRunning());
    wait(std::move(first));
    EXPECT_EQ(fleet.status(), AgentModelStatus::ready) << m_log.join(u'\n').toStdString();
    EXPECT_EQ(m_statuses, (QList<int>{kLoading, kReady}));

    const std::vector<ValueMap> started = starts();
    ASSERT_EQ(started.size(), 1u);
    const QString port = QString::number(m_port);
    // The comparison covers the full command line, so it also shows that the token is not passed
    // as an argument; the journal notes below only that the server has one.
    EXPECT_EQ(journalText(started[0].value(u"argv"_qs)),
              QStringLiteral(R"(["%1","--addr","127.0.0.1:%2","--device","auto","--host-tools"])")
                  .arg(m_home.filePath(u"src/quorl-fleet"_qs), port));
    EXPECT_EQ(started[0].value(u"agent"_qs), Value(u"gemma"_qs));
    EXPECT_EQ(started[0].value(u"think"_qs), Value(u"1"_qs));
    EXPECT_EQ(started[0].value(u"hasToken"_qs), Value(true));
    EXPECT_EQ(started[0].value(u"cwd"_qs), Value(QDir::currentPath()));

    const QStringList spawn = logOf(u"spawn"_qs);
    ASSERT_FALSE(spawn.isEmpty());
    EXPECT_EQ(spawn.front(), QStringLiteral("info spawn launching %1 %2 --addr 127.0.0.1:%3 "
                                            "--device auto --host-tools (FLEET_AGENT=gemma)")
                                 .arg(m_executable, m_home.filePath(u"src/quorl-fleet"_qs), port));
    // Both of its outputs are relayed.
    EXPECT_TRUE(waitForOutput(u"listening on "_qs + port)) << m_log.join(u'\n').toStdString();
    EXPECT_TRUE(waitForOutput(u"serving on the loopback only"_qs));
    EXPECT_TRUE(logOf(u"fleet"_qs).constFirst().startsWith(u"debug fleet "_qs));
    // The editor attached with the token the server holds, which no log line shows.
    const QStringList requests = journal(false);
    const auto attach = std::find_if(requests.begin(), requests.end(), [](const QString& line) {
        return line.startsWith(u"POST /attach token="_qs);
    });
    ASSERT_NE(attach, requests.end()) << requests.join(u'\n').toStdString();
    EXPECT_TRUE(attach->endsWith(uR"({"pid":4242})"_qs));
    // Word 2 of the line is "token=" and the token; cutting 6 characters leaves the token, 64 long
    // like those from generateToken.
    const QString token = attach->section(u' ', 2, 2).mid(6);
    EXPECT_EQ(token.size(), 64);
    EXPECT_FALSE(m_log.join(u'\n').contains(token));

    // A ready link only checks that the server still answers.
    wait(fleet.ensureRunning());
    EXPECT_EQ(starts().size(), 1u);
    EXPECT_EQ(journal(false).constLast(), u"GET /health"_qs);

    // The wait makes sure the process has ended before the link is asked again. It then goes back
    // to notLoaded and through loading to ready, with a second start in the journal.
    fleet.serverProcess()->kill();
    fleet.serverProcess()->waitForFinished(5000);
    wait(fleet.ensureRunning());
    EXPECT_EQ(fleet.status(), AgentModelStatus::ready);
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_TRUE(m_log.contains(u"info spawn resident fleet gone — re-launching"_qs));
    EXPECT_EQ(m_statuses, (QList<int>{kLoading, kReady, kNotLoaded, kLoading, kReady}));
}

TEST_F(FleetLinkTest, ARunningServerIsReusedOnlyWhenItProvesTheDiscoveryToken)
{
    // The server shares the temporary home with the link, so the token resident can reach the link
    // through the discovery file.
    QMap<QString, QString> server{{u"FLEET_TOKEN"_qs, u"resident"_qs},
                                  {u"FAKE_FLEET_DISCOVERY"_qs, u"1"_qs}};
    ASSERT_EQ(startServer(server, m_port), m_port);
    FleetServerLink& fleet = link(linkEnvironment());
    wait(fleet.ensureRunning());
    EXPECT_EQ(fleet.status(), AgentModelStatus::ready);
    EXPECT_EQ(logOf(u"spawn"_qs),
              QStringList{u"info spawn reusing fleet-server on :"_qs + QString::number(m_port)});
    // The attach carries the resident server's token and not a newly generated one.
    EXPECT_EQ(journal(false).constLast(), uR"(POST /attach token=resident {"pid":4242})"_qs);
    EXPECT_EQ(starts().size(), 1u) << "nothing else was started";
}

TEST_F(FleetLinkTest, AProgramOnThePortThatCannotProveTheTokenIsNotUsedNorReplaced)
{
    // It even wrote a discovery file; it just does not hold that token.
    ASSERT_TRUE(
        writeFile(m_home.filePath(u".quorl/llm/fleet.json"_qs), R"({"token": "abc"})", kOwnerOnly));
    // The server starts on the link's own port without a token, so the link finds an answer there
    // but no proof.
    ASSERT_EQ(startServer({{u"FAKE_FLEET_PROVE"_qs, u"0"_qs}}, m_port), m_port);
    FleetServerLink& fleet = link(linkEnvironment());
    wait(fleet.ensureRunning());
    EXPECT_EQ(fleet.status(), AgentModelStatus::error);
    EXPECT_EQ(m_statuses, (QList<int>{kLoading, kError}));
    // Without a transport, callers have nothing through which they could send to that program.
    EXPECT_EQ(fleet.transport(), nullptr);
    EXPECT_EQ(logOf(u"spawn"_qs),
              QStringList{QStringLiteral("error spawn a program on :%1 answers but did not prove "
                                         "the fleet token; it is not used")
                              .arg(m_port)});
    // The one start is the test's own; no second server is launched against the taken port.
    EXPECT_EQ(starts().size(), 1u);
    for (const QString& line : journal())
        EXPECT_FALSE(line.contains(u"token="_qs)) << line.toStdString();
}

TEST_F(FleetLinkTest, AServerLeftRunningKeepsServingWhenNobodyReadsItsOutput)
{
    QProcessEnvironment environment = linkEnvironment();
    environment.insert(u"FAKE_FLEET_CHATTY"_qs, u"1"_qs);
    // Built here and not with link(), because the test must destroy the link itself halfway, and
    // without a log callback.
    FleetServerLink::Options options;
    options.environment = environment;
    options.editorPid = 4242;
    auto fleet = std::make_unique<FleetServerLink>(std::move(options));
    wait(fleet->ensureRunning());
    ASSERT_EQ(fleet->status(), AgentModelStatus::ready);
    // Both are read before the link is destroyed, as the process object goes with it. The pid is
    // also what ends the server at the end of the test.
    const qint64 pid = fleet->serverProcess()->processId();
    const QString output = FleetDiscovery(environment).serverOutputFile();
    // The window that started it closes: the server stays, and nobody reads what it writes.
    // It writes to a file, not to a pipe this process holds, so it outlives the editor too.
    fleet.reset();
    // Descriptors 1 and 2 are standard output and standard error, and on Linux these /proc entries
    // are links to what they are open on. The expected path is made canonical because the
    // temporary folder may itself lie behind a link.
    for (int descriptor : {1, 2})
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(descriptor))
                      .symLinkTarget(),
                  QFileInfo(output).canonicalFilePath());

    HttpFleetTransport probe(address(m_port), std::nullopt);
    for (int round = 0; round < 4; ++round)
        EXPECT_TRUE(wait(probe.health())) << "the server stopped answering in round " << round;
    QFileInfo written(output);
    // Four rounds of 128 KiB on each of two outputs are 1048576 bytes. A Linux pipe holds 64 KiB
    // by default, so a server writing to an unread pipe would have blocked in the first round.
    EXPECT_GT(written.size(), 4 * 2 * 128 * 1024);
    EXPECT_EQ(written.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    ::kill(pid_t(pid), SIGKILL);
}

TEST_F(FleetLinkTest, WithoutAnExecutableNothingStartsAndTheStatusIsError)
{
    // SetUp has put a working executable in the usual place, so this shows that a named path that
    // does not exist is not replaced by it.
    QProcessEnvironment environment = linkEnvironment();
    environment.insert(u"LM_ENGINE_BIN"_qs, m_home.filePath(u"missing"_qs));
    FleetServerLink& fleet = link(environment);
    wait(fleet.ensureRunning());
    EXPECT_EQ(fleet.status(), AgentModelStatus::error);
    EXPECT_EQ(fleet.serverProcess(), nullptr);
    EXPECT_EQ(logOf(u"spawn"_qs),
              QStringList{u"error spawn fleet-server binary not found (set LM_ENGINE_BIN or "
                          u"publish the engine artifact)"_qs});
    EXPECT_TRUE(starts().empty());
}

} // namespace
} // namespace quorl
