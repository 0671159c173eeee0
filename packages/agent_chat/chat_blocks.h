#pragma once

// The views of an agent message's prose blocks: text as Markdown with a blinking caret while it
// streams (code fences drawn by the chat's own code block with a copy button), and thinking as a
// one-line summary that a tap opens to the full reasoning. BlockRendererRegistry turns a block
// into its view. Built and used on the engine's thread.

#include "agent_model/agent_chat_message.h"
#include "base/value.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <map>

namespace quorl {

// How long "Copied" shows after the last press.
inline constexpr Duration kChatCopiedFor = Duration::fromMilliseconds(1500);
// One direction of the caret's fade.
inline constexpr Duration kChatCaretFade = Duration::fromMilliseconds(900);
inline constexpr int kThinkingSummaryChars = 80;

// The collapsed thinking line: the first 80 characters with line breaks as spaces, trimmed, and
// "…" when there was more.
[[nodiscard]] QString thinkingSummary(const QString& text);
// The code of a fence as shown and copied: one trailing line break removed.
[[nodiscard]] QString codeOfFence(const QString& code);

class TextBlockWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString text{};
        bool streaming = false;
    };
    TK_VIEW_CLASS(TextBlockWidget)
    TK_VIEW_FACTORY(TextBlockWidget)
    explicit TextBlockWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A fenced code block: a header with the language (or "code") and a copy button, then the code
// as selectable monospace text that scrolls sideways.
class ChatCodeBlock final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString language{};
        QString code{};
    };
    TK_VIEW_CLASS(ChatCodeBlock)
    TK_VIEW_FACTORY(ChatCodeBlock)
    explicit ChatCodeBlock(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// "Copy"; after a press "Copied" for 1500 ms after the last press.
class ChatCopyButton final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString text{};
    };
    TK_VIEW_CLASS(ChatCopyButton)
    TK_VIEW_FACTORY(ChatCopyButton)
    explicit ChatCopyButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ThinkingBlockWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentThinkingBlock block{};
    };
    TK_VIEW_CLASS(ThinkingBlockWidget)
    TK_VIEW_FACTORY(ThinkingBlockWidget)
    explicit ThinkingBlockWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Block views by kind; tool calls by tool name, with a generic view for names it lacks.
// Immutable once made; one per panel.
class BlockRendererRegistry {
public:
    using ToolRenderer = std::function<tk::ViewPtr(tk::BuildContext&, const AgentToolUseBlock&)>;

    // `fallback` builds the calls no entry of `tools` names; none shows the tool's name.
    explicit BlockRendererRegistry(std::map<QString, ToolRenderer> tools = {},
                                   ToolRenderer fallback = {});

    // None for a block kind it has no view for. Keyed by the block's id, so a view's state stays
    // with its block.
    [[nodiscard]] tk::ViewPtr buildBlock(tk::BuildContext& context,
                                         const AgentMessageBlock& block) const;

private:
    std::map<QString, ToolRenderer> m_tools;
    ToolRenderer m_fallback;
};

} // namespace quorl
