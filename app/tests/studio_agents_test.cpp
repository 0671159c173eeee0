// Agents at work in the studio, in a real window on an X server: the scripted test back-end's
// tool calls run through the editor's own host tools (an edit answered with the file's
// findings, a shell command that runs only once the person allowed it on the chat's card with
// a click), and the official MCP SDK client against the window's tool server reads the
// project, its templates and macros, and asks to open and to create projects, which the window
// asks the person about and does once they agree with real X input. The agent log has a start
// and a done line for every call.

#include "mcp_sdk_calls.h"
#include "studio_process_test.h"

#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::processEventsFor;

// The chat's primary colour in the dark theme: the fill of its filled buttons.
constexpr QRgb kChatPrimary = qRgb(0xD0, 0xBC, 0xFF);
// The dark interface theme's elevated background: the fill of the chat composer's field and of
// its pickers' options.
constexpr QRgb kComposerFill = qRgb(0x1B, 0x15, 0x39);
constexpr QRgb kDialogPrimary = qRgb(0xA5, 0x96, 0xFB);

class StudioAgentsTest : public testing::StudioProcessTest {
protected:
    void SetUp() override
    {
        StudioProcessTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(u"curl"_qs).isEmpty())
            GTEST_SKIP() << "curl is not installed";
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A project made by `quorl new` whose main page is `main`.
    QString makeProject(const QString& name, const QByteArray& main)
    {
        const QString project = QDir(m_projects.path()).canonicalPath() + u'/' + name;
        QProcess creating;
        creating.start(QStringLiteral(QUORL_PROGRAM), {u"new"_qs, project});
        EXPECT_TRUE(creating.waitForFinished(30'000) && creating.exitCode() == 0)
            << creating.readAll().toStdString();
        QFile file(project + u"/quorl/main.quorl"_qs);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(main);
        return project;
    }

    // The editor on `project` with debug control (and with it the agent log) on, once it shows
    // the studio in `mode`.
    void startOn(const QString& project, QList<std::pair<QString, QString>> settings = {},
                 const QString& mode = u"developer"_qs)
    {
        settings.append({u"QUORL_DEBUG_CONTROL"_qs, u"1"_qs});
        settings.append({u"XDG_RUNTIME_DIR"_qs, m_runtime.path()});
        startEditor({u"--open"_qs, project}, settings);
        ASSERT_TRUE(waitForOutput(u"[studio] mode "_qs + mode)) << m_output.toStdString();
        ASSERT_TRUE(connectDebugControl()) << m_output.toStdString();
    }

    static QString readText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Whether the file came to hold `text` within `millis`.
    bool waitForText(const QString& path, const QString& text, int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            if (readText(path).contains(text))
                return true;
            processEventsFor(200);
        }
        return false;
    }

    // Whether the chat's state (the "chat.state" hook) came to hold `text`.
    bool waitForChatState(const QString& text, int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            if (debugHook(u"GET"_qs, u"name=chat.state"_qs).contains(text))
                return true;
            processEventsFor(200);
        }
        return false;
    }

    // The X window whose name matches `pattern`, once it shows.
    QString waitForWindow(const QString& pattern, int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            QProcess search;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"DISPLAY"_qs, m_screen.displayName());
            search.setProcessEnvironment(environment);
            search.start(m_xdotool, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, pattern});
            search.waitForFinished(10'000);
            const QString found = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
            if (!found.isEmpty())
                return found.section(u'\n', 0, 0);
            processEventsFor(200);
        }
        return {};
    }

    // Allows the agent's request in the window's question, as the person does: Alt+A.
    void allowInTheQuestion()
    {
        const QString question = waitForWindow(u"^Agent request$"_qs);
        ASSERT_FALSE(question.isEmpty()) << "the window never asked";
        xdotool({u"windowfocus"_qs, u"--sync"_qs, question});
        xdotool({u"key"_qs, u"alt+a"_qs});
    }

    static void writeText(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // The middle of the permission card's "Allow once": the one button in the chat's primary
    // colour below the window's middle on its left side (the header's mode buttons are above).
    std::optional<QPoint> allowOnceButton()
    {
        const std::optional<QImage> screen = m_screen.capture();
        if (!screen)
            return std::nullopt;
        qint64 x = 0;
        qint64 y = 0;
        qint64 count = 0;
        for (int row = screen->height() / 2; row < screen->height(); ++row)
            for (int column = 0; column < 600 && column < screen->width(); ++column)
                if (screen->pixel(column, row) == kChatPrimary) {
                    x += column;
                    y += row;
                    ++count;
                }
        if (count < 500)
            return std::nullopt;
        return QPoint(int(x / count), int(y / count));
    }

    // The middle of the composer's field once its screen shows: the rounded box's bottom edge is
    // the lowest long run of its fill in the lower part of the chat pane (the context chips above
    // it are drawn in the same fill), and the field's line sits 27 pixels over it.
    std::optional<QPoint> composerField(int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            if (const std::optional<QImage> screen = m_screen.capture()) {
                for (int row = std::min(800, screen->height()) - 1; row >= 600; --row) {
                    if (testing::countColour(screen->copy(0, row, 355, 1), kComposerFill) > 250)
                        return QPoint(160, row - 27);
                }
            }
            processEventsFor(200);
        }
        return std::nullopt;
    }

    // How many rows of the chat pane's lower part are drawn in the composer's fill: the field's
    // box, and an open picker's options add theirs.
    int composerBorderRows()
    {
        const std::optional<QImage> screen = m_screen.capture();
        int rows = 0;
        for (int row = 400; screen && row < 800 && row < screen->height(); ++row)
            rows += testing::countColour(screen->copy(0, row, 355, 1), kComposerFill) > 250;
        return rows;
    }

    // Presses `key`; whether a picker's options opened or closed then.
    bool pressOpensOrClosesAPicker(const QString& key)
    {
        const int before = composerBorderRows();
        press(key);
        QDeadlineTimer deadline(30'000);
        while (composerBorderRows() == before && !deadline.hasExpired())
            processEventsFor(200);
        return composerBorderRows() != before;
    }

    // Whether the trust question is open: its Allow button fills the window's middle.
    bool waitForTrustQuestion(int millis = 30'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            if (const std::optional<QImage> screen = m_screen.capture();
                screen &&
                testing::countColour(screen->copy(640, 300, 560, 300), kDialogPrimary) > 500)
                return true;
            processEventsFor(200);
        }
        return false;
    }

    void press(const QString& key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            xdotool({u"key"_qs, key});
    }

    Value sdkCalls(const QString& workspace, const QByteArray& calls)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"XDG_RUNTIME_DIR"_qs, m_runtime.path());
        return testing::callMcpThroughSdk(environment, workspace, calls);
    }

    static QString textOf(const Value& result)
    {
        const Value text = result.isMap() ? result.toMap()->value(Value(u"text"_qs)) : Value();
        return text.isString() ? text.toString() : QString();
    }

    QTemporaryDir m_projects;
    QTemporaryDir m_runtime;
};

// The chat's history by keyboard alone: F6 brings the chat pane at its message field, whose
// Shift+Tab goes back through the views before it (the attach button, the cross of the one
// context chip, the preview's, the messages, which the keyboard can select from, then the bar's
// history button); Enter opens the history, Tab reaches a chat's row and then its menu, whose
// second entry archives the chat.
TEST_F(StudioAgentsTest, TheChatsHistoryIsWalkedByTabAndItsMenuArchivesAChat)
{
    const QString project = makeProject(u"history"_qs, "Text 'Hello'\n");
    QTemporaryDir scenarios;
    const QString scenario = scenarios.filePath(u"hi.json"_qs);
    writeText(scenario,
              uR"({"id": "test", "turns": [{"match": "hi", "steps": [{"text": "Hi there."}]}]})"_qs);
    writeText(m_home.path() + u"/.quorl/workspace_trust.json"_qs,
              u"{\"trusted\": [\""_qs + project + u"\"]}\n"_qs);
    writeText(project + u"/.quorl/state.json"_qs, u"{\"rightPanelCollapsed\": true}\n"_qs);
    startOn(project, {{u"QUORL_TEST_AGENT"_qs, scenario}});
    const QString log = project + u"/.quorl/agent.log"_qs;
    EXPECT_EQ(debugHook(u"POST"_qs, u"name=chat.send&text=hi"_qs), u"sent: hi");
    ASSERT_TRUE(waitForChatState(u"Hi there."_qs));

    focusTheWindow();
    ASSERT_TRUE(focusPane(u"chat"_qs)) << m_output.toStdString();
    for (const QString& key :
         {u"shift+Tab"_qs, u"shift+Tab"_qs, u"shift+Tab"_qs, u"shift+Tab"_qs, u"Return"_qs})
        xdotool({u"key"_qs, key});
    // The chat's row, then its menu: Rename, Archive, Delete.
    for (const QString& key : {u"Tab"_qs, u"Tab"_qs, u"Return"_qs, u"Down"_qs, u"Return"_qs})
        xdotool({u"key"_qs, key});
    EXPECT_TRUE(waitForText(log, u"[ui] Archive session "_qs)) << readText(log).toStdString();
}

TEST_F(StudioAgentsTest, TheScriptedAgentsEditAnswersFindingsAndItsCommandRunsOnlyOnceAllowed)
{
    const QString project =
        makeProject(u"tools"_qs, "Container color:'#FF2E8B57'\n  Center\n    Text 'Hello'\n");
    QTemporaryDir scenarios;
    const QString scenario = scenarios.filePath(u"tools.json"_qs);
    {
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"id": "test", "turns": [
            {"match": "edit", "steps": [
                {"tool": "edit_file", "host": true, "input": {"path": "quorl/main.quorl",
                 "old_string": "Text 'Hello'", "new_string": "Txet 'Edited'"}},
                {"text": "Edited the page."}]},
            {"match": "run", "steps": [
                {"tool": "run_shell", "host": true,
                 "input": {"command": "printf ran > ran.txt && pwd"}},
                {"text": "Ran the command."}]}]})");
    }
    // The folder is trusted, and the right panel is folded so that the chat fits beside the
    // preview in the window's 1280 pixels.
    writeText(m_home.path() + u"/.quorl/workspace_trust.json"_qs,
              u"{\"trusted\": [\""_qs + project + u"\"]}\n"_qs);
    writeText(project + u"/.quorl/state.json"_qs, u"{\"rightPanelCollapsed\": true}\n"_qs);
    startOn(project, {{u"QUORL_TEST_AGENT"_qs, scenario}});
    const QString log = project + u"/.quorl/agent.log"_qs;

    // The edit goes through the editor into the file, and the agent gets the file's findings.
    EXPECT_EQ(debugHook(u"POST"_qs, u"name=chat.send&text=edit"_qs), u"sent: edit");
    EXPECT_TRUE(waitForText(project + u"/quorl/main.quorl"_qs, u"Txet 'Edited'"_qs))
        << readText(project + u"/quorl/main.quorl"_qs).toStdString();
    ASSERT_TRUE(waitForText(log, u"edit_file answered: edited quorl/main.quorl (1 occurrence)"_qs))
        << readText(log).toStdString();
    EXPECT_TRUE(readText(log).contains(u"␤␤Diagnostics for quorl/main.quorl:␤- "_qs))
        << readText(log).toStdString();
    ASSERT_TRUE(waitForChatState(u"Edited the page."_qs));

    // The command waits for the person; Allow once on the chat's card runs it in the project.
    EXPECT_EQ(debugHook(u"POST"_qs, u"name=chat.send&text=run"_qs), u"sent: run");
    ASSERT_TRUE(waitForChatState(u"\"permission\":true"_qs)) << m_output.toStdString();
    processEventsFor(500);
    EXPECT_FALSE(QFileInfo::exists(project + u"/ran.txt"_qs)) << "it ran before it was allowed";
    const std::optional<QPoint> allow = allowOnceButton();
    ASSERT_TRUE(allow) << "no Allow once button on the chat's card";
    xdotool({u"mousemove"_qs, QString::number(allow->x()), QString::number(allow->y()), u"click"_qs,
             u"1"_qs});
    EXPECT_TRUE(waitForText(project + u"/ran.txt"_qs, u"ran"_qs)) << m_output.toStdString();
    EXPECT_TRUE(waitForText(log, u"run_shell answered: "_qs + project)) << readText(log).toStdString();
    EXPECT_TRUE(waitForChatState(u"Ran the command."_qs));
}

TEST_F(StudioAgentsTest, TheSdkClientReadsTheProjectAndTheWindowOpensAndCreatesWhatItAllowed)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    const QString first = makeProject(u"first"_qs, "Column\n  Text 'First'\n");
    const QString second = makeProject(u"second"_qs, "Column\n  Text 'Second'\n");
    startOn(first);
    // The editor's skills are in the project the person opened.
    EXPECT_TRUE(waitForText(first + u"/.quorl/skills.json"_qs, u"quorl-editor-tools"_qs))
        << readText(first + u"/.quorl/skills.json"_qs).toStdString();

    const Value read = sdkCalls(first, R"([
        ["quorl_get_project", {}],
        ["quorl_list_templates", {}],
        ["quorl_list_macros", {}],
        ["quorl_open_project", {"path": ")" + second.toUtf8() + R"("}]
    ])");
    ASSERT_TRUE(read.isList() && read.toList()->size() == 4) << m_output.toStdString();
    const ValueList& r = *read.toList();
    EXPECT_TRUE(textOf(r[0]).contains(first)) << textOf(r[0]).toStdString();
    EXPECT_TRUE(textOf(r[1]).contains(u"one-page-site"_qs)) << textOf(r[1]).toStdString();
    EXPECT_FALSE(textOf(r[2]).isEmpty());
    // Pending: the agent is told to wait for the person's answer.
    EXPECT_TRUE(textOf(r[3]).startsWith(u"NOTHING HAS HAPPENED YET"_qs) &&
                textOf(r[3]).contains(second))
        << textOf(r[3]).toStdString();

    allowInTheQuestion();
    EXPECT_TRUE(waitForOutput(u"[studio] open file: "_qs + second + u"/quorl/main.quorl"_qs))
        << m_output.toStdString();
    EXPECT_TRUE(waitForText(second + u"/.quorl/skills.json"_qs, u"quorl-editor-tools"_qs));

    const Value created = sdkCalls(second, R"([
        ["quorl_create_project", {"template": "blank-app", "name": "Made by an agent"}]
    ])");
    ASSERT_TRUE(created.isList() && created.toList()->size() == 1) << m_output.toStdString();
    EXPECT_TRUE(textOf(created.toList()->at(0)).startsWith(u"NOTHING HAS HAPPENED YET"_qs))
        << textOf(created.toList()->at(0)).toStdString();
    allowInTheQuestion();
    const QString made = m_home.path() + u"/Documents/QuorlProjects/made_by_an_agent"_qs;
    EXPECT_TRUE(waitForOutput(u"[studio] open file: "_qs + made)) << m_output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(made + u"/project.json"_qs));

    // One start and one done line for each call the first project saw.
    const QString log = readText(first + u"/.quorl/agent.log"_qs);
    for (const QString& tool : {u"quorl_get_project"_qs, u"quorl_list_templates"_qs,
                               u"quorl_list_macros"_qs, u"quorl_open_project"_qs}) {
        EXPECT_EQ(log.count(u"[mcp_call] start "_qs + tool + u' '), 1) << log.toStdString();
        EXPECT_EQ(log.count(u"[mcp_call] done "_qs + tool + u' '), 1) << log.toStdString();
    }
}

// In the studio's chat pane the composer's controls go in the order they are seen, as the
// person uses them by keyboard alone: Tab from the field reaches the terminal switch, send, then
// the model and mode pickers, Shift+Tab goes back, Enter opens a picker and takes an option. The
// field keeps the keys while the context chip of the preview comes in above it after the click,
// and the trust question, answered by Enter, gives them back to it.
TEST_F(StudioAgentsTest, TheComposersControlsGoInReadingOrderAndTheFieldKeepsTheKeysAfterTrust)
{
    const QString project = makeProject(u"keys"_qs, "Center\n  Text 'Hello'\n");
    QTemporaryDir scenarios;
    const QString scenario = scenarios.filePath(u"keys.json"_qs);
    writeText(scenario, uR"({"id": "test", "models": ["scripted", "scripted-fast"],
        "modes": ["default", "plan"], "turns": [
        {"match": "first", "steps": [{"text": "Took {{prompt}} on {{model}} in {{mode}}."}]},
        {"match": "second", "steps": [{"text": "Took {{prompt}} too."}]}]})"_qs);
    // Designer mode shows the chat pane; the right panel is folded, the preview beside the chat.
    writeText(project + u"/.quorl/state.json"_qs,
              u"{\"editorMode\": \"design\", \"rightPanelCollapsed\": true}\n"_qs);
    startOn(project, {{u"QUORL_TEST_AGENT"_qs, scenario}}, u"designer"_qs);
    focusTheWindow();
    const std::optional<QPoint> field = composerField();
    ASSERT_TRUE(field) << "the composer's screen never showed";
    xdotool({u"mousemove"_qs, QString::number(field->x()), QString::number(field->y()), u"click"_qs,
             u"1"_qs});

    // Terminal, send, model, mode; back to the model picker, open it, and past the mode picker
    // and the current model to the second one.
    press(u"Tab"_qs, 4);
    press(u"shift+Tab"_qs);
    ASSERT_TRUE(pressOpensOrClosesAPicker(u"Return"_qs)) << "the model picker did not open";
    press(u"Tab"_qs, 3);
    ASSERT_TRUE(pressOpensOrClosesAPicker(u"Return"_qs)) << "no model was chosen";
    // The option gives the keys back to the field: on to the mode picker and its second mode.
    press(u"Tab"_qs, 4);
    ASSERT_TRUE(pressOpensOrClosesAPicker(u"Return"_qs)) << "the mode picker did not open";
    press(u"Tab"_qs, 2);
    ASSERT_TRUE(pressOpensOrClosesAPicker(u"Return"_qs)) << "no mode was chosen";

    // The first prompt asks whether the agent may work here; Enter allows it.
    xdotool({u"type"_qs, u"first"_qs});
    press(u"Return"_qs);
    ASSERT_TRUE(waitForTrustQuestion()) << m_output.toStdString();
    press(u"Return"_qs);
    ASSERT_TRUE(waitForChatState(u"Took first on scripted-fast in plan."_qs))
        << debugHook(u"GET"_qs, u"name=chat.state"_qs).toStdString();

    // The question closed: what is typed next is the next prompt.
    xdotool({u"type"_qs, u"second"_qs});
    press(u"Return"_qs);
    EXPECT_TRUE(waitForChatState(u"Took second too."_qs))
        << debugHook(u"GET"_qs, u"name=chat.state"_qs).toStdString();
}

} // namespace
} // namespace quorl
