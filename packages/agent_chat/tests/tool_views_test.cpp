/*
 * Builds the chat's views of tool calls and checks what they show and what a tap on them does. A
 * group of calls appears as one activity line or as a row of chips with a dialog, and the message
 * tile chooses between them or leaves a spent group out. Tests change their own list of calls and
 * pump a new view made from it, either in place with bare() or under a fresh navigator with
 * toolPage(). Taps come back as action strings; the approval test passes them through a real
 * AgentChatPanelController to ApprovingBackend, which records what arrives.
 */
#include "agent_chat/chat_message_list.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/tool_views.h"

#include "base/value_map.h"
#include "chat_test_support.h"

#include "toolkit/material/material.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Records what the approval and permission calls received.
class ApprovingBackend final : public testing::FakeBackend {
public:
    ApprovingBackend()
        : FakeBackend(QStringLiteral("claude"))
    {}
    void approveToolForSession(const QString& tool) override { sessionTools.push_back(tool); }
    // Has no wait in it and always reports success, so no clock has to run for the approval to
    // finish.
    Task<Result<void>> approveToolAlways(QString pattern) override
    {
        alwaysPatterns.push_back(pattern);
        co_return Result<void>();
    }
    void respondToPermission(const QString& id, const QString& decision) override
    {
        permissionAnswers.push_back(id + u":" + decision);
    }

    QStringList sessionTools;
    QStringList alwaysPatterns;
    QStringList permissionAnswers;
};

// A page under a new navigator each time, for views that open dialogs.
tk::ViewPtr toolPage(tk::ViewPtr content)
{
    // A key not used before makes the tester build a new navigator instead of updating the old
    // one, which would keep its routes and an open dialog.
    static int pages = 0;
    // The transition takes a millisecond, so the next pump with some time in it finds the page in
    // place.
    return tk::make<tk::Navigator>(
        {.key = tk::valueKey(Value(std::int64_t(++pages))),
         .initialRoutes = {std::make_shared<tk::PageRoute>(
             tk::PageRoute::Options{.builder =
                                        [content](tk::BuildContext&, const tk::AnimationPtr&) {
                                            // The content is copied and not moved, because a route
                                            // may build its page more than once.
                                            return tk::make<tk::Material>({.child = content});
                                        },
                                    .transitionDuration = Duration::fromMilliseconds(1)})}});
}

// The view straight on a surface, so that pumping it again updates it in place.
tk::ViewPtr bare(tk::ViewPtr content)
{
    return tk::make<tk::Material>({.child = std::move(content)});
}

Value pathInput(const QString& key, const QString& path)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(key), Value(path));
    return Value(map);
}

// Makes a call with a "path" input whatever the tool is, and without a result. `id` is also the
// key by which tests find the call's chip, and it differs from toolUseId.
AgentToolUseBlock call(const QString& id, const QString& name, const QString& path,
                       AgentToolStatus status = AgentToolStatus::success)
{
    AgentToolUseBlock block;
    block.id = id;
    block.toolUseId = u"t-"_qs + id;
    block.name = name;
    block.input = pathInput(u"path"_qs, path);
    block.status = status;
    return block;
}

bool hasText(tk::ViewTester& t, const QString& text)
{
    return !t.findAll(Finder::byText(text)).empty();
}

// The activity line marks work with a loader found by its key, while chips use a
// CircularProgressIndicator; hence this count and the one below.
std::size_t loaders(tk::ViewTester& t)
{
    return t.findAll(Finder::byKey(Value(u"tool-activity-loader"_qs))).size();
}

std::size_t spinners(tk::ViewTester& t)
{
    return t.findAll(Finder::byType<tk::CircularProgressIndicator>()).size();
}

TEST(ToolActivityLineTest, ShowsTheLastActiveCallTheRestCountedAndFailures)
{
    tk::ViewTester t;
    // The running call "d" is the one shown, the other three become "+3", and the error of "b" is
    // the one failure counted.
    std::vector<AgentToolUseBlock> calls{
        call(u"a"_qs, u"quorl_read_file"_qs, u"quorl/pages/home.quorl"_qs),
        call(u"b"_qs, u"Edit"_qs, u"lib/a.quorl"_qs, AgentToolStatus::error),
        call(u"c"_qs, u"Bash"_qs, u"x"_qs),
        call(u"d"_qs, u"quorl_read_file"_qs, u"quorl/app.quorl"_qs, AgentToolStatus::running),
    };
    int taps = 0;
    // The key is the same at each pump, so the line is updated in place and sees its group change.
    auto line = [&](std::vector<AgentToolUseBlock> group) {
        return bare(tk::make<ToolActivityLine>(
            {.key = tk::valueKey(Value(u"line"_qs)), .calls = group, .onTap = [&] { ++taps; }}));
    };
    t.pumpView(line(calls));
    // 300 milliseconds is longer than the 220 a new label takes to slide in, so the label is at
    // rest.
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(hasText(t, u"read: app.quorl"_qs));
    EXPECT_TRUE(hasText(t, u"+3"_qs));
    EXPECT_TRUE(hasText(t, u"1"_qs)) << "one failed call";
    EXPECT_EQ(loaders(t), 1u) << "a working call shows the loader";

    // None active: the last call with its own glyph, and the failures counted.
    calls[3].status = AgentToolStatus::success;
    // The status of "c" stays a success; its failed result is what counts, and with the error
    // status of "b" that makes 2.
    calls[2].result = AgentToolResultBlock{u"r"_qs, u"bad"_qs, true, std::nullopt};
    t.pumpView(line(calls));
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(hasText(t, u"read: app.quorl"_qs));
    EXPECT_TRUE(hasText(t, u"2"_qs)) << "a failed status and an error result";
    EXPECT_EQ(loaders(t), 0u);

    // A call awaiting approval counts as active and is the one shown.
    calls[1].status = AgentToolStatus::needsApproval;
    // "b" is second of four and is still shown before the last call, because it is the only active
    // one.
    t.pumpView(line(calls));
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(hasText(t, u"edit: a.quorl"_qs));
    t.tap(Finder::byKey(Value(u"tool-activity-line"_qs)));
    EXPECT_EQ(taps, 1);

    // An empty group draws no line at all.
    t.pumpView(line({}));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"tool-activity-line"_qs))).empty());
}

TEST(ToolActivityLineTest, ANewLabelOfAWorkingCallSlidesInForTwoHundredTwentyMilliseconds)
{
    tk::ViewTester t;
    auto line = [](std::vector<AgentToolUseBlock> group) {
        return bare(tk::make<ToolActivityLine>(
            {.key = tk::valueKey(Value(u"line"_qs)), .calls = std::move(group)}));
    };
    std::vector<AgentToolUseBlock> calls{
        call(u"a"_qs, u"Read"_qs, u"one.quorl"_qs, AgentToolStatus::running)};
    t.pumpView(line(calls));
    t.pump(Duration::fromMilliseconds(50));
    calls[0].status = AgentToolStatus::success;
    calls.push_back(call(u"b"_qs, u"Read"_qs, u"two.quorl"_qs, AgentToolStatus::running));
    // Pumped under the same key, so the line knows its earlier label and can slide the new one in.
    t.pumpView(line(calls));
    t.pump(Duration::fromMilliseconds(100));
    // Measured 100 milliseconds into the slide of 220; the next pump brings it to 300, past the
    // end.
    const tk::Rect moving = t.globalRect(Finder::byKey(Value(u"tool-activity-label"_qs)));
    t.pump(Duration::fromMilliseconds(200));
    const tk::Rect settled = t.globalRect(Finder::byKey(Value(u"tool-activity-label"_qs)));
    // Tops are measured downwards, so a greater one means the label was still lower than its final
    // place.
    EXPECT_GT(moving.top, settled.top) << "the new text rises into place";
}

TEST(ToolChipsRowTest, ChipsKeepTheirIdentityAsTheGroupGrowsAndOpenTheirDialog)
{
    tk::ViewTester t;
    std::vector<AgentToolUseBlock> calls{
        call(u"a"_qs, u"quorl_read_file"_qs, u"home.quorl"_qs),
        call(u"b"_qs, u"Bash"_qs, u"x"_qs, AgentToolStatus::needsApproval),
    };
    calls[0].result = AgentToolResultBlock{u"r"_qs, u"App\n  Text"_qs, false, std::nullopt};
    auto row = [](std::vector<AgentToolUseBlock> group) {
        return bare(tk::make<ToolChipsRow>({.calls = std::move(group)}));
    };
    t.pumpView(row(calls));
    t.pump(Duration::fromMilliseconds(100));
    // The chip is found by its call's id. The element is kept here to show that adding a call
    // updates this chip and does not build it anew.
    tk::Element* first = t.element(Finder::byKey(Value(u"a"_qs)));
    EXPECT_TRUE(hasText(t, u"read"_qs));
    EXPECT_TRUE(hasText(t, u"bash"_qs));
    EXPECT_EQ(spinners(t), 1u) << "a call awaiting approval spins like a running one";
    calls.push_back(call(u"c"_qs, u"Grep"_qs, u"y"_qs, AgentToolStatus::running));
    t.pumpView(row(calls));
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_EQ(t.element(Finder::byKey(Value(u"a"_qs))), first);
    // "b" waiting for approval and the new "c" running.
    EXPECT_EQ(spinners(t), 2u);

    // The row moves under a navigator here, since the dialog a chip opens needs one.
    t.pumpView(toolPage(tk::make<ToolChipsRow>({.calls = calls})));
    t.pump(Duration::fromMilliseconds(100));
    t.tap(Finder::byKey(Value(u"a"_qs)));
    // Leaves time for the dialog to finish opening before it is read and measured.
    t.pump(Duration::fromMilliseconds(400));
    ASSERT_FALSE(t.findAll(Finder::byKey(Value(u"tool-call-dialog"_qs))).empty());
    EXPECT_TRUE(hasText(t, u"INPUT"_qs));
    EXPECT_TRUE(hasText(t, u"RESULT"_qs));
    // The input is printed as JSON indented by two spaces, while the result keeps its own line
    // breaks and indentation.
    EXPECT_FALSE(t.findAll(Finder::byText(u"{\n  \"path\": \"home.quorl\"\n}"_qs)).empty());
    EXPECT_TRUE(hasText(t, u"App\n  Text"_qs));
    const tk::Rect dialog = t.globalRect(Finder::byKey(Value(u"tool-call-details"_qs)));
    // Half a pixel is allowed for rounding, and the check below makes sure that the dialog was
    // laid out at all.
    EXPECT_LE(dialog.width(), kToolDialogMaxWidth + 0.5);
    EXPECT_GT(dialog.width(), 0.0);
}

TEST(ToolChipsRowTest, UnchangedCallsKeepTheirChipAndKeptChipsCallTheNewestHandler)
{
    tk::ViewTester t;
    std::vector<AgentToolUseBlock> calls{
        call(u"a"_qs, u"quorl_read_file"_qs, u"home.quorl"_qs, AgentToolStatus::success),
        call(u"b"_qs, u"Bash"_qs, u"x"_qs, AgentToolStatus::needsApproval),
    };
    QStringList heard;
    // Each call passes a new handler that puts its own name before what it hears, so `heard` tells
    // which handler answered.
    const auto show = [&](const char16_t* name) {
        t.pumpView(bare(tk::make<ToolChipsRow>(
            {.calls = calls,
             .onAction = [&heard, name = QString::fromUtf16(name)](const QString& action) {
                 heard << name + u": "_qs + action;
                 return true;
             }})));
        t.pump(Duration::fromMilliseconds(100));
    };
    const auto chip = [&](const char16_t* id) {
        // Gives the address of the chip's view as it is in the tree now. The same address after
        // another pump means the row used its old view object again. The cast holds because the
        // key with a call's id sits on the ToolChip itself.
        return &static_cast<const ToolChip&>(
            t.element(Finder::byKey(Value(QString::fromUtf16(id))))->view());
    };
    show(u"first");
    const ToolChip* a = chip(u"a");
    const ToolChip* b = chip(u"b");
    calls.push_back(call(u"c"_qs, u"Grep"_qs, u"y"_qs, AgentToolStatus::running));
    // A new list and a new handler, but "a" and "b" are equal to what they were.
    show(u"second");
    EXPECT_EQ(chip(u"a"), a) << "an unchanged call keeps its chip";
    EXPECT_EQ(chip(u"b"), b);
    // The kept chip answers through the handler given last.
    EXPECT_TRUE(chip(u"a")->props().onAction(u"chat:approve:session:Bash"_qs));
    EXPECT_EQ(heard, QStringList{u"second: chat:approve:session:Bash"_qs});
    // A call whose status or result changes is built again.
    calls[1].status = AgentToolStatus::running;
    show(u"third");
    // The change to "b" leaves its neighbour alone.
    EXPECT_EQ(chip(u"a"), a);
    EXPECT_NE(chip(u"b"), b);
    // "b" spun while waiting and spins while running, so with "c" there are still two.
    EXPECT_EQ(spinners(t), 2u);
    // Here the status stays the same and only a result arrives, which is also enough for a new
    // chip.
    calls[0].result = AgentToolResultBlock{u"r"_qs, u"App"_qs, false, std::nullopt};
    show(u"fourth");
    EXPECT_NE(chip(u"a"), a);
    EXPECT_EQ(chip(u"a")->props().call.result->content, u"App"_qs);
}

TEST(ToolApprovalTest, LineAndDialogApproveThroughTheController)
{
    auto clock = std::make_shared<FakeClock>();
    auto agent = std::make_shared<ApprovingBackend>();
    tk::ViewTester t;
    AgentChatPanelController controller(
        agent, [] { return std::nullopt; }, [] { return true; });
    // The same path as in the panel: the view sends an action string and the controller turns it
    // into a call on the back-end.
    const ChatActionHandler onAction = [&](const QString& action) {
        return controller.handleAction(action);
    };
    std::vector<AgentToolUseBlock> calls{call(u"a"_qs,
                                              u"mcp__quorl-editor__quorl_screenshot_preview"_qs,
                                              u"x"_qs, AgentToolStatus::needsApproval)};
    t.pumpView(toolPage(tk::make<ToolActivityLine>({.calls = calls, .onAction = onAction})));
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_TRUE(hasText(t, u"This tool needs your permission."_qs));
    EXPECT_TRUE(hasText(t, u"Always allow mcp__quorl-editor__*"_qs));
    // The session approval carries the tool's full name, the lasting one the pattern for its whole
    // server, as the two records below show.
    t.tap(Finder::byKey(Value(u"approve-session"_qs)));
    t.tap(Finder::byKey(Value(u"approve-always"_qs)));
    // Lets the approvals finish before the back-end's records are read.
    t.pump();
    EXPECT_EQ(agent->sessionTools, QStringList{u"mcp__quorl-editor__quorl_screenshot_preview"_qs});
    EXPECT_EQ(agent->alwaysPatterns, QStringList{u"mcp__quorl-editor__*"_qs});
    // Each approval is also written to the back-end's log, in the order of the taps.
    EXPECT_EQ(agent->uiLog,
              (QStringList{u"ui: Approve session: mcp__quorl-editor__quorl_screenshot_preview"_qs,
                           u"ui: Approve always: mcp__quorl-editor__*"_qs}));

    // A plain name offers only the session chip; without a handler nothing is offered.
    t.pumpView(
        toolPage(tk::make<ToolApprovalActions>({.toolName = u"Bash"_qs, .onAction = onAction})));
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"approve-session"_qs))).empty());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"approve-always"_qs))).empty());
    t.pumpView(toolPage(tk::make<ToolApprovalActions>({.toolName = u"Bash"_qs})));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"approve-session"_qs))).empty());

    // The dialog of a waiting chip offers them too.
    t.pumpView(toolPage(tk::make<ToolChipsRow>({.calls = calls, .onAction = onAction})));
    t.pump(Duration::fromMilliseconds(100));
    // The approval buttons of a chip are in its dialog, so the chip has to be opened first.
    t.tap(Finder::byKey(Value(u"a"_qs)));
    t.pump(Duration::fromMilliseconds(400));
    t.tap(Finder::byKey(Value(u"approve-session"_qs)));
    // One entry from the line's button earlier and one from the dialog.
    EXPECT_EQ(agent->sessionTools.size(), 2);
    controller.dispose();
}

TEST(ChatMessageTileTest, ToolRunsBecomeLinesOrChipsAndSpentRunsLeave)
{
    tk::ViewTester t;
    AgentChatMessage message(u"m1"_qs, AgentMessageRole::agent, QString());
    // A call whose result carries a picture is shown by itself, so it splits the calls around it
    // into two runs.
    AgentToolUseBlock shot = call(u"s"_qs, u"quorl_screenshot"_qs, u"x"_qs);
    // This text cannot be decoded as a picture, so the tile puts "[unrenderable image]" in its
    // place.
    shot.result = AgentToolResultBlock{u"sr"_qs, QString(), false, u"not base64!"_qs};
    // The runs are "a" with "b", and "c" alone, each named by its first call: "chips-a" and
    // "chips-c". The text at the end is the answer that lets finished runs leave.
    message.blocks = {
        call(u"a"_qs, u"Read"_qs, u"one.quorl"_qs), call(u"b"_qs, u"Read"_qs, u"two.quorl"_qs),
        shot, call(u"c"_qs, u"Bash"_qs, u"z"_qs), AgentTextBlock{u"t"_qs, u"Done."_qs, false}};
    BlockRendererRegistry registry;
    QStringList actions;
    // `expanded` holds two sorts of id: the message's, which brings spent runs back, and a run's
    // first call, which turns its line into chips.
    auto tile = [&](QSet<QString> expanded) {
        return toolPage(tk::make<ChatMessageTile>({.message = message,
                                                   .registry = &registry,
                                                   .expanded = std::move(expanded),
                                                   .onAction = [&](const QString& action) {
                                                       actions.push_back(action);
                                                       return true;
                                                   }}));
    };
    t.pumpView(tile({}));
    t.pump(Duration::fromMilliseconds(300));
    // Both runs finished cleanly and the answer follows: only the picture and the text remain.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"chips-a"_qs))).empty());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"chips-c"_qs))).empty());
    EXPECT_TRUE(hasText(t, u"[unrenderable image]"_qs));

    // With the message opened, the same finished runs are shown again, as lines.
    t.pumpView(tile({u"m1"_qs}));
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(hasText(t, u"read: two.quorl"_qs));
    // The line shows the last call, "b", and counts the other one.
    EXPECT_TRUE(hasText(t, u"+1"_qs));
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"chips-c"_qs))).empty());
    // Both runs have a line with this key, so the search is kept inside the first run.
    t.tap(Finder::descendant(Finder::byKey(Value(u"chips-a"_qs)),
                             Finder::byKey(Value(u"tool-activity-line"_qs))));
    // The tap only reports the run's id. The line does not open itself; the owner has to add the
    // id to `expanded`, as the next pump does.
    EXPECT_EQ(actions, QStringList{u"chat:tools:a"_qs});

    t.pumpView(tile({u"m1"_qs, u"a"_qs}));
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_FALSE(t.findAll(Finder::byType<ToolChipsRow>()).empty());
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"b"_qs))).empty()) << "b's chip";
}

} // namespace
} // namespace quorl
