/*
 * Plays whole chat conversations against a back-end that takes its turns from a JSON scenario. The
 * fixture joins that back-end, the panel controller, the attachments and the send path. A test
 * types a message, moves the fake clock on, and then reads the controller's messages, queue and
 * phase or the back-end's record of prompts and approvals. The scenario's waits end on that clock,
 * so the amount of time run between two steps decides which state a check sees. The host tool test
 * replaces the scenario with its own, and the last test checks the loader's errors without the
 * fixture.
 */
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_send_path.h"

#include "chat_test_support.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "plugin_manager/testing/scripted_agent_backend.h"

#include <QDir>
#include <QTemporaryDir>

namespace quorl {
namespace {

using testing::ScriptedAgentBackend;

class ScriptedConversationTest : public chat_test::ChatTest {
protected:
    // EXPECT is used here because ASSERT returns from the function, which a constructor does not
    // allow. If the scenario fails to load, `backend` stays null, and TearDown tests for that.
    ScriptedConversationTest()
    {
        auto made = ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        EXPECT_TRUE(made) << (made ? "" : made.error().message.toStdString());
        if (made)
            backend = *made;
        controller = std::make_unique<AgentChatPanelController>(
            backend, [] { return std::nullopt; }, [] { return true; });
        ChatSendPath::Hooks hooks;
        // Only the locale hook is filled in. The others keep their defaults, which is why the
        // first reply later says "with no context".
        hooks.localeName = [] { return u"de_DE"_qs; };
        path = std::make_unique<ChatSendPath>(backend, *controller, attachments, hooks);
    }
    // The back-end ends its turns as it does when the chat closes; its steps stop at their next
    // wait, on the test's clock.
    void TearDown() override
    {
        if (backend)
            (void)backend->dispose();
        // The clock runs on while the controller and the back-end still exist, so steps that wake
        // up now find them alive; the members are destroyed only after TearDown.
        chat_test::runFor(*clock, 1000);
    }

    // Gives the text of the newest agent message, passing over messages of other roles that came
    // after it, and an empty string while the agent has said nothing.
    QString lastAgentText() const
    {
        const AgentMessageList& messages = controller->messages();
        // The index is unsigned, so it is tested before it is lowered: a list of three visits 2,
        // 1, 0, and an empty list does not enter the loop.
        for (std::size_t i = messages.size(); i-- > 0;) {
            if (messages[i].role == AgentMessageRole::agent)
                return messages[i].text;
        }
        return {};
    }
    // Sends text the way the panel does, through the draft. The task from send() is held while the
    // clock runs 50 and dropped on return, whether or not the turn has ended, so callers run the
    // clock further to see the reply.
    void type(const QString& text)
    {
        controller->setDraft(text);
        auto sending = controller->send();
        chat_test::runFor(*clock, 50);
    }

    // Members are destroyed from the last to the first: the send path goes before the attachments
    // and the controller it was built on, and the project folder that the attachments' callback
    // reads goes last.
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
    // Taken 650 into the conversation, 50 from type() and 600 after it, to be compared with the
    // finished reply below.
    const QString partial = lastAgentText();

    // Typed while the agent works: waits for the end of the turn.
    type(u"second"_qs);
    // The second message is held by the controller; the back-end has still seen one prompt.
    ASSERT_EQ(controller->queued().size(), 1u);
    EXPECT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});

    // The queued text goes out by itself once the first turn ends, with no further send() from the
    // test. The next 2000 let the second turn finish.
    chat_test::runFor(*clock, 4000);
    EXPECT_EQ(backend->prompts(), (QStringList{u"a greeting"_qs, u"second"_qs}));
    chat_test::runFor(*clock, 2000);
    EXPECT_EQ(lastAgentText(), u"Done with the second request: second."_qs);
    EXPECT_EQ(controller->phase(), std::nullopt);
    EXPECT_TRUE(controller->queued().empty());
    ASSERT_TRUE(controller->limits());
    // One turn for each prompt, the queued one included.
    EXPECT_EQ(controller->limits()->turns, 2);

    // The first reply streamed in: its text grew, and it quoted what went with it.
    const AgentChatMessage* first = nullptr;
    // The reply is found by how it begins, because the list now holds the messages of both turns.
    // The pointer is into the controller's list, so the clock must not run again before the last
    // check on it.
    for (std::size_t i = 0; i < controller->messages().size(); ++i) {
        if (controller->messages()[i].text.startsWith(u"Here is a page"_qs))
            first = &controller->messages()[i];
    }
    ASSERT_TRUE(first);
    // If the early text already began with the whole reply, nothing would have been streaming when
    // it was taken.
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
    // The file holds three letters and is no real picture; this test looks at its path in the
    // reply, not at its content.
    const QString picture = project.filePath(u"shot.png"_qs);
    ASSERT_TRUE(writeFileAtomically(picture, "png"));
    // The picture has to be attached before type(), as it goes along with the message being sent.
    attachments.addPaths({picture});
    type(u"look at this picture"_qs);
    chat_test::runFor(*clock, 2000);
    EXPECT_TRUE(lastAgentText().startsWith(u"I got "_qs));
    EXPECT_TRUE(lastAgentText().contains(u"_0/shot.png"_qs)) << lastAgentText().toStdString();
}

// The block of the last agent message's tool call named `name`, or none.
std::optional<AgentToolUseBlock> toolBlock(const AgentMessageList& messages, const QString& name)
{
    // Messages are searched from the newest, but the blocks inside one from the front, so of two
    // calls with the same name in one message the earlier is given. The block is returned as a
    // copy and stays as it was while the conversation moves on.
    for (std::size_t i = messages.size(); i-- > 0;)
        for (const AgentMessageBlock& block : messages[i].blocks)
            if (const auto* use = std::get_if<AgentToolUseBlock>(&block); use && use->name == name)
                return *use;
    return std::nullopt;
}

TEST_F(ScriptedConversationTest, HostToolStepsRunThroughTheInvokerWhoseApprovalsThePersonAnswers)
{
    // Each turn plays once.
    const QString editTurn = uR"({"match": "edit", "steps": [{"tool": "edit_file", "host": true,
                                                   "input": {"path": "a.quorl"}}]})"_qs;
    const QString runTurn = uR"({"match": "run", "steps": [{"tool": "run_shell", "host": true,
                                                 "input": {"command": "true"}}]})"_qs;
    // Each turn is listed twice because each is used twice: the edit without and with an invoker,
    // the shell once denied and once allowed.
    auto made = ScriptedAgentBackend::fromJson(u"{\"turns\": ["_qs + editTurn + u',' + editTurn + u',' +
                                               runTurn + u',' + runTurn + u"]}");
    ASSERT_TRUE(made);
    // The fixture's send path holds the fixture's controller: neither is this conversation's.
    path.reset();
    backend = *made;
    controller = std::make_unique<AgentChatPanelController>(
        backend, [] { return std::nullopt; }, [] { return true; });

    // Without an invoker the call fails and says why.
    type(u"edit"_qs);
    chat_test::runFor(*clock, 200);
    std::optional<AgentToolUseBlock> edit = toolBlock(controller->messages(), u"edit_file"_qs);
    ASSERT_TRUE(edit && edit->result);
    EXPECT_EQ(edit->status, AgentToolStatus::error);
    EXPECT_TRUE(edit->result->content.contains(u"no tool invoker"_qs));

    // The invoker gets the step's name and input; the shell asks the person first.
    QStringList calls;
    // The name and input are parameters by value, so they live in the coroutine's frame while it
    // waits for the person. `calls` is captured by reference, so the steps have to finish before
    // the test body ends.
    backend->setToolInvoker([&](QString name, Value input) -> Task<AgentToolInvocationResult> {
        // The shell's input has no "path", so its calls are noted as "run_shell -".
        calls << name + u' ' + value_fields::textOr(input.toMap()->value(Value(u"path"_qs)), u"-"_qs);
        if (name == u"run_shell") {
            auto asking = backend->requestToolApproval(name, input);
            // The coroutine stops here until the permission is answered, which is why the tool
            // block below has no result yet.
            const QString answer = co_await std::move(asking);
            // The second field marks an error: "deny" gives the content "shell deny" and an error,
            // "allow" gives "shell allow" and a success.
            co_return AgentToolInvocationResult{u"shell "_qs + answer, answer != u"allow"};
        }
        co_return AgentToolInvocationResult{u"Edited a.quorl\n\nNo findings."_qs, false};
    });
    // The longer text still picks the turn whose "match" is "edit".
    type(u"edit again"_qs);
    chat_test::runFor(*clock, 200);
    // One entry only: the first edit failed before an invoker was set.
    EXPECT_EQ(calls, QStringList{u"edit_file a.quorl"_qs});
    edit = toolBlock(controller->messages(), u"edit_file"_qs);
    ASSERT_TRUE(edit && edit->result);
    EXPECT_EQ(edit->status, AgentToolStatus::success);
    EXPECT_EQ(edit->result->content, u"Edited a.quorl\n\nNo findings."_qs);

    for (const QString& decision : {u"deny"_qs, u"allow"_qs}) {
        type(u"run"_qs);
        chat_test::runFor(*clock, 500);
        const std::optional<AgentPermissionRequest> asked = controller->pendingPermission();
        ASSERT_TRUE(asked) << "the shell waits for the person";
        EXPECT_EQ(asked->toolName, u"run_shell"_qs);
        // In the second round the denied call already has its result, so this also relies on
        // toolBlock finding the newer call first.
        EXPECT_FALSE(toolBlock(controller->messages(), u"run_shell"_qs)->result);
        // The action carries the request's id and then the decision, as in
        // "chat:permission:<id>:deny".
        EXPECT_TRUE(controller->handleAction(u"chat:permission:"_qs + asked->id + u':' + decision));
        chat_test::runFor(*clock, 200);
        const std::optional<AgentToolUseBlock> shell =
            toolBlock(controller->messages(), u"run_shell"_qs);
        ASSERT_TRUE(shell && shell->result);
        EXPECT_EQ(shell->result->content, u"shell "_qs + decision);
        EXPECT_EQ(shell->status,
                  decision == u"allow" ? AgentToolStatus::success : AgentToolStatus::error);
    }
}

TEST_F(ScriptedConversationTest, TheScreensStepAnswerAnswersTheCardInItsOrder)
{
    type(u"a question for you"_qs);
    chat_test::runFor(*clock, 2000);
    // A step out of order changes nothing; the card's one step answers it.
    EXPECT_TRUE(controller->handleAction(u"chat:clarify:step:m:1:Blue"_qs));
    // handleAction returned true for the step out of order as well, so its return value does not
    // tell whether the card was answered; the back-end's approvals do.
    chat_test::runFor(*clock, 100);
    EXPECT_TRUE(backend->approvals().isEmpty());
    // The number before the answer is the step's position, counted from 0, and this card is
    // waiting for step 0.
    EXPECT_TRUE(controller->handleAction(u"chat:clarify:step:m:0:Green"_qs));
    chat_test::runFor(*clock, 100);
    EXPECT_EQ(backend->approvals(), QStringList{u"answers:Green"_qs});
    // The answer reaches the back-end twice, as an approval and as the text of the next prompt.
    EXPECT_EQ(backend->prompts().last(), u"Green"_qs);
}

TEST(ScriptedAgentBackendTest, BrokenScenariosSayWhatIsWrong)
{
    // Each pair is a scenario and a piece of the message it must be refused with. Turns are
    // counted from 0 in those messages.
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
    // A file that cannot be read comes back as an error result too.
    EXPECT_FALSE(ScriptedAgentBackend::fromFile(u"/no/such/scenario.json"_qs));
}

} // namespace
} // namespace quorl
