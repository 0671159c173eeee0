// The project-source tools as an agent meets them: the official MCP SDK client against
// "quorl mcp serve" on a small real project, answering what the tools answer in-process.

#include "mcp_sdk_calls.h"

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "mcp_tools/tool_registry.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

// Checks that the project tools give an SDK client of a served project the same texts as a
// registry called in this process. SetUp lays out a project in temporary folders; the test starts
// a server process on it, sends one batch of calls through the SDK client and stops the server. It
// then replays the same batch on a local ToolRegistry and compares the texts by position. Both
// sides read the same files and must work under the same size limit for markup.
class McpSourceToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first put, which builds its paths from root whenever no base is given.
        root = QDir(project.path()).canonicalPath();
        // Holds a text style, a route, a collection, string keys and a theme color, so that the
        // lens calls in the test find something.
        put(u"pages/home.quorl"_qs, "Column\n  @city: \"Sochi\"\n  Text $strings.title\n"
                                    "    #style fontSize:18 color:$theme.colors.primary\n"
                                    "  AppRoute path:\"/about\"\n"
                                    "  Button strings.t('cta') onTap:{navigator.show(\"/about\")}\n"
                                    "  Records collection:\"users\" data:@users\n"
                                    "  Text \"${users.length} users\"\n");
        put(u"components/card.quorl"_qs, "Card\n  Text $theme.accent\n");
        put(u"data/strings/en.arb"_qs,
            "{\n  \"title\": \"Welcome home\",\n  \"cta\": \"Book a table\"\n}\n");
        put(u"data/strings/ru.arb"_qs, "{\n  \"title\": \"Добро пожаловать\"\n}\n");
        put(u"data/theme/brandkit/light.json"_qs,
            "{\n  \"colors\": {\n    \"primary\": \"#FF5500\",\n    \"accent\": \"#00AA00\"\n  "
            "}\n}\n");
        put(u"data/theme/light.json"_qs,
            "{\n  \"colors\": {\n    \"primary\": \"#FF5500\"\n  }\n}\n");
        put(u"data/menu.json"_qs, "{\n  \"dish\": \"Sochi salad\"\n}\n");
        put(u"data/logo.png"_qs,
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9"
                                   "QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
        // Over the 4K limit set in environment(): 6000 bytes against 4096, so reading it gives a
        // refusal instead of the text.
        put(u"pages/huge.quorl"_qs, QByteArray(6000, 'x'));
        put(u"secret.txt"_qs, "the secret", outside.path());
        // A link inside the project to a file outside it. The test expects it to be left out of
        // the file list and reported as not found when read.
        QFile::link(outside.path() + u"/secret.txt", root + u"/pages/leak.quorl");
    }

    // An empty base means the project folder. A failed ASSERT leaves only this helper, so SetUp
    // goes on with the next file.
    void put(const QString& name, const QByteArray& bytes, const QString& base = {})
    {
        const QString path = (base.isEmpty() ? root : base) + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        made.insert(u"HOME"_qs, home.path());
        made.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        // Must stay equal to the markupBytes the test gives its own registry, since the two sides'
        // answers are compared word for word.
        made.insert(u"QUORL_MAX_MARKUP_BYTES"_qs, u"4K"_qs);
        made.remove(u"QUORL_MCP_PORT"_qs);
        return made;
    }

    // The calls' texts as the SDK client printed them.
    Value callThroughSdk(const QByteArray& calls)
    {
        return testing::callMcpThroughSdk(environment(), root, calls);
    }

    // Starts the call, a pair of tool name and arguments, then turns the event loop by hand until
    // the continuation has stored an answer or ten seconds have passed.
    QString callInProcess(ToolRegistry& registry, EngineContext& engine, const Value& call)
    {
        const ValueList& pair = *call.toList();
        std::optional<Value> result;
        auto done =
            registry.call(pair[0].toString(), pair[1]).then([&](std::optional<Value> answer) {
                // An empty answer is stored as an empty Value, so the loop below ends at once
                // instead of waiting out the deadline.
                result = answer.value_or(Value());
            });
        QDeadlineTimer deadline(10'000);
        while (!result && !deadline.hasExpired()) {
            engine.microtasks().drain();
            processEventsOrWait(5);
        }
        if (!result || !result->isMap())
            return u"<no answer>"_qs;
        return result->toMap()
            ->value(Value(u"content"))
            .toList()
            ->front()
            .toMap()
            ->value(Value(u"text"))
            .toString();
    }

    QTemporaryDir project;
    QTemporaryDir outside;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QString root;
};

TEST_F(McpSourceToolsTest, TheSdkClientGetsTheToolsTextsFromTheServedProject)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess server;
    ASSERT_TRUE(testing::startMcpServe(server, environment(), root));

    // The checks below go by position in this list, counted from 0, so a call added in the middle
    // shifts the numbers after it.
    const QByteArray calls = R"([
        ["quorl_list_files", {}],
        ["quorl_read_file", {"path": "pages/home.quorl"}],
        ["quorl_read_file", {"path": "data/logo.png"}],
        ["quorl_read_file", {"path": "pages/huge.quorl"}],
        ["quorl_read_file", {"path": "pages/leak.quorl"}],
        ["quorl_read_file", {"path": "../secret.txt"}],
        ["quorl_locate", {"query": "Welcome home"}],
        ["quorl_locate", {"query": "#FF5500"}],
        ["quorl_locate", {"query": "the secret"}],
        ["quorl_lens", {"category": "text-style", "path": "pages/home.quorl"}],
        ["quorl_lens", {"category": "navigation"}],
        ["quorl_lens", {"category": "data"}],
        ["quorl_lens", {"category": "strings"}],
        ["quorl_lens", {"category": "theme"}],
        ["quorl_lens", {"category": "refs", "query": "/about"}]
    ])";
    const Value served = callThroughSdk(calls);
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(15'000));
    // Checked once the server has ended, so that a bad answer does not skip its shutdown.
    ASSERT_TRUE(served.isList());

    EngineContext engine;
    EngineContext::Scope scope(engine);
    ToolRegistry registry(root);
    registry.setSourceReadLimits({.markupBytes = 4096, .jsonBytes = qint64(512) << 20});
    const Value wanted = decodeJsonUtf8(calls).value_or(Value());
    ASSERT_EQ(served.toList()->size(), wanted.toList()->size());
    for (std::size_t i = 0; i < wanted.toList()->size(); ++i) {
        const Value& call = wanted.toList()->at(i);
        const QString text = served.toList()->at(i).toMap()->value(Value(u"text")).toString();
        EXPECT_EQ(text, callInProcess(registry, engine, call))
            << encodeJson(call).value_or(QString()).toStdString();
    }
    const auto textOf = [&](std::size_t i) {
        return served.toList()->at(i).toMap()->value(Value(u"text")).toString();
    };
    // Three markup files are named and the picture is counted apart; pages/leak.quorl would have
    // been a fourth.
    EXPECT_TRUE(textOf(0).startsWith(u"## Files (3)\n- `components/card.quorl`\n- "
                                     u"`pages/home.quorl`\n- `pages/huge.quorl`\n\n1 picture(s)"))
        << textOf(0).toStdString();
    EXPECT_TRUE(textOf(1).startsWith(u"```quorl\nColumn\n"));
    EXPECT_TRUE(textOf(2).contains(u"- type: `image/png`\n- size: 1x1\n"));
    EXPECT_TRUE(textOf(3).endsWith(u"Too large to print (6000 bytes)."));
    EXPECT_EQ(textOf(4), u"**Error:** File not found: pages/leak.quorl");
    EXPECT_EQ(textOf(5), u"**Error:** File not found: ../secret.txt");
    EXPECT_TRUE(textOf(6).contains(u"### Translation key `title`"));
    EXPECT_TRUE(textOf(7).contains(u"### Theme token `primary`"));
    // These words stand only in the file outside the project, which the link leads to.
    EXPECT_TRUE(textOf(8).contains(u"No match."));
    const QStringList lenses{u"text-style"_qs, u"navigation"_qs, u"data"_qs,
                             u"strings"_qs,    u"theme"_qs,      u"refs"_qs};
    for (qsizetype i = 0; i < lenses.size(); ++i) {
        // The lens calls start at position 9: with i = 5, refs is read from position 14.
        EXPECT_TRUE(textOf(std::size_t(9 + i)).startsWith(u"## `quorl_lens` — " + lenses[i]))
            << textOf(std::size_t(9 + i)).toStdString();
        // Matching the in-process text is not enough here, as two empty results would agree as
        // well.
        EXPECT_FALSE(textOf(std::size_t(9 + i)).contains(u"_Nothing matched this lens._"))
            << textOf(std::size_t(9 + i)).toStdString();
    }
}

} // namespace
} // namespace quorl
