/*
 * Draws the chat composer from a chrome screen and catches paste shortcuts around chat content.
 * The surface holds no state: it passes its props to ChromeSurface, together with a closure that
 * builds the fallback column. The paste scope does hold state, because its clipboard read is a
 * coroutine that can still be waiting when the widget is disposed. A lifetime token and a mounted
 * check stand between that wait and any use of the widget's props.
 */
#include "agent_chat/chat_composer_surface.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/pasteboard_file.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "async/lifetime.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// The warning line of a composer screen that cannot be shown.
tk::ViewPtr fallbackLine(tk::BuildContext& context, bool russian)
{
    const QuorlColors& colors = chatColors(context);
    const char16_t* text = russian ? kChatComposerFallbackTextRu : kChatComposerFallbackText;
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(12)),
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::Icon>(
                      {.icon = chat_glyphs::warning(), .size = 14.0, .color = colors.warning}),
                  tk::make<tk::SizedBox>({.width = 8}),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Text>({
                           .data = QString::fromUtf16(text),
                           .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 12.0},
                       })}),
              }})});
}

class ChatPasteScopeState final : public tk::State<ChatPasteScope> {
public:
    // Ending the token makes a read still in flight come back empty, so pasteIntoChat stops before
    // it touches the view.
    void dispose() override { m_lifetime.end(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The shortcut callback does not wait for the paste; the file or text arrives once the
        // clipboard read finishes.
        const auto paste = [this] { (void)pasteIntoChat(); };
        using Modifiers = tk::SingleActivator::Modifiers;
        return tk::make<tk::CallbackShortcuts>({
            .bindings = {{tk::SingleActivator(std::uint64_t(u'v'), Modifiers{.control = true}),
                          paste},
                         {tk::SingleActivator(std::uint64_t(u'v'), Modifiers{.meta = true}),
                          paste}},
            .child = view().props().child,
        });
    }

private:
    Task<> pasteIntoChat()
    {
        const LifetimeWatch alive = m_lifetime.watch();
        auto reading = alive.guard(fileFromClipboard());
        // The outer optional is empty when the lifetime ended during the read, the inner one when
        // the clipboard held no file.
        const std::optional<std::optional<QString>> file = co_await std::move(reading);
        if (!file || !mounted())
            co_return;
        // A file ends the paste even when no onFile is set; its path is not pasted as text.
        if (*file) {
            if (view().props().onFile)
                view().props().onFile(**file);
            co_return;
        }
        // No file: the focused field takes the text, as the plain paste key would have.
        tk::FocusNode* focused = tk::Binding::current().focusManager().primaryFocus();
        // Focus is looked up after the wait, so the text goes to the field focused now, not at the
        // key press. With no focused node, or one without a context, nothing is pasted.
        if (focused && focused->context())
            (void)tk::Actions::invoke(*focused->context(), tk::PasteTextIntent());
    }

    LifetimeToken m_lifetime;
};

} // namespace

tk::ViewPtr ChatComposerSurface::build(tk::BuildContext&) const
{
    // The fallback closure keeps its own copy of the props, since it can be called after this view
    // object has been replaced.
    const Props props = m_props;
    return tk::make<ChromeSurface>({
        .load = props.load,
        .fallback =
            [props](tk::BuildContext& context) {
                std::vector<tk::ViewPtr> column{fallbackLine(context, props.russian)};
                // Without a native composer the column holds the warning line alone.
                if (props.nativeComposer)
                    column.push_back(props.nativeComposer(context));
                return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                             .children = std::move(column)});
            },
        .path = QString::fromUtf16(kChatComposerScreenPath),
        .importLoader = props.importLoader,
        .variables = {{u"language"_qs, Value(props.russian ? u"ru"_qs : u"en"_qs)}},
        .onAction = props.onAction,
    });
}

std::unique_ptr<tk::StateBase> ChatPasteScope::createState() const
{
    return std::make_unique<ChatPasteScopeState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatComposerSurface)
TK_DEFINE_VIEW_FACTORY(quorl::ChatPasteScope)
