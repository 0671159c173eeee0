/*
 * Turns the blocks of an agent message into views, starting at BlockRendererRegistry::buildBlock,
 * which picks a view by the block's variant type. Text goes through the Markdown view, whose code
 * fences come back here as ChatCodeBlock, and that one holds a ChatCopyButton for the same code.
 * The state classes keep only what the props cannot tell: the caret's animation, the "copied" flag
 * with its timer, and whether thinking is open. They read the props afresh in each build, so
 * streamed text arrives simply as new props, while the key made from the block's id keeps the
 * state with its block.
 */
#include "agent_chat/chat_blocks.h"

#include "agent_chat/chat_pressable.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/tool_blocks.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/timer.h"
#include "render/builders/markdown/markdown_view.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/theme.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

namespace quorl {

namespace {

const QString kMonospace = QStringLiteral("DejaVu Sans Mono");
// Thinking is told apart by one colour of its own.
constexpr tk::Color kThinkingColor(0xFFB39DDB);

bool russian(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

// `h` is the space on the left and on the right, `v` the space above and below, each applied in
// full to both sides.
tk::ViewPtr pad(double h, double v, tk::ViewPtr child)
{
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{h, v, h, v}), .child = std::move(child)});
}

// ---- Text with its caret

class TextBlockState final : public tk::AnimatedState<TextBlockWidget> {
public:
    // The controller was made with this state as its ticker source, so the state gives up its
    // reference when it is disposed.
    void dispose() override { m_caret.reset(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        std::vector<tk::ViewPtr> children;
        children.push_back(tk::make<QuorlMarkdownWidget>({
            .text = props.text,
            .style = tk::TextStyle{.color = chatColors(context).textPrimary, .fontSize = 13.0},
            .linkColor = chatColors(context).primary,
            .selectable = true,
            .codeBlockBuilder =
                [](const QString& language, const QString& code) {
                    // The code is handed on as the Markdown view delivers it; ChatCodeBlock
                    // removes the trailing line break itself.
                    return tk::make<ChatCodeBlock>({.language = language, .code = code});
                },
        }));
        // The caret is a child of its own in the column, so it stands below the Markdown rather
        // than inside its last line, and it is gone with the first build after streaming ends.
        if (props.streaming) {
            ensureCaret();
            children.push_back(tk::make<tk::FadeTransition>({
                .key = tk::valueKey(Value(u"chat-caret"_qs)),
                .opacity = m_caret,
                .child = tk::make<tk::Text>(
                    {.data = u"▍"_qs,
                     .style = tk::TextStyle{.color = chatColors(context).primary}}),
            }));
        }
        return pad(12, 4,
                   tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                         .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                         .children = std::move(children)}));
    }

private:
    void ensureCaret()
    {
        // Streaming rebuilds this view again and again. Keeping the one controller lets the fade
        // run on evenly; a new one per build would restart it with each piece of text. Text that
        // never streams gets no controller at all.
        if (m_caret)
            return;
        m_caret = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = kChatCaretFade});
        // The last argument makes the animation run back and forth instead of jumping to its
        // start. One full blink is therefore two fades of 900 ms, 1800 ms in all.
        m_caret->repeat(std::nullopt, std::nullopt, true);
    }

    // Null until the first build with `streaming` set.
    tk::AnimationControllerPtr m_caret;
};

// ---- Copy button

class CopyButtonState final : public tk::State<ChatCopyButton> {
public:
    // The timer's callback holds `this`, so a pending one is cancelled before the state goes away.
    void dispose() override { m_reset.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const bool ru = russian(context);
        // Label and icon both follow m_copied, so they change together in one rebuild.
        const QString label = m_copied ? (ru ? u"Скопировано"_qs : u"Copied"_qs)
                                       : (ru ? u"Копировать"_qs : u"Copy"_qs);
        const QuorlColors& colors = chatColors(context);
        const tk::Color color = colors.textMuted;
        // Tab reaches it and Enter copies, as a click does.
        return chatPressable(
            colors, tk::valueKey(Value(u"chat-copy"_qs)),
            tk::make<tk::Padding>(
                {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(4, 2)),
                 .child = tk::make<tk::Row>({
                     .mainAxisSize = tk::MainAxisSize::min,
                     .children = {tk::make<tk::Icon>(
                                      {.icon = tk::IconData::material(
                                           m_copied ? u"check"_qs : u"content_copy"_qs),
                                       .size = 12.0,
                                       .color = color}),
                                  tk::make<tk::SizedBox>({.width = 4.0}),
                                  tk::make<tk::Text>(
                                      {.data = label,
                                       .style = tk::TextStyle{.color = color, .fontSize = 11.0}})},
                 })}),
            [this] { copy(); });
    }

private:
    void copy()
    {
        tk::Clipboard* clipboard = tk::Binding::current().clipboard();
        // Without a clipboard nothing was copied, so the button returns before it could say
        // "Copied".
        if (!clipboard)
            return;
        clipboard->setText(view().props().text);
        // setState needs a mounted state, hence the check before the flag is changed.
        if (!mounted())
            return;
        setState([this] { m_copied = true; });
        // Each press starts the wait anew. With presses at 0 and 1000 ms, the first timer is
        // cancelled and the label returns at 2500 ms; left running, it would reset the label at
        // 1500 ms, only 500 ms after the second press.
        m_reset.cancel();
        m_reset = Timer::singleShot(kChatCopiedFor, [this] {
            if (mounted())
                setState([this] { m_copied = false; });
        });
    }

    bool m_copied = false;
    Timer m_reset;
};

// ---- Thinking

class ThinkingState final : public tk::State<ThinkingBlockWidget> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        // Refers to the current props, so text and spinner follow the stream while m_expanded
        // stays as the person left it.
        const AgentThinkingBlock& block = view().props().block;
        std::vector<tk::ViewPtr> header{
            tk::make<tk::Icon>({.icon = tk::IconData::material(m_expanded ? u"expand_more"_qs
                                                                          : u"chevron_right"_qs),
                                .size = 14.0,
                                .color = kThinkingColor}),
            tk::make<tk::SizedBox>({.width = 4.0}),
            tk::make<tk::Text>({.data = u"Thinking"_qs,
                                .style = tk::TextStyle{.color = kThinkingColor, .fontSize = 12.0}}),
        };
        if (block.streaming) {
            header.push_back(tk::make<tk::SizedBox>({.width = 6.0}));
            header.push_back(
                tk::make<tk::SizedBox>({.width = 10.0,
                                        .height = 10.0,
                                        .child = tk::make<tk::CircularProgressIndicator>(
                                            {.color = kThinkingColor, .strokeWidth = 1.5})}));
        }
        const QString summary = thinkingSummary(block.text);
        // The summary shows only while collapsed, since the open block has the full text below.
        // Text that trims to nothing adds neither the gap nor an empty label.
        if (!m_expanded && !summary.isEmpty()) {
            header.push_back(tk::make<tk::SizedBox>({.width = 8.0}));
            // Flexible limits the summary to the width left in the row; without it the text would
            // be laid out at its full width and overflow instead of ending in an ellipsis.
            header.push_back(tk::make<tk::Flexible>(
                {.child = tk::make<tk::Text>({
                     .data = summary,
                     .style = tk::TextStyle{.color = kThinkingColor,
                                            .fontSize = 12.0,
                                            .fontStyle = tk::FontStyle::italic},
                     .overflow = tk::TextOverflow::ellipsis,
                     .maxLines = 1,
                 })}));
        }
        std::vector<tk::ViewPtr> rows{tk::make<tk::Row>({.children = std::move(header)})};
        if (m_expanded) {
            rows.push_back(tk::make<tk::SizedBox>({.height = 4.0}));
            rows.push_back(tk::make<tk::SelectableText>(
                {.text = tk::TextSpan{.text = block.text},
                 .style = tk::TextStyle{.color = kThinkingColor,
                                        .fontSize = 12.0,
                                        .fontStyle = tk::FontStyle::italic}}));
        }
        // The detector wraps the whole box, so a tap on the header or the padding toggles it.
        // Opaque hit testing makes the empty areas count too.
        return pad(12, 4,
                   tk::make<tk::GestureDetector>({
                       .child = tk::make<tk::Container>({
                           .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{8, 6, 8, 6}),
                           .decoration = tk::BoxDecoration::make(
                               {.color = kThinkingColor.withOpacity(0.06),
                                .borderRadius = tk::BorderRadius::circular(6)}),
                           .child = tk::make<tk::Column>(
                               {.mainAxisSize = tk::MainAxisSize::min,
                                .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                .children = std::move(rows)}),
                       }),
                       .behavior = tk::HitTestBehavior::opaque,
                       .onTap = [this] { setState([this] { m_expanded = !m_expanded; }); },
                   }));
    }

private:
    // Starts collapsed and outlives rebuilds, as buildBlock keys the view by the block's id.
    bool m_expanded = false;
};

} // namespace

// The text is cut first and trimmed afterwards, so the result can be shorter than the limit, while
// the ellipsis depends on the original length alone. An 81-character text whose 80th character is
// a space gives 79 characters and "…"; one of exactly 80 gets no ellipsis.
QString thinkingSummary(const QString& text)
{
    const bool longer = text.size() > kThinkingSummaryChars;
    QString shown = text.left(kThinkingSummaryChars);
    shown.replace(u'\n', u' ');
    shown = shown.trimmed();
    return longer ? shown + u"…"_qs : shown;
}

// Just one line break goes: "a\n\n" becomes "a\n", so a blank line that belongs to the code is
// kept. Empty code stays empty.
QString codeOfFence(const QString& code)
{
    return code.endsWith(u'\n') ? code.chopped(1) : code;
}

std::unique_ptr<tk::StateBase> TextBlockWidget::createState() const
{
    return std::make_unique<TextBlockState>();
}

std::unique_ptr<tk::StateBase> ChatCopyButton::createState() const
{
    return std::make_unique<CopyButtonState>();
}

std::unique_ptr<tk::StateBase> ThinkingBlockWidget::createState() const
{
    return std::make_unique<ThinkingState>();
}

namespace {

// The code coloured by the host's highlighter (markup code only), on the chat's own background;
// plain where the host has none or the language is another.
tk::TextSpan codeSpan(tk::BuildContext& context, const QString& language, const QString& code)
{
    const CodeHighlighterHook& highlighter = QuorlRegister::hooks().codeHighlighter;
    const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
    // A missing hook and a hook that declines the language both end as nullopt, so one check below
    // covers the two cases.
    const std::optional<QuorlHighlightedCode> highlighted =
        highlighter ? highlighter(language, code, dark) : std::nullopt;
    if (!highlighted)
        return tk::TextSpan{.text = code};
    // The root has neither text nor style and only gathers the runs. Runs without a colour take
    // the style of the surrounding SelectableText. The runs must add up to `code`, because the
    // copy button copies `code` and not the runs.
    tk::TextSpan root;
    for (const QuorlCodeRun& run : highlighted->runs) {
        tk::TextSpan piece{.text = run.text};
        if (run.color)
            piece.style = tk::TextStyle{.color = tk::Color(*run.color)};
        root.children.push_back(std::move(piece));
    }
    return root;
}

} // namespace

tk::ViewPtr ChatCodeBlock::build(tk::BuildContext& context) const
{
    // Stripped once and used for both the copy button and the body, so what is copied matches what
    // was given to be shown.
    const QString code = codeOfFence(m_props.code);
    const QuorlColors& c = chatColors(context);
    tk::ViewPtr header = tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 6, 8, 2}),
         .child = tk::make<tk::Row>({
             .children = {tk::make<tk::Expanded>(
                              {.child = tk::make<tk::Text>(
                                   {.data = m_props.language.isEmpty() ? u"code"_qs
                                                                       : m_props.language,
                                    .style = tk::TextStyle{.color = c.textMuted,
                                                           .fontFamily = kMonospace,
                                                           .fontSize = 11.0}})}),
                          tk::make<ChatCopyButton>({.text = code})},
         })});
    // Sideways scrolling gives the text unlimited width, so long code lines keep their length
    // instead of wrapping.
    tk::ViewPtr body = tk::make<tk::SingleChildScrollView>({
        .options = {.scrollDirection = tk::Axis::horizontal},
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(12)),
        .child = tk::make<tk::SelectableText>({.text = codeSpan(context, m_props.language, code),
                                               .style = tk::TextStyle{.color = c.textPrimary,
                                                                      .fontFamily = kMonospace,
                                                                      .fontSize = 12.0,
                                                                      .height = 1.5}}),
    });
    // The infinite width makes the block fill the line; the text block's column aligns its
    // children to the start and would otherwise leave it as wide as its content. Clipping keeps
    // the header and the scrolled code inside the rounded corners.
    return pad(
        0, 6,
        tk::make<tk::Container>({
            .key = tk::valueKey(Value(u"chat-code"_qs)),
            .decoration = tk::BoxDecoration::make(
                {.color = c.backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = c.border}),
                 .borderRadius = tk::BorderRadius::circular(8)}),
            .width = tk::kInfinity,
            .clipBehavior = tk::Clip::antiAlias,
            .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                           .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                           .children = {header, body}}),
        }));
}

BlockRendererRegistry::BlockRendererRegistry(std::map<QString, ToolRenderer> tools,
                                             ToolRenderer fallback)
    : m_tools(std::move(tools))
    , m_fallback(std::move(fallback))
{}

// The variant is tried type by type, and a tool call looks for its renderer in three steps: the
// entry for its name, then the fallback, then a plain line with the name. The result may be null,
// so callers must check it before adding it to a list of children.
tk::ViewPtr BlockRendererRegistry::buildBlock(tk::BuildContext& context,
                                              const AgentMessageBlock& block) const
{
    // The id ties the view to its block: when blocks are added before it, an opened thinking block
    // stays open and a caret keeps its phase.
    const tk::KeyPtr key = tk::valueKey(Value(blockId(block)));
    if (const auto* text = std::get_if<AgentTextBlock>(&block))
        return tk::make<TextBlockWidget>(
            {.key = key, .text = text->text, .streaming = text->streaming});
    if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block))
        return tk::make<ThinkingBlockWidget>({.key = key, .block = *thinking});
    if (const auto* use = std::get_if<AgentToolUseBlock>(&block)) {
        const auto found = m_tools.find(use->name);
        // The renderer's view is returned as it is, without the key made above. Entries must hold
        // a callable function, since only the fallback is checked for being empty.
        if (found != m_tools.end())
            return found->second(context, *use);
        if (m_fallback)
            return m_fallback(context, *use);
        // The generic tool view and the result views come with the tool cards.
        return pad(
            12, 2,
            tk::make<tk::Text>({.key = key,
                                .data = u"⚙ "_qs + use->name,
                                .style = tk::TextStyle{.color = chatColors(context).textMuted,
                                                       .fontSize = 12.0}}));
    }
    // orphanResultBlock is not passed the key, so a KeyedSubtree around its view carries it.
    if (const auto* result = std::get_if<AgentToolResultBlock>(&block))
        return tk::make<tk::KeyedSubtree>(
            {.key = key, .child = orphanResultBlock(chatColors(context), *result)});
    return nullptr;
}

} // namespace quorl

// These lines pair with the TK_VIEW_FACTORY lines in the header, and the names are qualified
// because they stand outside the namespace.
TK_DEFINE_VIEW_FACTORY(quorl::TextBlockWidget)
TK_DEFINE_VIEW_FACTORY(quorl::ChatCodeBlock)
TK_DEFINE_VIEW_FACTORY(quorl::ChatCopyButton)
TK_DEFINE_VIEW_FACTORY(quorl::ThinkingBlockWidget)
