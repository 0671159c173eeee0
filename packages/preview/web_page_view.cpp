/*
 * Shows a browser page as a texture and sends pointer and key input back to it. The browser is
 * started from inside layout, because its size is known only there; later layouts resize it.
 * Starting runs as a coroutine that can outlast the view, so it checks a lifetime watch before
 * touching the state. The screencast belongs to the state and is lent out through onScreencast,
 * which receives null before the object is destroyed.
 */
#include "preview/web_page_view.h"

#include "editor_ui/l10n/editor_localizations.h"
#include "preview/web_preview_frame.h"
#include "web_preview/web_page_screencast.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/painting/decoration.h"

#include "design_tokens/quorl_editor_theme.h"

#include "async/lifetime.h"
#include "async/subscription.h"

namespace quorl {
namespace {

using tk::ViewPtr;

class WebPageViewState final : public tk::State<WebPageView> {
public:
    void initState() override
    {
        m_focus = std::make_shared<tk::FocusNode>(tk::FocusNode::Options{
            .debugLabel = QStringLiteral("web-page"),
            .onKeyEvent = [this](tk::FocusNode& node, const tk::KeyEvent& event) {
                return onKey(node, event);
            }});
        // The ring depends on hasFocus(), so each change of focus needs a rebuild to draw or
        // remove it.
        m_focusListener = m_focus->addListener([this] {
            if (mounted())
                setState();
        });
    }

    void dispose() override
    {
        // The order matters: ending the lifetime first stops a start still under way from touching
        // this state, and whoever was lent the screencast is told to let go before it is
        // destroyed.
        m_lifetime.end();
        if (view().props().onScreencast)
            view().props().onScreencast(nullptr);
        m_screencast.reset();
        m_focusListener.cancel();
    }

    void didUpdateView(const tk::View&) override
    {
        // Only the mobile setting reaches a screencast that exists; openAddress is read just once
        // one is about to be made.
        if (m_screencast)
            m_screencast->setMobile(view().props().mobile);
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const tk::Color ring = QuorlEditorTheme::of(context).colors().borderFocus;
        // m_failed is never set back, so the notice stays for as long as this state lives.
        if (m_failed)
            return tk::make<tk::Center>(
                {.child = tk::make<tk::Text>({.data = WebPreviewSurface::runtimeMissingNotice(
                                                  EditorLocalizations::of(context).isRussian())})});
        return tk::make<tk::LayoutBuilder>(
            {.builder = [this, ring](tk::BuildContext&, const tk::BoxConstraints& constraints) -> ViewPtr {
                const int width = int(constraints.maxWidth);
                const int height = int(constraints.maxHeight);
                // Has to run before the test below, as it may create the screencast in this very
                // pass.
                follow(width, height);
                if (!m_screencast)
                    return tk::make<tk::SizedBox>({});
                // The ring is drawn over the page, so taking the focus does not resize it.
                return tk::make<tk::Focus>(
                    {.child = tk::make<tk::Listener>(
                         {.callbacks = pointerCallbacks(),
                          .behavior = tk::HitTestBehavior::opaque,
                          .child = tk::make<tk::DecoratedBox>(
                              {.decoration = focusRing(ring),
                               .position = tk::DecorationPosition::foreground,
                               .child = tk::make<tk::Texture>(
                                   {.textureId = m_screencast->image()})})}),
                     .focusNode = m_focus});
            }});
    }

private:
    // Starts the browser at the first size it is given, then follows the size.
    void follow(int width, int height)
    {
        // A collapsed panel neither starts the browser nor shrinks a running page to nothing.
        if (width <= 0 || height <= 0)
            return;
        if (m_screencast) {
            m_screencast->resize(width, height);
            return;
        }
        const std::optional<QString> address =
            view().props().openAddress ? view().props().openAddress() : std::nullopt;
        // Nothing is recorded here, so the next layout asks for the address again.
        if (!address)
            return;
        // Stored before the start has finished, so that a layout in the meantime resizes this one
        // instead of starting a second browser.
        m_screencast = std::make_unique<WebPageScreencast>();
        WebPageScreencast* screencast = m_screencast.get();
        // The receiver gets the screencast before it is running, and keeps it even if the start
        // then fails.
        if (view().props().onScreencast)
            view().props().onScreencast(screencast);
        // Everything is passed as a parameter because parameters are copied into the coroutine's
        // frame; captures would die with the lambda object, while the coroutine may still be
        // waiting.
        auto starting = [](WebPageViewState* self, WebPageScreencast* screencast, QString address,
                           int width, int height, bool mobile, LifetimeWatch alive) -> Task<> {
            auto running = screencast->start(address, width, height, mobile);
            const Result<void> started = co_await std::move(running);
            // The watch is asked first: once the state is gone, even self->mounted() would read
            // freed memory.
            if (alive.alive() && !started && self->mounted()) {
                qWarning().noquote() << u"[web-preview] "_qs + started.error().message;
                self->m_failed = true;
                // With a handler set, no rebuild is asked for here and the handler decides what
                // follows; otherwise the rebuild brings up the notice.
                if (const auto& failed = self->view().props().onFailed)
                    failed(started.error().message);
                else
                    self->setState();
            }
        };
        (void)starting(this, screencast, *address, width, height, view().props().mobile,
                       m_lifetime.watch());
    }

    tk::DecorationPtr focusRing(tk::Color color) const
    {
        // A null decoration draws nothing, while the widget tree keeps its shape whether or not
        // the page has the focus.
        if (!m_focus->hasFocus())
            return nullptr;
        return tk::BoxDecoration::make(
            {.border = tk::Border::all(tk::BorderSide{.color = color, .width = 2})});
    }

    // While the page has the focus its keys are the page's, Tab and Escape too (its fields and
    // dialogs need them); Ctrl+Tab and Ctrl+Shift+Tab take the focus on out of the page.
    tk::KeyEventResult onKey(tk::FocusNode& node, const tk::KeyEvent& event)
    {
        const bool control = event.modifiers & tk::kControlModifier;
        if (control && event.logical == tk::LogicalKeyboardKey::tab) {
            // Press and repeat move the focus. The release is swallowed as well, so the page does
            // not receive the end of a stroke it never saw begin.
            if (event.kind != tk::KeyEventKind::up)
                (void)((event.modifiers & tk::kShiftModifier) ? node.previousFocus()
                                                               : node.nextFocus());
            return tk::KeyEventResult::handled;
        }
        // Without a running browser, keys are left to the widgets around the page.
        if (!m_screencast || !m_screencast->running())
            return tk::KeyEventResult::ignored;
        return m_screencast->key(event) ? tk::KeyEventResult::handled
                                        : tk::KeyEventResult::ignored;
    }

    tk::PointerCallbacks pointerCallbacks()
    {
        // The callbacks hold the bare pointer. That works because build() asks for them only once
        // the screencast exists, and it is not replaced before dispose().
        WebPageScreencast* screencast = m_screencast.get();
        using Mouse = WebPageScreencast::Mouse;
        return {
            .onPointerDown = [this, screencast](const tk::PointerEvent& event) {
                // A click must take the focus itself, or the keys typed next would not reach the
                // page.
                m_focus->requestFocus();
                screencast->mouse(Mouse::pressed, event.localPosition.dx, event.localPosition.dy, 1);
            },
            .onPointerMove = [screencast](const tk::PointerEvent& event) {
                // Sends the same kind of event as a hover; the last argument tells them apart, 1
                // while dragging and 0 with no button held.
                screencast->mouse(Mouse::moved, event.localPosition.dx, event.localPosition.dy, 1);
            },
            .onPointerUp = [screencast](const tk::PointerEvent& event) {
                screencast->mouse(Mouse::released, event.localPosition.dx, event.localPosition.dy, 0);
            },
            .onPointerHover = [screencast](const tk::PointerEvent& event) {
                screencast->mouse(Mouse::moved, event.localPosition.dx, event.localPosition.dy, 0);
            },
            .onPointerSignal = [screencast](const tk::PointerEvent& event) {
                screencast->wheel(event.localPosition.dx, event.localPosition.dy,
                                  event.scrollDelta.dx, event.scrollDelta.dy);
            },
        };
    }

    std::unique_ptr<WebPageScreencast> m_screencast;
    tk::FocusNodePtr m_focus;
    Subscription m_focusListener;
    bool m_failed = false;
    LifetimeToken m_lifetime;
};

} // namespace

std::unique_ptr<tk::StateBase> WebPageView::createState() const
{
    return std::make_unique<WebPageViewState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::WebPageView)
