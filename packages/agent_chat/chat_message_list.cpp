/*
 * Turns chat messages into a bottom-anchored list of tiles, each drawn either by the chat's markup
 * screen or by native views. The list hands every tile a copy of its own settings and picks the
 * one tile that must be native while a phase is reported. A tile with a markup screen passes its
 * message on as variables and keeps a native build as the fallback, so both routes can end in the
 * same native code. There an agent message is walked block by block: tool calls are held back
 * until the run ends, then drawn as one group ahead of whatever ended it. Nothing is stored
 * between builds; opened groups arrive from outside as ids, and taps go back out as action
 * strings.
 */
#include "agent_chat/chat_message_list.h"

#include "agent_chat/agent_status_view.h"

#include "agent_chat/chat_media_player.h"
#include "agent_chat/chat_message_surface.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/path_text.h"
#include "agent_chat/tool_naming.h"
#include "agent_chat/tool_result_image.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

tk::ViewPtr userBubble(const QuorlColors& colors, const AgentChatMessage& message)
{
    std::vector<tk::ViewPtr> rows;
    // An empty text adds no row, so a message that only carries attachments has no blank line
    // above them.
    if (!message.text.isEmpty())
        rows.push_back(tk::make<tk::SelectableText>(
            {.text = tk::TextSpan{.text = message.text},
             .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13.0}}));
    for (const AttachmentRef& attachment : message.attachments)
        rows.push_back(tk::make<tk::Text>(
            {.data = u"📎 "_qs + lastPathSegment(attachment.path),
             .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 11.0}}));
    return tk::make<tk::Align>({
        .alignment = tk::Alignment::centerRight(),
        .child = tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 8, 12, 8}),
            .decoration = tk::BoxDecoration::make(
                {.color = colors.primarySoft, .borderRadius = tk::BorderRadius::circular(10)}),
            .constraints = tk::BoxConstraints{.maxWidth = 520},
            .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{48, 6, 12, 6}),
            .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                           .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                           .children = std::move(rows)}),
        }),
    });
}

// A picture arrives in two shapes: inside the result attached to a tool call, or as a result block
// of its own. For a tool call, true also promises that its result is set, and agentBody
// dereferences it on that promise.
bool carriesImage(const AgentMessageBlock& block)
{
    if (const auto* use = std::get_if<AgentToolUseBlock>(&block))
        return use->result && use->result->imageBase64;
    if (const auto* result = std::get_if<AgentToolResultBlock>(&block))
        return bool(result->imageBase64);
    return false;
}

// Whether a text block with non-blank text stands at or after `from`.
bool answeredAfter(const std::vector<AgentMessageBlock>& blocks, std::size_t from)
{
    // Text that is still streaming counts as soon as it has a non-blank character. With `from`
    // equal to the block count the loop does not run and the answer is false.
    for (std::size_t i = from; i < blocks.size(); ++i)
        if (const auto* text = std::get_if<AgentTextBlock>(&blocks[i]);
            text && !text->text.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

// Makes one pass over the blocks, collecting neighbouring tool calls in `pending`. Every other
// kind of block, and every picture, flushes them first, so the views keep the order of the blocks.
std::vector<tk::ViewPtr> ChatMessageTile::agentBody(tk::BuildContext& context) const
{
    const AgentChatMessage& message = m_props.message;
    const bool messageExpanded = m_props.expanded.contains(message.id);
    std::vector<tk::ViewPtr> views;
    std::vector<AgentToolUseBlock> pending;
    // `index` is where the search for an answer starts, just past the run. For the blocks call A,
    // call B, text "Done", the text flushes at 2: the answer is found and A and B form one group.
    // The closing flush(3) then finds nothing pending.
    auto flush = [&](std::size_t index) {
        if (pending.empty())
            return;
        // A moved-from vector has no promised content, so the clear is what makes `pending` surely
        // empty for the next run.
        std::vector<AgentToolUseBlock> calls = std::move(pending);
        pending.clear();
        if (toolGroupSpent(answeredAfter(message.blocks, index), calls, messageExpanded))
            return;
        // Copied before `calls` is moved into a view. The first call's id names the whole group,
        // so later calls joining the run leave its key unchanged: with first id "t1" the key is
        // "chips-t1" and a tap sends "chat:tools:t1".
        const QString first = calls.front().id;
        const tk::KeyPtr key = tk::valueKey(Value(u"chips-"_qs + first));
        if (m_props.expanded.contains(first)) {
            views.push_back(tk::make<ToolChipsRow>(
                {.key = key, .calls = std::move(calls), .onAction = m_props.onAction}));
            return;
        }
        // The tap comes after this build has returned, so the closure holds its own copies of the
        // handler and the id and not a reference to the tile.
        const ChatActionHandler onAction = m_props.onAction;
        views.push_back(tk::make<ToolActivityLine>({
            .key = key,
            .calls = std::move(calls),
            .onTap =
                [onAction, first] {
                    if (onAction)
                        onAction(u"chat:tools:"_qs + first);
                },
            .onAction = onAction,
        }));
    };
    for (std::size_t i = 0; i < message.blocks.size(); ++i) {
        const AgentMessageBlock& block = message.blocks[i];
        if (carriesImage(block)) {
            // The call that made the picture does not join `pending`, so it splits a run: call A,
            // a picture call, call B give a group for A, the thumbnail, and a group for B.
            flush(i);
            const AgentToolResultBlock* result = nullptr;
            // The pointer leads into the message held by this tile, so it stays valid while the
            // view is made.
            if (const auto* use = std::get_if<AgentToolUseBlock>(&block))
                result = &*use->result;
            else
                result = &std::get<AgentToolResultBlock>(block);
            views.push_back(tk::make<tk::Padding>(
                {.key = tk::valueKey(Value(blockId(block))),
                 .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 12, 4}),
                 .child = toolResultImageView(*result, kToolImageThumbnail, true)}));
            continue;
        }
        if (const auto* use = std::get_if<AgentToolUseBlock>(&block)) {
            pending.push_back(*use);
            continue;
        }
        // This ends the run even when the registry then returns no view for the block. A separate
        // tool result without a picture also comes here.
        flush(i);
        if (m_props.registry)
            if (tk::ViewPtr view = m_props.registry->buildBlock(context, block))
                views.push_back(std::move(view));
        // A streaming text gets no players, so a path that is still being written is not looked
        // up. Once the text is finished, its players stand directly below it.
        if (const auto* text = std::get_if<AgentTextBlock>(&block); text && !text->streaming)
            for (tk::ViewPtr& player : mediaPlayers(text->text))
                views.push_back(std::move(player));
    }
    // Draws a run that closes the message. No block follows it, so it counts as unanswered.
    flush(message.blocks.size());
    return views;
}

// Availability is tested before the scanner is called, so a text is not scanned when nothing could
// play. Otherwise the scan runs again at each native build of the message.
std::vector<tk::ViewPtr> ChatMessageTile::mediaPlayers(const QString& text) const
{
    std::vector<tk::ViewPtr> players;
    if (!m_props.media || !m_props.mediaController || !m_props.mediaController->available())
        return players;
    for (const Value& row : m_props.media(text))
        if (tk::ViewPtr player = chatMediaRowPlayer(row, m_props.mediaController))
            players.push_back(std::move(player));
    return players;
}

std::optional<ChatAuthorBrand> chatAuthorBrandOf(const QString& backendId)
{
    // `rgb` must leave its top byte zero, because the alpha is OR-ed into it: 0xD97757 becomes
    // 0xFFD97757, opaque, and 0x29D97757, about 16 percent (41 of 255).
    auto brand = [](std::uint32_t rgb, const char16_t* initials, const char16_t* label) {
        return ChatAuthorBrand{.accent = chatColorText(0xFF000000u | rgb),
                               .accentSoft = chatColorText(0x29000000u | rgb),
                               .initials = QString::fromUtf16(initials),
                               .label = QString::fromUtf16(label)};
    };
    if (backendId == u"claude")
        return brand(0xD97757, u"Cl", u"Claude Code");
    if (backendId == u"deepseek")
        return brand(0x4D6BFE, u"DS", u"DeepSeek");
    // The ids are compared with case, so "Claude" ends here too, as does an empty id.
    return std::nullopt;
}

tk::ViewPtr ChatMessageTile::build(tk::BuildContext& context) const
{
    // `native` wins over a markup screen, which lets one tile leave the surface for a while and
    // return to it when the flag drops.
    if (m_props.markup.isEmpty() || m_props.native)
        return buildNative(context);
    const AgentChatMessage& message = m_props.message;
    auto variables = std::make_shared<std::vector<std::pair<QString, Value>>>();
    variables->emplace_back(u"msg"_qs,
                            chatMessageRow(message, m_props.expanded, m_props.media, m_props.backendId));
    variables->emplace_back(u"author"_qs, chatAuthorRow(message, m_props.brand, m_props.userLabel));
    // The transcript's own words follow the interface's language.
    variables->emplace_back(u"language"_qs, Value(EditorLocalizations::of(context).localeName()));
    // A copy of the tile for the fallback: the surface may outlive this build.
    auto self = std::make_shared<ChatMessageTile>(m_props);
    // With no action handler, every action from the surface reports false.
    return tk::make<ChatMessageSurface>({
        .markup = m_props.markup,
        .variables = std::move(variables),
        .fallback =
            [self](tk::BuildContext& fallbackContext) {
                // Calls buildNative and not build: the copy still has its markup and `native` off,
                // so build would make another surface. The copy shares the registry and cards as
                // plain pointers, so both must outlive the surface.
                return self->buildNative(fallbackContext);
            },
        .onAction = [onAction = m_props.onAction](
                        const QString& action) { return onAction && onAction(action); },
    });
}

tk::ViewPtr ChatMessageTile::buildNative(tk::BuildContext& context) const
{
    const AgentChatMessage& message = m_props.message;
    if (message.role == AgentMessageRole::user)
        return userBubble(chatColors(context), message);
    if (message.role == AgentMessageRole::system)
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 12, 4}),
             .child =
                 tk::make<tk::Text>({.data = message.text,
                                     .style = tk::TextStyle{.color = chatColors(context).textFaint,
                                                            .fontSize = 11.0}})});
    // Any role other than user and system is drawn as an agent message, and cards are added for
    // these alone, below the blocks.
    std::vector<tk::ViewPtr> blocks = agentBody(context);
    if (m_props.cards)
        for (tk::ViewPtr& card : messageCards(message, *m_props.cards))
            blocks.push_back(std::move(card));
    // An agent message with nothing to show yet takes no room.
    if (blocks.empty())
        return tk::SizedBox::shrink();
    // While the agent works on this message its height only grows, so the list does not jump
    // as blocks are replaced; it eases back to the content once the turn ends.
    return tk::make<StableHeight>(
        {.active = m_props.native,
         .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(blocks)})});
}

tk::ViewPtr ChatMessageList::build(tk::BuildContext& context) const
{
    if (m_props.messages.empty()) {
        const bool russian = EditorLocalizations::of(context).isRussian();
        return tk::make<tk::Center>(
            {.child = tk::make<tk::Text>(
                 {.data = QString::fromUtf16(russian ? kEmptyChatHintRu : kEmptyChatHint),
                  .style =
                      tk::TextStyle{.color = chatColors(context).textMuted, .fontSize = 13.0}})});
    }
    // The delegate calls the builder on its own schedule, so everything it needs is copied into
    // locals and captured by value. The registry and cards remain plain pointers and must live as
    // long as the delegate.
    const AgentMessageList messages = m_props.messages;
    const BlockRendererRegistry* registry = m_props.registry;
    const QSet<QString> expanded = m_props.expanded;
    const ChatActionHandler onAction = m_props.onAction;
    const ChatCardHandlers* cards = m_props.cards;
    const int count = int(messages.size());
    const QString markup = m_props.markup;
    const bool phaseActive = m_props.phaseActive;
    const std::optional<ChatAuthorBrand> brand = m_props.brand;
    const QString userLabel = m_props.userLabel;
    const QString backendId = m_props.backendId;
    const QString keyScope = m_props.keyScope;
    const ChatMediaScanner media = m_props.media;
    const std::shared_ptr<ChatMediaController> mediaController = m_props.mediaController;
    return tk::make<tk::ListView>({
        .options = {.reverse = true, .controller = m_props.scrollController},
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 8, 0, 8}),
        .delegate = tk::SliverChildDelegate::builderOf(
            [messages, registry, expanded, onAction, cards, count, markup, phaseActive, brand,
             userLabel, backendId, keyScope, media,
             mediaController](tk::BuildContext&, int index) -> tk::ViewPtr {
                // The list is reversed, so index 0 sits at the bottom and has to be the newest
                // message. With 5 messages, index 0 reads messages[4] and index 4 reads
                // messages[0].
                const AgentChatMessage& message = messages[std::size_t(count - 1 - index)];
                // Newest first: a new message moves every tile one place up, and a window-wide
                // key takes the tile's element (its state) along.
                const tk::KeyPtr key =
                    keyScope.isEmpty()
                        ? tk::valueKey(Value(message.id))
                        : tk::globalValueKey(u"chat-message/"_qs + keyScope + u'/' + message.id);
                // The tile gets the markup even when it is native, so once the phase ends the same
                // message can go to its screen. A message added during a phase takes index 0, and
                // the flag moves to it.
                return tk::make<ChatMessageTile>({.key = key,
                                                  .message = message,
                                                  .registry = registry,
                                                  .expanded = expanded,
                                                  .onAction = onAction,
                                                  .cards = cards,
                                                  .markup = markup,
                                                  .native = phaseActive && index == 0,
                                                  .brand = brand,
                                                  .userLabel = userLabel,
                                                  .backendId = backendId,
                                                  .media = media,
                                                  .mediaController = mediaController});
            },
            count),
    });
}

} // namespace quorl

// These stand outside the namespace, so the class names are written in full.
TK_DEFINE_VIEW_FACTORY(quorl::ChatMessageTile)
TK_DEFINE_VIEW_FACTORY(quorl::ChatMessageList)
