/*
 * Builds the view of a Theme element, which overrides parts of the inherited toolkit theme for its
 * child and can pin that subtree to a theme mode. Pinning takes two steps: attachLocalTheme stores
 * a reactive local theme in the element's parameters, and build later picks it up, points it at
 * the current mode and wraps the view in it. Attaching must therefore come before building, or the
 * mode has no effect. The explicit overrides are collected during the build but applied inside a
 * Builder, on top of the theme found at that place in the tree.
 */
#include "render/theme_element.h"

#include "render/ambient_theme.h"
#include "render/quorl_params.h"
#include "render/theme_controller.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"

#include "toolkit/material/theme.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

const QString kModeParam = QStringLiteral("mode");
// Used in two roles: as the variable name under which the surrounding theme is looked up, and as
// the parameter that carries the local theme from attachLocalTheme to build.
const QString kLocalThemeParam = QStringLiteral("theme");

// The match is exact and case-sensitive, so "Dark" gives light, as does any other text.
tk::Brightness parseBrightness(const QString& text)
{
    return text == u"dark" ? tk::Brightness::dark : tk::Brightness::light;
}

// The toolkit theme colours a Theme element can set, by parameter name.
const std::vector<std::pair<QString, tk::Color tk::ThemeData::*>>& themeColors()
{
// Derives the parameter name and the member pointer from one word, so the two cannot drift apart.
// The trailing comma is part of the macro, which is why the entries below have no separators.
#define QUORL_THEME_COLOR(name) {QStringLiteral(#name), &tk::ThemeData::name},
    static const std::vector<std::pair<QString, tk::Color tk::ThemeData::*>> table = {
        QUORL_THEME_COLOR(canvasColor) QUORL_THEME_COLOR(cardColor) QUORL_THEME_COLOR(disabledColor)
            QUORL_THEME_COLOR(dividerColor) QUORL_THEME_COLOR(focusColor)
                QUORL_THEME_COLOR(highlightColor) QUORL_THEME_COLOR(hintColor)
                    QUORL_THEME_COLOR(hoverColor) QUORL_THEME_COLOR(primaryColor)
                        QUORL_THEME_COLOR(primaryColorDark) QUORL_THEME_COLOR(primaryColorLight)
                            QUORL_THEME_COLOR(scaffoldBackgroundColor)
                                QUORL_THEME_COLOR(secondaryHeaderColor)
                                    QUORL_THEME_COLOR(shadowColor) QUORL_THEME_COLOR(splashColor)
                                        QUORL_THEME_COLOR(unselectedWidgetColor)};
#undef QUORL_THEME_COLOR
    return table;
}

// What a Theme element overrides; absent values keep the inherited theme's.
struct ThemeOverrides {
    std::optional<tk::Brightness> brightness;
    std::optional<tk::ColorScheme> colorScheme;
    std::optional<bool> applyElevationOverlayColor;
    std::vector<std::pair<tk::Color tk::ThemeData::*, tk::Color>> colors;

    // Works on its own copy, so the inherited theme is untouched and the same overrides can be
    // applied again on each rebuild.
    tk::ThemeData appliedTo(tk::ThemeData data) const
    {
        if (brightness)
            data.brightness = *brightness;
        // Swapping the scheme does not regenerate anything derived from it: cardColor and the
        // other plain colours stay inherited unless they are overridden too.
        if (colorScheme)
            data.colorScheme = *colorScheme;
        if (applyElevationOverlayColor)
            data.applyElevationOverlayColor = *applyElevationOverlayColor;
        for (const auto& [member, color] : colors)
            data.*member = color;
        return data;
    }
};

// The brightness a local theme's published map names: "dark" dark, other text light.
std::optional<tk::Brightness> brightnessOfLocalTheme(const QuorlSubscribeVariable& variable)
{
    const Value value = variable.value();
    // Without a map, or without a textual brightness in it, there is no answer, and the inherited
    // brightness stays.
    if (!value.isMap())
        return std::nullopt;
    const Value brightness = value.toMap()->value(Value(QStringLiteral("brightness")));
    if (!brightness.isString())
        return std::nullopt;
    return parseBrightness(brightness.toString());
}

} // namespace

// Starts from a complete scheme, so every role has a colour, and then lays the declared roles over
// it.
tk::ColorScheme quorlParseColorScheme(const QuorlParams& params)
{
    const tk::Brightness brightness =
        parseBrightness(params.getValue<QString>(Value(QStringLiteral("brightness"))));
    tk::ColorScheme scheme;
    // The form is held under the integer key 0. "fromSeed" generates the scheme from seedColor or
    // the default seed; any other form takes the 2018 baseline for the brightness.
    const Value form = params.rawValue(Value(std::int64_t(0)));
    if (form.isString() && form.toString() == u"fromSeed") {
        const tk::Color seed = params.getColor(Value(QStringLiteral("seedColor")))
                                   .value_or(tk::ColorScheme::kDefaultSeed);
        scheme = tk::ColorScheme::fromSeed(seed, brightness);
    } else {
        scheme = brightness == tk::Brightness::dark ? tk::ColorScheme::baseline2018Dark()
                                                    : tk::ColorScheme::baseline2018Light();
    }
    for (const auto& [name, member] : tk::ColorScheme::roles()) {
        // Declaring a role is enough to replace it: if its value yields no colour, the role
        // becomes transparent and does not keep the generated one.
        if (params.declares(name))
            scheme.*member = params.getColor(Value(name)).value_or(tk::Color::transparent());
    }
    scheme.brightness = brightness;
    return scheme;
}

void QuorlThemeBuilder::attachLocalTheme(QuorlElement& element)
{
    if (element.name() != u"Theme" || !element.params().contains(Value(kModeParam)))
        return;
    // The theme visible at the element is preferred, so a scope with its own controller pins to
    // that controller's modes. The default scope's controller is the fallback; with neither, the
    // element gets no local theme.
    std::shared_ptr<QuorlThemeController> controller =
        QuorlThemeController::publishing(element.getVariableValue(kLocalThemeParam));
    if (!controller)
        controller = QuorlThemeController::current();
    if (!controller)
        return;
    const std::optional<QString> mode =
        QuorlParams::fromElement(element.shared_from_this())->get<QString>(Value(kModeParam));
    if (!mode)
        return;
    // This parameter keeps the local theme alive, because the controller holds it only weakly.
    element.params().insert(
        Value(kLocalThemeParam), Value(std::static_pointer_cast<HostObject>(controller->localTheme(*mode))));
}

// Finds the owner by asking each live controller in turn. Null means that none of them holds the
// variable any more; build then skips retargeting and uses its last value.
std::shared_ptr<QuorlThemeController>
QuorlThemeBuilder::controllerFor(const QuorlSubscribeVariable& variable)
{
    for (const auto& controller : QuorlThemeController::all()) {
        if (controller->holdsLocal(variable))
            return controller;
    }
    return nullptr;
}

tk::ViewPtr QuorlThemeBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    ThemeOverrides overrides;
    if (auto scheme = params->get<QuorlParamsRef>(Value(QStringLiteral("colorScheme"))))
        overrides.colorScheme = quorlParseColorScheme(**scheme);
    if (auto brightness = params->get<QString>(Value(QStringLiteral("brightness"))))
        overrides.brightness = parseBrightness(*brightness);

    auto localTheme = params->contributed(kLocalThemeParam).hostAs<QuorlSubscribeVariable>();
    if (localTheme) {
        // The mode is read again on each build since it may have changed after attaching. The same
        // variable is retargeted, not replaced, and this comes first because the brightness below
        // is read from it. A brightness set on the element wins.
        if (const auto mode = params->get<QString>(Value(kModeParam))) {
            if (auto controller = controllerFor(*localTheme))
                controller->retargetLocal(localTheme, *mode);
            if (!overrides.brightness)
                overrides.brightness = brightnessOfLocalTheme(*localTheme);
        }
    }
    overrides.applyElevationOverlayColor =
        params->get<bool>(Value(QStringLiteral("applyElevationOverlayColor")));
    for (const auto& [name, member] : themeColors()) {
        if (auto color = params->getColor(Value(name)))
            overrides.colors.emplace_back(member, *color);
    }

    tk::KeyPtr key = params->getWidgetKey();
    if (!child)
        return tk::make<tk::SizedBox>({});
    // The inherited theme is read inside the builder because only its context lies below the local
    // theme that may be wrapped around this view further down. Reading it earlier would miss the
    // pinned mode's colours.
    tk::ViewPtr view =
        tk::make<tk::Builder>({.builder = [overrides = std::move(overrides), key,
                                           child](tk::BuildContext& context) -> tk::ViewPtr {
            return tk::make<tk::Theme>(
                {.key = key, .data = overrides.appliedTo(tk::Theme::of(context)), .child = child});
        }});
    // A subtree pinned to a mode shows that mode's whole scheme (surfaces, text, components), with
    // the element's own overrides over it; an explicit colour scheme replaces it.
    if (localTheme && !params->declares(QStringLiteral("colorScheme")))
        view = quorlThemedBy(localTheme, std::move(view));
    return view;
}

} // namespace quorl
