#pragma once

// The rows a chat message's markup screen ("chrome/chat_message.quorl") draws from: plain maps of
// texts, numbers, booleans, nulls and lists, every key always present, built anew from one
// AgentChatMessage on every rebuild. `msg` is the message row (chatMessageRow), `author` the
// author row (chatAuthorRow). Consecutive tool calls become one "tools" row of chips; a finished
// group followed by the agent's answer is `hidden` (toolGroupSpent). Image keys are
// "chat-image/" + a result id or "att-" + message id + "-" + index; the chat image store
// resolves them. Pure functions.

#include "agent_model/agent_chat_message.h"

#include "base/value.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// The media rows of a text (links to pictures and videos it names); none: no media.
using ChatMediaScanner = std::function<ValueList(const QString& text)>;

inline constexpr char16_t kChatImagePrefix[] = u"chat-image/";

struct ChatAuthorBrand {
    // "#AARRGGBB" texts.
    QString accent;
    QString accentSoft;
    QString initials;
    QString label;
};

// `backendId`: the active back-end's id, which the consent row names.
[[nodiscard]] Value chatMessageRow(const AgentChatMessage& message, const QSet<QString>& expanded,
                                   const ChatMediaScanner& media, const QString& backendId = {});

[[nodiscard]] Value chatAuthorRow(const AgentChatMessage& message,
                                  const std::optional<ChatAuthorBrand>& brand,
                                  const QString& userLabel);

// One text, thinking or stand-alone result block; a tool call gives an empty map.
[[nodiscard]] Value chatBlockRow(const AgentMessageBlock& block, const QSet<QString>& expanded,
                                 const ChatMediaScanner& media);

// "claude-opus-4-1-20250805" -> "Opus 4.1"; ids of other families stay as they are.
[[nodiscard]] QString chatModelLabel(const QString& modelId);

// The display name of a sub-model role: "brain" -> "Brain", "" -> "AI".
[[nodiscard]] QString micromodelLabel(const QString& agentRole);

// The first line of a text with white space runs made one space, past blank lines.
[[nodiscard]] QString chatFirstLine(const QString& text);

// A colour as "#AARRGGBB" in upper-case hex.
[[nodiscard]] QString chatColorText(std::uint32_t argb);

// The image key of attachment `index` of message `messageId`.
[[nodiscard]] QString chatAttachmentImageKey(const QString& messageId, std::size_t index);

} // namespace quorl
