// The agent log: its switch, where the file goes (project, no project, a ".quorl" leading out),
// its header and entry lines, tool-call lines, and a new header each time the project changes.

#include "agent_chat/agent_log_writer.h"
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_widget.h"
#include "async/notifier.h"

#include "base/value_map.h"
#include "chat_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A file that cannot be opened gives an empty list, so a missing log shows up as a wrong line
// count. Empty parts are skipped because the newline ending the last entry would otherwise add a
// blank line to the count.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Unset, empty, "0" and "off" mean off, and letter case does not matter: "OFF" is off just as "On"
// is on.
TEST(AgentLogSwitchTest, FollowsTheDebugControlSwitch)
{
    struct Case {
        std::optional<QString> value;
        bool on;
    };
    const std::vector<Case> cases = {{std::nullopt, false}, {u""_qs, false},    {u"0"_qs, false},
                                     {u"off"_qs, false},    {u"OFF"_qs, false}, {u"1"_qs, true},
                                     {u"true"_qs, true},    {u"On"_qs, true}};
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        // Left out for the unset case, which keeps a variable that is absent apart from one that
        // is present but empty.
        if (c.value)
            environment.insert(u"QUORL_DEBUG_CONTROL"_qs, *c.value);
        EXPECT_EQ(AgentLogWriter::enabledIn(environment), c.on)
            << c.value.value_or(u"(unset)"_qs).toStdString();
    }
}

// The project is a subfolder of the temporary directory, which leaves room beside it for other
// projects and for link targets. A second temporary directory plays the user's folder, so the
// fallback paths never touch the real one.
class AgentLogTest : public chat_test::ChatTest {
protected:
    AgentLogTest() { QDir().mkpath(project()); }

    QString project() const { return dir.filePath(u"shop"_qs); }

    QTemporaryDir dir;
    QTemporaryDir home;
};

TEST_F(AgentLogTest, PathsGoToTheProjectOrTheUsersFolderNeverTheWorkingFolder)
{
    EXPECT_EQ(agentLogPath(project()), project() + u"/.quorl/agent.log"_qs);
    // Asking for the path also creates the ".quorl" folder in the project.
    EXPECT_TRUE(QFileInfo(project() + u"/.quorl"_qs).isDir());
    EXPECT_EQ(agentLogPath(std::nullopt, home.path() + u"/.quorl"_qs),
              home.path() + u"/.quorl/agent.log"_qs);
    // An empty root is treated like no root; joined as it stands, it would give a path outside any
    // project.
    EXPECT_EQ(agentLogPath(u""_qs, home.path() + u"/.quorl"_qs),
              home.path() + u"/.quorl/agent.log"_qs);
    // A ".quorl" that leads out of the project.
    const QString other = dir.filePath(u"other"_qs);
    QDir().mkpath(other + u"/outside"_qs);
    QDir().mkpath(other + u"/proj"_qs);
    // proj/.quorl points at the sibling folder "outside", so a log written through it would land
    // out of the project; the path has to fall back to the user's folder. The link is asserted
    // because without it the check below would see an ordinary project.
    ASSERT_TRUE(QFile::link(other + u"/outside"_qs, other + u"/proj/.quorl"_qs));
    EXPECT_EQ(agentLogPath(other + u"/proj"_qs, home.path() + u"/.quorl"_qs),
              home.path() + u"/.quorl/agent.log"_qs);
}

// Five lines are expected: the header, the backlog entry, the warning, the tool call's start and
// its end. Both streams feed the same file, and the lines keep the order in which the events were
// added.
TEST_F(AgentLogTest, HeaderBacklogEntriesAndToolCallsInOrderEachOnOneLine)
{
    const QString path = agentLogPath(project());
    {
        AgentLogWriter writer;
        // The entry in the list happened before the writer started; it is written right after the
        // header, ahead of anything from the stream.
        writer.startAutoLog(path, agent->logController.stream(),
                            {AgentLogEntry(AgentLogLevel::info, u"session"_qs, u"resumed"_qs)});
        StreamController<ToolCallEvent> calls;
        writer.attachToolCallStream(calls.stream());
        // The line break inside the message has to come out as the visible sign ␤, or one entry
        // would take two lines and break the count.
        agent->logController.add(
            AgentLogEntry(AgentLogLevel::warning, u"turn"_qs, u"two\nlines"_qs));
        Value args = Value::map();
        args.toMap()->insert(Value(u"path"_qs), Value(u"pages/home.quorl"_qs));
        const ToolCallEvent started = ToolCallEvent::started(u"read_file"_qs, args);
        calls.add(started);
        Value result = Value::map();
        Value item = Value::map();
        item.toMap()->insert(Value(u"type"_qs), Value(u"text"_qs));
        item.toMap()->insert(Value(u"text"_qs), Value(u"Column"_qs));
        result.toMap()->insert(Value(u"content"_qs), Value::list({item}));
        // Built from the started event, so the closing line repeats the tool's name and arguments
        // and adds the duration and the result's text.
        calls.add(started.completed(result, Duration::fromMilliseconds(12)));
        settle();
        writer.dispose();
        // Added after dispose, so it must not reach the file; the count of five below would be six
        // if it did.
        agent->logController.add(AgentLogEntry(AgentLogLevel::info, u"turn"_qs, u"late"_qs));
        settle();
    }
    const QStringList lines = linesOf(path);
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"=== Agent log started "_qs));
    EXPECT_TRUE(lines[1].endsWith(u"[info] [session] resumed"_qs));
    EXPECT_TRUE(lines[2].endsWith(u"[warning] [turn] two␤lines"_qs));
    EXPECT_TRUE(lines[3].endsWith(u"[info] [mcp_call] start read_file "
                                  u"args={\"path\":\"pages/home.quorl\"}"_qs))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(u"[info] [mcp_call] done read_file "
                                  u"args={\"path\":\"pages/home.quorl\"} (12ms) result=Column"_qs))
        << lines[4].toStdString();
    // The log holds tool arguments and results, so neither the group nor other users may read it:
    // the masked permissions have to be empty.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(AgentLogTest, ToolCallLinesClipTheirArgumentsAndMarkErrorsAndImages)
{
    Value args = Value::map();
    args.toMap()->insert(Value(u"text"_qs), Value(QString(500, u'x')));
    const ToolCallEvent started = ToolCallEvent::started(u"write_file"_qs, args);
    // Takes everything after the first "args=". The 500 letters plus their JSON wrapping are cut
    // to 200 characters in total, not 200 letters.
    EXPECT_EQ(AgentLogWriter::toolCallLine(started).section(u"args="_qs, 1).size(), 200);
    Value failed = Value::map();
    failed.toMap()->insert(Value(u"isError"_qs), Value(true));
    Value image = Value::map();
    image.toMap()->insert(Value(u"type"_qs), Value(u"image"_qs));
    failed.toMap()->insert(Value(u"content"_qs), Value::list({image}));
    // A failed result adds error=1, and an image item appears as the marker [image] instead of its
    // data.
    EXPECT_TRUE(
        AgentLogWriter::toolCallLine(started.completed(failed, Duration::fromMilliseconds(3)))
            .endsWith(u"(3ms) error=1 result=[image]"_qs));
    // A call completed with no result at all reads as an unknown tool, unlike one whose result
    // carries an error.
    EXPECT_TRUE(
        AgentLogWriter::toolCallLine(started.completed(std::nullopt, Duration::fromMilliseconds(1)))
            .contains(u"[mcp_call] UNKNOWN TOOL write_file"_qs));
}

// The panel keeps the log only while the switch is on, and starts it anew for each project.
TEST_F(AgentLogTest, ThePanelLogsPerProjectOnlyWhileTheSwitchIsOn)
{
    const QString second = dir.filePath(u"blog"_qs);
    QDir().mkpath(second);
    // The hook below reads this variable by reference, so assigning it and notifying
    // projectChanges acts as a project switch.
    std::optional<QString> root = project();
    ChangeNotifier projectChanges;
    auto controller = makeController();
    // The rounds share one project folder, so "1" has to come last: once it has created the log,
    // the check that no file exists would fail for any value after it.
    for (const char* value : {"", "0", "off", "1"}) {
        SCOPED_TRACE(value);
        ChatPanelServices services;
        services.agent = agent;
        services.controller = controller.get();
        services.attachments = std::make_shared<AttachmentController>([] { return QString(); });
        services.hooks.projectRoot = [&root] { return root; };
        services.projectRootChanges = &projectChanges;
        services.environment = [value] {
            QProcessEnvironment environment;
            environment.insert(u"QUORL_DEBUG_CONTROL"_qs, QString::fromUtf8(value));
            return environment;
        };
        tk::ViewTester t;
        t.pumpView(tk::make<tk::Material>({.child = makeChatPanelWidget(services)}));
        t.pump();
        const bool on = QByteArrayView(value) == "1";
        // The writer appends on its own thread: give it a moment when a file is expected.
        const QDeadlineTimer written(on ? 5000 : 0);
        while (!QFileInfo::exists(project() + u"/.quorl/agent.log"_qs) && !written.hasExpired())
            QThread::msleep(5);
        EXPECT_EQ(QFileInfo::exists(project() + u"/.quorl/agent.log"_qs), on);
        if (on) {
            // Goes to the second project and straight back, which should start the log once there
            // and once more here.
            root = second;
            projectChanges.notifyListeners();
            root = project();
            projectChanges.notifyListeners();
            t.pump();
        }
        // Takes the panel out of the tree before this round's services go out of scope.
        t.pumpView(tk::SizedBox::shrink());
    }
    int headers = 0;
    for (const QString& line : linesOf(project() + u"/.quorl/agent.log"_qs))
        headers += line.startsWith(u"=== Agent log started "_qs) ? 1 : 0;
    // One header from the panel's start and one from the return to the project. The second project
    // was only passed through, so its log holds its header and nothing else.
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(linesOf(second + u"/.quorl/agent.log"_qs).size(), 1);
    controller->dispose();
}

} // namespace
} // namespace quorl
