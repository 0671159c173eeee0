/*
 * Shows a sample generated page recoloured by a chosen light, dark or system theme and an optional
 * brand accent. The state keeps the theme, the tint flag and a toast flag; a handler writes one of
 * them and calls setState, and the following build works out palette, accent and texts again from
 * those fields. The controls pane holds the handlers, while the canvas and properties panes just
 * read the result. Between the drawing helpers and the screen sit plain functions of theme, tint,
 * language and editor page luminance, which need no BuildContext. The luminance counts for the
 * system theme alone, and it must come from the editor theme in force at build time.
 */
#include "ai_ui/screens/ai_output_theme_screen.h"

#include "ai_ui/screens/sample_screen_parts.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/elevation.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <array>
#include <cmath>

namespace quorl {

namespace {

// Eases a theme card between its selected and unselected look. It takes half the time of
// themePageChange, so after a tap, which starts both, the card settles while the sample page is
// still changing colour.
tk::ImplicitAnimation themeCardChange()
{
    return {.duration = Duration::fromMilliseconds(150)};
}

// The sample page's colours follow a new palette or accent over this time.
tk::ImplicitAnimation themePageChange()
{
    // The page frame, the metric cards and the plan box in mockOutput share this value, so their
    // fills and outlines change in step. Giving one of them another duration would make it visibly
    // lag behind or run ahead of the others.
    return {.duration = Duration::fromMilliseconds(300)};
}

// One metric card of the sample page. The texts are pointers to string literals, which lets the
// table be constexpr; a QString is made when mockOutput draws the card. Just the caption has a
// Russian twin: value and delta appear unchanged in both languages.
struct OutputMetric {
    char32_t icon;
    const char16_t* en;
    const char16_t* ru;
    const char16_t* value;
    const char16_t* delta;
};

// The table order is the left-to-right order of the cards, which share the row width equally.
// Deltas are painted in the palette's success colour whatever their sign, so an entry with a loss
// would still look like a gain.
constexpr std::array<OutputMetric, 3> kOutputMetrics = {{
    {0xE1A4, u"Active users", u"Активные пользователи", u"3 480", u"+12%"},
    {0xE191, u"Retention", u"Удержание", u"92%", u"+4pp"},
    {0xE0B1, u"Avg. spend", u"Средний чек", u"$24", u"+3%"},
}};

// Makes a rounded fill, with an outline when a colour is given. Passing nullopt leaves the border
// unset instead of drawing a transparent one. Every call returns a new decoration, so changing the
// props for one box can't affect another.
std::shared_ptr<tk::BoxDecoration> themeFill(tk::Color color, std::optional<tk::Color> outline,
                                             double radius)
{
    tk::BoxDecoration::Props props{.color = color,
                                   .borderRadius = tk::BorderRadius::circular(radius)};
    if (outline)
        props.border = tk::Border::all(tk::BorderSide{.color = *outline});
    return std::make_shared<tk::BoxDecoration>(std::move(props));
}

// Turns an sRGB channel from 0 to 255 into linear light from 0 to 1, with a straight segment near
// black and a power curve above it. Channel 10 gives c = 0.0392, still on the straight part, and
// returns about 0.003; channel 11 is the first on the curve; 255 returns 1.
double linearChannel(int channel)
{
    // The divisor has to be a floating-point number: dividing by the integer 255 would turn every
    // channel below 255 into 0.
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Measures the editor's own page background, which is what the system theme follows on this
// screen. The model functions below have a parameter of the same name that hides this function
// inside them, so they work on a number passed in and never look up a theme themselves.
double editorPageLuminance(tk::BuildContext& context)
{
    return relativeLuminance(QuorlEditorTheme::of(context).colors().backgroundPage);
}

// The mini preview of a theme: a 6-high bar over two equal 14-high blocks.
tk::ViewPtr themeMini(OutputTheme theme)
{
    // What differs between the three previews. An empty background asks for the split gradient,
    // and an empty barWidth lets the bar fill the width.
    struct Look {
        std::optional<tk::Color> background;
        tk::Color bar;
        std::optional<double> barWidth;
        tk::Color block;
    };
    // Light and dark are tested by name and anything else gets the system look. The colours are
    // literals, not reads from OutputPalette, so an edit to a palette doesn't reach these
    // previews. The system blocks have alpha 0x66, that is 102 of 255 or 40%, which lets the
    // gradient show through them.
    const Look look =
        theme == OutputTheme::light
            ? Look{tk::Color(0xFFFFFFFF), tk::Color(0xFF14161F), 48.0, tk::Color(0xFFF0F1F6)}
        : theme == OutputTheme::dark
            ? Look{tk::Color(0xFF10121A), tk::Color(0xFFF4F5FA), 48.0, tk::Color(0xFF222634)}
            : Look{std::nullopt, tk::Color(0xFF7A5AF8), std::nullopt, tk::Color(0x667A5AF8)};
    tk::BoxDecoration::Props background{
        .color = look.background,
        .border = tk::Border::all(tk::BorderSide{.color = tk::Color(0x33000000)}),
        .borderRadius = tk::BorderRadius::circular(6)};
    // The system preview runs from the light preview's background on the left to the dark one's on
    // the right, to show that it can become either. The gradient is set just when there is no flat
    // colour, so a preview has one or the other.
    if (!look.background)
        background.gradient = tk::Gradient(
            tk::LinearGradient{.begin = tk::Alignment::centerLeft(),
                               .end = tk::Alignment::centerRight(),
                               .colors = {tk::Color(0xFFFFFFFF), tk::Color(0xFF10121A)}});
    // A lambda and not a shared view, because the row needs two separate blocks. Expanded gives
    // both the same width whatever the card leaves for them.
    const auto block = [&] {
        return tk::make<tk::Expanded>(
            {.child = tk::make<tk::Container>(
                 {.decoration = themeFill(look.block, std::nullopt, 3), .height = 14})});
    };
    // The fixed height keeps the three previews level. The content needs 6 + 6 of padding, 6 for
    // the bar, a gap of 4 and 14 for the blocks, 36 in total, so 42 leaves 6 for the outline and
    // slack. A taller bar or block has to fit into that remainder.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(6),
         .decoration = std::make_shared<tk::BoxDecoration>(std::move(background)),
         .height = 42,
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {
                  tk::make<tk::Container>({.decoration = themeFill(look.bar, std::nullopt, 2),
                                           .width = look.barWidth.value_or(tk::kInfinity),
                                           .height = 6}),
                  sampleGap(0, 4),
                  tk::make<tk::Row>({.children = {block(), sampleGap(4), block()}})}})});
}

// Light and dark are tested by name; system, like any value added later, falls through to the last
// code point.
char32_t themeIcon(OutputTheme theme)
{
    return theme == OutputTheme::light ? 0xE178 : theme == OutputTheme::dark ? 0xE11E : 0xE11D;
}

// The sample generated page, painted with the palette and the accent.
tk::ViewPtr mockOutput(tk::BuildContext& context, const OutputPalette& p, tk::Color accent)
{
    // The accent comes in separately from the palette because the brand tint may replace it;
    // p.accent is not read in this function. The button's text and icon still use p.onAccent, so
    // an accent passed here has to stay readable beneath that colour in either palette.
    const auto text = [&](const char16_t* en, const char16_t* ru) {
        return studioText(context, en, ru);
    };
    std::vector<tk::ViewPtr> metrics;
    for (const OutputMetric& m : kOutputMetrics) {
        // The gap goes in before every card but the first, so three cards give five children and
        // no stray gap at either end. The chips below use the same pattern.
        if (!metrics.empty())
            metrics.push_back(sampleGap(14));
        metrics.push_back(tk::make<tk::Expanded>(
            {.child = tk::make<tk::AnimatedContainer>(
                 {.padding = tk::EdgeInsets::all(16),
                  .decoration = themeFill(p.surface, p.border, 12),
                  .child = tk::make<tk::Column>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                       .children =
                           {sampleIcon(m.icon, 16, accent), sampleGap(0, 10),
                            screenLabel(text(m.en, m.ru), 12, p.textSecondary), sampleGap(0, 4),
                            screenLabel(QString::fromUtf16(m.value), 24, p.textPrimary, 700),
                            sampleGap(0, 2),
                            screenLabel(QString::fromUtf16(m.delta), 12, p.success, 600)}}),
                  .animation = themePageChange()})}));
    }
    // Mixes 10% accent into the surface colour. An accent channel of 105 over a surface channel of
    // 246 gives 0.1 * 105 + 0.9 * 246, about 232. Blending here yields an opaque fill, so the chip
    // doesn't pick up the colour of the plan box it lies on.
    const tk::Color chipFill = tk::alphaBlend(accent.withOpacity(0.10), p.surface);
    std::vector<tk::ViewPtr> chips;
    // Class template deduction makes each std::pair hold two pointers, not arrays, so literals of
    // different lengths still have one common type. Without that the braced list could not be
    // deduced for the loop.
    for (const auto& [en, ru] :
         {std::pair{u"Unlimited", u"Без лимитов"}, std::pair{u"Brand Kit", u"Brand Kit"},
          std::pair{u"Team seats", u"Команда"}}) {
        if (!chips.empty())
            chips.push_back(sampleGap(8));
        chips.push_back(
            tk::make<tk::Container>({.padding = tk::EdgeInsets::symmetric(10, 4),
                                     .decoration = themeFill(chipFill, std::nullopt, 999),
                                     .child = screenLabel(text(en, ru), 11, accent, 600)}));
    }
    // The Spacer takes the free width between the brand name and the links, pushing the links to
    // the far end. They are appended after it with a leading gap each, so a new link needs just
    // another pair in the loop.
    std::vector<tk::ViewPtr> header = {screenLabel(u"Acme"_qs, 18, accent, 800),
                                       tk::make<tk::Spacer>({})};
    for (const auto& [en, ru] : {std::pair{u"Product", u"Продукт"}, std::pair{u"Pricing", u"Цены"},
                                 std::pair{u"Contact", u"Контакты"}}) {
        header.push_back(sampleGap(18));
        header.push_back(screenLabel(text(en, ru), 13, p.textSecondary, 500));
    }
    // The width is fixed at 680, so the sample keeps its proportions while the pane around it
    // grows. The header, metrics and chips lists are moved into the tree here; they are built anew
    // on every call and must not be used after this point.
    return tk::make<tk::AnimatedContainer>(
        {.padding = tk::EdgeInsets::all(28),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = p.background,
             .border = tk::Border::all(tk::BorderSide{.color = p.border}),
             .borderRadius = tk::BorderRadius::circular(16),
             .boxShadow = {tk::BoxShadow{
                 .color = tk::Color(0x33000000), .offset = {0, 16}, .blurRadius = 40}}}),
         .width = 680,
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children =
                  {tk::make<tk::Row>({.children = std::move(header)}), sampleGap(0, 32),
                   screenLabel(
                       text(u"All your metrics, beautifully organized",
                            u"Все метрики в одном месте"),
                       28, p.textPrimary, 800, 2),
                   sampleGap(0, 10),
                   screenLabel(
                       text(u"Real-time dashboards powered by QUORL AI — from prompt to "
                            u"pixel in seconds.",
                            u"Дашборды в реальном времени на базе QUORL AI — от запроса "
                            u"до пикселя за секунды."),
                       14, p.textSecondary, 400, 2),
                   sampleGap(0, 18),
                   tk::make<tk::Row>(
                       {.children = {tk::make<tk::Container>(
                            {.padding = tk::EdgeInsets::symmetric(16, 10),
                             .decoration = themeFill(accent, std::nullopt, 8),
                             .child = tk::make<tk::Row>(
                                 {.mainAxisSize = tk::MainAxisSize::min,
                                  .children =
                                      {sampleIcon(0xE412, 14, p.onAccent), sampleGap(8),
                                       screenLabel(
                                           text(u"Get started free", u"Начать бесплатно"),
                                           13, p.onAccent, 600)}})})}}),
                   sampleGap(0, 28), tk::make<tk::Row>({.children = std::move(metrics)}),
                   sampleGap(0, 14),
                   tk::make<tk::AnimatedContainer>(
                       {.padding = tk::EdgeInsets::all(18),
                        .decoration = themeFill(p.surfaceRaised, p.border, 12),
                        .child = tk::make<tk::Row>(
                            {.children =
                                 {tk::make<tk::Expanded>(
                                      {.child = tk::make<tk::Column>(
                                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = {screenLabel(
                                                             text(u"Pro Plan", u"Тариф Pro"),
                                                             16, p.textPrimary, 700),
                                                         sampleGap(0, 4),
                                                         screenLabel(text(u"Everything a growing "
                                                                          u"team "
                                                                          u"needs to ship faster.",
                                                                          u"Всё, что нужно "
                                                                          u"растущей "
                                                                          u"команде."),
                                                                     12, p.textSecondary),
                                                         sampleGap(0, 10),
                                                         tk::make<tk::Row>(
                                                             {.children = std::move(chips)})}})}),
                                  tk::make<tk::Column>(
                                      {.crossAxisAlignment = tk::CrossAxisAlignment::end,
                                       .children = {screenLabel(u"$29"_qs, 26, accent, 800),
                                                    screenLabel(
                                                        text(u"/ month", u"/ месяц"),
                                                        12, p.textMuted)}})}}),
                        .animation = themePageChange()})}}),
         .animation = themePageChange()});
}

} // namespace

// ---- The model

const OutputPalette& OutputPalette::light()
{
    // The colours are matched to the fields by position and share one type, so swapping two
    // entries or reordering the fields would compile and quietly recolour the page. The static is
    // built on first use and lives until the program ends, which is why callers may hold the
    // returned reference.
    static const OutputPalette palette{
        tk::Color(0xFFFFFFFF), tk::Color(0xFFF6F7FB), tk::Color(0xFFEEF0F7), tk::Color(0xFFE4E7F0),
        tk::Color(0xFF14161F), tk::Color(0xFF5B6072), tk::Color(0xFF8A8FA3), tk::Color(0xFF6938EF),
        tk::Color(0xFFFFFFFF), tk::Color(0xFF0E9F6E)};
    return palette;
}

// The counterpart of light(), entry for entry: a position must carry the same role in both lists,
// since mockOutput reads the same fields from whichever palette it is given.
const OutputPalette& OutputPalette::dark()
{
    static const OutputPalette palette{
        tk::Color(0xFF10121A), tk::Color(0xFF191C27), tk::Color(0xFF222634), tk::Color(0xFF2C3142),
        tk::Color(0xFFF4F5FA), tk::Color(0xFFA7AEC2), tk::Color(0xFF6E7589), tk::Color(0xFF9B8AFB),
        tk::Color(0xFF10121A), tk::Color(0xFF34D399)};
    return palette;
}

// Weighs the linear channels by how bright the eye finds them, green most and blue least. The
// weights add up to 1, so black gives 0, white gives 1, and a grey gives just its channel's linear
// value. Alpha is ignored, so a translucent colour counts as if it were opaque.
double relativeLuminance(tk::Color color)
{
    return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
           0.0722 * linearChannel(color.blue());
}

// The one place where the system theme is resolved to light or dark. The palette and the accent
// both go through it, so for the same arguments they can't disagree. The luminance has no effect
// on the two fixed themes.
bool outputPageIsDark(OutputTheme theme, double editorPageLuminance)
{
    switch (theme) {
    case OutputTheme::dark:
        return true;
    case OutputTheme::system:
        // The limit is in linear light, so it lies well above the middle channel value: grey 128
        // has a luminance of about 0.22 and counts as dark. Grey 187 gives about 0.497 and is
        // still dark, while grey 188 gives about 0.503 and is light. Exactly 0.5 is light.
        return editorPageLuminance < 0.5; // false for a luminance that is not a number
    // Breaks out to the shared return, which also covers a value outside the enumerators. With no
    // default label, a compiler that checks switches over enums can point here when a theme is
    // added.
    case OutputTheme::light:
        break;
    }
    return false;
}

// Hands out a reference to one of the two static palettes, so nothing is copied and the result
// stays valid after the call.
const OutputPalette& outputPalette(OutputTheme theme, double editorPageLuminance)
{
    return outputPageIsDark(theme, editorPageLuminance) ? OutputPalette::dark()
                                                        : OutputPalette::light();
}

// The tint replaces the accent but has no say in whether the page is dark. System with a luminance
// of 0.02 and the tint on gives kAcmeRedAccentOnDark; with 0.9 and the tint off it gives the light
// palette's accent.
tk::Color outputAccent(OutputTheme theme, bool brandTint, double editorPageLuminance)
{
    const bool dark = outputPageIsDark(theme, editorPageLuminance);
    if (!brandTint)
        return (dark ? OutputPalette::dark() : OutputPalette::light()).accent;
    return dark ? kAcmeRedAccentOnDark : kAcmeRedAccent;
}

// The theme cards, the properties pane and the toast all take their wording from here, so a theme
// has the same name in each. The Russian names are feminine, and outputAppliedText depends on
// that.
QString outputThemeName(OutputTheme theme, bool russian)
{
    switch (theme) {
    case OutputTheme::dark:
        return russian ? u"Тёмная"_qs : u"Dark"_qs;
    case OutputTheme::system:
        return russian ? u"Системная"_qs : u"System"_qs;
    case OutputTheme::light:
        break;
    }
    return russian ? u"Светлая"_qs : u"Light"_qs;
}

// The name of the tint is part of the text, so it has to be changed together with the two kAcmeRed
// constants that outputAccent chooses from.
QString outputTintValue(bool brandTint, bool russian)
{
    if (brandTint)
        return russian ? u"Вкл — Acme Red"_qs : u"On — Acme Red"_qs;
    return russian ? u"Выкл"_qs : u"Off"_qs;
}

// Puts the theme name in front of a fixed ending, giving "Dark applied to all screens". In Russian
// the ending is a feminine participle that agrees with the names from outputThemeName; a name in
// another gender would break the sentence.
QString outputAppliedText(OutputTheme theme, bool russian)
{
    return outputThemeName(theme, russian) +
           (russian ? u" применена ко всем экранам"_qs : u" applied to all screens"_qs);
}

// ---- The screen

std::unique_ptr<tk::StateBase> AiOutputThemeScreen::createState() const
{
    return std::make_unique<AiOutputThemeScreenState>();
}

// The field is written before setState so that the rebuild sees the new theme. Choosing the
// current theme again changes nothing but still asks for a rebuild. The tint is left as it was.
void AiOutputThemeScreenState::selectTheme(OutputTheme theme)
{
    m_theme = theme;
    setState();
}

// Flips the flag independently of the theme, so the tint carries over when another theme is
// picked.
void AiOutputThemeScreenState::toggleBrandTint()
{
    m_brandTint = !m_brandTint;
    setState();
}

// showSampleToast reports through the callback whether the toast is to be seen, and this state
// mirrors that in m_showApplied for nativeBody to draw. The callback holds a plain this, so it
// must not run once the state has been destroyed.
void AiOutputThemeScreenState::showApplySnackbar()
{
    showSampleToast(anchor(), [this](bool shown) {
        m_showApplied = shown;
        setState();
    });
}

// The native body is passed as a callback, so its tree isn't built unless sampleChromeScreen asks
// for it. The callback uses the context it is called with, not the one given to build, so theme
// and language are looked up from the place where the body is inserted.
tk::ViewPtr AiOutputThemeScreenState::build(tk::BuildContext& context)
{
    return sampleChromeScreen(context, view().props().chromeLoader, u"chrome/output_theme"_qs,
                              [this](tk::BuildContext& c) { return nativeBody(c); });
}

tk::ViewPtr AiOutputThemeScreenState::nativeBody(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The side panes have fixed widths and the canvas takes the rest. At a width of 1440 that is
    // 1440 - 340 - 280 = 820, or 756 inside the canvas padding of 32 a side, enough for the
    // 680-wide sample page. Below 1364 the page no longer has its full width.
    std::vector<tk::ViewPtr> layers = {tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             sampleTopBar(context, u"Acme Dashboard · v3"_qs, u"v3.0"_qs,
                          studioText(context, u"Auto-saved", u"Автосохранено"),
                          {samplePrimaryButton(context, 0xE0B2,
                                               studioText(context, u"Export", u"Экспорт"), [] {})}),
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::Row>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .children = {tk::make<tk::SizedBox>(
                                        {.width = 340, .child = controlsPane(context)}),
                                    tk::make<tk::Expanded>({.child = canvasPane(context)}),
                                    tk::make<tk::SizedBox>(
                                        {.width = 280, .child = propertiesPane(context)})}})}),
         }})};
    // Added last so that the stack paints it over the panes. The text is made from m_theme at
    // build time, not when the button was pressed, so picking another theme while the toast is up
    // changes its wording.
    if (m_showApplied)
        layers.push_back(sampleToast(context, outputAppliedText(m_theme, studioRussian(context))));
    return tk::make<tk::Container>({.color = colors.backgroundPage,
                                    .child = tk::make<tk::Stack>({.fit = tk::StackFit::expand,
                                                                  .children = std::move(layers)})});
}

// Builds the theme cards, the tint row and the note first, then places them in one scrolling
// column. The handlers that change this screen's state are all attached here. Its own colours come
// from the editor theme, so choosing an output theme recolours the sample but not this pane.
tk::ViewPtr AiOutputThemeScreenState::controlsPane(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool russian = studioRussian(context);
    std::vector<tk::ViewPtr> cards;
    // The list sets the order of the cards. It is written out by hand, so a new theme has to be
    // added here as well as to the functions that switch on or compare the theme.
    for (const OutputTheme theme : {OutputTheme::light, OutputTheme::dark, OutputTheme::system}) {
        const bool selected = theme == m_theme;
        if (!cards.empty())
            cards.push_back(sampleGap(8));
        tk::BoxDecoration::Props look{
            .color = selected ? colors.primarySoft : colors.backgroundSurface,
            .border =
                tk::Border::all(tk::BorderSide{.color = selected ? colors.primary : colors.border}),
            .borderRadius = tk::BorderRadius::circular(10)};
        // A shadow with a spread of 2 and no blur or offset set makes a soft ring around the
        // chosen card. Being a shadow, it takes no room in the layout, so the neighbouring cards
        // don't move when the selection changes.
        if (selected)
            look.boxShadow = {tk::BoxShadow{.color = colors.primarySoft, .spreadRadius = 2}};
        // Expanded gives the three cards equal widths: 340 less 40 of padding and 16 of gaps
        // leaves about 94 each. After the card's and the preview's own padding some 66 remain, so
        // the 48-wide bar in themeMini fits. The tap handler captures theme by value because it
        // runs long after the loop has ended.
        cards.push_back(tk::make<tk::Expanded>(
            {.child = screenButton(
                 tk::make<tk::AnimatedContainer>(
                     {.padding = tk::EdgeInsets::all(8),
                      .decoration = std::make_shared<tk::BoxDecoration>(std::move(look)),
                      .child = tk::make<tk::Column>(
                          {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                           .children = {themeMini(theme), sampleGap(0, 8),
                                        tk::make<tk::Row>(
                                            {.mainAxisAlignment = tk::MainAxisAlignment::center,
                                             .children = {sampleIcon(themeIcon(theme), 13,
                                                                     selected ? colors.primary
                                                                              : colors.textMuted),
                                                          sampleGap(6),
                                                          screenLabel(
                                                              outputThemeName(theme, russian), 12,
                                                              selected ? colors.primary
                                                                       : colors.textSecondary,
                                                              600)}})}}),
                      .animation = themeCardChange()}),
                 [this, theme] { selectTheme(theme); }, 10)}));
    }
    // sampleSwitch gets just the flag and its colours; the surrounding screenButton supplies the
    // tap. The swatch shows kAcmeRedAccent under every theme, while a dark sample page is tinted
    // with kAcmeRedAccentOnDark, so the two reds need not be identical.
    const tk::ViewPtr tint = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(12),
         .decoration = themeFill(colors.backgroundSurface, colors.border, 10),
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::Container>({.decoration = themeFill(kAcmeRedAccent, std::nullopt, 8),
                                           .width = 30,
                                           .height = 30}),
                  sampleGap(10),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Column>(
                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                            .children = {screenLabel(studioText(context, u"Brand Kit accent tint",
                                                                u"Акцент Brand Kit"),
                                                     13, colors.textPrimary, 600),
                                         sampleGap(0, 2),
                                         screenLabel(studioText(context,
                                                                u"Apply Brand Kit accent color to "
                                                                u"generated design",
                                                                u"Применить акцентный цвет Brand "
                                                                u"Kit к дизайну"),
                                                     11, colors.textMuted, 400, 2)}})}),
                  sampleGap(8),
                  screenButton(
                      sampleSwitch(m_brandTint,
                                   {.onTrack = colors.primary, .offTrack = colors.border}),
                      [this] { toggleBrandTint(); }, 10),
              }})});
    // The row is aligned to the start so that the icon stays beside the first line when the text
    // wraps. Expanded bounds the text to the remaining width, which is what makes it wrap.
    const tk::ViewPtr note = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(12),
         .decoration = themeFill(colors.warningSoft, std::nullopt, 10),
         .child = tk::make<tk::Row>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {sampleIcon(0xE0F9, 15, colors.warning), sampleGap(8),
                           tk::make<tk::Expanded>(
                               {.child = screenLabel(
                                    studioText(context,
                                               u"This theme controls the generated design only. "
                                               u"The editor UI theme is set in Settings → "
                                               u"Appearance.",
                                               u"Эта тема управляет только созданным дизайном. "
                                               u"Тема редактора — в Настройках → Внешний вид."),
                                    12, colors.textSecondary, 400, 4)})}})});
    // The column scrolls because its contents can be taller than a low window. The children bring
    // their own heights, as a scrolling column has no fixed height to share out among them. The
    // cards list is moved in here and is empty afterwards.
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border =
                 tk::Border::only(tk::BorderSide::none(), tk::BorderSide{.color = colors.border})}),
         .child = tk::make<tk::SingleChildScrollView>(
             {.padding = tk::EdgeInsets::all(20),
              .child = tk::make<tk::Column>(
                  {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                   .children = {
                       tk::make<tk::Row>(
                           {.children = {sampleIcon(0xE2B2, 18, colors.primary), sampleGap(8),
                                         screenLabel(
                                             studioText(context, u"Output Theme", u"Тема вывода"),
                                             17, colors.textPrimary, 700)}}),
                       sampleGap(0, 6),
                       screenLabel(studioText(context,
                                              u"Controls the color theme of the generated design "
                                              u"— independent of the editor UI theme.",
                                              u"Управляет цветовой схемой созданного дизайна — "
                                              u"независимо от темы редактора."),
                                   12, colors.textMuted, 400, 3),
                       sampleGap(0, 20),
                       screenLabel(studioText(context, u"Theme variant", u"Вариант темы").toUpper(),
                                   11, colors.textMuted, 700),
                       sampleGap(0, 10),
                       tk::make<tk::Row>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                          .children = std::move(cards)}),
                       sampleGap(0, 12),
                       tk::make<tk::Row>(
                           {.children = {sampleIcon(0xE226, 13, colors.success), sampleGap(6),
                                         screenLabel(studioText(context, u"Applied to this screen",
                                                                u"Применено к этому экрану"),
                                                     12, colors.textSecondary)}}),
                       sampleGap(0, 20),
                       tint,
                       sampleGap(0, 14),
                       note,
                       sampleGap(0, 20),
                       samplePrimaryButton(
                           context, 0xE06C,
                           studioText(context, u"Done — this screen", u"Готово — этот экран"),
                           [] {}, 36, true),
                       sampleGap(0, 10),
                       sampleOutlinedButton(
                           context, 0xE529,
                           studioText(context, u"Apply to all screens",
                                      u"Применить ко всем экранам"),
                           [this] { showApplySnackbar(); }, 36, true),
                   }})})});
}

// The strip stays in place while the page below it scrolls, since the scroll view wraps just the
// page. Center keeps the sample in the middle when the pane is wider than it.
tk::ViewPtr AiOutputThemeScreenState::canvasPane(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Read once and passed to both the palette and the accent, so the two resolve the system theme
    // from the same number and a dark page can't end up with the accent meant for a light one.
    const double luminance = editorPageLuminance(context);
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             sampleCanvasStrip(context, u"acme-dashboard.quorl.app"_qs,
                               {screenLabel(u"100%"_qs, 12, colors.textMuted, 600)}),
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::SingleChildScrollView>(
                      {.padding = tk::EdgeInsets::all(32),
                       .child = tk::make<tk::Center>(
                           {.child =
                                mockOutput(context, outputPalette(m_theme, luminance),
                                           outputAccent(m_theme, m_brandTint, luminance))})})}),
         }});
}

// Repeats the current choices as text and has no handlers. It reads the same two fields as the
// canvas, so the same rebuild brings both up to date.
tk::ViewPtr AiOutputThemeScreenState::propertiesPane(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool russian = studioRussian(context);
    // Captures the colours by reference, which is fine because the lambda is called just while
    // this tree is being built and isn't stored. The label is expanded, so the value is pushed to
    // the far end and the values line up across rows.
    const auto row = [&](char32_t icon, const QString& label, const QString& value) {
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(0, 8),
             .child = tk::make<tk::Row>(
                 {.children = {
                      tk::make<tk::Container>(
                          {.alignment = tk::Alignment::center(),
                           .decoration = themeFill(colors.backgroundPage, colors.border, 8),
                           .width = 30,
                           .height = 30,
                           .child = sampleIcon(icon, 14, colors.textSecondary)}),
                      sampleGap(10),
                      tk::make<tk::Expanded>(
                          {.child = screenLabel(label, 13, colors.textPrimary, 500)}),
                      screenLabel(value, 12, colors.textMuted)}})});
    };
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(20),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border =
                 tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                  tk::BorderSide::none(), tk::BorderSide{.color = colors.border})}),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {screenLabel(studioText(context, u"Properties", u"Свойства"), 14,
                                       colors.textPrimary, 700),
                           sampleGap(0, 12),
                           row(0xE1DD, studioText(context, u"Output theme", u"Тема вывода"),
                               outputThemeName(m_theme, russian)),
                           row(0xE59F, studioText(context, u"Brand Kit tint", u"Акцент Brand Kit"),
                               outputTintValue(m_brandTint, russian))}})});
}

} // namespace quorl

// Stands after the closing brace of the namespace, which is why the class is named in full.
TK_DEFINE_VIEW_FACTORY(quorl::AiOutputThemeScreen)
