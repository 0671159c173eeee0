/*
 * Chooses how a guest is shown from the state of its engine, then keeps that engine in step with
 * the layout. Free functions do the work that needs no view: choice of surface, pixel rectangle,
 * key translation. The view state builds the guest's picture once and reuses it; a run of the
 * layout builder queues a step for after the frame, which measures the render box and sends place,
 * size and visibility where they differ from what was last sent. Input goes the other way, from
 * pointer and focus callbacks to the engine. Work that runs later checks that the view is still
 * mounted first.
 */
#include "guest_view/guest_view_view.h"

#include "toolkit/foundation/matrix4.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

#include "async/subscription.h"
#include "engine/timer.h"

#include <cmath>

namespace quorl {

using tk::make;
using Keys = tk::LogicalKeyboardKey;

EmbeddedSurface embeddedSurfaceOf(const GuestViewEngine& engine)
{
    // A native child wins even when the engine also has a texture id. This function does not
    // return platformView, although buildSurface() handles it.
    if (engine.nativeChild())
        return EmbeddedSurface::nativeChild;
    if (!engine.textureId())
        return EmbeddedSurface::unsupported;
    return EmbeddedSurface::texture;
}

GuestWindowRect guestWindowRect(tk::Size size, tk::Offset offset, double devicePixelRatio)
{
    // Zero, negative, NaN and infinite ratios all fall back to 1, so the products below keep a
    // usable scale.
    const double ratio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Converting a double outside the range of int is undefined in C++, so the value is clamped
    // first; NaN and infinity become 0.
    const auto whole = [](double value) {
        return std::isfinite(value) ? int(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
    };
    // The edges are rounded, not the size, so the pixel rectangle covers the logical one wherever
    // it starts. With offset (10.5, 20), size 100 x 50 and ratio 1.25, the left edge 13.125
    // becomes 13 and the right edge 138.125 becomes 139, giving a width of 126; top 25 and bottom
    // 87.5, rounded to 88, give a height of 63.
    const int x = whole(std::floor(offset.dx * ratio));
    const int y = whole(std::floor(offset.dy * ratio));
    const int right = whole(std::ceil((offset.dx + size.width) * ratio));
    const int bottom = whole(std::ceil((offset.dy + size.height) * ratio));
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

bool guestShouldBeVisible(bool hidden, const GuestWindowRect& rect)
{
    // An empty rectangle counts as hidden, so a collapsed layout hides the guest's window without
    // the caller setting `hidden`.
    return !hidden && rect.widthPx > 0 && rect.heightPx > 0;
}

int windowsVirtualKey(std::uint64_t logical, std::uint64_t physical)
{
    struct Row {
        std::uint64_t key;
        int code;
    };
    // Keys whose code does not follow from a formula. Both Enter keys share code 13, so the guest
    // cannot tell them apart by code.
    static const Row kTable[] = {
        {Keys::backspace, 8},
        {Keys::tab, 9},
        {Keys::enter, 13},
        {Keys::numpadEnter, 13},
        {tk::platformKey(Qt::Key_CapsLock), 20},
        {Keys::escape, 27},
        {Keys::pageUp, 33},
        {Keys::pageDown, 34},
        {Keys::end, 35},
        {Keys::home, 36},
        {Keys::arrowLeft, 37},
        {Keys::arrowUp, 38},
        {Keys::arrowRight, 39},
        {Keys::arrowDown, 40},
        {Keys::insert, 45},
        {Keys::del, 46},
    };
    for (const Row& row : kTable)
        if (row.key == logical)
            return row.code;
    // The logical key is the same for both sides, so the physical key decides. Any physical value
    // but the right-hand one, including the default 0, gives the left code: Shift alone yields
    // 160.
    if (logical == Keys::shift)
        return physical == tk::kUsbRightShift ? 161 : 160;
    if (logical == Keys::control)
        return physical == tk::kUsbRightControl ? 163 : 162;
    if (logical == Keys::alt)
        return physical == tk::kUsbRightAlt ? 165 : 164;
    // F1 to F12 have consecutive codes: F1 is 111 + 1 = 112 and F12 is 123. Higher function keys
    // fall through to 0.
    for (int n = 1; n <= 12; ++n)
        if (logical == Keys::function(n))
            return 111 + n;
    return 0;
}

std::optional<RelayedKey> relayedKeyOf(const tk::KeyEvent& event)
{
    // F6 and Shift+F6 move the focus between the window's panes: the guest never takes them, or
    // the keyboard could not leave the preview.
    if (event.logical == tk::LogicalKeyboardKey::function(6))
        return std::nullopt;
    // Any kind of event other than a release is sent as "down".
    const bool down = event.kind != tk::KeyEventKind::up;
    // Shift is left out on purpose of the test: Shift with a letter still types a character, while
    // Control, Alt or Meta turn the key into a shortcut.
    const bool modifierActive =
        event.modifiers & (tk::kControlModifier | tk::kAltModifier | tk::kMetaModifier);
    RelayedKey key{down ? u"down"_qs : u"up"_qs, windowsVirtualKey(event.logical, event.physical),
                   std::nullopt};
    // Only keys without a code of their own get here, so Enter or Tab travels as a code and its
    // character is not sent as well.
    if (key.virtualKey == 0) {
        // A character key's label is its upper-case character ("C" for Ctrl+C).
        const bool printable = event.logical < 0x110000 && event.logical > 0x20;
        const QString label =
            printable
                ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&event.logical), 1).toUpper()
                : QString();
        if (modifierActive) {
            // The single UTF-16 unit of the label becomes the code: Ctrl+C has the label "C" and
            // sends 67. Labels of another length, such as a character outside the basic plane or
            // one whose upper case is two letters, leave the code at 0.
            if (label.size() == 1)
                key.virtualKey = label.at(0).unicode();
        } else if (down && !event.character.isEmpty()) {
            // Typed text travels with the press only. The release of a plain character key has
            // neither code nor character, so it ends in the nullopt below.
            key.character = event.character;
        }
    }
    if (key.virtualKey == 0 && !key.character)
        return std::nullopt;
    return key;
}

namespace {

class GuestViewViewState final : public tk::State<GuestViewView> {
public:
    void initState() override
    {
        // The node must exist before the listener is added to it, and the props must hold a
        // non-null engine, since follow() uses it at once.
        m_focusNode =
            std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"guest view"_qs});
        m_focusChanges = m_focusNode->addListener([this] { focusChanged(); });
        follow(view().props().engine);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const GuestViewView&>(oldView).props();
        const auto& now = view().props();
        // The cached picture holds the old engine's texture id, and the remembered rectangle and
        // visibility were sent to the old engine. Dropping them makes the next build and sync
        // start afresh for the new one.
        if (old.engine != now.engine) {
            follow(now.engine);
            m_surface.reset();
            m_lastRect.reset();
            m_lastVisible.reset();
        }
        // Both are called because each checks the surface itself and returns when it is not its
        // own, so at most one of them acts.
        if (old.hidden != now.hidden) {
            syncNativeChild();
            syncTextureVisibility();
        }
    }

    void activate() override
    {
        // deactivate() left m_lastVisible at false, so a guest that should show now differs from
        // it and is revealed again.
        if (surface() == EmbeddedSurface::nativeChild)
            syncNativeChild();
    }

    void deactivate() override
    {
        // A native window is not painted by the layout, so taking the view out of the tree would
        // not remove it from the screen; it has to be hidden explicitly.
        if (surface() == EmbeddedSurface::nativeChild) {
            m_lastVisible = false;
            (void)view().props().engine->setVisible(false);
        }
    }

    void dispose() override
    {
        // The timer and both listeners hold callbacks that capture this object, so they are
        // cancelled before the state goes away.
        m_resizeTimer.cancel();
        m_focusChanges.cancel();
        m_nativeChildListener.cancel();
        if (surface() == EmbeddedSurface::nativeChild)
            (void)view().props().engine->setVisible(false);
        m_focusNode.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const bool nativeChild = surface() == EmbeddedSurface::nativeChild;
        // Reusing the same view object keeps rebuilds for the ring or for new constraints from
        // making the guest's picture again.
        if (!m_surface)
            m_surface = buildSurface();
        return make<tk::LayoutBuilder>(
            {.builder = [this, nativeChild](tk::BuildContext&,
                                            const tk::BoxConstraints& constraints) {
                const tk::Size biggest = constraints.biggest();
                // Place and size are known only once layout has finished, so measuring waits until
                // after the frame. The surface seen by this build is passed along, and the sync
                // methods check it against the current one.
                postFrame([this, nativeChild, biggest] { afterFrame(nativeChild, biggest); });
                return make<tk::Focus>(
                    {.child = withKeysRing(make<tk::GestureDetector>(
                         {.child = m_surface,
                          .behavior = nativeChild ? tk::HitTestBehavior::opaque
                                                  : tk::HitTestBehavior::deferToChild,
                          .onTapUp =
                              [this](const tk::TapUpDetails& details) {
                                  focusByPointer();
                                  // A texture guest already gets the click as relayed pointer
                                  // events, so the tap callback is left for the other surfaces.
                                  if (surface() != EmbeddedSurface::texture && view().props().onTap)
                                      view().props().onTap(details.localPosition);
                              }})),
                     .focusNode = m_focusNode,
                     .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                         return relayKey(event);
                     }});
            }});
    }

private:
    // Read from the engine at each call instead of being stored, so callbacks that run after a
    // build see the surface of that moment.
    EmbeddedSurface surface() const { return embeddedSurfaceOf(*view().props().engine); }

    void focusByPointer()
    {
        // Set before the focus request, so that focusChanged() already finds it when the request
        // leads there and draws no ring for a click.
        m_focusedByPointer = true;
        m_focusNode->requestFocus();
    }

    void focusChanged()
    {
        if (!mounted())
            return;
        // Arriving by Tab gives holds = true with the flag clear, so the ring appears; arriving by
        // click finds the flag set and shows none. Losing focus clears the flag, so an earlier
        // click does not suppress the ring of a later Tab. A rebuild is asked for only when the
        // ring really changes.
        const bool holds = m_focusNode->hasPrimaryFocus();
        if (!holds)
            m_focusedByPointer = false;
        const bool ringed = holds && !m_focusedByPointer;
        if (ringed != m_ringed) {
            m_ringed = ringed;
            setState();
        }
    }

    // Reached by Tab, the guest takes every key (Tab too, for its own controls), so a ring says
    // where the keys go; a click into the app needs none.
    tk::ViewPtr withKeysRing(tk::ViewPtr child) const
    {
        const std::optional<tk::Color>& color = view().props().focusRingColor;
        if (!m_ringed || !color)
            return child;
        // A foreground decoration is painted over the child, so the guest's picture cannot cover
        // the ring.
        return make<tk::Container>(
            {.foregroundDecoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .border = tk::Border::all(tk::BorderSide{.color = *color, .width = 2})}),
             .child = std::move(child)});
    }

    void follow(const std::shared_ptr<GuestViewEngine>& engine)
    {
        m_nativeChildListener = engine->nativeChildNotifier().addListener([this] {
            if (!mounted())
                return;
            // What was sent for the former state of the surface no longer counts. With both values
            // empty, the sync after the next frame sends rectangle and visibility again even if
            // they are unchanged.
            m_lastRect.reset();
            m_lastVisible.reset();
            setState();
        });
    }

    tk::ViewPtr buildSurface()
    {
        switch (surface()) {
        case EmbeddedSurface::unsupported:
        case EmbeddedSurface::platformView:
            return make<tk::Center>(
                {.child =
                     make<tk::Text>({.data = u"Guest View: платформа не поддерживается"_qs,
                                     .style = tk::TextStyle{.color = tk::Color(0xFF858585)}})});
        case EmbeddedSurface::nativeChild:
            return tk::SizedBox::expand();
        case EmbeddedSurface::texture:
            break;
        }
        // Enter and exit come from the mouse region, the rest from the listener inside it. A
        // cancelled pointer is sent as "up" with no buttons, so the guest does not keep a button
        // pressed, and hovering is a "move" with no buttons. The texture id can be dereferenced
        // because this surface is chosen only when the engine has one.
        return make<tk::MouseRegion>(
            {.onEnter = [this](const tk::PointerEvent& e) { relay(u"enter"_qs, e, 0, 0); },
             .onExit = [this](const tk::PointerEvent& e) { relay(u"exit"_qs, e, 0, 0); },
             .child = make<tk::Listener>(
                 {.callbacks = {
                      .onPointerDown =
                          [this](const tk::PointerEvent& e) {
                              focusByPointer();
                              relay(u"down"_qs, e, e.buttons, 0);
                          },
                      .onPointerMove =
                          [this](const tk::PointerEvent& e) { relay(u"move"_qs, e, e.buttons, 0); },
                      .onPointerUp =
                          [this](const tk::PointerEvent& e) { relay(u"up"_qs, e, e.buttons, 0); },
                      .onPointerCancel =
                          [this](const tk::PointerEvent& e) { relay(u"up"_qs, e, 0, 0); },
                      .onPointerHover =
                          [this](const tk::PointerEvent& e) { relay(u"move"_qs, e, 0, 0); },
                      .onPointerSignal =
                          [this](const tk::PointerEvent& e) {
                              if (e.kind == tk::PointerEventKind::scroll)
                                  relay(u"wheel"_qs, e, 0, e.scrollDelta.dy);
                          }},
                  .behavior = tk::HitTestBehavior::opaque,
                  .child = make<tk::Texture>(
                      {.textureId = tk::ExternalImageId(*view().props().engine->textureId())})})});
    }

    double ratio() { return tk::MediaQuery::devicePixelRatioOf(context()); }

    void relay(const QString& kind, const tk::PointerEvent& event, int buttons, double scroll)
    {
        if (!mounted())
            return;
        // Positions stay logical and local to the view; the pixel ratio goes with them so that the
        // receiver can scale.
        view().props().engine->sendPointer(event.localPosition.dx, event.localPosition.dy, buttons,
                                           kind, ratio(), scroll, event.modifiers);
    }

    tk::KeyEventResult relayKey(const tk::KeyEvent& event)
    {
        // "Ignored" lets the toolkit offer the key elsewhere. That covers guests without a texture
        // as well as keys relayedKeyOf() turns down, such as F6; only a key really sent counts as
        // handled.
        if (surface() != EmbeddedSurface::texture)
            return tk::KeyEventResult::ignored;
        const std::optional<RelayedKey> key = relayedKeyOf(event);
        if (!key)
            return tk::KeyEventResult::ignored;
        view().props().engine->sendKey(key->character, key->type, key->virtualKey, event.modifiers);
        return tk::KeyEventResult::handled;
    }

    void afterFrame(bool sawNativeChild, tk::Size biggest)
    {
        if (!mounted())
            return;
        // Without a native child or texture there is no rectangle to keep, so only the size is
        // passed on, after a delay.
        if (sawNativeChild)
            syncNativeChild();
        else if (surface() == EmbeddedSurface::texture)
            syncTextureRect();
        else
            handleResize(biggest);
    }

    std::optional<GuestWindowRect> measure(tk::Size* size)
    {
        auto* box = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        // A box not yet laid out or no longer attached has no usable place. Callers then skip this
        // round and leave the remembered values alone, so a later sync can still send them. `size`
        // is written only on success.
        if (!box || !box->hasSize() || !box->attached())
            return std::nullopt;
        *size = box->size();
        const tk::Offset topLeft = box->transformToRoot().transformPoint({0, 0});
        return guestWindowRect(*size, topLeft, ratio());
    }

    void syncTextureRect()
    {
        tk::Size size;
        const std::optional<GuestWindowRect> rect = measure(&size);
        if (!rect)
            return;
        // Sent ahead of the rectangle check, which returns early when the view has not moved and
        // would otherwise swallow a change of visibility.
        syncTextureVisibility();
        if (m_lastRect == rect)
            return;
        m_lastRect = rect;
        view().props().engine->resize(size.width, size.height, ratio(), rect);
    }

    // A hidden preview stops the guest's frames; showing it again brings them back.
    void syncTextureVisibility()
    {
        if (!mounted() || surface() != EmbeddedSurface::texture)
            return;
        const bool visible = !view().props().hidden;
        // An empty optional equals neither true nor false, so the first call for an engine gets
        // through whatever the value.
        if (m_lastVisible == visible)
            return;
        m_lastVisible = visible;
        view().props().engine->setTextureVisible(visible);
    }

    void syncNativeChild()
    {
        if (!mounted() || surface() != EmbeddedSurface::nativeChild)
            return;
        tk::Size size;
        const std::optional<GuestWindowRect> rect = measure(&size);
        if (!rect)
            return;
        // The window is placed before it is shown, so it does not appear at its former spot. Moves
        // that round to the same physical pixels are not sent.
        if (m_lastRect != rect) {
            m_lastRect = rect;
            view().props().engine->resize(size.width, size.height, ratio(), rect);
        }
        const bool visible = guestShouldBeVisible(view().props().hidden, *rect);
        if (m_lastVisible == visible)
            return;
        m_lastVisible = visible;
        revealAfter(visible);
    }

    void revealAfter(bool visible)
    {
        // The call is made for both directions, but only a reveal has something to do once it
        // completes. The coroutine takes its values as parameters, which live in its frame;
        // captures would die with the temporary lambda.
        auto showing = view().props().engine->setVisible(visible);
        if (!visible)
            return;
        (void)[](Task<Result<void>> showing, tk::StateAnchor anchor, GuestViewViewState * state)
            ->Task<>
        {
            co_await std::move(showing);
            // The anchor is asked first because the state may be gone after the wait, and `state`
            // is a bare pointer. If the guest was hidden again meanwhile, m_lastVisible is false
            // and nobody is told of a reveal.
            if (anchor.mounted() && state->m_lastVisible == true &&
                state->view().props().onRevealed)
                state->view().props().onRevealed();
        }
        (std::move(showing), anchor(), this);
    }

    void handleResize(tk::Size size)
    {
        // The size is remembered as soon as the timer starts, so further frames of the same size
        // do not start it again and put off the 50 ms.
        if (m_lastSize && m_lastSize->width == size.width && m_lastSize->height == size.height)
            return;
        m_lastSize = size;
        m_resizeTimer = Timer::singleShot(Duration::fromMilliseconds(50), [this, size] {
            if (mounted())
                view().props().engine->resize(size.width, size.height, ratio());
        });
    }

    tk::FocusNodePtr m_focusNode;
    tk::ViewPtr m_surface;
    // The last values handed to the engine, shared by the native and texture paths; empty means
    // nothing counts as sent yet.
    std::optional<GuestWindowRect> m_lastRect;
    std::optional<bool> m_lastVisible;
    std::optional<tk::Size> m_lastSize;
    Timer m_resizeTimer;
    Subscription m_nativeChildListener;
    Subscription m_focusChanges;
    // Tells whether the present focus came from a click. m_ringed holds the result last built, so
    // focusChanged() can spot a change.
    bool m_focusedByPointer = false;
    bool m_ringed = false;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::GuestViewView)

std::unique_ptr<tk::StateBase> GuestViewView::createState() const
{
    return std::make_unique<GuestViewViewState>();
}

} // namespace quorl
