/*
 * Draws a tappable button whose content and background fade together while it is held. A build
 * works out the colours from the props and the theme, nests padding, background, fade and minimum
 * size around the child, then attaches gestures, keyboard activation and semantics. Touches go
 * through press and release, which steer one opacity controller shared with the built tree, so
 * neither calls setState. The controller has to exist before the first build, which is why
 * initState makes it. The colour rules are static functions of props and theme and need no state
 * object.
 */
#include "toolkit/cupertino/cupertino_button.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <cmath>

namespace tk {

namespace {

// Keeps the value usable as a lower layout bound: 44 stays 44, while NaN, infinity and -5 all
// become 0, which means no minimum.
double sanitizedMinimumSize(double size)
{
    return std::isfinite(size) && size > 0 ? size : 0;
}

double sanitizedOpacity(double opacity)
{
    // Infinity falls back to the default here and is not clamped to 1; only finite values reach
    // the clamp, so 1.5 gives 1 and -0.2 gives 0.
    if (!std::isfinite(opacity))
        return ios::kButtonPressedOpacity;
    return std::min(1.0, std::max(0.0, opacity));
}

class CupertinoButtonState final : public AnimatedState<CupertinoButton> {
public:
    void initState() override
    {
        m_opacity = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.value = 1.0});
    }
    // The rebuilt detector of a disabled button has no tap handlers, so no tap or cancel would
    // arrive to end the hold. Without this the button would stay faded.
    void didUpdateView(const View&) override
    {
        // A button disabled while held springs back.
        if (!view().enabled() && m_held)
            release();
    }
    // The fade view was given this same shared controller, so dropping m_opacity alone need not
    // end a running animation.
    void dispose() override { m_opacity->stop(); }

    ViewPtr build(BuildContext& context) override
    {
        const CupertinoButton::Props& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        const bool enabled = view().enabled();
        const bool filled = p.style == CupertinoButtonStyle::filled;
        Color foreground = p.foregroundColor.value_or(filled ? *theme.primaryContrastingColor
                                                             : *theme.primaryColor);
        // Being disabled overrides even an explicit foregroundColor.
        if (!enabled)
            foreground = theme.resolveColor(ios::kTertiaryLabel);
        const std::optional<Color> background = CupertinoButton::backgroundOf(p, theme);
        const EdgeInsetsGeometry padding = p.padding.value_or(
            EdgeInsets::symmetric(ios::kButtonPaddingHorizontal, ios::kButtonPaddingVertical));
        const double minimum = sanitizedMinimumSize(p.minimumSize);

        ViewPtr content = make<DefaultTextStyle>(
            {.style = theme.textStyle->merge(TextStyle{.color = foreground}),
             .child = make<IconTheme>(
                 {.data = IconThemeData{.size = 28, .color = foreground}, .child = p.child})});
        // Factors of 1 shrink the box to its child where there is room to choose, yet the child
        // stays aligned inside when the minimum size below forces the box to be larger.
        content = make<Padding>(
            {.padding = padding,
             .child = make<Align>({.widthFactor = 1.0, .heightFactor = 1.0, .child = content})});
        if (background) {
            content =
                make<DecoratedBox>({.decoration = BoxDecoration::make(
                                        {.color = *background, .borderRadius = p.borderRadius}),
                                    .child = std::move(content)});
        }
        // The minimum is applied outside the background, so a small button paints its colour over
        // the full minimum area and not just behind its content. The fade sits inside the
        // constraint and covers both background and content.
        content = make<ConstrainedBox>(
            {.constraints = BoxConstraints{minimum, kInfinity, minimum, kInfinity},
             .child = make<FadeTransition>({.opacity = m_opacity, .child = std::move(content)})});

        GestureDetector::Props gestures{.child = std::move(content),
                                        .behavior = HitTestBehavior::opaque};
        ActionMap actions;
        if (enabled) {
            gestures.onTapDown = [this](const TapDownDetails&) { press(); };
            gestures.onTapCancel = [this] { release(); };
            // The fade back starts before the caller's code runs, so it does not depend on what
            // onPressed does to the button.
            gestures.onTap = [this] {
                release();
                activate();
            };
            // Keyboard activation goes straight to onPressed without press or release, so it shows
            // no fade.
            actions.push_back(bindAction<ActivateIntent>([this](const ActivateIntent&) {
                activate();
                return std::optional<quorl::Value>();
            }));
        }
        ViewPtr child = make<FocusableActionDetector>(
            {.enabled = enabled,
             .focusNode = p.focusNode,
             .autofocus = p.autofocus,
             .actions = std::move(actions),
             .mouseCursor = enabled ? MouseCursor::click : MouseCursor::basic,
             .child = make<GestureDetector>(std::move(gestures))});
        SemanticsProperties semantics;
        semantics.set(SemanticsFlag::button, true).set(SemanticsFlag::enabled, enabled);
        return make<MergeSemantics>({.properties = semantics, .child = std::move(child)});
    }

private:
    // m_held is true from here until release, and didUpdateView relies on it to tell a held button
    // from an idle one.
    void press()
    {
        m_held = true;
        m_opacity->animateTo(sanitizedOpacity(view().props().pressedOpacity),
                             ios::kButtonFadeOutDuration, curveRef(Curves::easeInOutCubic));
    }
    void release()
    {
        m_held = false;
        m_opacity->animateTo(1.0, ios::kButtonFadeInDuration, curveRef(Curves::easeOutCubic));
    }
    void activate() override
    {
        if (const auto& pressed = view().props().onPressed)
            guarded(u"a CupertinoButton's onPressed"_qs, pressed);
    }

    AnimationControllerPtr m_opacity;
    bool m_held = false;
};

} // namespace

Color CupertinoButton::disabledColorOf(CupertinoButtonStyle style,
                                       std::optional<Color> disabledColor,
                                       const CupertinoThemeData& theme)
{
    if (style == CupertinoButtonStyle::plain)
        return disabledColor.value_or(theme.resolveColor(ios::kQuaternarySystemFill));
    return theme.resolveColor(ios::kTertiarySystemFill);
}

// A plain button without a colour yields no background, and stays that way when disabled even if
// disabledColor is set, because the disabled colour only replaces a background that exists.
std::optional<Color> CupertinoButton::backgroundOf(const Props& props,
                                                   const CupertinoThemeData& theme)
{
    std::optional<Color> background = props.color;
    const Color primary =
        props.color.value_or(theme.primaryColor.value_or(theme.resolveColor(ios::kSystemBlue)));
    switch (props.style) {
    case CupertinoButtonStyle::plain:
        break;
    case CupertinoButtonStyle::filled:
        background = primary;
        break;
    case CupertinoButtonStyle::tinted: {
        const bool dark = theme.brightness == Brightness::dark;
        // The tint scales the colour's own opacity instead of replacing it, so a colour at opacity
        // 0.5 gives a tint half as strong as the opaque one.
        background = primary.withOpacity(
            primary.opacity() * (dark ? ios::kTintedOpacityDark : ios::kTintedOpacityLight));
        break;
    }
    }
    // Tests onPressed directly, the same condition as enabled(), since this function has only the
    // props.
    if (background && !props.onPressed)
        return disabledColorOf(props.style, props.disabledColor, theme);
    return background;
}

std::unique_ptr<StateBase> CupertinoButton::createState() const
{
    return std::make_unique<CupertinoButtonState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoButton)
