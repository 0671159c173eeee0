#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_send_path.h"

#include "chat_test_support.h"
#include "fs/files.h"
#include "plugin_manager/testing/scripted_agent_backend.h"

#include <QDir>
#include <QTemporaryDir>

namespace quorl {
namespace {

using testing::ScriptedAgentBackend;

class ScriptedConversationTest : public chat_test::ChatTest {
protected:
    ScriptedConversationTest()
    {
        auto made = ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        EXPECT_TRUE(made) << (made ? "" : made.error().message.toStdString());
        if (made)
            backend = *made;
        controller = std::make_unique<AgentChatPanelController>(
            backend, [] { return std::nullopt; }, [] { return true; });
        ChatSendPath::Hooks hooks;
        hooks.localeName = [] { return u"de_DE"_qs; };
        path = std::make_unique<ChatSendPath>(backend, *controller, attachments, hooks);
    }

    QString lastAgentText() const
    {
        const AgentMessageList& messages = controller->messages();
        for (std::size_t i = messages.size(); i-- > 0;) {
            if (messages[i].role == AgentMessageRole::agent)
                return messages[i].text;
        }
        return {};
    }
    void type(const QString& text)
    {
        controller->setDraft(text);
        auto sending = controller->send();
        chat_test::runFor(*clock, 50);
    }

    QTemporaryDir project;
    std::shared_ptr<ScriptedAgentBackend> backend;
    std::unique_ptr<AgentChatPanelController> controller;
    AttachmentController attachments{[this] { return project.path(); }};
    std::unique_ptr<ChatSendPath> path;
};

TEST_F(ScriptedConversationTest, AWholeConversationStreamsQueuesAndQuotesItsContext)
{
    type(u"a greeting"_qs);
    EXPECT_EQ(controller->phase(), u"Thinking"_qs);
    chat_test::runFor(*clock, 600);
    const QString partial = lastAgentText();

    // Typed while the agent works: waits for the end of the turn.
    type(u"second"_qs);
    ASSERT_EQ(controller->queued().size(), 1u);
    EXPECT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});

    chat_test::runFor(*clock, 4000);
    EXPECT_EQ(backend->prompts(), (QStringList{u"a greeting"_qs, u"second"_qs}));
    chat_test::runFor(*clock, 2000);
    EXPECT_EQ(lastAgentText(), u"Done with the second request: second."_qs);
    EXPECT_EQ(controller->phase(), std::nullopt);
    EXPECT_TRUE(controller->queued().empty());
    ASSERT_TRUE(controller->limits());
    EXPECT_EQ(controller->limits()->turns, 2);

    // The first reply streamed in: its text grew, and it quoted what went with it.
    const AgentChatMessage* first = nullptr;
    for (std::size_t i = 0; i < controller->messages().size(); ++i) {
        if (controller->messages()[i].text.startsWith(u"Here is a page"_qs))
            first = &controller->messages()[i];
    }
    ASSERT_TRUE(first);
    EXPECT_FALSE(partial.startsWith(first->text));
    // Without the editor's reads there is no context to quote.
    EXPECT_TRUE(first->text.contains(u"with no context"_qs)) << first->text.toStdString();
    ASSERT_EQ(first->blocks.size(), 3u) << "thinking, tool call, text";
    EXPECT_TRUE(std::holds_alternative<AgentThinkingBlock>(first->blocks[0]));
    const auto& tool = std::get<AgentToolUseBlock>(first->blocks[1]);
    EXPECT_EQ(tool.status, AgentToolStatus::success);
    ASSERT_TRUE(tool.result);
    EXPECT_FALSE(std::get<AgentTextBlock>(first->blocks[2]).streaming);
}

TEST_F(ScriptedConversationTest, AnAttachedPictureIsNamedInTheReply)
{
    const QString picture = project.filePath(u"shot.png"_qs);
    ASSERT_TRUE(writeFileAtomically(picture, "png"));
    attachments.addPaths({picture});
    type(u"look at this picture"_qs);
    chat_test::runFor(*clock, 2000);
    EXPECT_TRUE(lastAgentText().startsWith(u"I got "_qs));
    EXPECT_TRUE(lastAgentText().contains(u"_0/shot.png"_qs)) << lastAgentText().toStdString();
}

TEST_F(ScriptedConversationTest, TheScreensStepAnswerAnswersTheCardInItsOrder)
{
    type(u"a question for you"_qs);
    chat_test::runFor(*clock, 2000);
    // A step out of order changes nothing; the card's one step answers it.
    EXPECT_TRUE(controller->handleAction(u"chat:clarify:step:m:1:Blue"_qs));
    chat_test::runFor(*clock, 100);
    EXPECT_TRUE(backend->approvals().isEmpty());
    EXPECT_TRUE(controller->handleAction(u"chat:clarify:step:m:0:Green"_qs));
    chat_test::runFor(*clock, 100);
    EXPECT_EQ(backend->approvals(), QStringList{u"answers:Green"_qs});
    EXPECT_EQ(backend->prompts().last(), u"Green"_qs);
}

TEST(ScriptedAgentBackendTest, BrokenScenariosSayWhatIsWrong)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "must be a JSON object"},
        {"{\"turns\": 3}", "\"turns\" must be a list"},
        {"{\"turns\": [1]}", "turn 0 must be an object"},
        {"{\"turns\": [{\"steps\": {}}]}", "turn 0: \"steps\" must be a list"},
        {"{", ""},
    };
    for (const auto& [json, message] : cases) {
        auto made = ScriptedAgentBackend::fromJson(QString::fromUtf8(json));
        ASSERT_FALSE(made) << json;
        EXPECT_EQ(made.error().kind, u"scenario"_qs);
        EXPECT_TRUE(made.error().message.contains(QString::fromUtf8(message)))
            << made.error().message.toStdString();
    }
    EXPECT_FALSE(ScriptedAgentBackend::fromFile(u"/no/such/scenario.json"_qs));
}

} // namespace
} // namespace quorl
