/*
 * Drives the chat panel controller against a fake agent on a test clock, checking what reaches the
 * agent, what stays queued and when listeners are notified. A prompt goes through the draft and
 * send(), then either straight to the agent or into the queue. Queued messages leave when the
 * agent's phase goes from busy to idle or its model reports ready, so tests push those events and
 * let pending work settle before they look. The later tests cover billing, disposal and the text
 * actions that the panel's markup sends.
 */
#include "chat_test_support.h"

namespace quorl {
namespace {

using chat_test::ChatTest;

class ChatPanelControllerTest : public ChatTest {
protected:
    QStringList queueTexts() const
    {
        QStringList texts;
        for (const QueuedChatMessage& m : controller->queued())
            texts << m.text;
        return texts;
    }
    // The task handle is dropped on return, yet a send that still waits on the clock carries on;
    // the refused prompt test advances the clock afterwards and sees the result.
    void typeAndSend(const QString& text)
    {
        controller->setDraft(text);
        auto sending = controller->send();
        settle();
    }

    // Being a member of the derived fixture, it is built after the ChatTest base and destroyed
    // before it. Tests that need no agent or a special one build their own controller.
    std::unique_ptr<AgentChatPanelController> controller = makeController();
};

// --- Queue and flush triggers

TEST_F(ChatPanelControllerTest, QueuedMessagesGoOnePerTurnInOrder)
{
    // Any phase text means the agent is busy, and nullopt means idle.
    phase(u"thinking"_qs);
    typeAndSend(u"first"_qs);
    typeAndSend(u"second"_qs);
    EXPECT_EQ(queueTexts(), (QStringList{u"first"_qs, u"second"_qs}));
    EXPECT_TRUE(agent->sent.isEmpty());
    EXPECT_TRUE(controller->humanWaiting());

    phase(std::nullopt);
    // One turn end releases one message. "second" stays queued until another busy phase has come
    // and gone.
    EXPECT_EQ(agent->sent, QStringList{u"first"_qs});
    EXPECT_EQ(queueTexts(), QStringList{u"second"_qs});

    phase(u"writing"_qs);
    phase(std::nullopt);
    EXPECT_EQ(agent->sent, (QStringList{u"first"_qs, u"second"_qs}));
    EXPECT_FALSE(controller->humanWaiting());
}

TEST_F(ChatPanelControllerTest, OnlyBusyToIdleAndModelReadyFlush)
{
    controller->enqueue(u"waiting"_qs);
    // Enqueueing alone never flushes, nor idle to idle.
    settle();
    phase(std::nullopt);
    EXPECT_TRUE(agent->sent.isEmpty());
    // Busy to busy does not.
    phase(u"thinking"_qs);
    phase(u"tool"_qs);
    EXPECT_TRUE(agent->sent.isEmpty());
    phase(std::nullopt);
    EXPECT_EQ(agent->sent, QStringList{u"waiting"_qs});

    controller->enqueue(u"after load"_qs);
    agent->statusController.add(AgentModelStatus::loading);
    settle();
    // The count is still 1, from "waiting": a loading model is no trigger, while the ready event
    // below flushes although the agent was idle all along.
    EXPECT_EQ(agent->sent.size(), 1);
    agent->statusController.add(AgentModelStatus::ready);
    settle();
    EXPECT_EQ(agent->sent.last(), u"after load"_qs);
}

TEST_F(ChatPanelControllerTest, FailedDeliveryReturnsToTheHeadAndIsLogged)
{
    controller->enqueue(u"a"_qs);
    controller->enqueue(u"b"_qs);
    agent->sendFailure = Error(u"agent.send"_qs, u"not running"_qs);
    phase(u"x"_qs);
    phase(std::nullopt);
    EXPECT_EQ(queueTexts(), (QStringList{u"a"_qs, u"b"_qs}));
    // The refused message goes back with its own id, not as a newly numbered one, and ahead of
    // "b", so the order of the queue survives a failure.
    EXPECT_EQ(controller->queued().front().id, u"q1"_qs);
    EXPECT_TRUE(agent->uiLog.contains(u"ui: Send refused, back in the queue: not running"_qs));

    agent->sendFailure.reset();
    // A ready event retries the refused message at once; the next test shows that a plain turn end
    // after a refusal does not.
    agent->statusController.add(AgentModelStatus::ready);
    settle();
    EXPECT_EQ(agent->sent.last(), u"a"_qs);
    EXPECT_EQ(queueTexts(), QStringList{u"b"_qs});
}

// A back-end that starts and gives up at once ends its own short turn after the refusal: that
// turn end must not send the message again (it did, for ever, freezing the window).
TEST_F(ChatPanelControllerTest, ARefusedDeliveryIsNotSentAgainByTheTurnItsOwnAttemptEnded)
{
    agent->sendFailure = Error(u"agent.send"_qs, u"claude exited at once"_qs);
    // The fake goes busy and then idle within the failing send, which looks just like a normal
    // turn end to the controller.
    agent->phasesOfAFailedSend = {u"Spawning Claude…"_qs, std::nullopt};
    typeAndSend(u"hello"_qs);
    // Even a separate busy-to-idle change leaves the refused message waiting. The agent records
    // attempts, refused ones included, so a single "hello" in its list proves there was no retry.
    phase(u"x"_qs);
    phase(std::nullopt);
    EXPECT_EQ(agent->sent, QStringList{u"hello"_qs}) << "one attempt, then it waits";
    EXPECT_EQ(queueTexts(), QStringList{u"hello"_qs});

    // Once a delivery goes through again (a new prompt), the waiting one goes at the next turn end.
    agent->sendFailure.reset();
    // The new prompt goes straight out past the older one in the queue, because the agent is idle
    // and only flushes follow queue order.
    typeAndSend(u"again"_qs);
    EXPECT_EQ(agent->sent, (QStringList{u"hello"_qs, u"again"_qs}));
    phase(u"thinking"_qs);
    phase(std::nullopt);
    EXPECT_EQ(agent->sent.last(), u"hello"_qs);
    EXPECT_TRUE(queueTexts().isEmpty());
}

TEST_F(ChatPanelControllerTest, DirectSendThatFailsWaitsInTheQueue)
{
    agent->sendFailure = Error(u"agent.send"_qs, u"down"_qs);
    typeAndSend(u"hello"_qs);
    EXPECT_EQ(queueTexts(), QStringList{u"hello"_qs});
    // The draft may be cleared despite the failure, since the text now lives in the queue and is
    // not lost.
    EXPECT_EQ(controller->draft(), QString());
}

TEST_F(ChatPanelControllerTest, FlushWaitsForADeliveryInFlightButDeliverDoesNot)
{
    // Each send now takes 100 ms of test time, which leaves a window in which "one" has been
    // handed over but has not finished.
    agent->sendDelay = Duration::fromMilliseconds(100);
    controller->enqueue(u"one"_qs);
    controller->enqueue(u"two"_qs);
    phase(u"busy"_qs);
    phase(std::nullopt);
    EXPECT_EQ(agent->sent, QStringList{u"one"_qs});
    // A second trigger while "one" is in flight delivers nothing.
    agent->statusController.add(AgentModelStatus::ready);
    settle();
    EXPECT_EQ(agent->sent.size(), 1);
    // A direct delivery runs beside it.
    auto direct = controller->deliver(u"direct"_qs);
    settle();
    EXPECT_EQ(agent->sent, (QStringList{u"one"_qs, u"direct"_qs}));
    // Both deliveries end here. The end of a delivery is not a flush trigger by itself, so "two"
    // is still queued.
    clock->advanceMillis(100);
    EXPECT_FALSE(controller->humanWaiting() && controller->queued().empty());
    EXPECT_EQ(queueTexts(), QStringList{u"two"_qs});
}

TEST_F(ChatPanelControllerTest, EveryBuiltMessageTakesANumber)
{
    typeAndSend(u"direct"_qs); // q1, delivered
    controller->enqueue(u"queued"_qs);
    ASSERT_EQ(controller->queued().size(), 1u);
    EXPECT_EQ(controller->queued().front().id, u"q2"_qs);
}

// --- Draft, send handler and billing

TEST_F(ChatPanelControllerTest, DraftNotifiesOnlyOnChangeButRowsAlways)
{
    controller->setDraft(u"x"_qs);
    const int afterFirst = notified;
    controller->setDraft(u"x"_qs);
    EXPECT_EQ(notified, afterFirst);
    controller->setContextChips(std::make_shared<ValueList>());
    controller->setContextChips(std::make_shared<ValueList>());
    // Two separate but equal empty lists give two notifications: chip rows are not compared with
    // the previous ones, unlike the draft.
    EXPECT_EQ(notified, afterFirst + 2);
}

TEST_F(ChatPanelControllerTest, PromptRefusedByTheHandlerComesBackUnlessRetyped)
{
    // The handler reads this through a reference once its 10 ms wait is over, so a test step can
    // change the answer for later prompts.
    std::optional<bool> answer = false;
    controller->sendHandler = [&](QString) -> Task<bool> {
        auto waiting = delay(Duration::fromMilliseconds(10));
        co_await std::move(waiting);
        co_return *answer;
    };
    typeAndSend(u"  keep me  "_qs);
    // The draft is emptied as soon as the prompt is handed over, before the handler has answered.
    EXPECT_EQ(controller->draft(), QString());
    clock->advanceMillis(10);
    // What comes back is the trimmed text that was sent, not the draft as typed with its outer
    // spaces.
    EXPECT_EQ(controller->draft(), u"keep me"_qs);

    typeAndSend(u"first"_qs);
    controller->setDraft(u"typed meanwhile"_qs);
    clock->advanceMillis(10);
    // A draft typed during the wait wins over the refused "first", which is not restored.
    EXPECT_EQ(controller->draft(), u"typed meanwhile"_qs);

    answer = true;
    typeAndSend(u"taken"_qs);
    clock->advanceMillis(10);
    EXPECT_EQ(controller->draft(), QString()) << "a taken prompt does not come back";
}

TEST_F(ChatPanelControllerTest, BillingRules)
{
    // The first three values are the inputs on the agent and account side, then the balance, where
    // nullopt means unknown. The rows give the precedence: an agent that spends no credits has no
    // issue, then being signed out counts, then the reported issue and the balance.
    struct Case {
        const char* name;
        bool spends;
        bool signedIn;
        std::optional<AgentBillingIssue> reported;
        std::optional<std::int64_t> balance;
        std::optional<AgentBillingIssue> expected;
    };
    using I = AgentBillingIssue;
    const Case cases[] = {
        {"not spending, signed out", false, false, I::outOfCredits, 0, std::nullopt},
        {"signed out, any balance", true, false, std::nullopt, 100, I::signedOut},
        {"reported out, balance 5", true, true, I::outOfCredits, 5, std::nullopt},
        {"reported out, no balance", true, true, I::outOfCredits, std::nullopt, I::outOfCredits},
        {"unavailable, balance 5", true, true, I::unavailable, 5, I::unavailable},
        {"balance 0, nothing reported", true, true, std::nullopt, 0, I::outOfCredits},
        {"balance -3", true, true, std::nullopt, -3, I::outOfCredits},
        {"balance unknown", true, true, std::nullopt, std::nullopt, std::nullopt},
        {"balance 1", true, true, std::nullopt, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        agent->spendsCredits = c.spends;
        signedIn = c.signedIn;
        balance = c.balance;
        agent->billing = AgentBillingSnapshot{std::nullopt, c.reported};
        // The issue is worked out anew on each call from the current values, so one controller
        // serves all rows.
        EXPECT_EQ(controller->billingIssue(), c.expected) << c.name;
    }
}

TEST_F(ChatPanelControllerTest, BillingIssueKeepsTheDraftAndBlocksSending)
{
    agent->spendsCredits = true;
    signedIn = false;
    EXPECT_EQ(controller->sendState(), u"blocked"_qs);
    typeAndSend(u"paid prompt"_qs);
    EXPECT_EQ(controller->draft(), u"paid prompt"_qs);
    EXPECT_TRUE(agent->sent.isEmpty());
    EXPECT_TRUE(controller->queued().empty());
    phase(u"busy"_qs);
    // While the agent is busy the button offers cancel even though billing still blocks sending,
    // so a running turn can be stopped.
    EXPECT_EQ(controller->sendState(), u"cancel"_qs);
}

TEST_F(ChatPanelControllerTest, WithoutAnAgentNothingIsSentOrSubscribed)
{
    auto alone = makeController(false);
    EXPECT_EQ(alone->activeSessionId(), std::nullopt);
    EXPECT_EQ(alone->billingIssue(), std::nullopt);
    alone->setDraft(u"hi"_qs);
    auto sending = alone->send();
    settle();
    EXPECT_TRUE(alone->queued().empty());
    // The action counts as taken even with no agent to cancel.
    EXPECT_TRUE(alone->handleAction(u"chat:cancel"_qs));
}

// --- Streams and disposal

TEST_F(ChatPanelControllerTest, TerminalAttentionShowsTheTerminalOnce)
{
    StreamController<QString> attention;
    // The base class has its own attention stream; the override swaps in one the test can feed.
    // The pointer starts null and is dereferenced on each call, so it must be set before a
    // controller gets this backend.
    struct AttentionBackend : testing::FakeBackend {
        using FakeBackend::FakeBackend;
        StreamController<QString>* attention = nullptr;
        Stream<QString> terminalAttentionStream() const override { return attention->stream(); }
    };
    auto backend = std::make_shared<AttentionBackend>(u"claude"_qs);
    backend->attention = &attention;
    AgentChatPanelController c(backend, {}, {});
    int count = 0;
    auto sub = c.addListener([&] { ++count; });
    attention.add(u"look"_qs);
    settle();
    EXPECT_TRUE(c.showsTerminal());
    EXPECT_EQ(count, 1);
    attention.add(u"again"_qs);
    settle();
    // The terminal is already showing after the first event, so the second changes nothing and
    // stays silent.
    EXPECT_EQ(count, 1);
}

TEST_F(ChatPanelControllerTest, AfterDisposeNothingArrivesOrNotifies)
{
    // Delay and failure together make the delivery fail 50 ms after it began, which is after
    // dispose() below.
    agent->sendDelay = Duration::fromMilliseconds(50);
    agent->sendFailure = Error(u"agent.send"_qs, u"late"_qs);
    auto running = controller->deliver(u"in flight"_qs);
    settle();
    controller->dispose();
    const int before = notified;
    phase(u"busy"_qs);
    EXPECT_EQ(controller->phase(), std::nullopt);
    // A disposed controller still reports the action as taken but does not open the session list.
    EXPECT_TRUE(controller->handleAction(u"chat:sessions:toggle"_qs));
    EXPECT_FALSE(controller->sessionsOpen());
    clock->advanceMillis(50);
    EXPECT_TRUE(controller->queued().empty()) << "a failed delivery is not re-queued after dispose";
    EXPECT_EQ(notified, before);
}

// --- The action protocol

TEST_F(ChatPanelControllerTest, ActionTable)
{
    // Here taken means that the controller recognised the form of the action, not that it had an
    // effect: a missing key, a step that is no number or an unknown queue id is still taken. An
    // action that is not taken is left for others to handle.
    struct Case {
        const char* action;
        bool taken;
    };
    const Case cases[] = {
        {"chat:model:", false},
        {"chat:nothing", false},
        {"other:send", false},
        {"chat:plan:refine:", true},
        {"chat:clarify:step::1:v", true},
        {"chat:clarify:step:c:x:v", true},
        {"chat:permission:plan", true},
        {"chat:queued:remove:q99", true},
        {"chat:consent:yes:", true},
        {"chat:plan:approve", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller->handleAction(QString::fromUtf8(c.action)), c.taken) << c.action;
}

TEST_F(ChatPanelControllerTest, ModelAndModeTakeOnlyOfferedEntries)
{
    EXPECT_TRUE(controller->handleAction(u"chat:model:sonnet"_qs));
    EXPECT_EQ(agent->model, u"sonnet"_qs);
    // An unknown model is taken but ignored, so it neither changes the agent nor travels on to
    // another handler.
    EXPECT_TRUE(controller->handleAction(u"chat:model:made-up"_qs));
    EXPECT_EQ(agent->model, u"sonnet"_qs);

    agent->mode = u"bypassPermissions"_qs;
    EXPECT_TRUE(controller->handleAction(u"chat:permission:plan"_qs));
    EXPECT_EQ(agent->mode, u"plan"_qs);
    EXPECT_TRUE(controller->handleAction(u"chat:permission:a:b:c"_qs));
    EXPECT_EQ(agent->mode, u"plan"_qs) << "a three-part text is no offered mode";
}

TEST_F(ChatPanelControllerTest, ExpandFormsShareOneSet)
{
    controller->handleAction(u"chat:tools:b1"_qs);
    EXPECT_TRUE(controller->expandedBlocks().contains(u"b1"_qs));
    // Both action forms toggle the same id in the same set, so the thinking form closes what the
    // tools form opened.
    controller->handleAction(u"chat:thinking:b1"_qs);
    EXPECT_FALSE(controller->expandedBlocks().contains(u"b1"_qs));
}

TEST_F(ChatPanelControllerTest, PicksKeepTickOrderAndSubmitOnlyWhenAny)
{
    // Records each submitted list so the test can check both the order of the options and that an
    // empty pick sends nothing.
    struct PickBackend : testing::FakeBackend {
        using FakeBackend::FakeBackend;
        QList<QStringList> submitted;
        Task<Result<void>> answerPickerMultiSelect(QStringList options) override
        {
            submitted.push_back(options);
            co_return Result<void>();
        }
    };
    auto backend = std::make_shared<PickBackend>(u"claude"_qs);
    AgentChatPanelController c(backend, {}, {});
    c.handleAction(u"chat:clarify:toggle:k:x"_qs);
    // The second toggle takes the tick back, and the key disappears with its last option, so
    // picks() is empty and not a key with an empty list.
    c.handleAction(u"chat:clarify:toggle:k:x"_qs);
    EXPECT_TRUE(c.picks().empty());
    c.handleAction(u"chat:clarify:submit:k"_qs);
    EXPECT_TRUE(backend->submitted.isEmpty());

    // Only the first colon after the key separates it from the option; later ones belong to the
    // option text, giving key "k" and option "b:with colon".
    c.handleAction(u"chat:clarify:toggle:k:b:with colon"_qs);
    c.handleAction(u"chat:clarify:toggle:k:a"_qs);
    c.handleAction(u"chat:clarify:toggle::a"_qs); // no key: ignored
    c.handleAction(u"chat:clarify:submit:k"_qs);
    settle();
    ASSERT_EQ(backend->submitted.size(), 1);
    // Options arrive in the order they were ticked, not sorted, and a submit clears the picks.
    EXPECT_EQ(backend->submitted[0], (QStringList{u"b:with colon"_qs, u"a"_qs}));
    EXPECT_TRUE(c.picks().empty());
}

TEST_F(ChatPanelControllerTest, QueuedRemoveOfAnUnknownIdStillNotifies)
{
    controller->enqueue(u"stay"_qs);
    const int before = notified;
    controller->handleAction(u"chat:queued:remove:q7"_qs);
    // Removal notifies whether or not the id was found; "stay" holds q1, so q7 matches nothing.
    EXPECT_EQ(notified, before + 1);
    EXPECT_EQ(queueTexts(), QStringList{u"stay"_qs});
    controller->handleAction(u"chat:queued:remove:q1"_qs);
    EXPECT_TRUE(controller->queued().empty());
}

TEST_F(ChatPanelControllerTest, ConsentGoesToTheDeciderEvenWithoutAnAgent)
{
    auto alone = makeController(false);
    std::vector<std::pair<QString, bool>> decided;
    // The decider belongs to the controller itself, so consent answers are passed on although
    // there is no agent. The word before the id becomes the flag.
    alone->consentDecider = [&](const QString& id, bool yes) { decided.emplace_back(id, yes); };
    alone->handleAction(u"chat:consent:yes:pc_1"_qs);
    alone->handleAction(u"chat:consent:no:pc_2"_qs);
    ASSERT_EQ(decided.size(), 2u);
    EXPECT_EQ(decided[0], std::make_pair(u"pc_1"_qs, true));
    EXPECT_EQ(decided[1], std::make_pair(u"pc_2"_qs, false));
}

} // namespace
} // namespace quorl
