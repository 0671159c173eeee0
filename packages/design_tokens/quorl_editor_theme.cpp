/*
 * Builds the constant dark and light editor themes, converts them to a toolkit theme or a
 * document, and carries them through the view tree. Each theme only points at its colours, syntax,
 * shadows and gradients, which are function statics like the theme itself, so a theme can be
 * passed around by address. EditorThemeScope::wrap puts a theme above a subtree together with the
 * result of toThemeData(); maybeOf() and of() find it again from a context below. themedLike()
 * settles the theme at the opener's place and wraps a view built elsewhere in it.
 */
#include "design_tokens/quorl_editor_theme.h"

#include "base/value_map.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"

#include <vector>

namespace quorl {

namespace {

tk::BoxShadow tokenShadow(std::uint32_t color, double dx, double dy, double blur)
{
    return {.color = tk::Color(color), .offset = {dx, dy}, .blurRadius = blur};
}

tk::LinearGradient diagonalGradient(std::uint32_t from, std::uint32_t to)
{
    return {.begin = tk::Alignment::topLeft(),
            .end = tk::Alignment::bottomRight(),
            .colors = {tk::Color(from), tk::Color(to)}};
}

std::array<tk::Color, 7> syntaxColors(const std::array<std::uint32_t, 7>& values)
{
    std::array<tk::Color, 7> colors;
    // Both arrays have length seven by type, so the index stays in range. A list with fewer
    // initialisers would still compile, its missing entries becoming 0x00000000.
    for (std::size_t i = 0; i < values.size(); ++i)
        colors[i] = tk::Color(values[i]);
    return colors;
}

} // namespace

const QuorlShadows& QuorlShadows::dark()
{
    // Filled by position: lift, pop, drawer. The top byte of a colour is its alpha, so lift is
    // black at 56 of 255, moved 4 down and blurred by 12.
    static const QuorlShadows shadows{{tokenShadow(0x38000000, 0, 4, 12)},
                                      {tokenShadow(0x73000000, 0, 12, 32)},
                                      {tokenShadow(0x52000000, -12, 0, 32)}};
    return shadows;
}

const QuorlShadows& QuorlShadows::light()
{
    static const QuorlShadows shadows{{tokenShadow(0x0F14082F, 0, 4, 12)},
                                      {tokenShadow(0x1F14082F, 0, 12, 32)},
                                      {tokenShadow(0x2914082F, -12, 0, 32)}};
    return shadows;
}

const QuorlGradients& QuorlGradients::dark()
{
    // By position, primary then warm. The primary pair equals the dark palette's gradPrimaryFrom
    // and gradPrimaryTo but is written out here, so a change to those tokens does not reach it.
    static const QuorlGradients gradients{diagonalGradient(0xFF6938EF, 0xFF9B8AFB),
                                          diagonalGradient(0xFFF5A524, 0xFFE35B5B)};
    return gradients;
}

const QuorlGradients& QuorlGradients::light()
{
    // The light primary gradient is the dark one; the light token pair differs from it.
    static const QuorlGradients gradients{diagonalGradient(0xFF6938EF, 0xFF9B8AFB),
                                          diagonalGradient(0xFFD97706, 0xFFDC4A4A)};
    return gradients;
}

const QuorlSyntaxTokens& QuorlSyntaxTokens::dark()
{
    static const QuorlSyntaxTokens tokens{syntaxColors(
        {0xFFC792EA, 0xFFC3E88D, 0xFF82AAFF, 0xFFFFCB6B, 0xFFF78C6C, 0xFF82AAFF, 0x8CEBE9FE})};
    return tokens;
}

const QuorlSyntaxTokens& QuorlSyntaxTokens::light()
{
    static const QuorlSyntaxTokens tokens{syntaxColors(
        {0xFF7C3AED, 0xFF16A34A, 0xFF2563EB, 0xFFB45309, 0xFFDC2626, 0xFF2563EB, 0x9914082F})};
    return tokens;
}

// Keeps the addresses of its parts, so they must outlive the theme; dark() and light() pass
// function statics. Equality compares the address of the theme itself, so a copy would not equal
// its source.
QuorlEditorTheme::QuorlEditorTheme(tk::Brightness brightness, const QuorlColors& colors,
                                   const QuorlSyntaxTokens& syntax, const QuorlShadows& shadows,
                                   const QuorlGradients& gradients)
    : m_brightness(brightness)
    , m_colors(&colors)
    , m_syntax(&syntax)
    , m_shadows(&shadows)
    , m_gradients(&gradients)
{}

const QuorlEditorTheme& QuorlEditorTheme::dark()
{
    // The parts are created while this initialiser runs, so the theme does not depend on the
    // initialisation order of other source files.
    static const QuorlEditorTheme theme(tk::Brightness::dark, QuorlColors::dark(),
                                        QuorlSyntaxTokens::dark(), QuorlShadows::dark(),
                                        QuorlGradients::dark());
    return theme;
}

const QuorlEditorTheme& QuorlEditorTheme::light()
{
    static const QuorlEditorTheme theme(tk::Brightness::light, QuorlColors::light(),
                                        QuorlSyntaxTokens::light(), QuorlShadows::light(),
                                        QuorlGradients::light());
    return theme;
}

const QuorlEditorTheme* QuorlEditorTheme::maybeOf(tk::BuildContext& context)
{
    const auto* scope = context.dependOn<EditorThemeScope>();
    return scope ? &scope->theme() : nullptr;
}

const QuorlEditorTheme& QuorlEditorTheme::of(tk::BuildContext& context)
{
    const QuorlEditorTheme* theme = maybeOf(context);
    return theme ? *theme : dark();
}

tk::ThemeData QuorlEditorTheme::toThemeData() const
{
    const QuorlColors& c = colors();
    const tk::Color white(0xFFFFFFFF);
    // Roles not assigned below keep what forBrightness gave them. The three `on` roles set to
    // white use the constant, not the onPrimary and onAccent tokens.
    tk::ColorScheme scheme = tk::ColorScheme::forBrightness(m_brightness);
    scheme.primary = c.primary;
    scheme.onPrimary = white;
    scheme.secondary = c.accent;
    scheme.onSecondary = white;
    scheme.error = c.error;
    scheme.onError = white;
    scheme.surface = c.backgroundSurface;
    scheme.onSurface = c.textPrimary;
    scheme.primaryContainer = c.primarySoft;
    scheme.onPrimaryContainer = c.textPrimary;
    scheme.surfaceContainerHighest = c.backgroundElevated;
    scheme.onSurfaceVariant = c.textMuted;
    scheme.outline = c.border;
    scheme.outlineVariant = c.borderSoft;
    scheme.surfaceTint = tk::Color::transparent();

    tk::ThemeData data =
        tk::ThemeData::fromScheme(scheme, QString::fromUtf16(kQuorlInterfaceFontFamily));
    // Set after fromScheme, so that these values replace whatever it derived from the scheme.
    data.useMaterial3 = true;
    data.brightness = m_brightness;
    data.scaffoldBackgroundColor = c.backgroundPage;
    data.canvasColor = c.backgroundPage;
    data.dividerColor = c.border;
    data.iconTheme.color = c.textMuted;
    return data;
}

const QuorlEditorTheme& QuorlEditorTheme::lerp(const QuorlEditorTheme* other, double t) const
{
    // The null test comes first, so a null `other` gives this theme at t = 0.9 too. A NaN t is not
    // below 0.5 and selects `other`.
    if (!other || t < 0.5)
        return *this;
    return *other;
}

Value QuorlEditorTheme::toThemeDocument() const
{
    Value colorMap = Value::map();
    for (const auto& [name, hex] : colors().toTokenMap())
        colorMap.toMap()->insert(Value(name), Value(hex));
    Value typography = Value::map();
    typography.toMap()->insert(Value(u"fontFamily"),
                               Value(QString::fromUtf16(kQuorlInterfaceFontFamily)));
    typography.toMap()->insert(Value(u"fontFamilyMono"),
                               Value(QString::fromUtf16(kQuorlCodeFontFamily)));
    Value document = Value::map();
    document.toMap()->insert(Value(u"brightness"),
                             Value(m_brightness == tk::Brightness::dark ? u"dark" : u"light"));
    document.toMap()->insert(Value(u"colors"), colorMap);
    document.toMap()->insert(Value(u"typography"), typography);
    return document;
}

// An explicit null theme falls back to dark just like an omitted one, so theme() can dereference
// without a test.
EditorThemeScope::EditorThemeScope(Props props)
    : tk::InheritedView(props.key, props.child)
    , m_theme(props.theme ? props.theme : &QuorlEditorTheme::dark())
{}

tk::ViewPtr EditorThemeScope::wrap(const QuorlEditorTheme& theme, tk::ViewPtr child)
{
    // The scope sits inside the toolkit theme, so a context in `child` has both above it. It keeps
    // the address of `theme`, which must therefore outlive the view.
    return tk::make<tk::Theme>(
        {.data = theme.toThemeData(),
         .child = tk::make<EditorThemeScope>({.theme = &theme, .child = std::move(child)})});
}

namespace {

// The theme of the outermost editor theme scope below `context`, breadth first: the theme of the
// window when `context` stands above it (the window's own place for dialogs and toasts).
const QuorlEditorTheme* themeBelow(tk::BuildContext& context)
{
    auto* start = dynamic_cast<tk::Element*>(&context);
    if (!start)
        return nullptr;
    const tk::Element* scope = start->findBreadthFirst([](const tk::Element& element) {
        return dynamic_cast<const EditorThemeScope*>(&element.view()) != nullptr;
    });
    return scope ? &static_cast<const EditorThemeScope&>(scope->view()).theme() : nullptr;
}

} // namespace

std::function<tk::ViewPtr(tk::BuildContext&)>
EditorThemeScope::themedLike(tk::BuildContext& opener,
                             std::function<tk::ViewPtr(tk::BuildContext&)> builder)
{
    // The two themes are constants, so the pointer outlives the opener. An opener above every
    // scope (the window's own context) opens in the window's theme, not in the default one.
    const QuorlEditorTheme* theme = QuorlEditorTheme::maybeOf(opener);
    if (!theme)
        theme = themeBelow(opener);
    if (!theme)
        theme = &QuorlEditorTheme::dark();
    // The theme was chosen when themedLike() ran: the context passed at build time is ignored, and
    // a later theme change around the opener does not reach this route. The captured builder is
    // const, so each call copies it and the route can build more than once.
    return [theme, builder = std::move(builder)](tk::BuildContext&) {
        return wrap(*theme, tk::make<tk::Builder>({.builder = builder}));
    };
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::EditorThemeScope)
