/*
 * Wraps a child in the toolkit's themes, built from a theme map that is either registered in an
 * ambient scope or held by one given variable. The scope-bound view works in both directions: it
 * rebuilds when the theme changes, and after a frame it passes the system's brightness, locale and
 * width to the scope's controllers, whose republished theme comes back through the variable. It
 * also fades between modes, starting from the colours last shown. Both kinds of view finish in
 * wrapped().
 */
#include "render/ambient_theme.h"

#include "render/ambient_scope.h"
#include "render/builder_kinds.h"
#include "render/data/strings_controller.h"
#include "render/theme_controller.h"
#include "render/theme_data_mapper.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/ticker_provider.h"

namespace quorl {

// These switches are shared by all ambient theme views and read when a view's dependencies change,
// so flipping one has no effect on a mounted view until then.
bool QuorlAmbientTheme::followSystemBrightness = true;
bool QuorlAmbientTheme::followSystemLocale = true;
bool QuorlAmbientTheme::followViewWidth = true;

namespace {

const QString kAmbientThemeName = QStringLiteral("theme");

// A view without a scope of its own uses the engine's default one, which requires a current
// engine.
QuorlAmbientScope& scopeOf(const QuorlAmbientTheme& view)
{
    return view.props().scope ? *view.props().scope : QuorlAmbient::scope();
}

// The theme map: the registered value, read through the variable when it is one.
Value themeValue(const Value& registered)
{
    if (auto variable = quorlVariableOf(registered))
        return variable->value();
    return registered;
}

// A switch of the theme's mode fades every colour over this long, linearly, as the application
// root does.
constexpr Duration kModeChangeDuration = Duration::fromMilliseconds(200);

// The colours that follow the theme: the scheme and the surfaces, lines and text beside it.
struct ThemeColours {
    tk::ColorScheme scheme;
    tk::Color page, canvas, card, divider, text;
};

// The text colour is optional in the theme. Falling back to onSurface gives the fade a definite
// colour at both ends.
ThemeColours coloursOf(const tk::ThemeData& data)
{
    return {
        data.colorScheme,  data.scaffoldBackgroundColor,
        data.canvasColor,  data.cardColor,
        data.dividerColor, data.textTheme.bodyMedium.color.value_or(data.colorScheme.onSurface)};
}

// At t = 0 the result is a, at t = 1 it is b. Walking the scheme's role table blends each role
// listed there without naming it here.
ThemeColours lerpColours(const ThemeColours& a, const ThemeColours& b, double t)
{
    ThemeColours out = b;
    for (const auto& [name, member] : tk::ColorScheme::roles())
        out.scheme.*member = tk::lerp(a.scheme.*member, b.scheme.*member, t);
    out.page = tk::lerp(a.page, b.page, t);
    out.canvas = tk::lerp(a.canvas, b.canvas, t);
    out.card = tk::lerp(a.card, b.card, t);
    out.divider = tk::lerp(a.divider, b.divider, t);
    out.text = tk::lerp(a.text, b.text, t);
    return out;
}

// The theme in effect with the document's material data over it.
tk::ThemeData themeDataFor(tk::BuildContext& context, const ValueMap& document)
{
    Result<tk::ThemeData> material = QuorlThemeDataMapper::materialThemeFromDocument(document);
    // Raised while building, so the mapper's message travels with the build failure.
    if (!material)
        throw QuorlBuildFailure(material.error().message);
    // Only the properties assigned below come from the document; the rest of the enclosing theme
    // stays in effect.
    tk::ThemeData data = tk::Theme::of(context);
    data.colorScheme = material->colorScheme;
    data.scaffoldBackgroundColor = material->scaffoldBackgroundColor;
    data.canvasColor = material->canvasColor;
    data.cardColor = material->cardColor;
    data.dividerColor = material->dividerColor;
    data.iconTheme = material->iconTheme;
    data.textTheme = material->textTheme;
    return data;
}

// Layers from the inside out: text style, icon theme, Cupertino theme, and the material theme
// outermost. During a fade the data carries blended colours, while the Cupertino theme is made
// from the document and takes its new values at once.
tk::ViewPtr wrapped(tk::ThemeData data, const ValueMap& document, tk::ViewPtr child)
{
    // Copied out first, because the data is moved into the Theme at the end.
    const tk::Color onSurface = data.colorScheme.onSurface;
    tk::ViewPtr view = tk::DefaultTextStyle::merge(
        {.style = tk::TextStyle{.color = onSurface}, .child = std::move(child)});
    view = tk::IconTheme::merge(
        tk::IconThemeData{.color = data.iconTheme.color.value_or(onSurface)}, std::move(view));
    view = tk::make<tk::CupertinoTheme>(
        {.data = QuorlThemeDataMapper::cupertinoThemeFromDocument(document),
         .child = std::move(view)});
    return tk::make<tk::Theme>({.data = std::move(data), .child = std::move(view)});
}

tk::ViewPtr themed(tk::BuildContext& context, const ValueMap& document, tk::ViewPtr child)
{
    return wrapped(themeDataFor(context, document), document, std::move(child));
}

// The mode a published theme was composed for.
Value brightnessOf(const Value& theme)
{
    return theme.isMap() ? theme.toMap()->value(Value(QStringLiteral("brightness"))) : Value();
}

class AmbientThemeState final : public tk::AnimatedState<QuorlAmbientTheme> {
public:
    void initState() override
    {
        m_fade = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = kModeChangeDuration});
        // Starts in the finished position, so the first build shows the theme's own colours.
        m_fade->setValue(1.0);
        m_onFade = m_fade->addListener([this] {
            if (mounted())
                setState();
        });
        m_onThemeChanged = makeQuorlListener([this] {
            if (!mounted())
                return;
            // A new mode fades in from the colours shown; other changes (a size class) apply.
            // The first system values only correct the start, which is never faded.
            const Value brightness = brightnessOf(m_variable ? m_variable->value() : Value());
            // A fade needs colours already on screen and a different mode. Going from "light" to
            // "dark" stores the light colours and restarts the controller at 0. If a fade is
            // already running, m_shown holds its blended colours, so the new fade continues from
            // there without a jump.
            if (m_shown && brightness != m_shownBrightness && !m_correctingStart) {
                m_from = *m_shown;
                m_fade->forward(0.0);
            }
            setState();
        });
        m_onApisChanged = makeQuorlListener([this] { resubscribeTheme(); });
        // Comes last because subscribing registers both listeners created above.
        subscribe(scopeOf(view()));
    }

    void didUpdateView(const tk::View& oldView) override
    {
        QuorlAmbientScope& before = scopeOf(static_cast<const QuorlAmbientTheme&>(oldView));
        QuorlAmbientScope& now = scopeOf(view());
        // Compares the scopes actually used, so changing from no scope to the default scope given
        // explicitly keeps the subscription.
        if (&before == &now)
            return;
        // Must come before subscribe(), which overwrites m_scope; the old scope would otherwise
        // keep this view's listener.
        unsubscribe();
        subscribe(now);
    }

    void didChangeDependencies() override
    {
        tk::AnimatedState<QuorlAmbientTheme>::didChangeDependencies();
        std::optional<QString> brightness;
        std::optional<double> width;
        std::optional<QString> locale;
        // A value whose switch is off is not read at all. It stays empty, and passOn() then leaves
        // the matching controller setting alone.
        if (QuorlAmbientTheme::followSystemBrightness) {
            brightness = tk::MediaQuery::platformBrightnessOf(context()) == tk::Brightness::dark
                             ? QStringLiteral("dark")
                             : QStringLiteral("light");
        }
        if (QuorlAmbientTheme::followViewWidth)
            width = tk::MediaQuery::sizeOf(context()).width;
        if (QuorlAmbientTheme::followSystemLocale)
            locale = tk::Localizations::localeOf(context()).toTag();
        if (!brightness && !width && !locale)
            return;
        // After the frame: the controller's republish rebuilds views, which must not happen in
        // the build that read the values. postFrame skips the call when the view is gone.
        postFrame([this, brightness, width, locale] { passOn(brightness, width, locale); });
    }

    // Detaches from the theme first, so no change can start a fade on a controller that is being
    // released.
    void dispose() override
    {
        unsubscribe();
        m_onFade = {};
        m_fade.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // The scope can end while the view is still mounted. The raw pointer is therefore used
        // only while its lifetime lasts; afterwards the child is shown without a theme of its own.
        const bool scopeLives = m_scope && m_scopeLifetime.alive();
        const Value value = themeValue(scopeLives ? m_scope->resolve(kAmbientThemeName) : Value());
        if (!value.isMap()) {
            // With no colours remembered, a theme that appears later applies at once instead of
            // fading from outdated ones.
            m_shown.reset();
            return view().props().child;
        }
        const ValueMap& document = *value.toMap();
        tk::ThemeData data = themeDataFor(context, document);
        ThemeColours colours = coloursOf(data);
        // The fade is linear: 50 ms into its 200 ms the value is 0.25, a quarter of the way from
        // m_from to the new colours. The target is computed afresh in each build, so a theme
        // change during the fade moves its end point.
        if (m_from && m_fade->isAnimating()) {
            colours = lerpColours(*m_from, colours, m_fade->value());
            data.colorScheme = colours.scheme;
            data.scaffoldBackgroundColor = colours.page;
            data.canvasColor = colours.canvas;
            data.cardColor = colours.card;
            data.dividerColor = colours.divider;
            data.textTheme = data.textTheme.apply(tk::TextStyle{.color = colours.text});
        } else {
            // Dropped once the fade has ended, so later builds use the theme's colours directly.
            m_from.reset();
        }
        // Records what is really on screen, blended or not, as the starting point for the next
        // mode change.
        m_shown = colours;
        m_shownBrightness = brightnessOf(value);
        return wrapped(std::move(data), document, view().props().child);
    }

private:
    // Takes the lifetime together with the pointer, since the view does not own the scope. Calling
    // this again without unsubscribe() would leave the earlier scope's listener in place.
    void subscribe(QuorlAmbientScope& scope)
    {
        m_scope = &scope;
        m_scopeLifetime = scope.lifetime();
        scope.addApisListener(m_onApisChanged);
        listenTo(scope.resolve(kAmbientThemeName));
    }

    void unsubscribe()
    {
        // The scope may be gone already (an engine ends its default scope before its views).
        if (m_scope && m_scopeLifetime.alive())
            m_scope->removeApisListener(m_onApisChanged);
        // An empty value lets go of the variable too. This works even after the scope has ended,
        // as the view shares ownership of the variable.
        listenTo(Value());
        m_scope = nullptr;
    }

    // Follows whatever the scope holds under "theme" now.
    void listenTo(const Value& registered)
    {
        // A plain map yields no variable, so there is nothing to listen to and only an earlier
        // variable is released.
        auto variable = quorlVariableOf(registered);
        if (variable == m_variable)
            return;
        if (m_variable)
            m_variable->removeListener(m_onThemeChanged);
        m_variable = std::move(variable);
        if (m_variable)
            m_variable->addListener(m_onThemeChanged);
    }

    // Runs for a change to whatever name in the scope, so it rebuilds only if "theme" now leads to
    // another variable. Keeping the old one in a local also keeps its address from being reused
    // before the comparison.
    void resubscribeTheme()
    {
        if (!m_scope || !m_scopeLifetime.alive())
            return;
        const auto before = m_variable;
        listenTo(m_scope->resolve(kAmbientThemeName));
        if (m_variable != before && mounted())
            setState();
    }

    void passOn(std::optional<QString> brightness, std::optional<double> width,
                std::optional<QString> locale)
    {
        // The scope the values go to: the view's own, else the default one.
        QuorlAmbientScope& scope = scopeOf(view());
        // True only during the first call. If the start assumed light and the system is dark, the
        // republish made inside the calls below switches at once; a later switch fades. The flag
        // has to enclose those calls, because the theme listener reads it.
        m_correctingStart = !m_passedOn;
        m_passedOn = true;
        // An own reference keeps the controller alive through these calls, even if a listener
        // replaces the scope's controller meanwhile.
        std::shared_ptr<QuorlThemeController> controller = scope.themeController;
        if (brightness && controller)
            controller->setSystemBrightness(*brightness);
        if (locale && scope.stringsController)
            scope.stringsController->setSystemLocale(*locale);
        if (width && controller)
            controller->setViewWidth(*width);
        m_correctingStart = false;
    }

    QuorlAmbientScope* m_scope = nullptr;
    LifetimeWatch m_scopeLifetime;
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    QuorlListener m_onThemeChanged;
    QuorlListener m_onApisChanged;
    // The mode fade: the colours it starts from, and what the last build showed.
    std::shared_ptr<tk::AnimationController> m_fade;
    Subscription m_onFade;
    std::optional<ThemeColours> m_from;
    std::optional<ThemeColours> m_shown;
    // The mode belonging to m_shown; build() sets the two together.
    Value m_shownBrightness;
    bool m_passedOn = false;
    bool m_correctingStart = false;
};

// The theme of one published variable (a local theme), followed while the view is mounted.
class VariableTheme final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<QuorlSubscribeVariable> theme;
        tk::ViewPtr child;
    };
    TK_VIEW_CLASS(VariableTheme)
    explicit VariableTheme(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Follows one variable directly, with no scope, no system values and no fade: each change shows
// its colours in the next build.
class VariableThemeState final : public tk::State<VariableTheme> {
public:
    void initState() override
    {
        m_onChanged = makeQuorlListener([this] {
            if (mounted())
                setState();
        });
        follow(view().props().theme);
    }
    // The parent may supply another variable on a rebuild; follow() does nothing if it is the same
    // one.
    void didUpdateView(const tk::View&) override { follow(view().props().theme); }
    void dispose() override { follow(nullptr); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // A missing variable or a value that is not a map leaves the child as it is, under the
        // enclosing theme.
        const Value value = m_theme ? m_theme->value() : Value();
        if (!value.isMap())
            return view().props().child;
        return themed(context, *value.toMap(), view().props().child);
    }

private:
    // Moves the listener from the old variable to the new one, so at most one variable holds it.
    // Null is allowed and just detaches, which is how dispose() uses it.
    void follow(std::shared_ptr<QuorlSubscribeVariable> theme)
    {
        if (theme == m_theme)
            return;
        if (m_theme)
            m_theme->removeListener(m_onChanged);
        m_theme = std::move(theme);
        if (m_theme)
            m_theme->addListener(m_onChanged);
    }

    std::shared_ptr<QuorlSubscribeVariable> m_theme;
    QuorlListener m_onChanged;
};

std::unique_ptr<tk::StateBase> VariableTheme::createState() const
{
    return std::make_unique<VariableThemeState>();
}

} // namespace

// The returned view shares ownership of the variable, so the caller need not keep it.
tk::ViewPtr quorlThemedBy(std::shared_ptr<QuorlSubscribeVariable> theme, tk::ViewPtr child)
{
    return tk::make<VariableTheme>({.theme = std::move(theme), .child = std::move(child)});
}

std::unique_ptr<tk::StateBase> QuorlAmbientTheme::createState() const
{
    return std::make_unique<AmbientThemeState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlAmbientTheme)
