#include "agent_chat/tool_blocks.h"

#include "base/value_map.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Wraps the keys as Value too, since the map is keyed by Value, so tests can write plain strings.
// Nested with blockList it gives a whole input tree.
Value blockMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        map->insert(Value(key), value);
    return Value(map);
}

// Items may be of different kinds, which lets a test put numbers, nulls and texts among the maps.
Value blockList(std::initializer_list<Value> items)
{
    auto list = std::make_shared<ValueList>();
    for (const Value& item : items)
        list->push_back(item);
    return Value(list);
}

// Shows what the registry builds for one block.
class RegistryHost final : public tk::StatelessView {
public:
    TK_VIEW_CLASS(RegistryHost)
    RegistryHost(const BlockRendererRegistry& registry, AgentMessageBlock block)
        : StatelessView(nullptr)
        , m_registry(registry)
        , m_block(std::move(block))
    {}
    // buildBlock needs a BuildContext, and a view receives one when it is built; that is the
    // reason for having this host.
    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        return m_registry.buildBlock(context, m_block);
    }

private:
    // Held by reference, so the registry has to outlive every build of this view. The block beside
    // it is the view's own copy.
    const BlockRendererRegistry& m_registry;
    AgentMessageBlock m_block;
};

// Numbers the lines from 1 and puts no break after the last, so lines(20) is exactly twenty lines.
QString lines(int count)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all << u"line %1"_qs.arg(i);
    return all.join(u'\n');
}

TEST(ToolBlocksTest, DiffSidesShowTwentyLinesThenCountTheRest)
{
    // Twenty lines fit the limit, so no counting line is added.
    EXPECT_EQ(diffSideLines(lines(20), u"+"_qs).size(), 20);
    const QStringList cut = diffSideLines(lines(21), u"-"_qs);
    // Twenty-one entries again, but now twenty lines and the counting line: 21 - 20 leaves 1
    // uncounted, and 25 below leaves 5.
    ASSERT_EQ(cut.size(), 21);
    EXPECT_EQ(cut.front(), u"- line 1"_qs);
    EXPECT_EQ(cut.back(), u"… (+1 lines)"_qs);
    EXPECT_EQ(diffSideLines(lines(25), u"+"_qs).back(), u"… (+5 lines)"_qs);
}

TEST(ToolBlocksTest, EditsAreCollectedByToolAndWrongTypesDegrade)
{
    const std::vector<FileEdit> write =
        collectFileEdits(u"Write"_qs, blockMap({{u"content"_qs, Value(u"App"_qs)}}));
    ASSERT_EQ(write.size(), 1u);
    // A written file has no old text, which is kept apart from an old text that is empty.
    EXPECT_FALSE(write[0].oldText);
    EXPECT_EQ(write[0].newText, u"App"_qs);

    const Value one =
        blockMap({{u"edits"_qs, blockList({blockMap({{u"old_string"_qs, Value(u"a"_qs)},
                                                     {u"new_string"_qs, Value(u"b"_qs)}})})}});
    EXPECT_EQ(collectFileEdits(u"MultiEdit"_qs, one).size(), 1u);
    // Each map has just one of the two texts and still counts as an edit; only the number between
    // them is dropped.
    const Value two =
        blockMap({{u"edits"_qs, blockList({blockMap({{u"new_string"_qs, Value(u"x"_qs)}}),
                                           Value(std::int64_t(3)),
                                           blockMap({{u"old_string"_qs, Value(u"y"_qs)}})})}});
    EXPECT_EQ(collectFileEdits(u"MultiEdit"_qs, two).size(), 2u) << "a number is skipped";
    // A list with no map in it gives no edits at all, not blank ones.
    EXPECT_TRUE(
        collectFileEdits(
            u"MultiEdit"_qs,
            blockMap({{u"edits"_qs, blockList({Value(std::int64_t(1)), Value(std::int64_t(2))})}}))
            .empty());
    // Here the call itself is the edit, so one entry comes back even though nothing in it can be
    // read: the number is taken as no old text and the missing new text as empty.
    const std::vector<FileEdit> numbers =
        collectFileEdits(u"Edit"_qs, blockMap({{u"old_string"_qs, Value(std::int64_t(4))},
                                               {u"file_path"_qs, Value(std::int64_t(42))}}));
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_FALSE(numbers[0].oldText);
    EXPECT_TRUE(numbers[0].newText.isEmpty());
}

TEST(ToolBlocksTest, TheRevealAnchorIsTheFirstNonBlankLine)
{
    // Two blank lines are passed over and the third loses its outer spaces, while the quotes
    // inside it stay.
    EXPECT_EQ(revealAnchor({{u"a"_qs, u"\n   \n  Text \"Hi\"  \n"_qs}}), u"Text \"Hi\""_qs);
    EXPECT_EQ(revealAnchor({{u"  old line\n"_qs, QString()}}), u"old line"_qs)
        << "an empty new text gives its old text";
    // With nothing but blank text there is no anchor, rather than an empty one.
    EXPECT_EQ(revealAnchor({{std::nullopt, u"  \n"_qs}}), std::nullopt);
}

TEST(ToolBlocksTest, TodosReadTheirStatusAndSkipWhatIsNotAMap)
{
    // Five items go in and three come out: the null and the plain text are left out, and the
    // others keep their order.
    const Value input =
        blockMap({{u"todos"_qs, blockList({blockMap({{u"content"_qs, Value(u"Plan"_qs)},
                                                     {u"status"_qs, Value(u"completed"_qs)}}),
                                           blockMap({{u"content"_qs, Value(u"Build"_qs)},
                                                     {u"status"_qs, Value(u"in_progress"_qs)}}),
                                           blockMap({{u"content"_qs, Value(u"Ship"_qs)},
                                                     {u"status"_qs, Value(u"done"_qs)}}),
                                           Value(), Value(u"text"_qs)})}});
    const std::vector<TodoItem> todos = parseTodos(input);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[0].status, TodoStatus::completed);
    EXPECT_EQ(todos[1].status, TodoStatus::inProgress);
    EXPECT_FALSE(todos[1].activeForm);
    EXPECT_EQ(todos[2].status, TodoStatus::pending) << "\"done\" is not a status";
    EXPECT_TRUE(parseTodos(blockMap({{u"todos"_qs, Value(u"a text"_qs)}})).empty());
}

TEST(ToolBlocksTest, SummaryAndViewsOfOddInputs)
{
    EXPECT_EQ(summarizeToolInput(blockMap({{u"command"_qs, Value(u""_qs)}})), u"command: "_qs);
    // A value that is not text is left out of the summary, so the key stands alone.
    EXPECT_EQ(summarizeToolInput(blockMap({{u"n"_qs, Value(std::int64_t(1))}})), u"n"_qs);
    EXPECT_EQ(summarizeToolInput(blockMap({})), QString());

    tk::ViewTester t;
    BlockRendererRegistry registry(chatToolRenderers(nullptr), genericToolRenderer({}));
    AgentToolUseBlock todo;
    todo.id = u"t1"_qs;
    todo.name = u"TodoWrite"_qs;
    todo.input = blockMap(
        {{u"todos"_qs, blockList({blockMap({{u"content"_qs, Value(u"Build"_qs)},
                                            {u"status"_qs, Value(u"in_progress"_qs)}})})}});
    AgentToolUseBlock ask;
    ask.id = u"a1"_qs;
    ask.name = u"AskUserQuestion"_qs;
    // Neither question is a map, and the view still has to build.
    ask.input = blockMap({{u"questions"_qs, blockList({Value(), Value()})}});
    AgentToolUseBlock bash;
    bash.id = u"b1"_qs;
    bash.name = u"Bash"_qs;
    bash.input = blockMap({{u"command"_qs, Value(u"ls"_qs)}});
    // The status alone opens this block; nothing is tapped before its "input" label is looked for.
    bash.status = AgentToolStatus::needsApproval;
    // RegistryHost copies the block, so a change made to `ask` afterwards is seen only after
    // another show().
    const auto show = [&](const AgentMessageBlock& block) {
        t.pumpView(
            tk::make<tk::Material>({.child = std::make_shared<RegistryHost>(registry, block)}));
        t.pump(Duration::fromMilliseconds(50));
    };
    show(todo);
    EXPECT_FALSE(t.findAll(Finder::byText(u"0/1"_qs)).empty());
    EXPECT_FALSE(t.findAll(Finder::byText(u"Build"_qs)).empty()) << "no active form: the content";
    show(ask);
    EXPECT_TRUE(t.findAll(Finder::byText(u"AskUserQuestion"_qs)).empty())
        << "nothing before a result";
    // A result of spaces is enough for the heading to appear, but not for the answer's own part.
    ask.result = AgentToolResultBlock{u"r"_qs, u"   "_qs, false, std::nullopt};
    show(ask);
    EXPECT_FALSE(t.findAll(Finder::byText(u"AskUserQuestion"_qs)).empty());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"ask-answer"_qs))).empty()) << "a blank answer";
    show(bash);
    EXPECT_FALSE(t.findAll(Finder::byText(u"input"_qs)).empty())
        << "a waiting call opens by itself";
}

} // namespace
} // namespace quorl
