// The studio's own chat message screen (chrome/chat_message.quorl) over real rows: it parses,
// draws every kind of block, hides spent groups, sends the rows' actions, and looks as reviewed.

#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_message_list.h"
#include "agent_chat/chat_message_surface.h"
#include "agent_chat/chat_style.h"

#include "base/value_map.h"
#include "chat_theme_ambient.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "testing/support/log_capture.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QString screenText()
{
    QFile file(QStringLiteral(CHAT_MESSAGE_SCREEN));
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. If
    // the file does not open, the test is marked as failed but goes on with an empty screen.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The id serves as the tool use id too. No result is stored, so a call counts as finished by its
// status alone, which is enough for the successful reads below to be spent.
AgentToolUseBlock call(const QString& id, const QString& name, const QString& file,
                       AgentToolStatus status)
{
    Value input = Value::map();
    input.toMap()->insert(Value(u"file_path"_qs), Value(file));
    return AgentToolUseBlock{.id = id,
                             .toolUseId = id,
                             .name = name,
                             .input = input,
                             .status = status,
                             .result = std::nullopt};
}

AgentMessageList transcript()
{
    // A fixed time in UTC, since the transcript is compared with a golden picture.
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    AgentChatMessage question(u"u1"_qs, AgentMessageRole::user, u"Make the header blue"_qs);
    question.timestamp = at;
    question.attachments = {{u"/p/.quorl/attachments/a/mock.png"_qs, std::nullopt}};
    AgentChatMessage answer(u"a1"_qs, AgentMessageRole::agent, QString());
    answer.timestamp = at.addSecs(5);
    answer.agentModel = u"claude-sonnet-4-5"_qs;
    // The two reads form one group, named after its first call r1, and t1 answers it, so it is
    // spent. The edit e1 is answered by t2 as well but has failed, so it stays. Tests refer to
    // these ids in widget keys and in actions, so changing one changes what they expect.
    answer.blocks = {
        AgentThinkingBlock{.id = u"th1"_qs,
                           .text = u"The header lives in pages/home.quorl.\nCheck it."_qs,
                           .streaming = false},
        call(u"r1"_qs, u"Read"_qs, u"pages/home.quorl"_qs, AgentToolStatus::success),
        call(u"r2"_qs, u"Read"_qs, u"theme.json"_qs, AgentToolStatus::success),
        AgentTextBlock{
            .id = u"t1"_qs, .text = u"Found it. Changing the colour."_qs, .streaming = false},
        call(u"e1"_qs, u"Edit"_qs, u"pages/home.quorl"_qs, AgentToolStatus::error),
        AgentTextBlock{
            .id = u"t2"_qs, .text = u"The **header** is blue now."_qs, .streaming = false},
    };
    return AgentMessageList{question, answer};
}

// Mounts messages through the real screen markup and records what the screen sends. A test calls
// show() first, then reads the drawn text with allText() or taps and types through tester, and
// compares heard with the actions it expects. The chat log is captured for the whole test, so
// trouble with the screen shows up there.
class ChatMessageScreenTest : public ::testing::Test {
protected:
    // Expanded takes the ids of opened messages and blocks. The window size and the dark
    // background are part of the golden picture, so changing them here means a new golden.
    void show(AgentMessageList messages, QSet<QString> expanded = {})
    {
        tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Container>(
                                                   {.color = QuorlColors::dark().backgroundSurface,
                                                    .child = tk::make<ChatMessageList>({
                                                        .messages = std::move(messages),
                                                        .expanded = std::move(expanded),
                                                        .onAction =
                                                            [this](const QString& action) {
                                                                // Only records the action. The messages and the
                                                                // expanded set stay as they were, so a test can send
                                                                // a second action from the same state.
                                                                heard << action;
                                                                return true;
                                                            },
                                                        .markup = screenText(),
                                                        .brand = chatAuthorBrandOf(u"claude"_qs),
                                                    })})}),
                        tk::Size{520, 420});
        // One more frame after mounting, before a test reads the tree or the log.
        tester.pump();
    }

    QString allText() const
    {
        // Texts are joined with a bar, so a search for a phrase can't match across the end of one
        // widget and the start of the next.
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts.join(u'|');
    }

    tk::ViewTester tester;
    // Holds the actions in the order they were sent; a test that tries a second way of sending
    // clears it in between.
    QStringList heard;
    chat_test::ChatThemeAmbient theme;
    // Several tests expect this to stay empty, as the sign that the screen was drawn without
    // falling back.
    testing::LogCapture log{u"chat"_qs};
};

TEST_F(ChatMessageScreenTest, DrawsTheTranscriptWithoutFallingBack)
{
    show(transcript());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    const QString text = allText();
    // The author comes from the brand given to show(), while the model label on the next line is
    // made from the answer's agentModel, claude-sonnet-4-5.
    EXPECT_TRUE(text.contains(u"Claude Code"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Sonnet 4.5"_qs));
    EXPECT_TRUE(text.contains(u"Make the header blue"_qs));
    EXPECT_TRUE(text.contains(u"mock.png"_qs));
    EXPECT_TRUE(text.contains(u"Thinking: The header lives in pages/home.quorl."_qs));
    // The two reads were answered: spent, left out. The failed edit stays.
    EXPECT_FALSE(text.contains(u"Read"_qs));
    // The chip shows only the file name of pages/home.quorl.
    EXPECT_TRUE(text.contains(u"Edit: home.quorl"_qs));
    EXPECT_TRUE(text.contains(u"1 failed"_qs));
    // Comes after the text checks, so when something is missing they name it in words beside the
    // picture's mismatch.
    const tk::GoldenResult result = tk::matchesGolden(
        tester.captureImage(), QStringLiteral(CHAT_GOLDEN_DIR), u"chat_message_screen"_qs);
    EXPECT_TRUE(result.matches) << result.message.toStdString();
}

TEST_F(ChatMessageScreenTest, CodeBlocksOfTheScreenAreTheChatsOwnColouredAndCopyable)
{
    QStringList asked;
    // The hook is shared by the whole process and this lambda refers to a local list. It must be
    // set before show(), which draws the code, and taken away again before the test ends.
    QuorlRegister::hooks().codeHighlighter = [&](const QString& language, const QString& code,
                                                 bool) -> std::optional<QuorlHighlightedCode> {
        asked << language + u'|' + code;
        // Declining a language leaves that block plain, which the fence without a language relies
        // on.
        if (language != u"quorl")
            return std::nullopt;
        // Put together, the runs spell the code exactly: "Text" in its own colour, then the rest
        // without one.
        return QuorlHighlightedCode{.background = 0xFF101010u,
                                    .foreground = 0xFFEEEEEEu,
                                    .runs = {{u"Text"_qs, 0xFF0000FFu}, {u" 'x'"_qs, {}}}};
    };
    AgentChatMessage answer(u"a1"_qs, AgentMessageRole::agent, QString());
    answer.blocks = {AgentTextBlock{.id = u"t1"_qs,
                                    .text = u"Here:\n\n```quorl\nText 'x'\n```\n\n```\nls\n```"_qs,
                                    .streaming = false}};
    show(AgentMessageList{answer});
    // Without this reset a later test would call a lambda whose captured list no longer exists.
    QuorlRegister::hooks().codeHighlighter = nullptr;
    EXPECT_TRUE(log.lines().isEmpty());
    // The highlighter is asked once for each fence, in order. The second has no language, so its
    // entry starts with the bar, and neither code keeps its final newline.
    EXPECT_EQ(asked, (QStringList{u"quorl|Text 'x'"_qs, u"|ls"_qs}));
    // Both fences get the chat's code block and copy button, whether or not they were coloured.
    EXPECT_EQ(tester.findAll(tk::Finder::byType<ChatCodeBlock>()).size(), 2u);
    EXPECT_EQ(tester.findAll(tk::Finder::byType<ChatCopyButton>()).size(), 2u);
    std::vector<const tk::TextSpan*> coloured;
    // The code is found by its plain text, which colouring does not change. The collected pointers
    // lead into the mounted views, so the tree must not be rebuilt before they are read.
    for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::SelectableText>())) {
        const tk::TextSpan& text =
            static_cast<const tk::SelectableText&>(element->view()).props().text;
        if (text.toPlainText() == u"Text 'x'")
            coloured.push_back(&text);
    }
    ASSERT_EQ(coloured.size(), 1u);
    ASSERT_EQ(coloured[0]->children.size(), 2u);
    // The spans follow the highlighter's runs one to one, so the first child carries the first
    // run's colour.
    EXPECT_EQ(coloured[0]->children[0].style->color, tk::Color(0xFF0000FFu));
}

TEST_F(ChatMessageScreenTest, ASpentGroupKeepsThePicturesItsCallsReturned)
{
    AgentChatMessage answer(u"a1"_qs, AgentMessageRole::agent, QString());
    AgentToolUseBlock shot = call(u"s1"_qs, u"mcp__quorl-editor__quorl_screenshot_preview"_qs,
                                  u"home.quorl"_qs, AgentToolStatus::success);
    // The values are, in order, id, content, error flag and picture; the result has no text, only
    // the picture.
    shot.result = AgentToolResultBlock{
        u"sr"_qs, QString(), false,
        u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"_qs};
    // The read and the screenshot form one group under the id r1, and the text after them makes it
    // spent.
    answer.blocks = {call(u"r1"_qs, u"Read"_qs, u"pages/home.quorl"_qs, AgentToolStatus::success),
                     shot,
                     AgentTextBlock{.id = u"t1"_qs, .text = u"Here it is."_qs, .streaming = false}};
    show(AgentMessageList{answer});
    EXPECT_TRUE(log.lines().isEmpty());
    // Answered: the group's line is left out, its picture is not.
    EXPECT_FALSE(allText().contains(u"Read"_qs)) << allText().toStdString();
    // A group's line is keyed by its first call, so this key is gone although the group's picture
    // is still drawn.
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"tools-r1"_qs))).empty());
    const std::vector<tk::Element*> pictures = tester.findAll(tk::Finder::byType<tk::Image>());
    ASSERT_EQ(pictures.size(), 1u);
    tester.tap(tk::Finder::byType<tk::Image>());
    // The picture is named by the result's id "sr", not by the call's id "s1".
    EXPECT_EQ(heard, QStringList{u"chat:image:chat-image/sr"_qs});
    // No chat image store here: the picture's bytes are the window's to give.
    for (const tk::Issue& issue : tester.takeIssues())
        EXPECT_TRUE(issue.message.contains(u"chat-image/sr"_qs)) << issue.message.toStdString();
}

TEST_F(ChatMessageScreenTest, AGroupOfQuestionsAsksOneAtATimeAndSendsTheStepsAnswer)
{
    AgentChatMessage asking(u"q1"_qs, AgentMessageRole::agent, u"One thing first."_qs);
    asking.clarificationQuestions = std::vector<AskQuestion>{
        AskQuestion{.question = u"Which colour?"_qs, .options = {u"Blue"_qs, u"Green"_qs}},
        AskQuestion{.question = u"Which size?"_qs, .options = {u"Small"_qs, u"Large"_qs}}};
    // One answer for two questions, so the screen shows the first as answered and asks the second.
    asking.clarificationAnswers = QStringList{u"Blue"_qs};
    show(AgentMessageList{asking});
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    const QString text = allText();
    EXPECT_TRUE(text.contains(u"Which colour? — Blue"_qs)) << text.toStdString();
    // The position is shown counting from one, while the action below carries the zero-based step
    // 1.
    EXPECT_TRUE(text.contains(u"Which size?  (2/2)"_qs));
    // The rows end a question's options with this entry, as the row tests show, but the stepped
    // question does not draw it.
    EXPECT_FALSE(text.contains(u"Type something."_qs));
    // Looks for the exact text. The predicate meets elements of every kind, so the view is cast
    // with a check before its text is read.
    tester.tap(tk::Finder::byPredicate(u"the Large option"_qs, [](const tk::Element& element) {
        const auto* rich = dynamic_cast<const tk::RichText*>(&element.view());
        return rich && rich->props().text.toPlainText() == u"Large";
    }));
    // The action holds the message id, the step and the chosen option's text.
    EXPECT_EQ(heard, QStringList{u"chat:clarify:step:q1:1:Large"_qs});

    // By keyboard: Tab reaches the step's first option and Enter answers with it.
    heard.clear();
    // The tap changed nothing in the message, so step 1 is still open. Each key gets its own
    // frame, so the focus has moved before Enter is sent.
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    tester.pump();
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    EXPECT_EQ(heard, QStringList{u"chat:clarify:step:q1:1:Small"_qs});
}

// An agent's plan that waits for the person's decision.
AgentChatMessage planAwaitingADecision()
{
    AgentChatMessage planning(u"p1"_qs, AgentMessageRole::agent, u"Here is my plan."_qs);
    // The empty decision is what keeps both choices on offer; the Russian test also has a plan
    // that is already approved.
    planning.planProposal =
        AgentPlanProposal{.plan = u"1. Add a header"_qs, .isCreate = false, .decision = {}};
    return planning;
}

// An agent's question whether it may open a project, not answered yet.
AgentChatMessage consentToOpenASite()
{
    AgentChatMessage asking(u"c1"_qs, AgentMessageRole::agent, u"May I?"_qs);
    // With no name the card is titled by its path, as the Russian test expects with /tmp/site; its
    // second consent has a name and shows that instead.
    asking.projectConsent = AgentProjectConsent{.id = u"pc_1"_qs,
                                                .action = u"open"_qs,
                                                .path = u"/tmp/site"_qs,
                                                .name = std::nullopt,
                                                .templateName = std::nullopt,
                                                .decision = std::nullopt};
    return asking;
}

// A plan is approved or sent back, a project consent allowed or not, by keyboard as by taps:
// each choice is an ink well that Tab reaches and Enter presses.
TEST_F(ChatMessageScreenTest, APlanAndAConsentOfferBothChoicesToTheKeyboard)
{
    const AgentChatMessage planning = planAwaitingADecision();
    const AgentChatMessage asking = consentToOpenASite();
    show(AgentMessageList{planning, asking});
    // Two cards with two choices each make four rounds. The list is compared without removing
    // repeats, so a Tab stop on anything else, or a choice pressed twice, would fail the test.
    for (int i = 0; i < 4; ++i) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        tester.pump();
    }
    // The plan's actions carry no id, while the consent's carry pc_1. The refine action ends with
    // a colon and nothing after it.
    EXPECT_EQ(heard, (QStringList{u"chat:plan:approve"_qs, u"chat:plan:refine:"_qs,
                                  u"chat:consent:yes:pc_1"_qs, u"chat:consent:no:pc_1"_qs}));
}

TEST_F(ChatMessageScreenTest, TapsSendTheRowsActionsAndOpenedGroupsShowTheirChips)
{
    // The message id a1 brings its spent reads back into view, and e1 opens the failed edit so
    // that its chip is drawn.
    show(transcript(), {u"a1"_qs, u"e1"_qs});
    // The line names the first call and counts the others, so two reads give +1.
    EXPECT_TRUE(allText().contains(u"Read: home.quorl  +1"_qs)) << allText().toStdString();
    EXPECT_TRUE(allText().contains(u"✕ Edit: home.quorl"_qs));
    // The keys are made from the same ids as the actions: tools-r1 sends chat:tools:r1, and
    // thinking-th1 sends chat:thinking:th1.
    tester.tap(tk::Finder::byKey(Value(u"tools-r1"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"thinking-th1"_qs)));
    tester.pump();
    EXPECT_EQ(heard, (QStringList{u"chat:tools:r1"_qs, u"chat:thinking:th1"_qs}));
}

// A keyboard user reaches what a tap would send: Tab goes from the attached picture to the
// thinking line and the failed edit's group, and Enter on each sends its action.
TEST_F(ChatMessageScreenTest, TabReachesTheRowsActionsAndEnterSendsThem)
{
    show(transcript());
    // Stops at three different actions, or after eight rounds if they never come. The spare rounds
    // allow for stops that send nothing new.
    for (int i = 0; i < 8 && heard.size() < 3; ++i) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        tester.pump();
        // Keeps the first of each action, so the order survives and the loop's size check counts
        // different actions only.
        heard.removeDuplicates();
    }
    // The attached picture is named by its message u1 and its position 0.
    EXPECT_EQ(heard, (QStringList{u"chat:image:chat-image/att-u1-0"_qs, u"chat:thinking:th1"_qs,
                                  u"chat:tools:e1"_qs}));
}

// In a Russian interface the transcript's own words are Russian: each message drawn by the screen
// with "language" "ru" (and the rows the tile gives it) shows its activity line, cards and buttons
// in Russian and none of their English texts, without falling back to the native tile.
TEST_F(ChatMessageScreenTest, InARussianInterfaceTheScreensOwnWordsAreRussian)
{
    // Only the agent's answer is taken. The user's message has an attached picture, whose bytes
    // are not available here, and this test accepts no issues at the end.
    const AgentChatMessage answer = transcript()[1];
    const AgentChatMessage planning = planAwaitingADecision();
    AgentChatMessage approved(u"p2"_qs, AgentMessageRole::agent, u"A new site."_qs);
    approved.planProposal = AgentPlanProposal{
        .plan = u"1. Make the site"_qs, .isCreate = true, .decision = u"approved"_qs};
    const AgentChatMessage asking = consentToOpenASite();
    AgentChatMessage declined(u"c2"_qs, AgentMessageRole::agent, u"And this one?"_qs);
    declined.projectConsent = AgentProjectConsent{.id = u"pc_2"_qs,
                                                  .action = u"create"_qs,
                                                  .path = u"/tmp/shop"_qs,
                                                  .name = u"shop"_qs,
                                                  .templateName = std::nullopt,
                                                  .decision = u"declined"_qs};
    AgentChatMessage picked(u"q1"_qs, AgentMessageRole::agent, u"Which colour?"_qs);
    picked.clarificationOptions = QStringList{u"Blue"_qs, u"Green"_qs};
    // The answer is already given, so the card shows the choice made and not the options to pick
    // from.
    picked.clarificationAnswer = u"Blue"_qs;

    // The tiles as the transcript mounts them, in a window whose interface is Russian: the tile
    // tells the screen the language.
    std::vector<tk::ViewPtr> tiles;
    // Covers both states of a card: a plan waiting and one approved, a consent open and one
    // declined.
    for (const AgentChatMessage& message : {answer, planning, approved, asking, declined, picked}) {
        tiles.push_back(tk::make<ChatMessageTile>({.message = message,
                                                   .onAction = [](const QString&) { return true; },
                                                   .markup = screenText(),
                                                   .brand = chatAuthorBrandOf(u"claude"_qs),
                                                   .backendId = u"claude"_qs}));
    }
    // Mounted by hand because show() puts no localization scope above the messages. The six tiles
    // stand in a plain column, in a window taller than the one show() uses.
    tester.pumpView(
        tk::make<tk::AppRoot>({.child = tk::make<EditorLocalizationsScope>(
                                   {.texts = &EditorLocalizations::russian(),
                                    .child = tk::make<tk::Container>(
                                        {.color = QuorlColors::dark().backgroundSurface,
                                         .child = tk::make<tk::Column>(
                                             {.mainAxisSize = tk::MainAxisSize::min,
                                              .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                              .children = std::move(tiles)})})})}),
        tk::Size{520, 900});
    tester.pump();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    const QString text = allText();
    EXPECT_FALSE(text.contains(u"native"_qs)) << text.toStdString();
    // Only the interface's own words change. The tool name Edit, file names, paths, the project
    // name and the chosen answer are data and stay as they are.
    for (const QString& russian :
         {u"Edit: home.quorl  · ошибок: 1"_qs, u"План"_qs, u"Одобрить"_qs,
          u"Вернуть на доработку"_qs, u"План нового проекта"_qs, u"Одобрено"_qs,
          u"Открыть проект /tmp/site"_qs, u"Разрешить"_qs, u"Не сейчас"_qs,
          u"Создать проект shop"_qs, u"Не разрешено"_qs, u"Отвечено: Blue"_qs})
        EXPECT_TRUE(text.contains(russian))
            << russian.toStdString() << " in " << text.toStdString();
    // These are searched as parts of the whole text with case respected, so the messages must not
    // contain them: "Here is my plan." passes only because its "plan" is in lower case.
    for (const QString& english :
         {u"failed"_qs, u"Plan"_qs, u"Approve"_qs, u"Send back"_qs, u"Open project"_qs,
          u"Create project"_qs, u"Allow"_qs, u"Not now"_qs, u"Answered"_qs})
        EXPECT_FALSE(text.contains(english))
            << english.toStdString() << " in " << text.toStdString();
    // No picture is drawn here, so unlike in the screenshot test any issue at all is a failure.
    for (const tk::Issue& issue : tester.takeIssues())
        ADD_FAILURE() << issue.message.toStdString();
}

} // namespace
} // namespace quorl
