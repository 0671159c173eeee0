#pragma once

// The transcript: messages drawn newest-first from the bottom (offset 0 shows the newest), each
// a ChatMessageTile keyed by its id. A person's message is a bubble at the right; an agent's is
// its blocks: each run of tool calls as one activity line (or, once opened, its chips), a tool
// picture as a thumbnail, other blocks through the panel's BlockRendererRegistry. A finished run
// followed by the agent's answer leaves the transcript unless the message is opened. Engine
// thread only.

#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_cards.h"
#include "agent_chat/chat_message_rows.h"
#include "agent_chat/tool_views.h"

#include "agent_model/agent_chat_message.h"
#include "toolkit/widgets/component.h"

#include <QSet>

#include <memory>

#include <optional>

namespace tk {
class ScrollController;
}

namespace quorl {

class ChatMediaController;

class ChatMessageTile final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentChatMessage message{QString(), AgentMessageRole::agent, QString()};
        const BlockRendererRegistry* registry = nullptr;
        // Opened tool groups (by their first call's id) and messages (by id).
        QSet<QString> expanded{};
        ChatActionHandler onAction{};
        // What the message's cards call; none shows no cards.
        const ChatCardHandlers* cards = nullptr;
        // The chat's markup screen; empty: the native tile.
        QString markup{};
        // Drawn natively even with a screen (the newest message while a phase is reported).
        bool native = false;
        std::optional<ChatAuthorBrand> brand{};
        QString userLabel = u"You"_qs;
        // The active back-end's id, for the consent row.
        QString backendId{};
        // The media rows of a text block; none: no players.
        ChatMediaScanner media{};
        // Plays the native tile's media rows; none or not available: no players there.
        std::shared_ptr<ChatMediaController> mediaController{};
    };
    TK_VIEW_CLASS(ChatMessageTile)
    TK_VIEW_FACTORY(ChatMessageTile)
    explicit ChatMessageTile(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    std::vector<tk::ViewPtr> agentBody(tk::BuildContext& context) const;
    tk::ViewPtr buildNative(tk::BuildContext& context) const;
    std::vector<tk::ViewPtr> mediaPlayers(const QString& text) const;

    Props m_props;
};

class ChatMessageList final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentMessageList messages{};
        const BlockRendererRegistry* registry = nullptr;
        tk::ScrollController* scrollController = nullptr;
        QSet<QString> expanded{};
        ChatActionHandler onAction{};
        const ChatCardHandlers* cards = nullptr;
        QString markup{};
        // A phase is reported: the newest message is drawn natively.
        bool phaseActive = false;
        std::optional<ChatAuthorBrand> brand{};
        QString userLabel = u"You"_qs;
        QString backendId{};
        // Unique per list on screen: the tiles take window-wide keys in it, so a tile keeps its
        // own state (an opened thinking block, a card's choice) while newer messages push it
        // up. Empty: keys of the list's own, which a new message moves to other tiles.
        QString keyScope{};
        ChatMediaScanner media{};
        std::shared_ptr<ChatMediaController> mediaController{};
    };
    TK_VIEW_CLASS(ChatMessageList)
    TK_VIEW_FACTORY(ChatMessageList)
    explicit ChatMessageList(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The brand of a back-end's messages: "claude" and "deepseek" have one.
[[nodiscard]] std::optional<ChatAuthorBrand> chatAuthorBrandOf(const QString& backendId);

// The hint of an empty transcript, in English and in Russian.
inline constexpr char16_t kEmptyChatHint[] = u"Ask the agent to analyze or modify your QUORL code";
inline constexpr char16_t kEmptyChatHintRu[] = u"Попросите агента разобрать или изменить код QUORL";

} // namespace quorl
