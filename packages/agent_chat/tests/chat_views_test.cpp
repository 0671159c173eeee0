/*
 * Drives the chat's views without a window: typed text, keys, taps and file drops go in through a
 * view tester, and the checks read the views on screen, the clipboard and what the scripted agent
 * recorded. The block and list tests mount a single view; the panel tests share a fixture that
 * gives the panel a project in a temporary folder, a trust store, attachments and the agent. Time
 * is the tester's, so a test waits by pumping frames, mostly in 20 ms steps up to a limit. Trust
 * grants and billing that a test needs are set before it mounts the panel, and typing comes after
 * the first frames.
 */
#include "agent_chat/agent_notices.h"
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_message_list.h"
#include "agent_chat/chat_panel_widget.h"

#include "base/json.h"
#include "editor_core/workspace_trust_store.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "plugin_manager/testing/scripted_agent_backend.h"

#include "toolkit/material/material.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/selectable_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Mounts the content as the one route of a navigator, inside a Material. The builder captures the
// content once, so a test that swaps its view in place has to mount it another way, as the message
// list test does.
tk::ViewPtr inPage(tk::ViewPtr content)
{
    return tk::make<tk::Navigator>(
        {.initialRoutes = {std::make_shared<tk::PageRoute>(
             tk::PageRoute::Options{.builder =
                                        [content](tk::BuildContext&, const tk::AnimationPtr&) {
                                            // The 1 ms transition lets the page settle at once, so
                                            // that its entry does not use up time a test measures.
                                            return tk::make<tk::Material>({.child = content});
                                        },
                                    .transitionDuration = Duration::fromMilliseconds(1)})}});
}

// --- Blocks

TEST(ChatBlocksTest, ThinkingSummaryCutsAfterEightyCharacters)
{
    // The limit is inclusive: 80 characters come back whole, and with an 81st the first 80 stay
    // and an ellipsis follows. A line break inside the text becomes a space, and text of blanks
    // alone gives an empty summary.
    const QString eighty(80, u'a');
    EXPECT_EQ(thinkingSummary(eighty), eighty);
    EXPECT_EQ(thinkingSummary(eighty + u'b'), eighty + u"…"_qs);
    EXPECT_EQ(thinkingSummary(u"line one\nline two"_qs), u"line one line two"_qs);
    EXPECT_EQ(thinkingSummary(u"\n\n   \n"_qs), QString());
}

// Just one break is taken off: "a\n\n" keeps its first, which belongs to the code, and text
// without a trailing break is left as it is.
TEST(ChatBlocksTest, OneTrailingLineBreakLeavesTheFence)
{
    EXPECT_EQ(codeOfFence(u"a\n\n"_qs), u"a\n"_qs);
    EXPECT_EQ(codeOfFence(u"a"_qs), u"a"_qs);
}

// Each press starts the 1500 ms anew. The second press comes at 1000 ms, so a timer left over from
// the first would end the label at 1500 ms, in the middle of the next wait.
TEST(ChatBlocksTest, CopyShowsCopiedForFifteenHundredMillisecondsAfterTheLastPress)
{
    tk::ViewTester t;
    t.pumpView(inPage(tk::make<ChatCodeBlock>({.language = QString(), .code = u"x = 1\n"_qs})));
    t.pumpAndSettle();
    EXPECT_FALSE(t.findAll(Finder::byText(u"code"_qs)).empty()) << "a fence without a language";
    t.tap(Finder::byKey(Value(u"chat-copy"_qs)));
    t.pump();
    // The copied text lacks the break that ends the fence, as codeOfFence takes it off.
    EXPECT_EQ(t.clipboard().text(), u"x = 1"_qs);
    EXPECT_FALSE(t.findAll(Finder::byText(u"Copied"_qs)).empty());
    t.pump(Duration::fromMilliseconds(1000));
    t.tap(Finder::byKey(Value(u"chat-copy"_qs)));
    // Now 2400 ms after the first press but 1400 ms after the second, so "Copied" must still show.
    t.pump(Duration::fromMilliseconds(1400));
    EXPECT_FALSE(t.findAll(Finder::byText(u"Copied"_qs)).empty());
    // 1400 + 200 = 1600 ms after the last press, which is past the 1500 ms.
    t.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(t.findAll(Finder::byText(u"Copied"_qs)).empty());
    EXPECT_FALSE(t.findAll(Finder::byText(u"Copy"_qs)).empty());
}

// By keyboard alone: Tab reaches the code's Copy and Enter copies, as a click does.
TEST(ChatBlocksTest, TabReachesCopyAndEnterCopiesTheCode)
{
    tk::ViewTester t;
    t.pumpView(inPage(tk::make<ChatCodeBlock>({.language = QString(), .code = u"x = 1\n"_qs})));
    t.pumpAndSettle();
    // Nothing was tapped before, so this one Tab also shows that Copy is the first stop in the
    // block.
    t.sendKey(tk::LogicalKeyboardKey::tab);
    t.pump();
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::enter));
    t.pump();
    EXPECT_EQ(t.clipboard().text(), u"x = 1"_qs);
    EXPECT_FALSE(t.findAll(Finder::byText(u"Copied"_qs)).empty());
    t.pumpAndSettle();
}

// The two tiles share a column: the first has neither text nor blocks and must measure zero high,
// the second has just a thinking block.
TEST(ChatBlocksTest, ThinkingOpensOnATapAndAnEmptyAgentTileTakesNoRoom)
{
    tk::ViewTester t;
    BlockRendererRegistry registry;
    AgentChatMessage empty(u"m1"_qs, AgentMessageRole::agent, QString());
    AgentChatMessage thinking(u"m2"_qs, AgentMessageRole::agent, QString());
    // 90 characters are more than the summary's 80, so the closed block shows a cut text that
    // differs from the full one. Its absence after the tap is how the test knows that the block
    // opened.
    thinking.blocks = {AgentThinkingBlock{u"t1"_qs, QString(90, u'r'), false}};
    t.pumpView(inPage(tk::make<tk::Column>(
        {.children = {tk::make<ChatMessageTile>({.key = tk::valueKey(Value(u"empty"_qs)),
                                                 .message = empty,
                                                 .registry = &registry}),
                      tk::make<ChatMessageTile>({.message = thinking, .registry = &registry})}})));
    t.pumpAndSettle();
    const tk::RenderBox* box = t.renderBox(Finder::byKey(Value(u"empty"_qs)));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size().height, 0.0);
    EXPECT_FALSE(t.findAll(Finder::byText(QString(80, u'r') + u"…"_qs)).empty());
    t.tap(Finder::byType<ThinkingBlockWidget>());
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byText(QString(80, u'r') + u"…"_qs)).empty());
}

// Whether a thinking block is open is state of its tile, not of the message. If the list matched
// tiles by position or built them anew when messages arrive, the block would close and its summary
// would show again.
TEST(ChatMessageListTest, ATilesOwnStateStaysWhenNewMessagesArriveAndTheNewestShows)
{
    tk::ViewTester t;
    BlockRendererRegistry registry;
    AgentChatMessage thinking(u"m1"_qs, AgentMessageRole::agent, QString());
    thinking.blocks = {AgentThinkingBlock{u"t1"_qs, QString(90, u'r'), false}};
    // Each call hands over a whole new list under the same keyScope and registry, so the message
    // ids are what can tie a tile to its earlier self.
    const auto show = [&](AgentMessageList messages) {
        // Rebuilt in place (a page route would keep its first content).
        t.pumpView(tk::make<tk::AppRoot>(
                       {.child = tk::make<tk::Material>(
                            {.child = tk::make<ChatMessageList>({.messages = std::move(messages),
                                                                 .registry = &registry,
                                                                 .keyScope = u"test"_qs})})}),
                   tk::Size{520, 420});
        t.pumpAndSettle();
    };
    const QString summary = QString(80, u'r') + u"…"_qs;
    show({thinking});
    t.tap(Finder::byType<ThinkingBlockWidget>());
    t.pump();
    ASSERT_TRUE(t.findAll(Finder::byText(summary)).empty()) << "opened";

    // Two messages come after it: it stays open, and the list still shows the newest at the
    // bottom.
    show({thinking, AgentChatMessage(u"m2"_qs, AgentMessageRole::user, u"next question"_qs)});
    // The messages arrive one at a time, so the open tile has to live through two separate
    // updates.
    show({thinking, AgentChatMessage(u"m2"_qs, AgentMessageRole::user, u"next question"_qs),
          AgentChatMessage(u"m3"_qs, AgentMessageRole::user, u"and another"_qs)});
    EXPECT_TRUE(t.findAll(Finder::byText(summary)).empty()) << "the thinking stayed open";
    EXPECT_FALSE(t.findAll(Finder::byText(u"and another"_qs)).empty());
    // Stays 0 when no match has a laid-out box, and 0 then fails the comparison below, as the list
    // ends far more than 60 below the top.
    double newestBottom = 0;
    for (tk::Element* element : t.findAll(Finder::byText(u"and another"_qs)))
        if (auto* box = dynamic_cast<tk::RenderBox*>(element->renderObject());
            box && box->hasSize())
            newestBottom = box->transformToRoot()
                               .transformRect(tk::Rect::fromOffsetAndSize({}, box->size()))
                               .bottom;
    // Both values are in root coordinates. In a view 420 high whose list reaches the bottom edge,
    // the text must end below 360; the 60 leaves room for padding under it.
    const tk::Rect list = t.globalRect(Finder::byType<ChatMessageList>());
    EXPECT_GT(newestBottom, list.bottom - 60) << "the newest message sits at the bottom";
}

// --- The panel with the scripted agent

class ChatPanelViewTest : public ::testing::Test {
protected:
    // The members' initialisers have run by now, so the temporary home exists before project()
    // asks it for a path. EXPECT is used because ASSERT returns from its function, which a
    // constructor does not allow.
    ChatPanelViewTest()
    {
        QDir().mkpath(project());
        EXPECT_TRUE(writeFileAtomically(project() + u"/main.quorl"_qs, "App"));
        auto made = testing::ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        EXPECT_TRUE(made);
        backend = *made;
    }

    QString project() const { return home.filePath(u"site"_qs); }
    // The panel goes and the back-end ends its turns, as when the chat closes; the script's steps
    // stop at their next wait, on the tester's clock.
    void TearDown() override
    {
        // The panel must leave here and not with the fixture: it holds a pointer to the trust
        // store and callbacks into the fixture, and those members end before the tester does.
        t.pumpView(tk::SizedBox::shrink());
        if (backend)
            (void)backend->dispose();
        pumpFor(1000);
    }

    // Takes the members as they are at the call. A test that wants billing sets it first; later
    // assignments do not reach a panel already made.
    tk::ViewPtr panel()
    {
        ChatPanelServices services;
        services.agent = backend;
        services.attachments = attachments;
        services.hooks.projectRoot = [this] { return std::optional<QString>(project()); };
        services.hooks.trustStore = &trust;
        services.billing = billing;
        return inPage(makeChatPanelWidget(std::move(services)));
    }

    // Sends a prompt as a person would. It taps nothing, so the composer must already have the
    // keyboard; the pump in between lets the text reach the field before Enter reads it.
    void type(const QString& text)
    {
        t.binding().handleTextInput({.commit = text});
        t.pump();
        t.sendKey(tk::LogicalKeyboardKey::enter);
        t.pump();
    }
    bool showsText(const QString& text) const { return !t.findAll(Finder::byText(text)).empty(); }
    bool caretShown() const { return !t.findAll(Finder::byKey(Value(u"chat-caret"_qs))).empty(); }
    // Advances in 20 ms frames, rounding up: 300 gives 15 frames and 30 gives two. Small steps let
    // a chain of waits and answers go on link by link, where one long pump would deliver the event
    // loop's answers just once.
    void pumpFor(int ms)
    {
        for (int passed = 0; passed < ms; passed += 20) {
            // Channel answers come back through the thread's event loop.
            QCoreApplication::processEvents();
            t.pump(Duration::fromMilliseconds(20));
        }
    }

    // Members end in reverse order, so the tester goes last and the home folder outlives the trust
    // store and the attachments that use its paths.
    tk::ViewTester t;
    QTemporaryDir home;
    // Both files lie in the temporary home, so a grant made in one test is unknown to the next and
    // does not touch the person's own settings.
    WorkspaceTrustStore trust{
        {home.filePath(u".quorl/workspace_trust.json"_qs), home.filePath(u".claude.json"_qs)}};
    std::shared_ptr<testing::ScriptedAgentBackend> backend;
    // Null unless a test sets it before calling panel().
    std::shared_ptr<CreditsBilling> billing;
    std::shared_ptr<AttachmentController> attachments =
        std::make_shared<AttachmentController>([this] { return project(); });
};

// No grant is made here, so the first prompt meets the trust question. The test refuses, sends
// again, allows, and then follows the reply to its end.
TEST_F(ChatPanelViewTest, TypedPromptAsksForTrustThenStreamsTheReplyWithItsCaret)
{
    t.pumpView(panel());
    pumpFor(300);
    EXPECT_TRUE(showsText(QString::fromUtf16(kEmptyChatHint)));

    type(u"a greeting"_qs);
    pumpFor(300);
    ASSERT_TRUE(showsText(u"Let the agent work in this folder?"_qs));
    t.tap(Finder::byKey(Value(u"trust-not-now"_qs)));
    pumpFor(300);
    // Refusing must hold the prompt back from the agent altogether, not just hide it from the
    // transcript.
    EXPECT_TRUE(backend->prompts().isEmpty());
    EXPECT_TRUE(showsText(u"The agent has not been allowed into this folder, so the message was "
                          u"not sent. Send it again to be asked once more."_qs));

    // The prompt came back: Enter asks again, and Allow sends it in the same go.
    t.sendKey(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    t.tap(Finder::byKey(Value(u"trust-allow"_qs)));
    // Kept short so that the reply is not yet over when the search for the caret begins.
    pumpFor(100);
    // Exactly one entry: the refused attempt was not queued to go out along with the allowed one.
    ASSERT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});
    EXPECT_TRUE(showsText(u"a greeting"_qs));

    bool sawCaret = false;
    // The caret lasts only while the reply streams, so each 20 ms frame is looked at, for up to
    // 200 frames or 4 seconds.
    for (int i = 0; i < 200 && !sawCaret; ++i) {
        t.pump(Duration::fromMilliseconds(20));
        sawCaret = caretShown();
    }
    EXPECT_TRUE(sawCaret) << "the reply streams with its caret";
    pumpFor(3000);
    EXPECT_FALSE(caretShown());
    EXPECT_TRUE(showsText(u"Column\n  Text \"Hello, world\""_qs)) << "the code block's text";
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"chat-code"_qs))).empty());
    // Writes a picture of the panel to the path in CHAT_VIEW_CAPTURE; without the variable nothing
    // is saved.
    if (qEnvironmentVariableIsSet("CHAT_VIEW_CAPTURE"))
        t.captureImage().save(qEnvironmentVariable("CHAT_VIEW_CAPTURE"));
}

TEST_F(ChatPanelViewTest, TheTrustQuestionAnswersByKeyboard)
{
    t.pumpView(panel());
    pumpFor(300);
    type(u"first"_qs);
    pumpFor(300);
    ASSERT_TRUE(showsText(u"Let the agent work in this folder?"_qs));
    // Allow has the focus: Enter chooses it.
    t.sendKey(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    EXPECT_EQ(backend->prompts(), QStringList{u"first"_qs});
    EXPECT_FALSE(showsText(u"Let the agent work in this folder?"_qs));
}

TEST_F(ChatPanelViewTest, TabInTheTrustQuestionMovesBetweenItsTwoAnswers)
{
    t.pumpView(panel());
    pumpFor(300);
    type(u"first"_qs);
    pumpFor(300);
    ASSERT_TRUE(showsText(u"Let the agent work in this folder?"_qs));
    // Read anew at each call, as the focus moves with each Tab.
    const auto focused = [] { return tk::Binding::current().focusManager().primaryFocus(); };
    // The question opens with Allow focused, so this is Allow and the next stop is Not now. Two
    // Tabs come back here, and the third, further down, lands on Not now again.
    tk::FocusNode* first = focused();
    t.sendKey(tk::LogicalKeyboardKey::tab);
    t.pump();
    tk::FocusNode* second = focused();
    t.sendKey(tk::LogicalKeyboardKey::tab);
    t.pump();
    EXPECT_EQ(focused(), first) << "two answers, and Tab goes round them";
    EXPECT_NE(first, second);
    // Tab from Allow reaches Not now; Enter there keeps the prompt back.
    t.sendKey(tk::LogicalKeyboardKey::tab);
    t.pump();
    t.sendKey(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    EXPECT_TRUE(backend->prompts().isEmpty());
}

// Follows one turn through its tool calls, up to the approval it needs and on to its end. The
// grant comes before the panel so that the trust question does not take the keys.
TEST_F(ChatPanelViewTest, ToolRunShowsItsLineAndWaitsForTheApprovalGivenByKeyboard)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    type(u"look at the tools"_qs);
    bool sawRead = false;
    // The line of a running tool is passing, so both texts have to be seen in the same 20 ms step.
    // The loop gives up after 150 steps, 3 seconds.
    for (int i = 0; i < 150 && !sawRead; ++i) {
        pumpFor(20);
        sawRead = showsText(u"read: home.quorl"_qs) && showsText(u"+2"_qs);
    }
    EXPECT_TRUE(sawRead) << "the read runs after two other calls";
    EXPECT_TRUE(showsText(u"Thinking"_qs)) << "the status line under the transcript";
    EXPECT_TRUE(showsText(u"12s"_qs));
    EXPECT_TRUE(showsText(u"1.2k"_qs));
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"subagent-sub-explore"_qs))).empty());
    for (int i = 0; i < 200 && !showsText(u"Allow this tool for session"_qs); ++i)
        pumpFor(20);
    ASSERT_TRUE(showsText(u"Allow this tool for session"_qs));
    EXPECT_TRUE(showsText(u"run: List the pages"_qs));
    // Another half second with nothing pressed: the turn must stand still, with no approval
    // recorded.
    pumpFor(500);
    EXPECT_TRUE(backend->approvals().isEmpty());
    EXPECT_FALSE(showsText(u"I looked at"_qs)) << "the agent waits for the approval";

    // From the composer, Shift+Tab walks back past the attach button to the approval chip.
    const auto onChip = [&] {
        // The focus node sits somewhere inside the chip, so the search climbs from its element
        // through the parents until it meets the one with the chip's key. Without a focused,
        // mounted node the answer is no.
        tk::FocusNode* node = tk::Binding::current().focusManager().primaryFocus();
        if (!node || !node->context())
            return false;
        for (tk::Element* e : t.findAll(Finder::byKey(Value(u"approve-session"_qs))))
            for (tk::Element* at = node->context(); at; at = at->parent())
                if (at == e)
                    return true;
        return false;
    };
    int presses = 0;
    // The cap of 6 ends the walk if the chip cannot be reached. Two presses are expected: the
    // attach button, then the chip.
    while (!onChip() && presses < 6) {
        t.sendKey(tk::LogicalKeyboardKey::tab, 0, tk::kShiftModifier);
        t.pump();
        ++presses;
    }
    ASSERT_TRUE(onChip());
    EXPECT_EQ(presses, 2);
    if (qEnvironmentVariableIsSet("CHAT_VIEW_CAPTURE"))
        t.captureImage().save(qEnvironmentVariable("CHAT_VIEW_CAPTURE"));
    t.sendKey(tk::LogicalKeyboardKey::enter);
    pumpFor(100);
    EXPECT_EQ(backend->approvals(), QStringList{u"session:Bash"_qs});
    EXPECT_EQ(backend->uiLog().back(), u"ui: Approve session: Bash"_qs);
    // The transcript shows the text without its markdown marks, so the file name has no asterisks
    // around it here.
    for (int i = 0; i < 200 && !showsText(u"I looked at home.quorl and listed the pages: about "
                                          u"and home."_qs);
         ++i)
        pumpFor(20);
    EXPECT_FALSE(showsText(u"Allow this tool for session"_qs));
    pumpFor(500);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"agent-status"_qs))).empty())
        << "the status line leaves with the turn";
}

TEST_F(ChatPanelViewTest, ShellPermissionCardAnswersOnce)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    type(u"run the shell"_qs);
    for (int i = 0; i < 100 && t.findAll(Finder::byKey(Value(u"permission-card"_qs))).empty(); ++i)
        pumpFor(20);
    ASSERT_FALSE(t.findAll(Finder::byKey(Value(u"permission-card"_qs))).empty());
    EXPECT_TRUE(showsText(u"The agent asks to use Bash"_qs));
    bool escaped = false;
    // The command is only part of a selectable text, so the views' own strings are searched. The
    // doubled backslash makes the literal hold a backslash followed by u001b as plain characters;
    // a raw escape character in the text would not match.
    for (tk::Element* e : t.findAll(Finder::byType<tk::SelectableText>()))
        if (static_cast<const tk::SelectableText&>(e->view()).props().text.text.contains(
                u"npm run build\\u001b[31m"_qs))
            escaped = true;
    EXPECT_TRUE(escaped) << "the escape code is shown escaped";
    t.tap(Finder::byKey(Value(u"permission-allow"_qs)));
    pumpFor(100);
    EXPECT_EQ(backend->approvals(), QStringList{u"permission:perm-shell:allow"_qs});
    // With the card gone there is nothing left to answer a second time.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"permission-card"_qs))).empty());
}

TEST_F(ChatPanelViewTest, AQuestionCardsAnswerReachesTheAgentAndThePlanCardLocks)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    type(u"a question for me"_qs);
    for (int i = 0; i < 100 && !showsText(u"Which colour should the button be?"_qs); ++i)
        pumpFor(20);
    ASSERT_FALSE(t.findAll(Finder::byKey(Value(u"clarify-option-Blue"_qs))).empty());
    t.tap(Finder::byKey(Value(u"clarify-option-Blue"_qs)));
    pumpFor(200);
    EXPECT_EQ(backend->approvals(), QStringList{u"answers:Blue"_qs});
    EXPECT_TRUE(showsText(u"Answered"_qs));
    // Gives the answered turn time to finish before the next prompt is typed.
    pumpFor(1000);

    type(u"make a plan"_qs);
    for (int i = 0; i < 100 && t.findAll(Finder::byKey(Value(u"plan-approve"_qs))).empty(); ++i)
        pumpFor(20);
    ASSERT_FALSE(t.findAll(Finder::byKey(Value(u"plan-approve"_qs))).empty());
    EXPECT_TRUE(showsText(u"Start work"_qs));
    t.tap(Finder::byKey(Value(u"plan-approve"_qs)));
    pumpFor(100);
    EXPECT_TRUE(showsText(u"Starting work…"_qs));
    // The button gives way to the "Starting work…" text, so one plan cannot be approved twice.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"plan-approve"_qs))).empty());
    // Approving is itself sent to the agent as a prompt. The list also holds the two typed
    // prompts, hence contains rather than equality.
    EXPECT_TRUE(backend->prompts().contains(u"Plan approved"_qs));
}

// Billing with a single pack, enough for the notice to offer a top-up. It accepts any action and
// does nothing with it.
class OnePackBilling final : public CreditsBilling {
public:
    bool offersBilling() const override { return true; }
    std::vector<CreditPack> packs() const override
    {
        // The name and the 250 are what the opened top-up shows as "Medium · 250".
        return {{u"m"_qs, u"Medium"_qs, 99000, u"RUB"_qs, 250, QString()}};
    }
    bool handleAction(const QString&) override { return true; }
};

TEST_F(ChatPanelViewTest, OutOfCreditsShowsTheNoticeAndItsTopUp)
{
    trust.grant(project());
    // Must come before panel(), which copies the pointer into the services.
    billing = std::make_shared<OnePackBilling>();
    t.pumpView(panel());
    pumpFor(300);
    type(u"spend my credits"_qs);
    for (int i = 0; i < 100 && !showsText(u"Out of credits"_qs); ++i)
        pumpFor(20);
    ASSERT_TRUE(showsText(u"Out of credits"_qs));
    t.tap(Finder::byKey(Value(u"notice-topup"_qs)));
    pumpFor(300);
    EXPECT_TRUE(showsText(u"Medium · 250"_qs));
    EXPECT_EQ(backend->uiLog().back(), u"ui: Top-up opened from the chat notice"_qs);
}

TEST_F(ChatPanelViewTest, AScreenshotThumbnailOpensTheGallery)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    type(u"take a screenshot"_qs);
    for (int i = 0; i < 100 && t.findAll(Finder::byKey(Value(u"tool-image"_qs))).empty(); ++i)
        pumpFor(20);
    ASSERT_FALSE(t.findAll(Finder::byKey(Value(u"tool-image"_qs))).empty());
    t.tap(Finder::byKey(Value(u"tool-image"_qs)));
    pumpFor(400);
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"image-gallery"_qs))).empty());
    t.sendKey(tk::LogicalKeyboardKey::escape);
    pumpFor(400);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"image-gallery"_qs))).empty());
}

TEST_F(ChatPanelViewTest, CostLineShowsInTheNoteLine)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    type(u"hello"_qs);
    // Lets the "hello" turn end, so that it is the one turn the cost line counts. The command
    // itself does not add to the count.
    pumpFor(4000);
    type(u"/cost"_qs);
    t.pump();
    EXPECT_TRUE(showsText(u"Session: cost not reported across 1 turns"_qs));
    // The note is temporary: shown right after the command, it must be gone 5200 ms later.
    pumpFor(5200);
    EXPECT_FALSE(showsText(u"Session: cost not reported across 1 turns"_qs));
}

TEST_F(ChatPanelViewTest, CtrlVWithoutAFileOnTheClipboardPastesItsText)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    // Committed without Enter, so "see " waits in the field and the paste has to join it rather
    // than replace it.
    t.binding().handleTextInput({.commit = u"see "_qs});
    t.clipboard().setText(u"pasted words"_qs);
    t.sendKey(std::uint64_t(u'v'), 0, tk::kControlModifier);
    // Frames and event loop turns in which the paste can finish before Enter sends the field.
    pumpFor(100);
    t.sendKey(tk::LogicalKeyboardKey::enter);
    pumpFor(100);
    EXPECT_EQ(backend->prompts(), QStringList{u"see pasted words"_qs});
    EXPECT_TRUE(attachments->attachments().empty());
}

// The result of a drop tells whether the chat took it: no outside the panel, yes when at least one
// file is among the paths, no for folders alone.
TEST_F(ChatPanelViewTest, DroppedFilesJoinTheAttachmentsButFoldersDoNot)
{
    trust.grant(project());
    t.pumpView(panel());
    pumpFor(300);
    const QString file = project() + u"/main.quorl"_qs;
    EXPECT_FALSE(t.binding().handleFileDrop({project(), file}, {-10, -10}))
        << "a drop outside the panel is not the chat's";
    EXPECT_TRUE(t.binding().handleFileDrop({project(), file}, {100, 100}));
    // Two paths were dropped and one joined: the folder is passed over without spoiling the drop
    // for the file beside it.
    ASSERT_EQ(attachments->attachments().size(), 1u);
    EXPECT_EQ(attachments->attachments()[0].path, file);
    EXPECT_FALSE(t.binding().handleFileDrop({project()}, {100, 100})) << "a folder alone";
    pumpFor(100);
    EXPECT_FALSE(t.findAll(Finder::byKey(Value(u"chat:attach:remove:0"_qs))).empty())
        << "the composer shows the attachment";
}

// The file the code editor has open, as the context of a prompt reads it.
class OpenFileReads final : public ChatEditorReads {
public:
    // Changed by the test while the panel is up; the panel learns of it at its next read.
    QString path = u"quorl/home.quorl"_qs;

    Task<Result<Value>> inspectState() override { co_return decodeJson(u"{}"_qs); }
    Task<Result<Value>> getActiveEditor() override
    {
        // The path goes into the JSON unescaped, so it must hold no quotes or backslashes. The
        // default gives {"activeFile": {"path": "quorl/home.quorl"}}.
        const QString json = uR"({"activeFile": {"path": ")"_qs + path + uR"("}})"_qs;
        co_return decodeJson(json);
    }
    Task<Result<Value>> getPreviewState() override { co_return decodeJson(u"{}"_qs); }
};

TEST_F(ChatPanelViewTest, TheContextChipsFollowTheWindowsChangesWithoutTheComposersFocus)
{
    trust.grant(project());
    auto reads = std::make_shared<OpenFileReads>();
    ChangeNotifier editorChanged;
    // Built by hand because panel() sets neither the editor reads nor the change notifier.
    ChatPanelServices services;
    services.agent = backend;
    services.attachments = attachments;
    services.hooks.projectRoot = [this] { return std::optional<QString>(project()); };
    services.hooks.trustStore = &trust;
    services.hooks.editorReads = reads;
    services.contextChanges = {&editorChanged};
    t.pumpView(inPage(makeChatPanelWidget(std::move(services))));
    pumpFor(300);
    // The chip shows the file's name without its folder: quorl/home.quorl appears as home.quorl.
    ASSERT_TRUE(showsText(u"home.quorl"_qs)) << "the open file's chip";

    reads->path = u"quorl/about.quorl"_qs;
    pumpFor(300);
    // The old chip after 300 ms shows that the panel does not poll the editor; the notifier below
    // is what makes it read again.
    EXPECT_TRUE(showsText(u"home.quorl"_qs)) << "nothing told the panel yet";
    editorChanged.notifyListeners();
    pumpFor(400);
    EXPECT_TRUE(showsText(u"about.quorl"_qs));
    EXPECT_FALSE(showsText(u"home.quorl"_qs));
}

TEST(ChatPanelNoAgentTest, SaysThePlugInIsMissing)
{
    tk::ViewTester t;
    // Empty services leave the agent null, and the panel must then explain itself instead of
    // failing.
    t.pumpView(inPage(makeChatPanelWidget({})));
    t.pumpAndSettle();
    EXPECT_FALSE(t.findAll(Finder::byText(QString::fromUtf16(kNoAgentText))).empty());
}

} // namespace
} // namespace quorl
