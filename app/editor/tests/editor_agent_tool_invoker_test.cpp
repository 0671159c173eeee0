// The in-process agents' tool entry point on a project fixture: the read window, exact edits,
// writes with the project notice and the findings tail, containment of every path, the shell
// (approval, exit codes, time limit, output cap, environment), the "quorl_" hand-over and the
// refusals.

#include "editor/editor_agent_tool_invoker.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace quorl {
namespace {

Value args(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        map->insert(key, value);
    return Value(map);
}

// Builds the text read_file should answer: line number, tab, line, with no newline at the end.
// numbered(10, 14) gives five lines.
QString numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << QString::number(i) + u"\tline " + QString::number(i);
    return lines.join(u'\n');
}

class ToolInvokerTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's fields when they are called, so a test can set findings,
    // decision or root after construction and still be heard.
    ToolInvokerTest()
    {
        // The temporary folder may itself be reached through a link. Answers that name a full
        // path, such as those of write_file and pwd, are compared with this resolved form.
        root = QDir(project.path()).canonicalPath();
        QStringList hundred;
        for (int i = 1; i <= 100; ++i)
            hundred << u"line "_qs + QString::number(i);
        put(u"hundred.txt"_qs, hundred.join(u'\n') + u'\n');
        put(u"project.json"_qs, u"{}"_qs);
        // Text 'a' stands here twice and Text 'b' once, which gives the edit tests an ambiguous
        // match and a unique one.
        put(u"quorl/home.quorl"_qs, u"Text 'a'\nText 'b'\nText 'a'\n"_qs);
        functions.projectRoot = [this] { return std::optional(root); };
        functions.findingsFor = [this](QString relative) -> Task<QStringList> {
            askedFindings << relative;
            co_return QStringList(findings);
        };
        functions.approve = [this](QString tool, Value) -> Task<QString> {
            approvals << tool;
            co_return QString(decision);
        };
        // Knows a single tool and answers nothing for other names. Its result mixes text with an
        // image that names no type and is flagged as an error, so one call covers how all three
        // are passed on.
        functions.callTool = [](QString name, Value) -> Task<std::optional<Value>> {
            if (name != u"quorl_get_project")
                co_return std::nullopt;
            auto text = std::make_shared<ValueMap>();
            text->insert(u"type"_qs, u"text"_qs);
            text->insert(u"text"_qs, u"summary"_qs);
            auto image = std::make_shared<ValueMap>();
            image->insert(u"type"_qs, u"image"_qs);
            image->insert(u"data"_qs, u"AAAA"_qs);
            auto result = std::make_shared<ValueMap>();
            result->insert(u"content"_qs, Value::list({Value(text), Value(image)}));
            result->insert(u"isError"_qs, true);
            co_return Value(result);
        };
    }

    // Parent folders are not made here; the writer has to create them, as for quorl/home.quorl in
    // a fresh folder.
    void put(const QString& relative, const QString& text)
    {
        ASSERT_TRUE(writeTextFileAtomically(root + u'/' + relative, text));
    }
    QString read(const QString& relative) const
    {
        return readTextFile(root + u'/' + relative).value_or(u"<missing>"_qs);
    }
    // Builds a new invoker for each call, so callbacks a test has replaced take effect on the next
    // one. The wait runs the event loop until the answer is there.
    AgentToolInvocationResult call(const QString& name, Value arguments,
                                   EditorAgentToolInvoker::Options options = {})
    {
        EditorAgentToolInvoker invoker(functions, options);
        return QCoro::waitFor(invoker.invoke(name, std::move(arguments)));
    }

    QTemporaryDir project;
    QTemporaryDir outside;
    QString root;
    EditorAgentToolInvoker::Functions functions;
    QStringList findings;
    QStringList askedFindings;
    QStringList approvals;
    QString decision = u"allow"_qs;
    // Clock, engine and scope are built in this order before the constructor body runs, and the
    // scope ends first. Time limits follow this clock, which moves only when a test advances it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(ToolInvokerTest, ReadFileAnswersTheWindowWithItsRange)
{
    const struct {
        const char* name;
        Value offset;
        Value limit;
        QString expected;
    } cases[] = {
        {"whole file", Value(), Value(), numbered(1, 100)},
        {"10 and 5 of 100", Value(10), Value(5), numbered(10, 14) + u"\n\n(lines 10-14 of 100)"},
        {"fractions truncate", Value(10.9), Value(5.2),
         numbered(10, 14) + u"\n\n(lines 10-14 of 100)"},
        {"past the end", Value(500), Value(5), u"\n\n(lines 101-100 of 100)"_qs},
        {"negative offset", Value(-3), Value(2), numbered(1, 2) + u"\n\n(lines 1-2 of 100)"},
        {"huge limit", Value(99), Value(1e9), numbered(99, 100) + u"\n\n(lines 99-100 of 100)"},
    };
    for (const auto& c : cases) {
        auto map = std::make_shared<ValueMap>();
        map->insert(u"path"_qs, u"hundred.txt"_qs);
        // A null value leaves the key out of the call altogether, so the first case tests the
        // defaults and not a null argument.
        if (!c.offset.isNull())
            map->insert(u"offset"_qs, c.offset);
        if (!c.limit.isNull())
            map->insert(u"limit"_qs, c.limit);
        const AgentToolInvocationResult result = call(u"read_file"_qs, Value(map));
        EXPECT_FALSE(result.isError) << c.name;
        EXPECT_EQ(result.text, c.expected) << c.name;
    }
}

// A path that names no file is matched against the ends of the paths in the project, and the
// answer's first line tells which file was read. Folders with a leading dot are left out of the
// search, so only.quorl is not found although it exists.
TEST_F(ToolInvokerTest, ReadFileFindsANearPathAndSaysSo)
{
    put(u"deep/screens/card.quorl"_qs, u"Card\n"_qs);
    put(u".hidden/only.quorl"_qs, u"Hidden\n"_qs);
    const AgentToolInvocationResult near = call(u"read_file"_qs, args({{u"path"_qs, u"screens/card.quorl"_qs}}));
    EXPECT_FALSE(near.isError);
    EXPECT_EQ(near.text, u"(resolved `screens/card.quorl` to `deep/screens/card.quorl`)\n1\tCard"_qs);
    const AgentToolInvocationResult hidden = call(u"read_file"_qs, args({{u"path"_qs, u"only.quorl"_qs}}));
    EXPECT_TRUE(hidden.isError);
    EXPECT_TRUE(hidden.text.startsWith(u"read_file failed: "_qs)) << hidden.text.toStdString();
}

TEST_F(ToolInvokerTest, ReadFilePrefersTheEditorsUnsavedText)
{
    // The callback is asked with the full path, not the relative one from the call. The file on
    // disk has 100 lines, so a three-line answer can only come from here. A carriage return ends a
    // line both alone and before a newline.
    functions.readFile = [this](QString path) -> std::optional<QString> {
        if (path == root + u"/hundred.txt")
            return u"unsaved\r\nsecond\rthird"_qs;
        return std::nullopt;
    };
    EXPECT_EQ(call(u"read_file"_qs, args({{u"path"_qs, u"hundred.txt"_qs}})).text,
              u"1\tunsaved\n2\tsecond\n3\tthird"_qs);
}

// Paths can leave the project by climbing up, by being absolute, or through a link that lies
// inside it. The link passes a check of the text alone, so the path has to be resolved before it
// is judged.
TEST_F(ToolInvokerTest, EveryHostPathStaysInsideTheProject)
{
    ASSERT_TRUE(writeTextFileAtomically(outside.filePath(u"secret.txt"_qs), u"secret"_qs));
    ASSERT_TRUE(QFile::link(outside.path(), root + u"/out"));
    const QString outsideFile = QDir(outside.path()).canonicalPath() + u"/secret.txt";
    const struct {
        const char* tool;
        Value arguments;
    } cases[] = {
        {"read_file", args({{u"path"_qs, u"../../etc/passwd"_qs}})},
        {"read_file", args({{u"path"_qs, u"/etc/passwd"_qs}})},
        {"read_file", args({{u"path"_qs, u"out/secret.txt"_qs}})},
        {"edit_file", args({{u"path"_qs, u"out/secret.txt"_qs},
                            {u"old_string"_qs, u"secret"_qs},
                            {u"new_string"_qs, u"changed"_qs}})},
        {"write_file", args({{u"path"_qs, outsideFile}, {u"content"_qs, u"changed"_qs}})},
        {"write_file", args({{u"path"_qs, u"out/new.txt"_qs}, {u"content"_qs, u"x"_qs}})},
        {"list_directory", args({{u"path"_qs, u"out"_qs}})},
        {"list_directory", args({{u"path"_qs, u".."_qs}})},
    };
    for (const auto& c : cases) {
        const QString tool = QString::fromLatin1(c.tool);
        const AgentToolInvocationResult result = call(tool, c.arguments);
        EXPECT_TRUE(result.isError) << c.tool;
        // The text is the same whether or not the target exists, so the answer tells nothing about
        // files outside.
        EXPECT_EQ(result.text, tool + u" failed: path is outside the project") << c.tool;
    }
    // An error answer alone would not show that nothing was written, so the outside folder is
    // checked as well.
    EXPECT_EQ(readTextFile(outsideFile).value_or(QString()), u"secret"_qs);
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(u"new.txt"_qs)));
}

TEST_F(ToolInvokerTest, EditFileCountsOccurrencesAndAnswersTheFindings)
{
    const Value twice = args({{u"path"_qs, u"quorl/home.quorl"_qs},
                              {u"old_string"_qs, u"Text 'a'"_qs},
                              {u"new_string"_qs, u"Text 'c'"_qs}});
    // Two matches without replace_all change nothing: the answer gives the count and the file is
    // read back unchanged.
    const AgentToolInvocationResult refused = call(u"edit_file"_qs, twice);
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, u"edit_file: `old_string` matches 2 places in quorl/home.quorl. Include "
                            u"surrounding lines to make it unique, or pass `replace_all: true` to "
                            u"change all 2."_qs);
    EXPECT_EQ(read(u"quorl/home.quorl"_qs), u"Text 'a'\nText 'b'\nText 'a'\n"_qs);

    // Seven findings against a limit of five: the answer lists the first five and sums up the
    // other two with the call that shows them all.
    findings = {u"error a"_qs, u"error b"_qs, u"warning c"_qs, u"warning d"_qs, u"warning e"_qs,
                u"warning f"_qs, u"warning g"_qs};
    // Copies the map before adding the key, as the value only shares its map and writing to it
    // would change the first call's arguments too.
    auto all = std::make_shared<ValueMap>(*twice.toMap());
    all->insert(u"replace_all"_qs, true);
    const AgentToolInvocationResult edited = call(u"edit_file"_qs, Value(all));
    EXPECT_FALSE(edited.isError);
    EXPECT_EQ(edited.text,
              u"edited quorl/home.quorl (2 occurrences)\n\nDiagnostics for quorl/home.quorl:\n"
              u"- error a\n- error b\n- warning c\n- warning d\n- warning e\n"
              u"- … and 2 more — `quorl_diagnostics file: \"quorl/home.quorl\"`"_qs);
    EXPECT_EQ(read(u"quorl/home.quorl"_qs), u"Text 'c'\nText 'b'\nText 'c'\n"_qs);
    // One entry after two calls: the refused edit asked for no findings.
    EXPECT_EQ(askedFindings, QStringList{u"quorl/home.quorl"_qs});

    // With no findings the whole diagnostics part is left out, heading included, and the count is
    // worded in the singular.
    findings.clear();
    const AgentToolInvocationResult once =
        call(u"edit_file"_qs, args({{u"path"_qs, u"quorl/home.quorl"_qs},
                                    {u"old_string"_qs, u"Text 'b'"_qs},
                                    {u"new_string"_qs, u"Text 'd'"_qs}}));
    EXPECT_EQ(once.text, u"edited quorl/home.quorl (1 occurrence)"_qs);
}

// Every case here must stop before the file is written, which the last check confirms by reading
// it back.
TEST_F(ToolInvokerTest, EditFileRefusesWhatItCannotDoExactly)
{
    EXPECT_EQ(call(u"edit_file"_qs, args({{u"path"_qs, u"quorl/home.quorl"_qs},
                                          {u"old_string"_qs, u""_qs},
                                          {u"new_string"_qs, u"x"_qs}}))
                  .text,
              u"edit_file: `old_string` is required"_qs);
    EXPECT_EQ(call(u"edit_file"_qs, args({{u"path"_qs, u"quorl/home.quorl"_qs},
                                          {u"old_string"_qs, u"Text 'z'"_qs},
                                          {u"new_string"_qs, u"x"_qs}}))
                  .text,
              u"edit_file: `old_string` not found in quorl/home.quorl. Read the file (or the "
              u"relevant window) and copy the text verbatim, including indentation."_qs);
    // A path that names no file is not guessed: the near files are named instead.
    const AgentToolInvocationResult missing =
        call(u"edit_file"_qs, args({{u"path"_qs, u"screens/home.quorl"_qs},
                                    {u"old_string"_qs, u"Text 'a'"_qs},
                                    {u"new_string"_qs, u"x"_qs}}));
    // read_file would have followed such a path to the near file. An edit must not, since a wrong
    // guess would change a file nobody named.
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text, u"edit_file: file not found: screens/home.quorl. Did you mean "
                            u"`quorl/home.quorl`? Give the exact path."_qs);
    EXPECT_EQ(read(u"quorl/home.quorl"_qs), u"Text 'a'\nText 'b'\nText 'a'\n"_qs);
}

// A write takes its path literally. Were it resolved to a near file as in reading, the new text
// would replace quorl/home.quorl, so the test reads both files back.
TEST_F(ToolInvokerTest, WriteFileMakesANewFileBesideASameNamedOne)
{
    const AgentToolInvocationResult wrote =
        call(u"write_file"_qs,
             args({{u"path"_qs, u"screens/home.quorl"_qs}, {u"content"_qs, u"New\n"_qs}}));
    EXPECT_FALSE(wrote.isError);
    EXPECT_EQ(wrote.text, u"wrote "_qs + root + u"/screens/home.quorl");
    EXPECT_EQ(read(u"screens/home.quorl"_qs), u"New\n"_qs);
    EXPECT_EQ(read(u"quorl/home.quorl"_qs), u"Text 'a'\nText 'b'\nText 'a'\n"_qs);
    // Without a path the content goes to output.txt in the project's root.
    EXPECT_EQ(call(u"run_artifact"_qs, args({{u"content"_qs, u"x"_qs}})).text,
              u"wrote "_qs + root + u"/output.txt");
}

TEST_F(ToolInvokerTest, WriteFileOutsideAProjectCarriesTheNotice)
{
    // The fixture made this file; without it the folder no longer counts as a project. The write
    // still goes through, and the answer holds three parts in order: the path, the notice, the
    // findings.
    QFile::remove(root + u"/project.json");
    findings = {u"error x"_qs};
    const AgentToolInvocationResult wrote =
        call(u"write_file"_qs, args({{u"path"_qs, u"a.quorl"_qs}, {u"content"_qs, u"Text"_qs}}));
    EXPECT_TRUE(wrote.text.startsWith(u"wrote "_qs + root + u"/a.quorl\n\nNote: this folder is not "
                                                            u"a QUORL project (no `project.json`)"));
    EXPECT_TRUE(wrote.text.endsWith(u"\n\nDiagnostics for a.quorl:\n- error x"_qs));
    // A text file in the same folder brings no notice.
    EXPECT_FALSE(call(u"write_file"_qs, args({{u"path"_qs, u"a.txt"_qs}}))
                     .text.contains(u"Note:"_qs));
}

TEST_F(ToolInvokerTest, ListDirectorySortsEveryEntry)
{
    put(u"b/x.txt"_qs, u""_qs);
    put(u".dot"_qs, u""_qs);
    // With no path the root is listed. Hidden entries are included, files and folders are sorted
    // together, and only the top level shows: b appears, the file inside it does not.
    EXPECT_EQ(call(u"list_directory"_qs, Value::map()).text,
              u".dot\nb\nhundred.txt\nproject.json\nquorl"_qs);
    const AgentToolInvocationResult missing = call(u"list_directory"_qs, args({{u"path"_qs, u"nope"_qs}}));
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text, u"list_directory failed: no folder at nope"_qs);
}

// The command would leave a file behind, so its absence proves that nothing ran, which the answer
// alone could not.
TEST_F(ToolInvokerTest, ShellRunsOnlyWhatThePersonAllowed)
{
    decision = u"deny"_qs;
    const AgentToolInvocationResult refused =
        call(u"run_shell"_qs, args({{u"command"_qs, u"touch ran"_qs}}));
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, u"run_shell: the person did not allow this command, so it did not run."_qs);
    EXPECT_FALSE(QFileInfo::exists(root + u"/ran"));
    // With nobody to ask, the command is refused as well: a callback that is not set must not
    // count as consent.
    functions.approve = nullptr;
    EXPECT_TRUE(call(u"run_shell"_qs, args({{u"command"_qs, u"touch ran"_qs}})).isError);
    EXPECT_FALSE(QFileInfo::exists(root + u"/ran"));
}

// Standard output comes first, then the error output, without the last newline. Only the exit code
// makes an error; writing to the error stream does not. The cat case ends because it finds no
// input to read; with an open input it would hang.
TEST_F(ToolInvokerTest, ShellAnswersOutputAndExitCode)
{
    const struct {
        const char* command;
        QString text;
        bool isError;
    } cases[] = {
        {"exit 3", u""_qs, true},
        {"printf '%%'", u"%"_qs, false},
        {"echo out; echo err >&2", u"out\nerr"_qs, false},
        {"pwd", QString(), false},
        {"cat", u""_qs, false},
        {"printf '\\377'", u"\u00ff"_qs, false},
    };
    for (const auto& c : cases) {
        const AgentToolInvocationResult result =
            call(u"run_shell"_qs, args({{u"command"_qs, QString::fromUtf8(c.command)}}));
        EXPECT_EQ(result.isError, c.isError) << c.command;
        // A null text in the table stands for the project root, which is not known until the
        // fixture has made its folder.
        EXPECT_EQ(result.text, c.text.isNull() ? root : c.text) << c.command;
    }
    // Each command is asked about separately; an earlier yes does not cover the next one.
    EXPECT_EQ(approvals.size(), std::size(cases));
}

TEST_F(ToolInvokerTest, ShellStopsAtItsTimeLimitWithEverythingItStarted)
{
    EditorAgentToolInvoker::Options options;
    options.shell.timeLimit = Duration::fromSeconds(1);
    EditorAgentToolInvoker invoker(functions, options);
    // The shell starts a child in the background, writes down its process number and waits, so
    // both are still running when the limit strikes. Stopping only the shell would leave the child
    // asleep for 30 s.
    auto running = invoker.invoke(
        u"run_shell"_qs, args({{u"command"_qs, u"sleep 30 & echo $! > child.pid; wait"_qs}}));
    // The child is up once its pid is written; then the time limit passes.
    const QDeadlineTimer patience(std::chrono::seconds(60));
    // Waits for content and not just for the file, as the shell creates the file before the number
    // is in it. This deadline runs in real time, unlike the tool's limit.
    while (!QFileInfo(root + u"/child.pid").size() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Passes the limit of 1000 ms by one, without any real waiting.
    clock->advance(Duration::fromMilliseconds(1001));
    const AgentToolInvocationResult result = QCoro::waitFor(std::move(running));
    EXPECT_TRUE(result.isError);
    EXPECT_TRUE(result.text.endsWith(u"[stopped after the time limit of 1 s]"_qs)) << result.text.toStdString();
    const pid_t child = read(u"child.pid"_qs).trimmed().toInt();
    // A number that could not be read converts to 0, and the check for a process of that number
    // would then pass for the wrong reason.
    ASSERT_GT(child, 0);
    // The shell's child was stopped with it: it is gone, or dead and not yet reaped.
    const auto alive = [child] {
        // The third field of this Linux file is the process state, and Z marks a dead process
        // whose parent has not collected it. Splitting at spaces works because the second field,
        // the program name, has none here.
        QFile status(u"/proc/%1/stat"_qs.arg(child));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        return QString::fromLatin1(status.readAll()).section(u' ', 2, 2) != u"Z";
    };
    // The answer can arrive shortly before the child is really gone, so the check is repeated for
    // up to 60 s.
    const QDeadlineTimer dying(std::chrono::seconds(60));
    while (alive() && !dying.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(alive());
}

TEST_F(ToolInvokerTest, ShellOutputIsCutAndCarriesNoSecret)
{
    EditorAgentToolInvoker::Options options;
    options.environment.insert(u"QUORL_MCP_TOKEN"_qs, u"tok-123"_qs);
    options.environment.insert(u"DEEPSEEK_API_KEY"_qs, u"key-456"_qs);
    // The plain setting has to arrive. Without it the test would also pass if none of these
    // variables reached the shell.
    options.environment.insert(u"PLAIN_SETTING"_qs, u"kept"_qs);
    const AgentToolInvocationResult environment =
        call(u"run_shell"_qs, args({{u"command"_qs, u"env"_qs}}), options);
    EXPECT_FALSE(environment.text.contains(u"tok-123"_qs));
    EXPECT_FALSE(environment.text.contains(u"key-456"_qs));
    EXPECT_TRUE(environment.text.contains(u"PLAIN_SETTING=kept"_qs));

    // 5242880 bytes are five times 1048576. The first 1048576 are kept, 1 << 20 in the check, and
    // the other 4194304 are counted in the note. Cut output is still a success.
    const AgentToolInvocationResult big =
        call(u"run_shell"_qs, args({{u"command"_qs, u"head -c 5242880 /dev/zero | tr '\\0' a"_qs}}));
    EXPECT_FALSE(big.isError);
    EXPECT_TRUE(big.text.startsWith(QString(1 << 20, u'a')));
    EXPECT_TRUE(big.text.endsWith(u"[standard output cut: 4194304 more bytes not shown]"_qs));
}

TEST_F(ToolInvokerTest, NamesOutsideTheHostToolsAreHandedOnOrRefused)
{
    const AgentToolInvocationResult project = call(u"quorl_get_project"_qs, Value::map());
    EXPECT_TRUE(project.isError);
    // The parts are joined with nothing between them, the image becomes a short note with
    // image/png as its type, and the error flag comes through.
    EXPECT_EQ(project.text, u"summary[image image/png]"_qs);
    EXPECT_EQ(call(u"quorl_nothing"_qs, Value::map()).text, u"unknown tool: quorl_nothing"_qs);
    EXPECT_EQ(call(u"nothing"_qs, Value::map()).text, u"unknown tool: nothing"_qs);
    EXPECT_EQ(call(u"run_python"_qs, Value::map()).text, u"python execution is disabled"_qs);
    EXPECT_EQ(call(u"capture_preview"_qs, Value::map()).text,
              u"no live preview to capture (engine not running or not yet rendered)"_qs);

    // The check for a project belongs to the file tools alone: the tool that is handed on still
    // answers.
    functions.projectRoot = [] { return std::optional<QString>(); };
    EXPECT_EQ(call(u"read_file"_qs, args({{u"path"_qs, u"hundred.txt"_qs}})).text,
              u"no open project — file tools are unavailable"_qs);
    EXPECT_EQ(call(u"quorl_get_project"_qs, Value::map()).text, u"summary[image image/png]"_qs);
}

TEST_F(ToolInvokerTest, CapturesGoToAPrivateFolder)
{
    // The folder object outlives the calls, since the callback below holds only a reference to it.
    PreviewCaptureFolder folder;
    functions.capturePreview = [](double) -> Task<std::optional<QByteArray>> {
        // Only the opening bytes of a PNG, so nothing on the way may decode the picture; it is
        // compared byte for byte.
        co_return QByteArray("\x89PNG");
    };
    functions.writePng = [&folder](QByteArray png) { return folder.writePng(png); };
    const AgentToolInvocationResult captured = call(u"capture_preview"_qs, Value::map());
    ASSERT_FALSE(captured.isError) << captured.text.toStdString();
    // The answer's text is the bare path of the saved picture, which the checks use directly.
    const QFileInfo file(captured.text);
    EXPECT_EQ(readFileBytes(captured.text).value_or(QByteArray()), QByteArray("\x89PNG"));
    // Neither group nor others may have any right on the folder, not even to list it. A picture
    // placed directly in the shared temporary folder would miss this, hence the last check.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & others, QFile::Permissions());
    EXPECT_TRUE(QFileInfo(file.absolutePath()).permissions() & QFile::WriteUser);
    EXPECT_NE(file.absolutePath(), QDir::tempPath());
}

TEST(HostToolSchemasTest, SixFunctionsInOrderWithTheirRequiredArguments)
{
    const ValueList schemas = editorHostToolSchemas();
    QStringList names;
    QStringList required;
    for (const Value& schema : schemas) {
        const ValueMap& function = *schema.toMap()->value(u"function"_qs).toMap();
        names << function.value(u"name"_qs).toString();
        const Value list = function.value(u"parameters"_qs).toMap()->value(u"required"_qs);
        // Notes how many arguments a tool demands, or a dash where its schema has no such list.
        // The counts match the names by position, so 3 belongs to edit_file.
        required << (list.isList() ? QString::number(list.toList()->size()) : u"-"_qs);
    }
    EXPECT_EQ(names, (QStringList{u"read_file"_qs, u"edit_file"_qs, u"write_file"_qs,
                                  u"list_directory"_qs, u"run_shell"_qs, u"capture_preview"_qs}));
    EXPECT_EQ(required, (QStringList{u"1"_qs, u"3"_qs, u"2"_qs, u"-"_qs, u"1"_qs, u"-"_qs}));
}

} // namespace
} // namespace quorl
