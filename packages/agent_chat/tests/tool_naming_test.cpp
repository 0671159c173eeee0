/*
 * Checks how a tool's raw name and input become the words, icons and phrases of the chat. Tables
 * run many names and inputs through the naming functions; smaller tests cover the localized
 * phrases, the pattern for all tools of one server and the rule for when a finished group of calls
 * may leave the message. The functions are plain ones that take a name, an input or a list of
 * calls, so no view, clock or back-end is set up.
 */
#include "agent_chat/tool_naming.h"

#include "base/value_map.h"
#include "editor_ui/l10n/editor_localizations.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Gives the map that a call's input is; an empty list of entries gives a map without keys, not a
// null.
Value inputOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        map->insert(Value(key), value);
    return Value(map);
}

Value listOf(std::initializer_list<Value> items)
{
    auto list = std::make_shared<ValueList>();
    for (const Value& item : items)
        list->push_back(item);
    return Value(list);
}

// One tool name and what must come of it: `kind` from toolKindOf, `key` from toolActivityKeyOf,
// and `icon` and `word` together from toolChipLookOf.
struct NamingCase {
    const char16_t* name;
    const char16_t* kind;
    const char16_t* key;
    const char16_t* icon;
    const char16_t* word;
};

TEST(ToolNamingTest, KindKeyIconAndWordFollowTheirOwnOrders)
{
    // The columns do not follow from one another: quorl_diagnostics is of kind "other" but has its
    // own key, and quorl_preview_component is a "preview" under the same key as the screenshot
    // tool. The word is the kind, except that for "other" it is the first part of the bare name,
    // so quorl_get_project gives "get".
    const NamingCase cases[] = {
        {u"mcp__quorl-editor__quorl_screenshot_preview", u"shot", u"chatActShot", u"photo_camera",
         u"shot"},
        {u"quorl_read_file", u"read", u"chatActRead", u"description", u"read"},
        {u"quorl_diagnostics", u"other", u"chatActCheck", u"build", u"diagnostics"},
        {u"quorl_get_project", u"other", u"chatActProject", u"info", u"get"},
        {u"quorl_list_macros", u"list", u"chatActProject", u"folder", u"list"},
        {u"quorl_set_panel", u"other", u"chatActOpen", u"tune", u"set"},
        {u"TodoWrite", u"write", u"chatActTodo", u"note_add", u"write"},
        {u"AskUserQuestion", u"other", u"chatActAsk", u"build", u"askuserquestion"},
        {u"Bash", u"bash", u"chatActBash", u"terminal", u"bash"},
        {u"quorl_preview_component", u"preview", u"chatActShot", u"visibility", u"preview"},
        {u"mcp__quorl-knowledge__grep_docs", u"search", u"chatActKnowledge", u"search", u"search"},
        {u"quorl-set-theme", u"other", u"chatActOther", u"tune", u"set"},
        {u"Task", u"agent", u"chatActAgent", u"smart_toy", u"agent"},
        {u"zap_foo", u"other", u"chatActOther", u"build", u"zap"},
        // A name without "__" is its own base name; "mcp__" alone leaves an empty one.
        {u"mcp__", u"other", u"chatActOther", u"build", u""},
        {u"quorl_inspect_state", u"other", u"chatActState", u"info", u"inspect"},
    };
    for (const NamingCase& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        // Names the row in a failure, since the checks below are the same for each one.
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(toolKindOf(name), QString::fromUtf16(c.kind));
        EXPECT_EQ(toolActivityKeyOf(name), QString::fromUtf16(c.key));
        const ToolChipLook look = toolChipLookOf(name);
        EXPECT_EQ(look.icon, QString::fromUtf16(c.icon));
        EXPECT_EQ(look.word, QString::fromUtf16(c.word));
    }
}

TEST(ToolNamingTest, TheToolWordDropsServerAndPrefix)
{
    EXPECT_EQ(toolWordOf(u"mcp__quorl-editor__quorl_locate"_qs), u"locate"_qs);
    EXPECT_EQ(toolWordOf(u"Bash"_qs), u"bash"_qs);
    EXPECT_EQ(toolWordOf(u"TodoWrite"_qs), u"todowrite"_qs);
}

TEST(ToolNamingTest, SubjectTakesTheFirstKeyThatGivesText)
{
    // Longer than the limit: the subject keeps 47 letters and ends in "…", which makes 48
    // characters.
    const QString sixty(60, u'd');
    struct Case {
        Value input;
        QString subject;
    };
    // A path gives its last part, and a list gives its first two names with "…" only if there are
    // more. A line break in a command becomes a space, and a number is turned into text. An input
    // that is no map, or has none of the known keys, gives an empty subject.
    const Case cases[] = {
        {inputOf({{u"path"_qs, Value(u"quorl/pages/home.quorl"_qs)}}), u"home.quorl"_qs},
        {inputOf({{u"description"_qs, Value(sixty)}}), QString(47, u'd') + u"…"_qs},
        {inputOf({{u"names"_qs, listOf({Value(u"a"_qs), Value(u""_qs), Value(u"b"_qs),
                                        Value(u"c"_qs), Value(u"d"_qs), Value(u"e"_qs)})}}),
         u"a, b, …"_qs},
        {inputOf({{u"names"_qs, listOf({Value(u"a"_qs), Value(u"b"_qs)})}}), u"a, b"_qs},
        // Null, blank and empty lists fall through to the next key.
        {inputOf({{u"description"_qs, Value()},
                  {u"question"_qs, Value(u"   "_qs)},
                  {u"names"_qs, listOf({Value(u""_qs)})},
                  {u"command"_qs, Value(u"ls\n-la"_qs)}}),
         u"ls -la"_qs},
        {inputOf({{u"file_path"_qs, Value(std::int64_t(42))}}), u"42"_qs},
        {inputOf({{u"other"_qs, Value(u"x"_qs)}}), QString()},
        {Value(u"not a map"_qs), QString()},
        {inputOf({{u"query"_qs, Value(QString(100 * 1024, u'q'))}}), QString(47, u'q') + u"…"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolSubjectOf(c.input), c.subject);
}

TEST(ToolNamingTest, PhrasesComeFromTheEditorTextsWithTheKeyAsFallback)
{
    AgentToolUseBlock read;
    read.id = u"b1"_qs;
    read.name = u"quorl_read_file"_qs;
    read.input = inputOf({{u"path"_qs, Value(u"quorl/pages/home.quorl"_qs)}});
    EXPECT_EQ(toolActivityText(read, EditorLocalizations::english()), u"read: home.quorl"_qs);
    EXPECT_EQ(toolActivityText(read, EditorLocalizations::russian()), u"чтение: home.quorl"_qs);
    // A key without a text of its own loses "chatAct" and is put in lower case, so an unknown
    // activity still reads as a word.
    EXPECT_EQ(chatActivityPhrase(u"chatActUnheard"_qs, EditorLocalizations::english()),
              u"unheard"_qs);
    AgentToolUseBlock bare = read;
    bare.input = inputOf({});
    // Without a subject the colon goes too.
    EXPECT_EQ(toolActivityText(bare, EditorLocalizations::english()), u"read"_qs);
}

TEST(ToolNamingTest, ServerPatternNeedsASecondSeparator)
{
    // Everything up to and including the second "__" is kept and "*" put after it, so the pattern
    // covers each tool of that server.
    EXPECT_EQ(mcpServerPattern(u"mcp__quorl-editor__quorl_locate"_qs), u"mcp__quorl-editor__*"_qs);
    EXPECT_EQ(mcpServerPattern(u"mcp__quorl-editor"_qs), QString());
    // The two separators may touch: the server's name is then empty, and there is still a pattern.
    EXPECT_EQ(mcpServerPattern(u"mcp____x"_qs), u"mcp____*"_qs);
    EXPECT_EQ(mcpServerPattern(u"Bash"_qs), QString());
}

// The first argument says that something was said after the group, the last that the person has
// opened the message; the calls themselves come between them.
TEST(ToolNamingTest, AGroupIsSpentOnlyWhenAnsweredFinishedAndClean)
{
    AgentToolUseBlock done;
    done.id = u"a"_qs;
    done.name = u"Read"_qs;
    done.status = AgentToolStatus::success;
    AgentToolUseBlock running = done;
    running.status = AgentToolStatus::running;
    AgentToolUseBlock waiting = done;
    waiting.status = AgentToolStatus::needsApproval;
    // The status stays a success here, so it is the result's error mark alone that keeps the
    // group.
    AgentToolUseBlock failedResult = done;
    failedResult.result = AgentToolResultBlock{u"r"_qs, u"x"_qs, true, std::nullopt};
    const std::vector<AgentToolUseBlock> clean{done, done};
    EXPECT_TRUE(toolGroupSpent(true, clean, false));
    EXPECT_FALSE(toolGroupSpent(false, clean, false)) << "nothing said after it yet";
    EXPECT_FALSE(toolGroupSpent(true, clean, true)) << "the message is opened";
    for (const AgentToolUseBlock& odd : {running, waiting, failedResult}) {
        // A clean call stands beside the odd one, so one call that is running, waiting or failed
        // is enough to keep the whole group.
        const std::vector<AgentToolUseBlock> group{done, odd};
        EXPECT_FALSE(toolGroupSpent(true, group, false));
    }
}

} // namespace
} // namespace quorl
