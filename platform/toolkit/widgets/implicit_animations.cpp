/*
 * Animates view properties whenever a rebuild brings new targets, without the caller holding a
 * controller. When a view is updated, its state compares the targets with those of its tweens,
 * gives a changed one a tween from the value shown, and runs the shared controller from 0. The
 * controller's ticks then request builds, in which the tweens are read at the curved progress and
 * passed to the plain view, such as Container or Padding. The derived states supply only their
 * tweens, the retargeting and the build; timing, curve and end handling sit in ImplicitState.
 */
#include "toolkit/widgets/implicit_animations.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/tween.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"

namespace tk {

namespace {

template <class T> bool sameTarget(const T& a, const T& b)
{
    return a == b;
}

// Overload resolution prefers this one for decorations. Comparing the pointers would report a new
// target at each rebuild that makes an equal decoration anew, as AnimatedContainer does for a
// plain colour.
bool sameTarget(const DecorationPtr& a, const DecorationPtr& b)
{
    return sameDecoration(a, b);
}

// The state every implicitly animated view shares: one controller from 0 to 1 over the view's
// duration, seen through its curve, and tweens from what is shown to the targets.
class ImplicitState : public TickerProviderState {
protected:
    const ImplicitlyAnimatedView& implicitView() const
    {
        return static_cast<const ImplicitlyAnimatedView&>(viewBase());
    }

    void initState() override
    {
        const ImplicitAnimation& a = implicitView().animation();
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = a.duration,
                                                .behavior = AnimationBehavior::preserve});
        m_curve = a.curve;
        m_curved = std::make_shared<CurvedAnimation>(m_controller, m_curve);
        // A tick asks for a build, except during didUpdateView(), where one follows already.
        m_valueSubscription = m_controller->addListener([this] {
            if (!m_updating)
                setState();
        });
        m_statusSubscription = m_controller->addStatusListener([this](AnimationStatus status) {
            // The handler is read from the view at the moment of completion, so a rebuild during
            // the run can replace it.
            const auto& onEnd = implicitView().animation().onEnd;
            if (status == AnimationStatus::completed && onEnd)
                guarded(QStringLiteral("an implicit animation's end handler"), onEnd);
        });
        // The result is not needed: tweens made here begin and end at the target, so the first
        // build shows the targets without a run.
        retargetTweens();
    }

    void didUpdateView(const View&) override
    {
        const ImplicitAnimation& a = implicitView().animation();
        // Only the curved wrapper is made anew. The controller keeps its position and its
        // subscriptions, which are attached to it and not to the wrapper.
        if (a.curve != m_curve) {
            m_curve = a.curve;
            m_curved = std::make_shared<CurvedAnimation>(m_controller, m_curve);
        }
        // Set before forward(), so that a run started below already takes the new duration.
        m_controller->setDuration(a.duration);
        // The element builds right after this; listeners must not ask for another build.
        m_updating = true;
        // The order matters: retargetTweens() reads the present progress to find what is shown,
        // and forward(0.0) then resets that progress. Updates that change no target leave a run
        // under way alone.
        if (retargetTweens())
            m_controller->forward(0.0);
        m_updating = false;
    }

    void dispose() override
    {
        // The listeners go first, so that stopping the controller cannot call back into a state
        // being disposed.
        m_valueSubscription.cancel();
        m_statusSubscription.cancel();
        m_controller->stop();
    }

    // Points each tween at the view's current target; true when any target changed.
    virtual bool retargetTweens() = 0;

    // The curved progress of the run under way.
    double t() const { return m_curved->value(); }

    // A tween towards `target`: made at rest on the first sight of a value, restarted from
    // what is shown now when the target changed, dropped when there is no target.
    template <class T> bool retarget(std::optional<Tween<T>>& tween, const std::optional<T>& target)
    {
        // A removed target takes effect at once and starts no run. If it comes back later, it
        // counts as a first sight and appears at rest.
        if (!target) {
            tween.reset();
            return false;
        }
        if (!tween) {
            tween = Tween<T>{*target, *target};
            return false;
        }
        // The comparison is with the end of the tween, not with the value shown, so a rebuild in
        // mid-run with the same target does not restart it.
        if (sameTarget(tween->end, *target))
            return false;
        // For a width first seen as 100 the tween is 100 to 100. A target of 200 makes it 100 to
        // 200; a target of 0 arriving at progress 0.5 makes it 150 to 0, so the width turns round
        // without a jump.
        tween = Tween<T>{tween->transform(t()), *target};
        return true;
    }

    // No tween gives no value, which leaves an optional property of the built view unset instead
    // of giving it a default.
    template <class T> std::optional<T> valueOf(const std::optional<Tween<T>>& tween) const
    {
        if (!tween)
            return std::nullopt;
        return tween->transform(t());
    }

private:
    AnimationControllerPtr m_controller;
    // Kept to notice in didUpdateView() that the view brought another curve.
    CurvePtr m_curve;
    std::shared_ptr<CurvedAnimation> m_curved;
    quorl::Subscription m_valueSubscription;
    quorl::Subscription m_statusSubscription;
    // True only while didUpdateView() retargets and restarts; it silences the value listener, not
    // the status listener.
    bool m_updating = false;
};

// Adds typed access to the props. They are read through the current view at each call, so after an
// update they are the new ones.
template <class V> class ImplicitViewState : public ImplicitState {
protected:
    const typename V::Props& props() const { return static_cast<const V&>(viewBase()).props(); }
};

class AnimatedContainerState final : public ImplicitViewState<AnimatedContainer> {
protected:
    bool retargetTweens() override
    {
        const auto& p = props();
        // A plain colour animates as the colour of a box decoration.
        DecorationPtr decoration = p.decoration;
        // An explicit decoration wins over the colour. Since both use the same tween, going from a
        // plain colour to a decoration also animates.
        if (!decoration && p.color)
            decoration = BoxDecoration::make({.color = *p.color});
        bool changed = false;
        // The results are joined with |= because a short-circuiting || would skip the remaining
        // calls after the first change and leave their tweens on old targets.
        changed |= retarget(m_alignment, p.alignment);
        changed |= retarget(m_padding, p.padding);
        // A null decoration is turned into an absent target. Passed as it is, it would count as a
        // value and become the end of a tween.
        changed |= retarget(m_decoration, decoration ? std::optional(decoration) : std::nullopt);
        changed |=
            retarget(m_foreground,
                     p.foregroundDecoration ? std::optional(p.foregroundDecoration) : std::nullopt);
        changed |= retarget(m_width, p.width);
        changed |= retarget(m_height, p.height);
        changed |= retarget(m_constraints, p.constraints);
        changed |= retarget(m_margin, p.margin);
        changed |= retarget(m_transform, p.transform);
        changed |= retarget(m_transformAlignment, p.transformAlignment);
        return changed;
    }

    ViewPtr build(BuildContext&) override
    {
        // Clip behaviour and child have no tween: they come from the current view and change at
        // once.
        return make<Container>({.alignment = valueOf(m_alignment),
                                .padding = valueOf(m_padding),
                                .decoration = valueOf(m_decoration).value_or(nullptr),
                                .foregroundDecoration = valueOf(m_foreground).value_or(nullptr),
                                .width = valueOf(m_width),
                                .height = valueOf(m_height),
                                .constraints = valueOf(m_constraints),
                                .margin = valueOf(m_margin),
                                .transform = valueOf(m_transform),
                                .transformAlignment = valueOf(m_transformAlignment),
                                .clipBehavior = props().clipBehavior,
                                .child = props().child});
    }

private:
    std::optional<Tween<AlignmentGeometry>> m_alignment;
    std::optional<Tween<EdgeInsetsGeometry>> m_padding;
    std::optional<Tween<DecorationPtr>> m_decoration;
    std::optional<Tween<DecorationPtr>> m_foreground;
    std::optional<Tween<double>> m_width;
    std::optional<Tween<double>> m_height;
    std::optional<Tween<BoxConstraints>> m_constraints;
    std::optional<Tween<EdgeInsetsGeometry>> m_margin;
    std::optional<Tween<Matrix4>> m_transform;
    std::optional<Tween<AlignmentGeometry>> m_transformAlignment;
};

class AnimatedOpacityState final : public ImplicitViewState<AnimatedOpacity> {
protected:
    // The opacity is a plain value, so there is a target at each call and the tween exists from
    // initState() on; the 1.0 in build() is only a formal fallback.
    bool retargetTweens() override { return retarget(m_opacity, std::optional(props().opacity)); }
    ViewPtr build(BuildContext&) override
    {
        return make<Opacity>({.opacity = valueOf(m_opacity).value_or(1.0), .child = props().child});
    }

private:
    std::optional<Tween<double>> m_opacity;
};

class AnimatedPaddingState final : public ImplicitViewState<AnimatedPadding> {
protected:
    bool retargetTweens() override { return retarget(m_padding, std::optional(props().padding)); }
    ViewPtr build(BuildContext&) override
    {
        return make<Padding>(
            {.padding = valueOf(m_padding).value_or(EdgeInsetsGeometry()), .child = props().child});
    }

private:
    std::optional<Tween<EdgeInsetsGeometry>> m_padding;
};

class AnimatedAlignState final : public ImplicitViewState<AnimatedAlign> {
protected:
    bool retargetTweens() override
    {
        bool changed = retarget(m_alignment, std::optional(props().alignment));
        // The factors are optional, unlike the alignment. Setting one for the first time, or
        // removing it, applies at once; only a change between two values animates.
        changed |= retarget(m_widthFactor, props().widthFactor);
        changed |= retarget(m_heightFactor, props().heightFactor);
        return changed;
    }
    ViewPtr build(BuildContext&) override
    {
        return make<Align>({.alignment = valueOf(m_alignment).value_or(Alignment::center()),
                            .widthFactor = valueOf(m_widthFactor),
                            .heightFactor = valueOf(m_heightFactor),
                            .child = props().child});
    }

private:
    std::optional<Tween<AlignmentGeometry>> m_alignment;
    std::optional<Tween<double>> m_widthFactor;
    std::optional<Tween<double>> m_heightFactor;
};

class AnimatedPositionedState final : public ImplicitViewState<AnimatedPositioned> {
protected:
    // The four edges and two sizes are retargeted independently. Moving an item from a left to a
    // right edge therefore does not slide it: the left tween is dropped and the right one starts
    // at rest.
    bool retargetTweens() override
    {
        const auto& p = props();
        bool changed = false;
        changed |= retarget(m_left, p.left);
        changed |= retarget(m_top, p.top);
        changed |= retarget(m_right, p.right);
        changed |= retarget(m_bottom, p.bottom);
        changed |= retarget(m_width, p.width);
        changed |= retarget(m_height, p.height);
        return changed;
    }
    ViewPtr build(BuildContext&) override
    {
        // An absent child is replaced by an empty box, so Positioned is given a child in either
        // case.
        return make<Positioned>({.left = valueOf(m_left),
                                 .top = valueOf(m_top),
                                 .right = valueOf(m_right),
                                 .bottom = valueOf(m_bottom),
                                 .width = valueOf(m_width),
                                 .height = valueOf(m_height),
                                 .child = props().child ? props().child : make<SizedBox>({})});
    }

private:
    std::optional<Tween<double>> m_left, m_top, m_right, m_bottom, m_width, m_height;
};

class AnimatedDefaultTextStyleState final : public ImplicitViewState<AnimatedDefaultTextStyle> {
protected:
    bool retargetTweens() override { return retarget(m_style, std::optional(props().style)); }
    ViewPtr build(BuildContext&) override
    {
        const auto& p = props();
        // Only the style is interpolated; alignment, wrapping, overflow and line limit switch at
        // once with the new view.
        return make<DefaultTextStyle>({.style = valueOf(m_style).value_or(p.style),
                                       .textAlign = p.textAlign,
                                       .softWrap = p.softWrap,
                                       .overflow = p.overflow,
                                       .maxLines = p.maxLines,
                                       .child = p.child});
    }

private:
    std::optional<Tween<TextStyle>> m_style;
};

} // namespace

// These definitions follow the anonymous namespace because make_unique needs the complete state
// classes.
std::unique_ptr<StateBase> AnimatedContainer::createState() const
{
    return std::make_unique<AnimatedContainerState>();
}
std::unique_ptr<StateBase> AnimatedOpacity::createState() const
{
    return std::make_unique<AnimatedOpacityState>();
}
std::unique_ptr<StateBase> AnimatedPadding::createState() const
{
    return std::make_unique<AnimatedPaddingState>();
}
std::unique_ptr<StateBase> AnimatedAlign::createState() const
{
    return std::make_unique<AnimatedAlignState>();
}
std::unique_ptr<StateBase> AnimatedPositioned::createState() const
{
    return std::make_unique<AnimatedPositionedState>();
}
std::unique_ptr<StateBase> AnimatedDefaultTextStyle::createState() const
{
    return std::make_unique<AnimatedDefaultTextStyleState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::AnimatedContainer)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedOpacity)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedPadding)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedAlign)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedPositioned)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedDefaultTextStyle)
