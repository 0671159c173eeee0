/*
 * Runs the embedded tool service on a real Qt event loop and follows it through start, tool calls,
 * change of workspace and stop. Tool calls reach the editor through handlers the tests install, so
 * an answer shows whether a handler was in place at that moment. Tests are plain functions, so the
 * awaited helpers turn the event loop until a task ends. The fixture keeps the instance registry
 * in a temporary folder and reads no variables from the machine's environment.
 */
#include "editor/embedded_mcp_service.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "mcp_tools/tool_args.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Turns the event loop until the task delivers its value or ten seconds pass. A timeout records a
// failure but does not stop the test: the caller gets a default T, which must therefore be
// constructible without arguments.
template <class T> T awaited(Task<T> task)
{
    std::optional<T> result;
    auto done = std::move(task).then([&](T value) { result = std::move(value); });
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(result) << "no answer";
    return result ? std::move(*result) : T();
}

void awaited(Task<> task)
{
    bool finished = false;
    auto done = std::move(task).then([&] { finished = true; });
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(finished);
}

// A present result must hold at least one content item, because front() is taken unchecked. An
// absent one becomes a marker text, so a comparison fails readably.
QString firstText(const std::optional<Value>& result)
{
    if (!result)
        return u"<nothing>"_qs;
    return tool_args::field(tool_args::fieldList(*result, u"content").front(), u"text").toString();
}

TEST(PortForWorkspaceTest, HashesTheTrimmedPath)
{
    // Absent, empty and blank paths share the base port, while "/" is hashed although it consists
    // only of a separator. Outer spaces and trailing slashes of either kind are dropped before
    // hashing, so four spellings of the shop folder give 7349. Case counts: Shop gives 7381.
    const struct {
        std::optional<QString> path;
        quint16 port;
    } cases[] = {
        {std::nullopt, 7335},
        {u""_qs, 7335},
        {u"   "_qs, 7335},
        {u"/"_qs, 7365},
        {u"/home/ann/shop"_qs, 7349},
        {u"/home/ann/shop//"_qs, 7349},
        {u" /home/ann/shop "_qs, 7349},
        {u"/home/ann/shop\\"_qs, 7349},
        {u"/home/ann/Shop"_qs, 7381},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portForWorkspace(c.path), c.port) << c.path.value_or(u"<none>"_qs).toStdString();
}

TEST(PortForWorkspaceTest, TheEnvironmentMayNameTheBasePort)
{
    const struct {
        const char16_t* value;
        // Zero is accepted as a number; an empty, non-numeric or negative value falls back to the
        // 7349 passed in.
        quint16 port;
    } cases[] = {{u"9000", 9000}, {u"letters", 7349}, {u"0", 0}, {u"", 7349}, {u"-4", 7349}};
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        environment.insert(u"QUORL_MCP_PORT"_qs, QString::fromUtf16(c.value));
        EXPECT_EQ(mcpBasePort(environment, 7349), c.port);
    }
}

class EmbeddedMcpServiceTest : public ::testing::Test {
protected:
    EmbeddedMcpService::Options options()
    {
        EmbeddedMcpService::Options made;
        // Captures the fixture, so a service must not outlive it; the tests keep theirs as locals
        // of the test body.
        made.log = [this](const QString& line) { lines.append(line); };
        made.instancesFile = home.filePath(u".quorl_mcp/instances.json"_qs);
        // Empty, so a QUORL_MCP_PORT set on the machine cannot change the outcome.
        made.environment = QProcessEnvironment();
        return made;
    }

    // The order of these three matters: the engine takes the clock and the scope takes the engine,
    // and they are destroyed in reverse.
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("service")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    QTemporaryDir project;
    QStringList lines;
};

Value mapWith(const char16_t* key, Value value)
{
    Value map = Value::map();
    map.toMap()->insert(Value(key), std::move(value));
    return map;
}

TEST_F(EmbeddedMcpServiceTest, KeptSlotsSurviveStartForwardOnlyOnesDoNot)
{
    EmbeddedMcpService service(options());
    // Before start a call yields no result at all, which differs from a result carrying an error
    // text.
    EXPECT_FALSE(awaited(service.callTool(u"quorl_git_status"_qs, Value::map())).has_value());
    EXPECT_TRUE(service.toolDefinitions().empty());

    service.setGitControlHandler([](QString, Value) -> Task<std::optional<Value>> {
        co_return mapWith(u"branch", Value(u"main"));
    });
    // Set before start and dropped by it, unlike the git handler above. The first quorl_set_data
    // call below therefore finds no editor, and only setting the handler again makes the same
    // arguments succeed.
    service.setSetDataHandler([](Value) -> Task<std::optional<Value>> { co_return Value::map(); });
    ASSERT_TRUE(awaited(service.start(project.path(), 0)).has_value());
    EXPECT_EQ(service.toolDefinitions().size(), 88u);
    EXPECT_TRUE(firstText(awaited(service.callTool(u"quorl_git_status"_qs, Value::map())))
                    .startsWith(u"## Git\n\nOn `main`"));
    Value args = Value::map();
    args.toMap()->insert(Value(u"path"), Value(u"data/a.json"));
    args.toMap()->insert(Value(u"key"), Value(u"k"));
    args.toMap()->insert(Value(u"value"), Value(1));
    EXPECT_EQ(firstText(awaited(service.callTool(u"quorl_set_data"_qs, args))),
              u"**Error:** No editor connected — data editing is unavailable.");
    service.setSetDataHandler([](Value) -> Task<std::optional<Value>> { co_return Value::map(); });
    EXPECT_EQ(firstText(awaited(service.callTool(u"quorl_set_data"_qs, args))),
              u"✓ Set `k` in `data/a.json`");

    // The code editor's handlers arrive through its slot holder.
    service.editorToolSlots().setEditorNavHandler(
        [](QString, Value) -> Task<Value> { co_return Value::map(); });
    EXPECT_EQ(firstText(awaited(service.callTool(u"quorl_close_tab"_qs, Value::map()))),
              u"✓ Closed tab");

    awaited(service.stop());
    EXPECT_FALSE(awaited(service.callTool(u"quorl_git_status"_qs, Value::map())).has_value());
    EXPECT_TRUE(service.toolDefinitions().empty());
    bool ended = false;
    const Subscription listening =
        service.toolCallStream().listen([](const ToolCallEvent&) {}, {}, [&] { ended = true; });
    // The listener joined after stop; one turn of the event loop is given for the end of the
    // stream to reach it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended);
}

TEST_F(EmbeddedMcpServiceTest, RecordsItselfWhileItRuns)
{
    EmbeddedMcpService service(options());
    ASSERT_TRUE(awaited(service.start(project.path(), 0)).has_value());
    ASSERT_TRUE(service.instanceId().has_value());
    // A second reader of the same file: options() builds the same path on every call.
    const InstanceRegistryBridge registry({.path = options().instancesFile});
    ValueList rows = registry.activeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tool_args::field(rows[0], u"workspace"), Value(project.path()));
    // Start was given port 0, so the row is compared with the port the service reports.
    EXPECT_EQ(tool_args::field(rows[0], u"mcpPort"), Value(int(*service.port())));

    awaited(service.updateWorkspace(home.path()));
    rows = registry.activeRows();
    // Still one row: the new workspace replaces the old one in place of adding a second record.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tool_args::field(rows[0], u"workspace"), Value(home.path()));

    // Taken while the service runs, for the check after stop. An empty path means there is no file
    // to look for.
    const QString tokenFile = service.tokenFilePath();
    awaited(service.stop());
    EXPECT_TRUE(registry.activeRows().empty());
    if (!tokenFile.isEmpty()) {
        EXPECT_FALSE(QFile::exists(tokenFile));
    }
}

TEST_F(EmbeddedMcpServiceTest, WithoutAFreePortTheToolsStillAnswerInProcess)
{
    QTcpServer taken[16];
    quint16 base = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block, so
        // the loop below can take that port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        base = probe.serverPort();
    }
    // Keeps base + 15 within the 16-bit port range; the highest possible is 65014.
    ASSERT_LT(base, 65000);
    // The results go unchecked: a port that something else already holds is just as unavailable to
    // the service.
    for (int i = 0; i < 16; ++i)
        taken[i].listen(QHostAddress::LocalHost, base + i);
    EmbeddedMcpService service(options());
    const Result<void> started = awaited(service.start(project.path(), base));
    ASSERT_FALSE(started.has_value());
    EXPECT_TRUE(started.error().message.startsWith(u"Could not bind any port in "));
    EXPECT_FALSE(service.instanceId().has_value());
    // The failed start still leaves the tools in place. The call returns git's own error text, as
    // no git handler was set, where a service that was never started returns nothing.
    EXPECT_EQ(firstText(awaited(service.callTool(u"quorl_git_log"_qs, Value::map()))),
              u"**Error:** Git is not available — no editor is bound to these tools.");
}

TEST_F(EmbeddedMcpServiceTest, TheEditorsOwnSlotCallsAnswerNothingWithoutASlot)
{
    // This service is never started; the calls below depend only on whether a slot is filled.
    EmbeddedMcpService service(options());
    EXPECT_FALSE(awaited(service.getPreviewState()).has_value());
    EXPECT_FALSE(awaited(service.previewSiteUrl()).has_value());
    EXPECT_FALSE(awaited(service.capturePreview(2.0)).has_value());
    EXPECT_FALSE(awaited(service.inspectState()).has_value());
    EXPECT_FALSE(awaited(service.getActiveEditor()).has_value());

    QStringList ops;
    service.setPreviewControlHandler([&](QString op, Value) -> Task<std::optional<Value>> {
        ops.append(op);
        // The same map answers both operations: previewSiteUrl picks the url out of it, and
        // getPreviewState only needs something present. The recorded names show which operation
        // each call sends.
        co_return mapWith(u"url", Value(u"http://127.0.0.1:9/"));
    });
    EXPECT_EQ(awaited(service.previewSiteUrl()), u"http://127.0.0.1:9/"_qs);
    EXPECT_TRUE(awaited(service.getPreviewState()).has_value());
    EXPECT_EQ(ops, QStringList({u"web_url"_qs, u"get"_qs}));
    bool cancelled = false;
    service.setCancelExportHandler([&] { cancelled = true; });
    service.cancelExport();
    // Checked without turning the event loop, so cancelExport must call its handler directly.
    EXPECT_TRUE(cancelled);
}

} // namespace
} // namespace quorl
