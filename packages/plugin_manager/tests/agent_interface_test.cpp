/*
 * Checks what a back-end gets from AgentInterface when it overrides no more than the contract
 * demands. MinimalBackend supplies plain answers for the required methods, and the tests then call
 * the ones it leaves alone, both immediate getters and tasks. The fixture enters an engine context
 * with a fake clock before it builds the back-end, and resultOf drives a task to its value by
 * flushing that clock. Messages that reach the back-end are kept in a list, which lets the picker
 * test see what the inherited answer methods turn into.
 */
#include "plugin_manager/agent_interface.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Implements only what the contract requires; everything else is the contract's default.
class MinimalBackend final : public AgentInterface {
public:
    // Texts in the order sendMessage received them; public so that a test can compare the whole
    // list.
    QStringList sent;

    QString backendId() const override { return u"local"_qs; }
    Task<Result<void>> ensureRunning() override { co_return Result<void>(); }
    Task<Result<void>> dispose() override { co_return Result<void>(); }
    std::optional<QString> setupDocsUrl() const override { return std::nullopt; }
    Task<Result<void>> sendMessage(QString text, std::optional<AgentMessageContext>) override
    {
        // The text is recorded before the task completes and the context argument is dropped, so a
        // test sees what was sent but not with which context.
        sent.push_back(text);
        co_return Result<void>();
    }
    Task<Result<void>> sendSystemTurn(QString, QString) override { co_return Result<void>(); }
    Task<Result<void>> cancelMessage() override { co_return Result<void>(); }
    void logUiAction(const QString&, const QString&) override {}
    AgentMessageList messages() const override { return {}; }
    Stream<AgentMessageList> messagesStream() const override { return m_messages.stream(); }
    std::optional<QString> currentPhase() const override { return std::nullopt; }
    Stream<std::optional<QString>> currentPhaseStream() const override { return m_phase.stream(); }
    AgentModelStatus modelStatus() const override { return AgentModelStatus::notLoaded; }
    Stream<AgentModelStatus> modelStatusStream() const override { return m_status.stream(); }
    std::vector<AgentLogEntry> logHistory() const override { return {}; }
    Stream<AgentLogEntry> logStream() const override { return m_log.stream(); }
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override { return std::nullopt; }
    std::optional<AgentBillingSnapshot> billingSnapshot() const override { return std::nullopt; }
    QString selectedModel() const override { return u"default"_qs; }
    void setSelectedModel(QString) override {}
    std::optional<QString> respondingModel() const override { return std::nullopt; }
    QStringList availablePermissionModes() const override { return {}; }
    std::shared_ptr<TerminalSession> terminalSession() const override { return nullptr; }
    bool spendsPlatformCredits() const override { return false; }
    bool usesInlineDiscovery() const override { return true; }
    bool canResumeHomeSession() const override { return false; }
    // Picker text becomes an ordinary message, so an answer that arrives here also ends up in
    // `sent`.
    Task<Result<void>> answerPickerText(QString text) override { return sendMessage(text, {}); }
    Task<Result<void>> approvePlan() override { co_return Result<void>(); }
    Task<Result<void>> refinePlan(QString) override { co_return Result<void>(); }
    bool showProjectConsent(AgentProjectConsent) override { return true; }
    void lockProjectConsent(const QString&, bool) override {}
    std::optional<QString> activeSessionId() const override { return std::nullopt; }
    Task<Result<void>> newSession() override { co_return Result<void>(); }
    Task<Result<void>> switchSession(QString) override { co_return Result<void>(); }

private:
    // Nothing is ever added to these four controllers; they exist so that the stream getters above
    // have something to return.
    StreamController<AgentMessageList> m_messages;
    StreamController<std::optional<QString>> m_phase;
    StreamController<AgentModelStatus> m_status;
    StreamController<AgentLogEntry> m_log;
};

// Runs a task to its value on the fake clock: a continuation stores the value, one flush lets the
// pending work run, and the expectation reports a task that did not finish. Pass tasks that can
// end on a flush, because no time is advanced here.
template <class T> T resultOf(Task<T> task, FakeClock& clock)
{
    std::optional<T> value;
    // The handle is held across the flush. It is declared after `value`, which the continuation
    // writes through a reference, and is therefore destroyed first.
    auto waiting = std::move(task).then([&](T v) { value = std::move(v); });
    clock.flush();
    EXPECT_TRUE(value.has_value());
    return *value;
}

class AgentInterfaceTest : public ::testing::Test {
protected:
    // The order of these members matters: the context takes the clock, the scope takes the
    // context, and the back-end with its stream controllers is built last and destroyed first,
    // while the scope is still there.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    MinimalBackend backend;
};

TEST_F(AgentInterfaceTest, TheDefaultsOfTheContract)
{
    EXPECT_FALSE(backend.isDormant());
    EXPECT_TRUE(backend.sessions().empty());
    EXPECT_TRUE(backend.subagents().empty());
    EXPECT_TRUE(backend.availableSlashCommands().isEmpty());
    // The single expected entry equals what MinimalBackend returns from selectedModel().
    EXPECT_EQ(backend.availableModels(), QStringList{u"default"_qs});
    EXPECT_EQ(backend.permissionMode(), u"bypassPermissions"_qs);
    // A mode that differs from the reported one is written, since otherwise an ignored write would
    // look the same as an accepted one.
    backend.setPermissionMode(u"plan"_qs);
    EXPECT_EQ(backend.permissionMode(), u"bypassPermissions"_qs) << "writing it is ignored";
    EXPECT_FALSE(backend.showQuestion({{u"Why?"_qs, {}, false}}));
    EXPECT_FALSE(resultOf(backend.beginProjectHandoff(u"/p"_qs), *clock));
    EXPECT_TRUE(resultOf(backend.adoptWorkingDir(u"/p"_qs), *clock));
    EXPECT_TRUE(resultOf(backend.analyzeCurrentFile(), *clock).diagnostics.empty());
    EXPECT_EQ(resultOf(backend.requestToolApproval(u"run_shell"_qs, Value::map()), *clock),
              u"deny"_qs)
        << "a back-end that cannot ask never lets a command run";
    EXPECT_TRUE(resultOf(backend.initialize(), *clock));
    EXPECT_TRUE(resultOf(backend.initialize(), *clock)) << "a second initialize does no harm";
}

TEST_F(AgentInterfaceTest, OptionalStreamsNeverFire)
{
    // One counter serves every listener, so a single event on one of the streams is enough to fail
    // the test.
    int events = 0;
    // Keeps the subscriptions alive until after the clock has moved.
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(backend.sessionsStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(backend.limitsStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(backend.billingStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(
        backend.availableSlashCommandsStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(backend.permissionModeStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(backend.subagentsStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(
        backend.permissionRequestStream().listen([&](const auto&) { ++events; }));
    subscriptions.push_back(
        backend.terminalAttentionStream().listen([&](const auto&) { ++events; }));
    // A second listener on the same stream: asking for it and listening again must work and stay
    // just as silent.
    subscriptions.push_back(backend.sessionsStream().listen([&](const auto&) { ++events; }));
    // Gives an event that was queued or delayed by up to a second the chance to show up before the
    // count is read.
    clock->advanceMillis(1000);
    EXPECT_EQ(events, 0);
}

TEST_F(AgentInterfaceTest, PickerAnswersAreSentAsMessages)
{
    EXPECT_TRUE(resultOf(backend.answerPickerMultiSelect({u"A"_qs, u"B"_qs}), *clock));
    EXPECT_TRUE(resultOf(backend.answerPickerMultiSelect({}), *clock));
    EXPECT_TRUE(resultOf(backend.answerPickerOption(u"Yes"_qs), *clock));
    // Several choices are joined with a comma and a space, so A and B give "A, B". Choosing
    // nothing still sends a message, with empty text, which is why three calls leave three
    // entries. Qt treats null and empty strings as equal, so the middle entry does not tell them
    // apart.
    EXPECT_EQ(backend.sent, (QStringList{u"A, B"_qs, QString(), u"Yes"_qs}));
}

} // namespace
} // namespace quorl
