/*
 * Turns pointer, focus and keyboard events on a control into ink on the nearest Material and into
 * the control's callbacks. The state keeps at most one highlight of each kind and a list of
 * splashes; a tap down starts a splash, and the end of the gesture confirms or cancels it. Gesture
 * handlers update the ink before they run the callback. InkWell is the same response with its
 * containment and highlight shape fixed, while Ink takes a separate path, through a render object
 * that keeps a decoration on the Material while attached.
 */
#include "toolkit/material/ink_well.h"

#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"

#include "toolkit/foundation/issues.h"

namespace tk {

namespace {

// The values index m_highlights, and didUpdateView() casts 0 to 2 back to them, so the order, the
// array size and that loop must change together.
enum class Highlight { pressed, hovered, focused };

// The state is also the ticker provider for its highlights and splashes, so they must not outlive
// it; it owns them all and drops them in deactivate() and dispose().
class InkResponseState final : public AnimatedState<InkResponse> {
public:
    void didUpdateView(const View& old) override
    {
        // Only the step from enabled to disabled needs cleaning up; a control that stays disabled
        // has been through it already.
        const bool wasEnabled = static_cast<const InkResponse&>(old).enabled();
        if (wasEnabled && !view().enabled())
            becomeDisabled();
        // Colours and shapes may have changed: live highlights follow them.
        for (int i = 0; i < 3; ++i) {
            // Running splashes are not updated: they keep the colour and clip they started with.
            if (m_highlights[i]) {
                m_highlights[i]->setColor(highlightColor(Highlight(i)));
                m_highlights[i]->setShape(shape());
            }
        }
    }
    // The ink leaves its Material here, before any disposal. If the state is used again,
    // setHighlight() and startSplash() look the Material up afresh.
    void deactivate() override { dropInk(); }
    void dispose() override { dropInk(); }

    ViewPtr build(BuildContext&) override
    {
        const InkResponse::Props& p = view().props();
        const bool enabled = view().enabled();
        // Opaque, so that the whole box takes the press, including places where the child itself
        // has nothing to hit.
        GestureDetector::Props gestures{.child = p.child, .behavior = HitTestBehavior::opaque};
        if (enabled) {
            gestures.onTapDown = [this](const TapDownDetails& d) { handleTapDown(d); };
            gestures.onTap = [this] { handleTap(); };
            gestures.onTapCancel = [this] { handleTapCancel(); };
            // Asked for only when the control has a handler, as with the long press below, so that
            // the detector does not watch for gestures nobody wants.
            if (p.onDoubleTap)
                gestures.onDoubleTap = [this] { handleDoubleTap(); };
            if (p.onLongPress)
                gestures.onLongPress = [this] { handleLongPress(); };
        }
        // The region stays in the tree for a disabled control too; setHovered() discards its
        // events.
        ViewPtr child =
            make<MouseRegion>({.onEnter = [this](const PointerEvent&) { setHovered(true); },
                               .onExit = [this](const PointerEvent&) { setHovered(false); },
                               .child = make<GestureDetector>(std::move(gestures))});
        // The list stays empty for a disabled control, so neither activation intent is bound to
        // it.
        ActionMap actions;
        if (enabled) {
            actions.push_back(bindAction<ActivateIntent>([this](const ActivateIntent&) {
                activateByKey();
                return std::optional<quorl::Value>();
            }));
            actions.push_back(bindAction<ButtonActivateIntent>([this](const ButtonActivateIntent&) {
                activateByKey();
                return std::optional<quorl::Value>();
            }));
        }
        return make<FocusableActionDetector>(
            {.enabled = enabled && p.canRequestFocus,
             .focusNode = p.focusNode,
             .autofocus = p.autofocus,
             .actions = std::move(actions),
             .onShowFocusHighlight = [this](bool on) { setHighlight(Highlight::focused, on); },
             .onFocusChange =
                 [this](bool focused) {
                     // The callback is read from the view when the event comes, not captured at
                     // build, so the latest one is used.
                     if (const auto& callback = view().props().onFocusChange)
                         guarded(QStringLiteral("onFocusChange"), [&] { callback(focused); });
                 },
             .mouseCursor =
                 p.mouseCursor.value_or(enabled ? MouseCursor::click : MouseCursor::basic),
             .child = std::move(child)});
    }

private:
    // Null when there is no render object or it is not a box, so callers must check the result.
    RenderBox* box() const { return dynamic_cast<RenderBox*>(context().findRenderObject()); }
    // The features ask for the box when they paint: the box below may be replaced while they
    // live (for one, when the control is enabled or disabled).
    ReferenceBox referenceGetter()
    {
        // The context is only used while the state is mounted; otherwise the feature gets null and
        // paints nothing.
        return [this]() -> RenderBox* { return mounted() ? box() : nullptr; };
    }

    InkShape shape() const
    {
        const InkResponse::Props& p = view().props();
        InkShape shape;
        shape.kind = p.highlightShape;
        // Without a border radius the corners are square. The circle's radius is passed on even
        // when absent, and InkShape::path() then puts in the default.
        shape.borderRadius = p.borderRadius.value_or(BorderRadius::zero());
        shape.customBorder = p.customBorder;
        shape.radius = p.radius;
        shape.textDirection = Directionality::of(context());
        return shape;
    }

    Color highlightColor(Highlight kind) const
    {
        const InkResponse::Props& p = view().props();
        const ThemeData& theme = Theme::of(context());
        // The overlay colour is resolved for this one state alone: a control that is both hovered
        // and pressed asks once for each highlight, and the two are painted over each other.
        const WidgetState state = kind == Highlight::pressed   ? WidgetState::pressed
                                  : kind == Highlight::hovered ? WidgetState::hovered
                                                               : WidgetState::focused;
        // An overlay colour for the state wins over the control's own colour for this highlight,
        // which in turn wins over the theme's.
        if (const auto overlay = resolveState(p.overlayColor, {state}))
            return *overlay;
        switch (kind) {
        case Highlight::pressed:
            return p.highlightColor.value_or(theme.highlightColor);
        case Highlight::hovered:
            return p.hoverColor.value_or(theme.hoverColor);
        case Highlight::focused:
            return p.focusColor.value_or(theme.focusColor);
        }
        return theme.highlightColor;
    }

    Color splashColor() const
    {
        const InkResponse::Props& p = view().props();
        // Uses the pressed state, as the pressed highlight does, so an overlay colour gives both
        // the same colour.
        if (const auto overlay = resolveState(p.overlayColor, {WidgetState::pressed}))
            return *overlay;
        return p.splashColor.value_or(Theme::of(context()).splashColor);
    }

    void setHighlight(Highlight kind, bool on)
    {
        std::unique_ptr<InkHighlight>& highlight = m_highlights[int(kind)];
        if (on) {
            // A highlight is created when first needed and then kept, so one that returns during
            // its fade-out turns back from its current opacity rather than starting as a second
            // feature.
            if (!highlight) {
                const InkControllerPtr ink = Material::inkOf(context());
                RenderBox* reference = box();
                // Without a Material or a box the control simply shows no highlight; setHovered()
                // and setPressed() still record the change and report it.
                if (!ink || !reference)
                    return;
                const Duration fade = kind == Highlight::hovered ? m3::kHoverFadeDuration
                                                                 : m3::kHighlightFadeDuration;
                highlight = std::make_unique<InkHighlight>(ink, referenceGetter(), *this, shape(),
                                                           highlightColor(kind), fade);
            }
            if (!highlight->active())
                highlight->activate();
        } else if (highlight && highlight->active()) {
            highlight->deactivate();
        }
    }

    void setHovered(bool hovered)
    {
        // Repeated events stop here, so onHover hears of changes only. A disabled control reports
        // neither entering nor leaving.
        if (!view().enabled() || hovered == m_hovered)
            return;
        m_hovered = hovered;
        setHighlight(Highlight::hovered, hovered);
        if (const auto& callback = view().props().onHover)
            guarded(QStringLiteral("onHover"), [&] { callback(hovered); });
    }

    void setPressed(bool pressed)
    {
        // Several handlers may end the same press. After a long press has released it, a following
        // cancel finds nothing to change and onHighlightChanged is not called twice.
        if (pressed == m_pressed)
            return;
        m_pressed = pressed;
        setHighlight(Highlight::pressed, pressed);
        if (const auto& callback = view().props().onHighlightChanged)
            guarded(QStringLiteral("onHighlightChanged"), [&] { callback(pressed); });
    }

    InkSplash* startSplash(std::optional<Offset> position)
    {
        // Finished splashes go first, so that quick repeated presses do not pile up features on
        // the Material.
        sweepSplashes();
        const InkControllerPtr ink = Material::inkOf(context());
        RenderBox* reference = box();
        // The size is needed for the centre and the covering radius. Callers must expect null and
        // carry on without a splash.
        if (!ink || !reference || !reference->hasSize())
            return nullptr;
        const InkResponse::Props& p = view().props();
        const Size size = reference->size();
        InkSplash::Options options;
        options.color = splashColor();
        if (p.containedInkWell) {
            // Keyboard and double-tap splashes have no position and start at the centre. In a box
            // 100 by 40 the covering radius is then about 53.9, against 107.7 for a press in a
            // corner.
            options.position = position.value_or(Rect::fromOffsetAndSize({}, size).center());
            options.targetRadius =
                p.radius.value_or(InkSplash::coveringRadius(size, options.position));
            options.clip = shape();
        } else {
            // An unbounded splash grows from the centre of its circle.
            options.position = Rect::fromOffsetAndSize({}, size).center();
            options.targetRadius = p.radius.value_or(m3::kDefaultSplashRadius);
        }
        m_splashes.push_back(std::make_unique<InkSplash>(ink, referenceGetter(), *this, options));
        // The pointer survives growth of the vector, since each splash has its own allocation; it
        // ends when the splash is swept or dropped.
        return m_splashes.back().get();
    }

    void handleTapDown(const TapDownDetails& details)
    {
        // The position is relative to the control, as the splash expects. The result may be null,
        // which the handlers ending the press check for.
        m_currentSplash = startSplash(details.localPosition);
        setPressed(true);
        if (const auto& callback = view().props().onTapDown)
            guarded(QStringLiteral("onTapDown"), [&] { callback(details); });
    }
    void handleTap()
    {
        if (m_currentSplash)
            m_currentSplash->confirm();
        // The splash lives on in m_splashes until it has faded. Letting go of it here keeps a
        // later event from cancelling one already confirmed.
        m_currentSplash = nullptr;
        setPressed(false);
        // The callback runs last because it may rebuild or disable this control, and the press
        // must be over by then.
        if (const auto& callback = view().props().onTap)
            guarded(QStringLiteral("onTap"), callback);
    }
    void handleTapCancel()
    {
        if (m_currentSplash)
            m_currentSplash->cancel();
        m_currentSplash = nullptr;
        setPressed(false);
        if (const auto& callback = view().props().onTapCancel)
            guarded(QStringLiteral("onTapCancel"), callback);
    }
    void handleDoubleTap()
    {
        // There was no tap down of its own to start this splash, so it is confirmed at once and
        // never becomes the current one.
        if (InkSplash* splash = startSplash(std::nullopt))
            splash->confirm();
        if (const auto& callback = view().props().onDoubleTap)
            guarded(QStringLiteral("onDoubleTap"), callback);
    }
    void handleLongPress()
    {
        if (m_currentSplash)
            m_currentSplash->confirm();
        // The press ends for the eye as soon as the long press is recognised. A tap cancel
        // arriving afterwards would find no splash and no pressed state, and would only report
        // itself.
        m_currentSplash = nullptr;
        setPressed(false);
        if (const auto& callback = view().props().onLongPress)
            guarded(QStringLiteral("onLongPress"), callback);
    }
    void activateByKey()
    {
        // Activation by key shows a splash and calls onTap, but sets no pressed highlight and
        // reports neither onTapDown nor onHighlightChanged.
        if (InkSplash* splash = startSplash(std::nullopt))
            splash->confirm();
        if (const auto& callback = view().props().onTap)
            guarded(QStringLiteral("onTap"), callback);
    }

    void becomeDisabled()
    {
        // Cleared without calling onHover, whereas the end of a press is reported below.
        // Highlights vanish at once instead of fading.
        m_hovered = false;
        m_currentSplash = nullptr;
        for (auto& highlight : m_highlights)
            highlight.reset();
        if (m_pressed) {
            m_pressed = false;
            // This runs from didUpdateView(), so the callback is the new view's, not the one that
            // heard the press begin.
            if (const auto& callback = view().props().onHighlightChanged)
                guarded(QStringLiteral("onHighlightChanged"), [&] { callback(false); });
        }
    }

    // Splashes that have faded out are dropped when the next one starts, and after the frame
    // in which they finished (never from their own animation's callbacks).
    void sweepSplashes()
    {
        std::erase_if(m_splashes, [this](const std::unique_ptr<InkSplash>& splash) {
            if (!splash->done())
                return false;
            // The splash is about to be destroyed, so the raw pointer to it must go first.
            if (splash.get() == m_currentSplash)
                m_currentSplash = nullptr;
            return true;
        });
        // While splashes remain, each sweep books the next, one frame at a time. The flag keeps
        // two presses within a frame from booking two chains.
        if (!m_splashes.empty() && !m_sweepScheduled) {
            m_sweepScheduled = true;
            postFrame([this] {
                // Cleared before sweeping, or the sweep could not book its successor.
                m_sweepScheduled = false;
                sweepSplashes();
            });
        }
    }

    void dropInk()
    {
        m_currentSplash = nullptr;
        m_splashes.clear();
        for (auto& highlight : m_highlights)
            highlight.reset();
    }

    // Indexed by Highlight; an entry is null until that highlight is first shown, and again after
    // the ink is dropped.
    std::unique_ptr<InkHighlight> m_highlights[3];
    std::vector<std::unique_ptr<InkSplash>> m_splashes;
    // Points into m_splashes without owning; set from tap down until the press ends, and null if
    // no splash could be started.
    InkSplash* m_currentSplash = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_sweepScheduled = false;
};

// Paints an Ink view's decoration on the Material through a feature it keeps while attached.
class RenderInkDecoration final : public RenderProxyBox {
public:
    void configure(InkControllerPtr ink, DecorationPtr decoration, TextDirection direction)
    {
        // A feature is tied to its controller for life, so a change of Material needs a new one.
        // Resetting it first takes the decoration off the old Material.
        if (ink != m_ink) {
            m_feature.reset();
            m_ink = std::move(ink);
        }
        m_decoration = std::move(decoration);
        m_direction = direction;
        syncFeature();
    }
    void attach(PipelineOwner& owner) override
    {
        // The base class goes first, because syncFeature() tests attached() and would otherwise
        // create nothing.
        RenderProxyBox::attach(owner);
        syncFeature();
    }
    void detach() override
    {
        // Destroying the feature unregisters it, so a detached box leaves no decoration behind on
        // the Material.
        m_feature.reset();
        RenderProxyBox::detach();
    }
    QString typeName() const override { return QStringLiteral("RenderInkDecoration"); }

private:
    InkControllerPtr m_ink;
    DecorationPtr m_decoration;
    TextDirection m_direction = TextDirection::ltr;
    std::unique_ptr<InkDecoration> m_feature;

    // The feature lives while this box is attached below a Material and has a decoration.
    void syncFeature()
    {
        if (!attached() || !m_ink || !m_decoration) {
            m_feature.reset();
            return;
        }
        // An existing feature is reused, which keeps its place in the Material's paint order. Its
        // getter may return this box unchecked, since the box owns the feature.
        if (!m_feature)
            m_feature = std::make_unique<InkDecoration>(
                m_ink, [this] { return static_cast<RenderBox*>(this); });
        m_feature->setDecoration(m_decoration, m_direction);
    }
};

class InkDecorationBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        InkControllerPtr ink{};
        DecorationPtr decoration{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(InkDecorationBox)
    explicit InkDecorationBox(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderInkDecoration>(*this, context);
    }
    void updateRenderObject(BuildContext& context, RenderObject& object) const override
    {
        // Attached or not, the box takes the new values; configure() creates a feature only once
        // it is attached.
        renderObjectAs<RenderInkDecoration>(object).configure(m_props.ink, m_props.decoration,
                                                              Directionality::of(context));
    }

private:
    Props m_props;
};

} // namespace

std::unique_ptr<StateBase> InkResponse::createState() const
{
    return std::make_unique<InkResponseState>();
}

ViewPtr InkWell::build(BuildContext&) const
{
    InkResponse::Props props = m_props;
    props.key = nullptr; // the key stays on the InkWell
    // Set after the copy, so these two override whatever the caller put into the props.
    props.containedInkWell = true;
    props.highlightShape = InkShape::Kind::rectangle;
    return make<InkResponse>(std::move(props));
}

ViewPtr Ink::build(BuildContext& context) const
{
    DecorationPtr decoration = m_props.decoration;
    // The plain colour counts only when no decoration is given; with both, the decoration wins.
    if (!decoration && m_props.color)
        decoration = BoxDecoration::make({.color = *m_props.color});
    ViewPtr child = m_props.child;
    if (m_props.padding)
        child = make<Padding>({.padding = *m_props.padding, .child = std::move(child)});
    // The size goes around the padding and so includes it: a width of 100 with 10 of padding on
    // each side leaves the child 80.
    if (m_props.width || m_props.height)
        child = make<SizedBox>(
            {.width = m_props.width, .height = m_props.height, .child = std::move(child)});
    // With no ink controller the decoration is not painted, but the child is still laid out and
    // shown.
    return make<InkDecorationBox>(
        {.ink = Material::inkOf(context), .decoration = decoration, .child = std::move(child)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::InkResponse)
TK_DEFINE_VIEW_FACTORY(tk::InkWell)
TK_DEFINE_VIEW_FACTORY(tk::Ink)
