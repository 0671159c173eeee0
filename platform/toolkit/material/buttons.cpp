/*
 * Builds the Material buttons by turning a theme's colours and metrics into default ButtonStyles
 * and handing them, with the caller's handlers and content, to ButtonStyleButton. Shared helpers
 * make state-dependent colours and the base style, and each defaultStyleOf fills in what sets its
 * kind apart. A build method passes its style sources as callbacks taking a BuildContext, so theme
 * and default styles are worked out when ButtonStyleButton asks for them. The four labelled
 * buttons go through styledButton; the icon and floating buttons first gather their own properties
 * into a style, then may wrap the result in a tooltip or hero.
 */
#include "toolkit/material/buttons.h"

#include "toolkit/material/button_style_button.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/hero.h"

namespace tk {

namespace {

using S = WidgetState;

template <class T> WidgetStateProperty<T> allStates(T value)
{
    return WidgetStateProperty<T>::all(std::move(value));
}

// `enabled` normally, the disabled content colour (onSurface at 38 %) when disabled.
WidgetStateProperty<Color> contentColor(const ColorScheme& scheme, Color enabled)
{
    return WidgetStateProperty<Color>::byState(
        {{S::disabled, scheme.onSurface.withOpacity(m3::kDisabledContentOpacity)}}, enabled);
}

// `enabled` normally, the disabled container colour (onSurface at 12 %) when disabled.
WidgetStateProperty<Color> containerColor(const ColorScheme& scheme, Color enabled)
{
    return WidgetStateProperty<Color>::byState(
        {{S::disabled, scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity)}}, enabled);
}

// The state layer over a button in its content colour.
WidgetStateProperty<Color> stateLayer(Color content)
{
    // No fallback is given, so a button that is neither pressed, hovered nor focused gets no layer
    // colour from here.
    return WidgetStateProperty<Color>::byState(
        {{S::pressed, content.withOpacity(m3::kPressedStateOpacity)},
         {S::hovered, content.withOpacity(m3::kHoverStateOpacity)},
         {S::focused, content.withOpacity(m3::kFocusStateOpacity)}});
}

// What the four text-labelled buttons share.
ButtonStyle labelledButtonBase(const ThemeData& theme, double horizontalPadding)
{
    // Background, foreground and overlay colours stay unset here, so each caller has to add them.
    // The elevation of 0 is a starting value that the elevated and filled buttons replace.
    ButtonStyle style;
    style.textStyle = allStates(theme.textTheme.labelLarge);
    style.shadowColor = allStates(theme.colorScheme.shadow);
    style.surfaceTintColor = allStates(Color::transparent());
    style.iconSize = allStates(m3::kButtonIconSize);
    style.padding = allStates(EdgeInsets::symmetric(horizontalPadding, 0));
    style.minimumSize = allStates(Size{m3::kButtonMinWidth, m3::kButtonHeight});
    // An infinite maximum leaves the style without an upper bound, so a long label can widen the
    // button past its minimum.
    style.maximumSize = allStates(Size::infinite());
    style.shape = allStates<OutlinedBorderPtr>(std::make_shared<StadiumBorder>());
    style.elevation = allStates(0.0);
    return style;
}

// Both style sources are plain function pointers, so only static functions or lambdas without
// captures fit. The callbacks below copy the pointers and stay valid after build returns.
ViewPtr styledButton(const ButtonProps& p, ButtonStyle (*defaults)(const ThemeData&),
                     std::shared_ptr<const ButtonStyle> (*themed)(const ThemeData&))
{
    // The key is not passed on: it already belongs to the outer view, whose constructor gave it to
    // StatelessView.
    return make<ButtonStyleButton>(
        {.onPressed = p.onPressed,
         .onLongPress = p.onLongPress,
         .onHover = p.onHover,
         .onFocusChange = p.onFocusChange,
         .style = p.style,
         .themeStyleOf = [themed](BuildContext& c) { return themed(Theme::of(c)); },
         .defaultStyleOf = [defaults](BuildContext& c) { return defaults(Theme::of(c)); },
         .focusNode = p.focusNode,
         .autofocus = p.autofocus,
         .clipBehavior = p.clipBehavior,
         .child = p.child});
}

// Folds the elevated theme's two separate colours into its style. The colours are the receiver of
// merge, so they win over the same fields of t.style, which supplies the rest. With only
// backgroundColor set, for example, the foreground still comes from t.style, or from the defaults
// if that has none. The result may be null when the theme sets nothing.
std::shared_ptr<const ButtonStyle> elevatedTheme(const ThemeData& theme)
{
    const ElevatedButtonThemeData& t = theme.elevatedButtonTheme;
    if (!t.backgroundColor && !t.foregroundColor)
        return t.style;
    ButtonStyle colours;
    // Going through containerColor keeps the disabled look: a themed background applies while
    // enabled, and a disabled button still shows onSurface at 12 %.
    if (t.backgroundColor)
        colours.backgroundColor = containerColor(theme.colorScheme, *t.backgroundColor);
    if (t.foregroundColor)
        colours.foregroundColor = contentColor(theme.colorScheme, *t.foregroundColor);
    return std::make_shared<const ButtonStyle>(t.style ? colours.merge(*t.style) : colours);
}

} // namespace

// Elevated

ButtonStyle ElevatedButton::defaultStyleOf(const ThemeData& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style = labelledButtonBase(theme, m3::kButtonPadding);
    style.backgroundColor = containerColor(scheme, scheme.surfaceContainerLow);
    style.foregroundColor = contentColor(scheme, scheme.primary);
    style.overlayColor = stateLayer(scheme.primary);
    // Only hovering lifts the button, from 1 to 3. Pressed and focused repeat the resting value,
    // and a disabled button lies flat.
    style.elevation =
        WidgetStateProperty<double>::byState({{S::disabled, 0.0},
                                              {S::pressed, m3::kElevatedButtonElevation},
                                              {S::hovered, m3::kElevatedButtonHoverElevation},
                                              {S::focused, m3::kElevatedButtonElevation}},
                                             m3::kElevatedButtonElevation);
    return style;
}

ViewPtr ElevatedButton::build(BuildContext&) const
{
    return styledButton(m_props, &ElevatedButton::defaultStyleOf, &elevatedTheme);
}

// Filled

ButtonStyle FilledButton::defaultStyleOf(const ThemeData& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style = labelledButtonBase(theme, m3::kButtonPadding);
    style.backgroundColor = containerColor(scheme, scheme.primary);
    style.foregroundColor = contentColor(scheme, scheme.onPrimary);
    style.overlayColor = stateLayer(scheme.onPrimary);
    // Focus has no entry and takes the fallback of 0, so a filled button rises on hover alone.
    style.elevation = WidgetStateProperty<double>::byState(
        {{S::disabled, 0.0}, {S::pressed, 0.0}, {S::hovered, m3::kFilledButtonHoverElevation}},
        0.0);
    return style;
}

ViewPtr FilledButton::build(BuildContext&) const
{
    return styledButton(m_props, &FilledButton::defaultStyleOf,
                        [](const ThemeData& t) { return t.filledButtonTheme.style; });
}

// Outlined

ButtonStyle OutlinedButton::defaultStyleOf(const ThemeData& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style = labelledButtonBase(theme, m3::kButtonPadding);
    style.backgroundColor = allStates(Color::transparent());
    style.foregroundColor = contentColor(scheme, scheme.primary);
    style.overlayColor = stateLayer(scheme.primary);
    // Both outlines have the same width, so disabling the button changes only the outline's
    // colour.
    style.side = WidgetStateProperty<BorderSide>::byState(
        {{S::disabled,
          BorderSide{.color = scheme.onSurface.withOpacity(m3::kDisabledContainerOpacity),
                     .width = m3::kButtonOutlineWidth}}},
        BorderSide{.color = scheme.outline, .width = m3::kButtonOutlineWidth});
    return style;
}

ViewPtr OutlinedButton::build(BuildContext&) const
{
    return styledButton(m_props, &OutlinedButton::defaultStyleOf,
                        [](const ThemeData& t) { return t.outlinedButtonTheme.style; });
}

// Text

ButtonStyle TextButton::defaultStyleOf(const ThemeData& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style = labelledButtonBase(theme, m3::kTextButtonPadding);
    style.backgroundColor = allStates(Color::transparent());
    style.foregroundColor = contentColor(scheme, scheme.primary);
    style.overlayColor = stateLayer(scheme.primary);
    return style;
}

ViewPtr TextButton::build(BuildContext&) const
{
    return styledButton(m_props, &TextButton::defaultStyleOf,
                        [](const ThemeData& t) { return t.textButtonTheme.style; });
}

// Icon

ButtonStyle IconButton::defaultStyleOf(const ThemeData& theme)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style;
    style.backgroundColor = allStates(Color::transparent());
    style.foregroundColor = contentColor(scheme, scheme.onSurfaceVariant);
    style.overlayColor = stateLayer(scheme.onSurfaceVariant);
    style.shadowColor = allStates(Color::transparent());
    style.surfaceTintColor = allStates(Color::transparent());
    style.elevation = allStates(0.0);
    // This kind sets no textStyle, since its content is an icon. The stadium shape below becomes a
    // circle as long as the button is square, as it is at its minimum size.
    style.padding = allStates(EdgeInsets::all(m3::kIconButtonPadding));
    style.minimumSize = allStates(Size::square(m3::kIconButtonSize));
    style.maximumSize = allStates(Size::infinite());
    style.iconSize = allStates(m3::kIconButtonIconSize);
    style.shape = allStates<OutlinedBorderPtr>(std::make_shared<StadiumBorder>());
    return style;
}

ViewPtr IconButton::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData& theme = Theme::of(context);
    // The named properties form a style under the explicit one.
    ButtonStyle named;
    if (p.iconSize)
        named.iconSize = allStates(*p.iconSize);
    // One property covers both the enabled and the disabled colour, so giving either means finding
    // the other. The missing one is read from this kind's defaults: with only color set, the
    // disabled colour is still onSurface at 38 %.
    if (p.color || p.disabledColor) {
        const ButtonStyle defaults = defaultStyleOf(theme);
        // The empty state set stands for a plain enabled button. Dereferencing foregroundColor
        // relies on defaultStyleOf setting that field.
        const Color enabled =
            p.color.value_or(defaults.foregroundColor->resolve({}).value_or(Color()));
        const Color disabled = p.disabledColor.value_or(
            defaults.foregroundColor->resolve({S::disabled}).value_or(Color()));
        named.foregroundColor =
            WidgetStateProperty<Color>::byState({{S::disabled, disabled}}, enabled);
        // The state layer follows the icon's enabled colour; disabledColor alone leaves the
        // overlay unset here.
        if (p.color)
            named.overlayColor = stateLayer(*p.color);
    }
    // Replaces the whole overlay derived from color above, so this block must come after it. With
    // color and hoverColor both given, only the hovered entry remains in this style.
    if (p.highlightColor || p.splashColor || p.hoverColor || p.focusColor) {
        std::vector<std::pair<WidgetState, Color>> overlay;
        // Pressing has a single layer colour, so highlightColor wins and splashColor counts only
        // without it.
        if (const auto pressed = p.highlightColor ? p.highlightColor : p.splashColor)
            overlay.emplace_back(S::pressed, *pressed);
        if (p.hoverColor)
            overlay.emplace_back(S::hovered, *p.hoverColor);
        if (p.focusColor)
            overlay.emplace_back(S::focused, *p.focusColor);
        named.overlayColor = WidgetStateProperty<Color>::byState(overlay);
    }
    if (p.padding)
        named.padding = allStates(*p.padding);
    named.visualDensity = p.visualDensity;
    // merge fills the gaps of its receiver: a field set in p.style beats the matching named
    // property, so a style with its own padding ignores p.padding.
    const ButtonStyle style = p.style ? p.style->merge(named) : named;

    // No long-press handler is passed, so onPressed alone decides whether the button is enabled.
    ViewPtr button = make<ButtonStyleButton>(
        {.onPressed = p.onPressed,
         .style = style,
         .themeStyleOf = [](BuildContext& c) { return Theme::of(c).iconButtonTheme.style; },
         .defaultStyleOf = [](BuildContext& c) { return defaultStyleOf(Theme::of(c)); },
         .focusNode = p.focusNode,
         .autofocus = p.autofocus,
         .child = p.icon});
    // An empty message counts as no tooltip and adds no wrapper.
    if (p.tooltip && !p.tooltip->isEmpty())
        button = make<Tooltip>({.message = *p.tooltip, .child = std::move(button)});
    return button;
}

// Floating action button

ButtonStyle FloatingActionButton::defaultStyleOf(const ThemeData& theme, bool mini)
{
    const ColorScheme& scheme = theme.colorScheme;
    ButtonStyle style;
    style.textStyle = allStates(theme.textTheme.labelLarge);
    style.backgroundColor = containerColor(scheme, scheme.primaryContainer);
    style.foregroundColor = contentColor(scheme, scheme.onPrimaryContainer);
    style.overlayColor = stateLayer(scheme.onPrimaryContainer);
    style.shadowColor = allStates(scheme.shadow);
    style.surfaceTintColor = allStates(Color::transparent());
    style.elevation = WidgetStateProperty<double>::byState({{S::disabled, 0.0},
                                                            {S::pressed, m3::kFabElevation},
                                                            {S::hovered, m3::kFabHoverElevation},
                                                            {S::focused, m3::kFabElevation}},
                                                           m3::kFabElevation);
    // The mini flag picks size and corner radius together: 56 with corners of 16, or 40 with
    // corners of 12. The icon size is the same for both.
    const double side = mini ? m3::kFabMiniSize : m3::kFabSize;
    style.fixedSize = allStates(Size::square(side));
    style.minimumSize = allStates(Size{});
    style.padding = allStates(EdgeInsets::zero());
    style.iconSize = allStates(m3::kFabIconSize);
    style.shape = allStates<OutlinedBorderPtr>(std::make_shared<RoundedRectangleBorder>(
        BorderSide::none(), BorderRadius::circular(mini ? m3::kFabMiniRadius : m3::kFabRadius)));
    // Its size is fixed: density does not change it.
    style.visualDensity = VisualDensity::standard();
    return style;
}

ViewPtr FloatingActionButton::build(BuildContext&) const
{
    const Props& p = m_props;
    ButtonStyle named;
    // Unlike the default, a given background holds in every state, so the button keeps it when
    // disabled. The same goes for the foreground below, which also recolours the state layer.
    if (p.backgroundColor)
        named.backgroundColor = allStates(*p.backgroundColor);
    if (p.foregroundColor) {
        named.foregroundColor = allStates(*p.foregroundColor);
        named.overlayColor = stateLayer(*p.foregroundColor);
    }
    if (p.elevation) {
        const double e = *p.elevation;
        // A given elevation replaces the hover lift too: with 8, the button stays at 8 when
        // hovered, pressed or focused and drops to 0 when disabled.
        named.elevation = WidgetStateProperty<double>::byState({{S::disabled, 0.0}}, e);
    }
    // shape is a pointer rather than an optional, so null means the default rounded square.
    if (p.shape)
        named.shape = allStates(p.shape);
    // Copied to a local so that the callback captures a bool and holds no reference to this view.
    const bool mini = p.mini;
    // No themeStyleOf is given, so this button has no theme style layer: its named properties lie
    // directly over the defaults, which still take their colours from the theme.
    ViewPtr button = make<ButtonStyleButton>(
        {.onPressed = p.onPressed,
         .style = named,
         .defaultStyleOf = [mini](BuildContext& c) { return defaultStyleOf(Theme::of(c), mini); },
         .focusNode = p.focusNode,
         .autofocus = p.autofocus,
         .child = p.child});
    if (p.tooltip && !p.tooltip->isEmpty())
        button = make<Tooltip>({.message = *p.tooltip, .child = std::move(button)});
    // The hero goes outermost, so the tooltip is part of what the tag covers.
    if (p.heroTag)
        button = make<Hero>({.tag = *p.heroTag, .child = std::move(button)});
    return button;
}

} // namespace tk

// Each button class that buttons.h declares with TK_VIEW_FACTORY has its matching line here, and a
// new one needs the same. The lines stand outside the namespace, hence the qualified names.
TK_DEFINE_VIEW_FACTORY(tk::IconButton)
TK_DEFINE_VIEW_FACTORY(tk::FloatingActionButton)
TK_DEFINE_VIEW_FACTORY(tk::ElevatedButton)
TK_DEFINE_VIEW_FACTORY(tk::FilledButton)
TK_DEFINE_VIEW_FACTORY(tk::OutlinedButton)
TK_DEFINE_VIEW_FACTORY(tk::TextButton)
