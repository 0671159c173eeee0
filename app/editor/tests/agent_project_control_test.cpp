// The agents' project control of a window: the summary, opening a folder (the open one again
// without a question, another one only after the person's yes), the template list and one
// template, the entry file's macros, downloads and unknown operations; and what an opened folder
// receives (the editor's skills and the ignore file's lines).

#include "editor/quorl_editor_plugin.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/workspace_trust_store.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "platform_client/platform_account_port.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/testing/fake_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The path is a Value rather than a string so that the refusal cases can send a null, an empty
// text or a number through the same call as a real path.
Value pathArgument(const Value& path)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"path"_qs, path);
    return Value(map);
}

Value idArgument(const QString& key, const QString& id)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(key, id);
    return Value(map);
}

// Reads one text out of an answer. An answer that is not a map gives an empty string instead of a
// dereferenced null map, so a call that failed shows up as a plain mismatch in the comparison.
QString textAt(const Value& answer, const QString& key)
{
    return answer.isMap() ? answer.toMap()->value(key).toString() : QString();
}

// Drives the editor's plugin instance, which is shared by the whole process and so outlives each
// fixture. Nothing here closes an opened folder between tests, which is why the tests that expect
// no project stand before the ones that open one. A test sets m_windowSays as the person's answer,
// sends an operation through control() and reads what was asked from m_questions.
class AgentProjectControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("QUORL_TEST_RUN", "1");
        // Takes the place of the window's question. It reads m_windowSays when the question is
        // asked, not when the hook is installed, so a test can change the person's answer between
        // two requests.
        editor().confirmAgentRequest = [this](QString, QString question) -> Task<bool> {
            m_questions << question;
            co_return bool(m_windowSays);
        };
    }
    // The hook captures this fixture while the plugin instance lives on, so it has to be dropped
    // before the fixture goes.
    void TearDown() override { editor().confirmAgentRequest = nullptr; }

    QuorlEditorPlugin& editor() { return QuorlEditorPlugin::instance(); }

    // Turns the fake clock and the Qt event loop in rounds until done() holds. The limit is 20
    // seconds of real time, independent of the fake clock, so a hang ends as a failed check. The
    // condition runs once per round, so it must bear repeated calls; it may itself call control(),
    // which settles in a nested loop.
    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Asks once more instead of returning false, so a condition met in the last round before
        // the deadline still counts.
        return done();
    }

    Value control(const QString& op, Value args = Value::map())
    {
        // Two layers of optional keep two facts apart: the outer one is set when the call has
        // ended, the inner one is empty when the handler ended without an answer. Waiting on the
        // outer layer lets an empty answer end the wait too.
        std::optional<std::optional<Value>> result;
        // The lambda captures nothing and gets the task and the output pointer as parameters. The
        // closure is a temporary that is gone after this statement, while a coroutine's parameters
        // live in its frame. The returned task stays in a local variable so that the coroutine
        // lasts through the wait below.
        auto runner = [](Task<std::optional<Value>> inner,
                         std::optional<std::optional<Value>>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(editor().handleProjectControl(op, std::move(args)), &result);
        EXPECT_TRUE(settle([&] { return result.has_value(); })) << "the call did not end";
        return result && *result ? **result : Value();
    }

    // Makes a folder in the temporary work directory, with a small project in it if asked. The
    // path is canonical because the tests compare it as text with the root the editor reports, and
    // a temporary directory may be reached through a symbolic link.
    QString makeFolder(const QString& name, bool project)
    {
        const QString folder = QDir(m_work.path()).canonicalPath() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        if (project) {
            // One configuration has no entry of its own and the other names quorl/site.quorl, so a
            // test can tell a configuration that inherits the entry from one that sets it.
            EXPECT_TRUE(writeTextFileAtomically(
                folder + u"/project.json",
                u"{\"title\": \"Shop\", \"entry\": \"quorl/main.quorl\", \"configurations\": "
                u"[{\"name\": \"app_web\", \"target\": \"web\"}, {\"name\": \"site\", "
                u"\"target\": \"web\", \"entry\": \"quorl/site.quorl\"}]}"_qs));
            // The entry file and its import both declare Shared, which lets the macro list show
            // which of the two wins.
            EXPECT_TRUE(writeTextFileAtomically(
                folder + u"/quorl/main.quorl",
                u"import parts/cards\n@Own $title\n  Text $title\n@Shared\n  Text 'mine'\n"
                u"Column\n  $Own 'a'\n"_qs));
            EXPECT_TRUE(writeTextFileAtomically(
                folder + u"/quorl/parts/cards.quorl",
                u"@Card size:2 color:red\n  Box\n@Shared\n  Text 'theirs'\n"_qs));
        }
        return folder;
    }

    // Asks to open the folder and waits until it is this window's project.
    void openAccepted(const QString& folder)
    {
        // Must be set before the request, since the hook reads it as soon as the question is put.
        m_windowSays = true;
        const Value asked = control(u"open"_qs, pathArgument(Value(folder)));
        // The answer to an open request is just "pending"; the folder becomes the root later,
        // after the yes, hence the two waits that follow.
        ASSERT_EQ(textAt(asked, u"consent"_qs), u"pending") << textAt(asked, u"error"_qs).toStdString();
        ASSERT_TRUE(settle([&] { return editor().projectState().projectRoot() == folder; }));
        // Waits for the gate to let go of the request as well, so that the caller's next request
        // does not meet one that is still pending.
        ASSERT_TRUE(settle([&] { return !editor().projectConsentGate().pendingId(); }));
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QStringList m_questions;
    bool m_windowSays = false;
    // The order of these three members matters: the engine context is built from the clock and the
    // scope from the context, and destruction runs backwards, so the scope is left before the
    // context and the clock go.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(AgentProjectControlTest, WithoutAProjectTheSummaryIsRootIsProjectAndPreviewReady)
{
    const Value summary = control(u"get"_qs);
    ASSERT_TRUE(summary.isMap());
    QStringList keys;
    for (const auto& [key, value] : *summary.toMap())
        keys << key.toString();
    // Compares the whole key list, so an additional key or another order fails too.
    EXPECT_EQ(keys, (QStringList{u"root"_qs, u"isProject"_qs, u"previewReady"_qs}));
    EXPECT_TRUE(summary.toMap()->value(u"root"_qs).isNull());
    EXPECT_EQ(summary.toMap()->value(u"previewReady"_qs), Value(false));
    // Listing macros without a project still answers with a map, and its root reads as null.
    EXPECT_TRUE(control(u"list_macros"_qs).toMap()->value(u"root"_qs).isNull());
}

// These refusals come back in the answer itself, under "error", without a pending consent. The
// path is checked for being a non-empty text, then for being absolute, then for naming an existing
// directory; a regular file fails that last step just as a missing folder does.
TEST_F(AgentProjectControlTest, BadOpenRequestsAreRefusedBeforeAnyQuestion)
{
    const QString file = makeFolder(u"plain"_qs, false) + u"/note.txt";
    ASSERT_TRUE(writeTextFileAtomically(file, u"x"_qs));
    const struct {
        const char* name;
        Value path;
        QString error;
    } cases[] = {
        {"missing", Value(), u"path is required"_qs},
        {"empty", Value(u""_qs), u"path is required"_qs},
        {"not a text", Value(7), u"path is required"_qs},
        {"relative", Value(u"../shop"_qs), u"path must be absolute"_qs},
        {"missing folder", Value(u"/no/such/folder"_qs), u"not a directory: /no/such/folder"_qs},
        {"a file", Value(file), u"not a directory: "_qs + file},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textAt(control(u"open"_qs, pathArgument(c.path)), u"error"_qs), c.error) << c.name;
    EXPECT_TRUE(m_questions.isEmpty());
    // An id made of blanks counts as missing, whereas p1 below is well formed and fails because no
    // such project is known.
    EXPECT_EQ(textAt(control(u"download_project"_qs, idArgument(u"remoteProjectId"_qs, u"  "_qs)),
                     u"error"_qs),
              u"remoteProjectId is required");
    EXPECT_EQ(textAt(control(u"download_project"_qs, idArgument(u"remoteProjectId"_qs, u"p1"_qs)),
                     u"error"_qs),
              u"no cloud project with id p1 — call quorl_find_projects again");
    EXPECT_EQ(textAt(control(u"chat:attach:remove:x"_qs), u"error"_qs),
              u"unknown op: chat:attach:remove:x");
}

// Walks one folder through a no, a yes and a second open request, since each step depends on the
// state the one before it leaves.
TEST_F(AgentProjectControlTest, APlainFolderOpensAfterTheYesWithTheNoteAndGetsTheEditorsFiles)
{
    const QString folder = makeFolder(u"plain"_qs, false);
    m_windowSays = false;
    EXPECT_EQ(textAt(control(u"open"_qs, pathArgument(Value(folder))), u"consent"_qs), u"pending");
    // The refused request also answers "pending", so the test waits for the gate to empty before
    // it looks at the root. Without this wait the root could be unset merely because the no had
    // not been handled yet.
    ASSERT_TRUE(settle([&] { return !editor().projectConsentGate().pendingId(); }));
    EXPECT_FALSE(editor().projectState().projectRoot());
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_questions.first().contains(folder));

    openAccepted(folder);
    // The yes to opening also records the folder as trusted; no separate question is put for that.
    EXPECT_TRUE(editor().workspaceTrust().isTrusted(folder));
    const Value summary = control(u"get"_qs);
    EXPECT_EQ(textAt(summary, u"root"_qs), folder);
    EXPECT_EQ(summary.toMap()->value(u"isProject"_qs), Value(false));
    EXPECT_EQ(textAt(summary, u"projectName"_qs), u"plain");
    EXPECT_EQ(textAt(summary, u"note"_qs), u"no project.json — opened as plain folder");

    // The folder the person agreed to gets the editor's skills and ignore lines (the window's
    // start-up follows the project root with this call).
    editor().agentRootChanged(folder);
    // The files are written some time after the call, so the test polls for them. SKILL.md is then
    // checked without a wait of its own and must be in place by the time skills.json appears,
    // while .gitignore gets its own wait.
    ASSERT_TRUE(settle([&] { return QFileInfo(folder + u"/.quorl/skills.json").isFile(); }));
    EXPECT_TRUE(QFileInfo(folder + u"/.claude/skills/quorl-editor-tools/SKILL.md").isFile());
    ASSERT_TRUE(settle([&] { return QFileInfo(folder + u"/.gitignore").isFile(); }));
    EXPECT_TRUE(readTextFile(folder + u"/.gitignore").value_or(QString()).contains(u".quorl/"_qs));

    // The open folder again: no question, the summary with alreadyOpen.
    m_questions.clear();
    // The added "/." makes the text differ while naming the same folder, so recognising the open
    // folder cannot rest on comparing the raw strings. The root in the answer comes back without
    // it.
    const Value again = control(u"open"_qs, pathArgument(Value(folder + u"/.")));
    EXPECT_TRUE(m_questions.isEmpty());
    EXPECT_EQ(again.toMap()->value(u"alreadyOpen"_qs), Value(true));
    EXPECT_EQ(textAt(again, u"root"_qs), folder);
}

TEST_F(AgentProjectControlTest, AProjectAnswersItsConfigurationsAndMacros)
{
    const QString folder = makeFolder(u"shop"_qs, true);
    openAccepted(folder);
    // The root is set before the project file has been taken in, so isProject can lag behind
    // openAccepted(). Each round of this wait runs a complete control() call.
    ASSERT_TRUE(settle([&] { return control(u"get"_qs).toMap()->value(u"isProject"_qs) == Value(true); }));
    const Value summary = control(u"get"_qs);
    EXPECT_EQ(textAt(summary, u"entry"_qs), u"quorl/main.quorl");
    const ValueList& configurations = *summary.toMap()->value(u"configurations"_qs).toList();
    ASSERT_EQ(configurations.size(), 2u);
    // A configuration without an entry of its own has the key left out; the project's entry is not
    // filled in for it.
    EXPECT_FALSE(configurations[0].toMap()->contains(u"entry"_qs));
    EXPECT_EQ(textAt(configurations[1], u"entry"_qs), u"quorl/site.quorl");

    const Value macros = control(u"list_macros"_qs);
    EXPECT_EQ(textAt(macros, u"root"_qs), folder) << textAt(macros, u"error"_qs).toStdString();
    EXPECT_EQ(textAt(macros, u"entry"_qs), u"quorl/main.quorl");
    QStringList rows;
    for (const Value& row : *macros.toMap()->value(u"macros"_qs).toList())
        rows << textAt(row, u"name"_qs) + u' ' + textAt(row, u"source"_qs) + u' ' +
                    textAt(row, u"usage"_qs);
    // The usage keeps the parameter names and drops their defaults: "@Card size:2 color:red"
    // becomes "$Card size: color:", and "@Own $title" becomes "$Own title:". Shared appears once,
    // as own, because the entry file's macro hides the imported one of the same name.
    EXPECT_EQ(rows, (QStringList{u"Card imported $Card size: color:"_qs, u"Own own $Own title:"_qs,
                                 u"Shared own $Shared"_qs}));
}

TEST_F(AgentProjectControlTest, TemplatesAreListedAndAnUnknownOneNamesTheKnownIds)
{
    const Value all = control(u"list_templates"_qs);
    QStringList ids;
    for (const Value& row : *all.toMap()->value(u"templates"_qs).toList())
        ids << textAt(row, u"id"_qs);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_TRUE(ids.contains(u"blank-app"_qs));
    // The blanks around the id are trimmed before the lookup.
    const Value one = control(u"list_templates"_qs, idArgument(u"id"_qs, u" blank-app "_qs));
    EXPECT_TRUE(one.toMap()->value(u"template"_qs).isMap());
    // An id that looks like a path is answered like other unknown ids, with an error that lists
    // the ids that do exist.
    const QString unknown =
        textAt(control(u"list_templates"_qs, idArgument(u"id"_qs, u"../../x"_qs)), u"error"_qs);
    EXPECT_TRUE(unknown.contains(u"blank-app"_qs)) << unknown.toStdString();
}

// An in-process agent as the window equips it: the tools it is handed and the person's answer.
class InProcessAgent : public testing::FakeBackend {
public:
    InProcessAgent()
        : FakeBackend(u"deepseek"_qs)
    {}
    // This setter and the two after it keep what installAgentTools() hands over, so that a test
    // can call the tools as the agent would.
    void setToolInvoker(ToolInvoker invoker) override { tools = std::move(invoker); }
    void setToolDefinitionsProvider(ToolDefinitionsProvider provider) override
    {
        definitions = std::move(provider);
    }
    void setPlatformTokenProvider(PlatformTokenProvider provider) override
    {
        platformToken = std::move(provider);
    }
    // Notes the tool's name and gives the current answer, so a test can switch from no to yes
    // between two calls.
    Task<QString> requestToolApproval(QString tool, Value) override
    {
        asked << tool;
        co_return QString(answer);
    }
    ToolInvoker tools;
    ToolDefinitionsProvider definitions;
    PlatformTokenProvider platformToken;
    QStringList asked;
    // The default is a refusal; a test that wants a command to run has to say so.
    QString answer = u"deny"_qs;
};

TEST_F(AgentProjectControlTest, TheWindowsAgentEditsItsProjectAndRunsOnlyApprovedCommands)
{
    const QString folder = makeFolder(u"shop"_qs, true);
    openAccepted(folder);
    auto agent = std::make_shared<InProcessAgent>();
    PluginManager::instance().registerPlugin(agent);
    editor().installAgentTools(*agent);
    ASSERT_TRUE(agent->tools);
    ASSERT_TRUE(agent->definitions);
    const ValueList definitions = agent->definitions();
    ASSERT_GE(definitions.size(), 6u);
    // The preview tool is expected last, so a tool added to the list belongs before it.
    EXPECT_EQ(definitions.back().toMap()->value(u"function"_qs).toMap()->value(u"name"_qs).toString(),
              u"capture_preview");

    // Runs one tool call to its end, the same way control() does. A call that never ends comes
    // back as an error result, so the checks after it fail instead of reading an empty optional.
    const auto invoke = [&](const QString& name, Value args) {
        std::optional<AgentToolInvocationResult> result;
        auto runner = [](Task<AgentToolInvocationResult> inner,
                         std::optional<AgentToolInvocationResult>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(agent->tools(name, std::move(args)), &result);
        EXPECT_TRUE(settle([&] { return result.has_value(); }));
        return result.value_or(AgentToolInvocationResult{u"<none>"_qs, true});
    };
    auto edit = std::make_shared<ValueMap>();
    edit->insert(u"path"_qs, u"quorl/main.quorl"_qs);
    // This text occurs once in the entry file that makeFolder() wrote, which is where "1
    // occurrence" in the answer comes from. The path is relative to the open project.
    edit->insert(u"old_string"_qs, u"$Own 'a'"_qs);
    edit->insert(u"new_string"_qs, u"$Own 'b'"_qs);
    const AgentToolInvocationResult edited = invoke(u"edit_file"_qs, Value(edit));
    EXPECT_FALSE(edited.isError) << edited.text.toStdString();
    EXPECT_TRUE(edited.text.startsWith(u"edited quorl/main.quorl (1 occurrence)"_qs));
    EXPECT_TRUE(readTextFile(folder + u"/quorl/main.quorl").value_or(QString()).contains(u"$Own 'b'"_qs));

    // The person's no: nothing runs; their yes: the command runs in the project.
    auto command = std::make_shared<ValueMap>();
    // The command leaves two traces: the file shows whether it ran at all, and the printed
    // directory shows where.
    command->insert(u"command"_qs, u"touch ran && pwd"_qs);
    EXPECT_TRUE(invoke(u"run_shell"_qs, Value(command)).isError);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/ran"));
    agent->answer = u"allow"_qs;
    const AgentToolInvocationResult ran = invoke(u"run_shell"_qs, Value(command));
    EXPECT_FALSE(ran.isError) << ran.text.toStdString();
    // An exact match, so the line break that pwd prints must have been taken off the result.
    EXPECT_EQ(ran.text, folder);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/ran"));
    // Two entries mean that the first answer was not remembered for the second call. The earlier
    // edit_file is absent because editing asked for no approval.
    EXPECT_EQ(agent->asked, (QStringList{u"run_shell"_qs, u"run_shell"_qs}));
    // The plugin manager is shared by the process too, so the agent must not stay registered after
    // the test.
    PluginManager::instance().unregisterPlugin(agent.get());
}

// The agent's model proxy serves the signed-in account: the window hands the agent the
// account's token, and none once it is signed out, so the agent asks the person to sign in.
TEST_F(AgentProjectControlTest, TheWindowsAgentGetsTheAccountsTokenAndNoneWhenSignedOut)
{
    auto account = std::make_shared<FixedPlatformAccount>(u"https://platform.example"_qs,
                                                          PlatformApis(), u"account-token"_qs);
    // The factory gives out the same account each time, so signing it out below reaches the one
    // the editor uses.
    editor().makePlatformAccount = [account] { return account; };
    auto agent = std::make_shared<InProcessAgent>();
    editor().installAgentTools(*agent);
    ASSERT_TRUE(agent->platformToken);
    const auto token = [&] {
        // The outer optional tells that the task ended, the inner one whether there is a token.
        std::optional<std::optional<QString>> result;
        auto runner = [](Task<std::optional<QString>> inner,
                         std::optional<std::optional<QString>>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(agent->platformToken(), &result);
        EXPECT_TRUE(settle([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    };
    EXPECT_EQ(token(), std::optional<QString>(u"account-token"_qs));
    account->setSignedIn(false);
    // The provider is the one handed over before the sign-out, so it has to look at the account on
    // each call and not keep the token from installation.
    EXPECT_EQ(token(), std::nullopt);
}

} // namespace
} // namespace quorl
