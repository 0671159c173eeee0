/*
 * Makes and converts the chat's records: names for enum values, changed copies of blocks, cards
 * and messages, ids for consent cards and the image test for attachments. The copyWith methods
 * leave their object untouched and return a new one, in which an absent optional argument keeps
 * the old value. New messages and new consent ids both take their time from agentNow.
 */
#include "agent_model/agent_chat_message.h"

#include "agent_model/agent_time.h"

#include "base/value_map.h"

#include <QDateTime>

namespace quorl {

QString agentMessageRoleName(AgentMessageRole role)
{
    switch (role) {
    case AgentMessageRole::user:
        return QStringLiteral("user");
    case AgentMessageRole::agent:
        return QStringLiteral("agent");
    case AgentMessageRole::system:
        return QStringLiteral("system");
    }
    // Reached only by a value outside the enum, which gets a null string. Without a default case,
    // compilers can warn when a new role has no name here.
    return {};
}

QString agentToolStatusName(AgentToolStatus status)
{
    switch (status) {
    case AgentToolStatus::running:
        return QStringLiteral("running");
    case AgentToolStatus::success:
        return QStringLiteral("success");
    case AgentToolStatus::error:
        return QStringLiteral("error");
    case AgentToolStatus::awaitingUser:
        return QStringLiteral("awaitingUser");
    case AgentToolStatus::needsApproval:
        return QStringLiteral("needsApproval");
    }
    return {};
}

// ---- Blocks

AgentTextBlock AgentTextBlock::copyWith(std::optional<QString> newText,
                                        std::optional<bool> newStreaming) const
{
    // Presence decides, not content: an empty text replaces the old one, while
    // copyWith(std::nullopt, false) ends streaming and keeps the text.
    return {id, newText ? std::move(*newText) : text, newStreaming.value_or(streaming)};
}

AgentThinkingBlock AgentThinkingBlock::copyWith(std::optional<QString> newText,
                                                std::optional<bool> newStreaming) const
{
    return {id, newText ? std::move(*newText) : text, newStreaming.value_or(streaming)};
}

AgentToolUseBlock AgentToolUseBlock::copyWith(AgentToolStatus newStatus,
                                              std::optional<AgentToolResultBlock> newResult) const
{
    AgentToolUseBlock copy = *this;
    copy.status = newStatus;
    // The status is replaced in any case, but a call without a result keeps the one already
    // stored, so a result cannot be removed this way.
    if (newResult)
        copy.result = std::move(newResult);
    return copy;
}

Value AgentToolUseBlock::normalizeInput(const Value& input)
{
    if (input.isMap())
        return input;
    // Null is wrapped too, as {"value": null}; the text "ls" becomes {"value": "ls"}.
    Value map = Value::map();
    map.toMap()->insert(Value(QStringLiteral("value")), input);
    return map;
}

const QString& blockId(const AgentMessageBlock& block)
{
    // The generic lambda needs an id member in each alternative of the variant, so a new block
    // type must have one. Its explicit return type avoids a copy: the reference points into the
    // block and is valid only as long as the block lives unchanged.
    return std::visit([](const auto& b) -> const QString& { return b.id; }, block);
}

// ---- Cards and attachments

AgentPlanProposal AgentPlanProposal::copyWith(QString newDecision) const
{
    return {plan, isCreate, std::move(newDecision)};
}

AgentProjectConsent AgentProjectConsent::copyWith(QString newDecision) const
{
    AgentProjectConsent copy = *this;
    copy.decision = std::move(newDecision);
    return copy;
}

QString AgentProjectConsent::newId()
{
    // The clock is read in milliseconds and scaled to microseconds: 1000 ms gives 1000000, which
    // is "lfls" in base 36, so the id is "pc_lfls".
    const std::int64_t micros = agentNow().toMSecsSinceEpoch() * 1000;
    return u"pc_" + QString::number(micros, 36);
}

bool AttachmentRef::isImage() const
{
    // A MIME type that is present settles the answer alone: "photo.png" with "text/plain" is not
    // an image.
    if (mime)
        return mime->startsWith(u"image/");
    static const QStringList extensions = {u".png"_qs,  u".jpg"_qs, u".jpeg"_qs, u".gif"_qs,
                                           u".webp"_qs, u".bmp"_qs, u".svg"_qs};
    const QString lower = path.toLower();
    for (const QString& extension : extensions) {
        if (lower.endsWith(extension))
            return true;
    }
    return false;
}

// ---- Messages

AgentChatMessage::AgentChatMessage(QString id, AgentMessageRole role, QString text)
    : id(std::move(id))
    , role(role)
    , text(std::move(text))
    , timestamp(agentNow())
{}

AgentChatMessage AgentChatMessage::copyWith(const AgentChatMessageChanges& changes) const
{
    AgentChatMessage copy = *this;
    if (changes.text)
        copy.text = *changes.text;
    if (changes.clarificationOptions)
        copy.clarificationOptions = changes.clarificationOptions;
    if (changes.clarificationAnswers)
        copy.clarificationAnswers = changes.clarificationAnswers;
    if (changes.clarificationTicks)
        copy.clarificationTicks = changes.clarificationTicks;
    if (changes.planProposal)
        copy.planProposal = changes.planProposal;
    if (changes.projectConsent)
        copy.projectConsent = changes.projectConsent;
    if (changes.clarificationAnswer)
        copy.clarificationAnswer = changes.clarificationAnswer;
    if (changes.clarificationMultiSelect)
        copy.clarificationMultiSelect = *changes.clarificationMultiSelect;
    if (changes.thinkingText)
        copy.thinkingText = changes.thinkingText;
    // Blocks and text are replaced independently and neither is rebuilt from the other, so a
    // caller that changes an agent turn's text blocks must pass the matching text as well. An
    // empty vector that is present removes the blocks.
    if (changes.blocks)
        copy.blocks = *changes.blocks;
    if (changes.agentModel)
        copy.agentModel = changes.agentModel;
    return copy;
}

} // namespace quorl
