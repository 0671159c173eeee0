#pragma once

// The chat records every agent back-end produces and the chat panel shows: messages with their
// content blocks, plan and project-consent cards, and attachments. Plain immutable values: a
// change is a new record, usually made with copyWith(), that replaces the old one in the list.

#include "agent_model/ask_question.h"
#include "agent_model/persistent_list.h"

#include "base/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace quorl {

enum class AgentMessageRole { user, agent, system };
enum class AgentToolStatus { running, success, error, awaitingUser, needsApproval };

[[nodiscard]] QString agentMessageRoleName(AgentMessageRole role);
[[nodiscard]] QString agentToolStatusName(AgentToolStatus status);

// ---- Content blocks of an agent turn. Every block has an id, unique within the message list.

struct AgentTextBlock {
    QString id;
    QString text;
    // True while text is still arriving.
    bool streaming = false;

    [[nodiscard]] AgentTextBlock copyWith(std::optional<QString> text,
                                          std::optional<bool> streaming = std::nullopt) const;
};

struct AgentThinkingBlock {
    QString id;
    QString text;
    bool streaming = false;

    [[nodiscard]] AgentThinkingBlock copyWith(std::optional<QString> text,
                                              std::optional<bool> streaming = std::nullopt) const;
};

struct AgentToolResultBlock {
    QString id;
    // The tool's textual result.
    QString content;
    bool isError = false;
    // One image the tool returned: standard Base64 of the image file's bytes.
    std::optional<QString> imageBase64;
};

struct AgentToolUseBlock {
    QString id;
    // The call's id in the agent's own protocol.
    QString toolUseId;
    QString name;
    // Always a map (see normalizeInput).
    Value input;
    AgentToolStatus status = AgentToolStatus::running;
    std::optional<AgentToolResultBlock> result;

    [[nodiscard]] AgentToolUseBlock copyWith(AgentToolStatus status,
                                             std::optional<AgentToolResultBlock> result = {}) const;
    // A tool call's input as stored: a map as it is, anything else as {"value": input}.
    [[nodiscard]] static Value normalizeInput(const Value& input);
};

using AgentMessageBlock =
    std::variant<AgentTextBlock, AgentThinkingBlock, AgentToolUseBlock, AgentToolResultBlock>;

[[nodiscard]] const QString& blockId(const AgentMessageBlock& block);

// ---- Cards and attachments

struct AgentPlanProposal {
    // The proposed plan, in Markdown.
    QString plan;
    // Approving it creates a new project (the back-end has no open project).
    bool isCreate = false;
    // "approved" or "refined" once decided.
    std::optional<QString> decision;

    [[nodiscard]] AgentPlanProposal copyWith(QString decision) const;
};

struct AgentProjectConsent {
    // "pc_" + the current time in microseconds since the epoch, in base 36 (newId()).
    QString id;
    // "create", "open", "download", "push", "pull" or "clone".
    QString action;
    // The target folder.
    QString path;
    std::optional<QString> name;
    // The template to create the project from (`template` in the records' own terms).
    std::optional<QString> templateName;
    // "approved" or "declined" once decided.
    std::optional<QString> decision;

    [[nodiscard]] AgentProjectConsent copyWith(QString decision) const;
    [[nodiscard]] static QString newId();
};

struct AttachmentRef {
    QString path;
    std::optional<QString> mime;

    // By the MIME type when there is one, else by the file extension.
    [[nodiscard]] bool isImage() const;
    friend bool operator==(const AttachmentRef&, const AttachmentRef&) = default;
};

// ---- Messages

// The fields copyWith() may replace; an absent field keeps the old value.
struct AgentChatMessageChanges {
    std::optional<QString> text{};
    std::optional<QStringList> clarificationOptions{};
    std::optional<QStringList> clarificationAnswers{};
    std::optional<QStringList> clarificationTicks{};
    std::optional<AgentPlanProposal> planProposal{};
    std::optional<AgentProjectConsent> projectConsent{};
    std::optional<QString> clarificationAnswer{};
    std::optional<bool> clarificationMultiSelect{};
    std::optional<QString> thinkingText{};
    std::optional<std::vector<AgentMessageBlock>> blocks{};
    std::optional<QString> agentModel{};
};

struct AgentChatMessage {
    // Unique within the session; made by the back-end.
    QString id;
    AgentMessageRole role = AgentMessageRole::agent;
    // The plain text (for an agent turn: its text blocks' text, in order).
    QString text;
    // The options of a single picker question, shown as buttons.
    std::optional<QStringList> clarificationOptions;
    // The questions of an ask card.
    std::optional<std::vector<AskQuestion>> clarificationQuestions;
    // Answers so far on a multi-step ask card, in question order.
    std::optional<QStringList> clarificationAnswers;
    // Options ticked on the open step of a multi-select question.
    std::optional<QStringList> clarificationTicks;
    std::optional<AgentPlanProposal> planProposal;
    std::optional<AgentProjectConsent> projectConsent;
    // The card's final answer; once set the card is locked.
    std::optional<QString> clarificationAnswer;
    bool clarificationMultiSelect = false;
    QDateTime timestamp;
    std::optional<QString> thinkingText;
    std::vector<AgentMessageBlock> blocks;
    // The sub-model that produced an agent message.
    std::optional<QString> agentRole;
    // The model that answered.
    std::optional<QString> agentModel;
    std::vector<AttachmentRef> attachments;

    // A message made now (timestamp from the current engine's clock), with no blocks or
    // attachments.
    AgentChatMessage(QString id, AgentMessageRole role, QString text);

    // Replaces what `changes` holds; keeps id, role, clarificationQuestions, timestamp,
    // agentRole and attachments always. It cannot clear a field.
    [[nodiscard]] AgentChatMessage copyWith(const AgentChatMessageChanges& changes) const;
};

// A conversation as the back-ends publish it: each snapshot shares all unchanged messages with
// the one before.
using AgentMessageList = PersistentList<AgentChatMessage>;

} // namespace quorl
