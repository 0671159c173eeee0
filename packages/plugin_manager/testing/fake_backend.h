/*
 * Answers the agent interface from public fields instead of a running agent. A test sets fields
 * such as the models, the limits or a failure, runs the code under test, and then reads what the
 * overrides recorded, such as sent texts and call counts. publish() and publishPhase() change a
 * field and announce it together; for the other streams the test adds events to the controller
 * itself. initialize() and sendMessage() can be told to fail, while the remaining commands
 * succeed.
 */
#pragma once

// An agent back-end for tests and benchmarks: every stream has a controller the caller drives,
// every call is counted, and the snapshots are plain fields.

#include "plugin_manager/agent_interface.h"

#include "async/task.h"

#include <QStringList>

namespace quorl::testing {

class FakeBackend : public AgentInterface {
public:
    explicit FakeBackend(QString id, bool dormant = false);
    ~FakeBackend() override;

    // What the test sets and reads.
    AgentMessageList messageList;
    // Setting this field announces nothing; a test that wants listeners to hear of it also adds
    // the snapshot to limitsController.
    std::optional<AgentLimitsSnapshot> limits;
    std::optional<AgentBillingSnapshot> billing;
    QString model = QStringLiteral("default");
    QString mode = QStringLiteral("plan");
    std::optional<Error> initializeFailure;
    int initializeCalls = 0;
    int disposeCalls = 0;
    QStringList sent;
    // The context of each sent message, in order.
    std::vector<std::optional<AgentMessageContext>> sentContexts;
    // sendMessage waits this long on the engine's clock, then fails with sendFailure when set.
    Duration sendDelay{};
    std::optional<Error> sendFailure;
    // Phases published while a failing send runs (a back-end that starts, then gives up); only for
    // the first five sends, so that a caller which sends again at every turn end comes to a stop.
    std::vector<std::optional<QString>> phasesOfAFailedSend;
    // What logUiAction received, as "tag: text".
    QStringList uiLog;
    QStringList slashCommandsSent;
    int newSessionCalls = 0;
    QStringList models = {QStringLiteral("default")};
    QStringList permissionModes;
    bool spendsCredits = false;
    std::optional<QString> phase;
    bool hasToolInvoker = false;
    // Not owned, and null when the order is of no interest. Several fakes can share one list,
    // which then shows in which sequence they were initialized; it must outlive those calls.
    std::vector<QString>* order = nullptr;

    StreamController<AgentMessageList> messagesController;
    StreamController<std::optional<QString>> phaseController;
    StreamController<AgentModelStatus> statusController;
    StreamController<AgentLogEntry> logController;
    StreamController<AgentLimitsSnapshot> limitsController;
    StreamController<QString> permissionModeController;

    void publishPhase(std::optional<QString> value)
    {
        // Set before the event goes out, so a listener that asks currentPhase() gets the value it
        // was just told. The copy has to come before the move below.
        phase = value;
        phaseController.add(std::move(value));
    }
    void publish(AgentMessageList list)
    {
        // As in publishPhase(), the field is current before listeners hear of the list.
        messageList = list;
        messagesController.add(std::move(list));
    }

    QString backendId() const override { return m_id; }
    bool isDormant() const override { return m_dormant; }
    Task<Result<void>> initialize() override
    {
        // Counted and listed before the failure is looked at, so a failing attempt leaves the same
        // traces as a good one.
        ++initializeCalls;
        if (order)
            order->push_back(m_id);
        if (initializeFailure)
            co_return tl::unexpected<Error>(*initializeFailure);
        co_return Result<void>();
    }
    Task<Result<void>> ensureRunning() override { co_return Result<void>(); }
    Task<Result<void>> dispose() override
    {
        ++disposeCalls;
        co_return Result<void>();
    }
    std::optional<QString> setupDocsUrl() const override { return u"https://docs/"_qs + m_id; }
    // Notes that an invoker was handed over and drops it; this fake never calls a tool.
    void setToolInvoker(ToolInvoker) override { hasToolInvoker = true; }
    Task<Result<void>> sendMessage(QString text,
                                   std::optional<AgentMessageContext> context) override
    {
        // Recorded before any waiting, so a test can see a message while its send is still
        // pending.
        sent.push_back(text);
        sentContexts.push_back(std::move(context));
        // With the default delay of zero the call does not suspend here and needs no clock to move
        // on.
        if (sendDelay > Duration{}) {
            auto waiting = delay(sendDelay);
            co_await std::move(waiting);
        }
        // Read after the wait, so a test can still set or clear the failure while the send is
        // pending.
        if (sendFailure) {
            // The current message is already in the list, so sends one to five publish the phases
            // and the sixth fails without them. The loop variable hides the member of the same
            // name; publishPhase() still updates the member.
            if (sent.size() <= 5)
                for (const std::optional<QString>& phase : phasesOfAFailedSend)
                    publishPhase(phase);
            co_return tl::unexpected<Error>(*sendFailure);
        }
        co_return Result<void>();
    }
    Task<Result<void>> sendSlashCommand(QString command) override
    {
        slashCommandsSent.push_back(command);
        co_return Result<void>();
    }
    Task<Result<void>> sendSystemTurn(QString, QString) override { co_return Result<void>(); }
    Task<Result<void>> cancelMessage() override { co_return Result<void>(); }
    void logUiAction(const QString& tag, const QString& text) override
    {
        uiLog.push_back(tag + u": " + text);
    }
    AgentMessageList messages() const override { return messageList; }
    Stream<AgentMessageList> messagesStream() const override { return messagesController.stream(); }
    std::optional<QString> currentPhase() const override { return phase; }
    Stream<std::optional<QString>> currentPhaseStream() const override
    {
        return phaseController.stream();
    }
    AgentModelStatus modelStatus() const override { return AgentModelStatus::ready; }
    Stream<AgentModelStatus> modelStatusStream() const override
    {
        return statusController.stream();
    }
    std::vector<AgentLogEntry> logHistory() const override { return {}; }
    Stream<AgentLogEntry> logStream() const override { return logController.stream(); }
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override { return limits; }
    Stream<AgentLimitsSnapshot> limitsStream() const override { return limitsController.stream(); }
    std::optional<AgentBillingSnapshot> billingSnapshot() const override { return billing; }
    QString permissionMode() const override { return mode; }
    // Changes the field without an event on permissionModeController.
    void setPermissionMode(QString value) override { mode = std::move(value); }
    Stream<QString> permissionModeStream() const override
    {
        return permissionModeController.stream();
    }
    QString selectedModel() const override { return model; }
    void setSelectedModel(QString value) override { model = std::move(value); }
    std::optional<QString> respondingModel() const override { return std::nullopt; }
    QStringList availableModels() const override { return models; }
    QStringList availablePermissionModes() const override { return permissionModes; }
    std::shared_ptr<TerminalSession> terminalSession() const override { return nullptr; }
    bool spendsPlatformCredits() const override { return spendsCredits; }
    bool usesInlineDiscovery() const override { return false; }
    bool canResumeHomeSession() const override { return true; }
    // Goes through sendMessage(), so a picker answer shows up in `sent` with an empty context and
    // obeys the same delay and failure.
    Task<Result<void>> answerPickerText(QString text) override { return sendMessage(text, {}); }
    Task<Result<void>> approvePlan() override { co_return Result<void>(); }
    Task<Result<void>> refinePlan(QString) override { co_return Result<void>(); }
    bool showProjectConsent(AgentProjectConsent) override { return true; }
    void lockProjectConsent(const QString&, bool) override {}
    std::optional<QString> activeSessionId() const override { return std::nullopt; }
    Task<Result<void>> newSession() override
    {
        ++newSessionCalls;
        co_return Result<void>();
    }
    Task<Result<void>> switchSession(QString) override { co_return Result<void>(); }

private:
    QString m_id;
    bool m_dormant;
};

} // namespace quorl::testing
