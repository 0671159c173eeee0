/*
 * Builds the style library screen: a grid of recipe cards narrowed by a scope filter and a style
 * filter, with a save dialog laid over it on demand. The build method gives sampleChromeScreen a
 * document name and a callback to nativeBody, which reads the recipes from the ProductData in the
 * props each time it runs and lays out header, notice, filter pills and grid. The state object
 * holds both filters, the dialog flag and the dialog's visibility choice. Pills and buttons change
 * these through setters that store the value first and then call setState, so the next build sees
 * the new value.
 */
#include "ai_ui/screens/ai_style_library_screen.h"

#include "ai_ui/screens/sample_screen_parts.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/shell_actions.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <array>

namespace quorl {

namespace {

// One pill of the style row. The style member is the value compared with a recipe's style, while
// en and ru are just the two labels studioText chooses from, so a label can be reworded freely but
// a changed style no longer matches the recipes that carry the old one. The pointers refer to
// string literals, which live as long as the program.
struct StyleChip {
    const char16_t* style;
    const char16_t* en;
    const char16_t* ru;
};

// The pills appear in this order. With the Russian label, the "Bold" pill reads "Брутальный" but
// still filters on "Bold". The size is spelled out, so a new entry needs a larger number as well:
// one entry too many does not compile, while one too few leaves an entry of null pointers at the
// end.
constexpr std::array<StyleChip, 6> kStyleChips = {{
    {u"", u"All styles", u"Все стили"},
    {u"Minimal", u"Minimal", u"Минимализм"},
    {u"Bold", u"Bold", u"Брутальный"},
    {u"Corporate", u"Corporate", u"Корпоративный"},
    {u"Playful", u"Playful", u"Игровой"},
    {u"Editorial", u"Editorial", u"Редакционный"},
}};

// Gives the scope as it reads on a single card. The Russian text for mine is the singular "Мой"
// here, whereas the filter pill uses the plural "Мои", so the two labels are kept apart.
QString recipeScopeLabel(tk::BuildContext& context, StyleRecipeScope scope)
{
    // There is no default case, so compilers that check switches over enums can warn when a scope
    // is added without a label.
    switch (scope) {
    case StyleRecipeScope::quorl:
        return u"QUORL"_qs;
    case StyleRecipeScope::team:
        return studioText(context, u"Team", u"Команда");
    // Leaves the switch for the final return, which also catches a value outside the enumerators;
    // the function therefore returns a label on every path.
    case StyleRecipeScope::mine:
        break;
    }
    return studioText(context, u"Mine", u"Мой");
}

// A recipe of the grid: its name, style and scope, and the card actions (which do nothing yet).
tk::ViewPtr recipeCard(tk::BuildContext& context, const StyleRecipe& recipe)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    std::vector<tk::ViewPtr> actions;
    // Each std::pair deduces to two const char16_t pointers whatever the length of its literals.
    // That common type is what lets the braced list be looped over.
    for (const auto& [en, ru] :
         {std::pair{u"Apply", u"Применить"}, std::pair{u"Duplicate", u"Дублировать"},
          std::pair{u"Rename", u"Переименовать"}, std::pair{u"Delete", u"Удалить"}})
        actions.push_back(screenButton(
            tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(6, 3),
                 .child = screenLabel(studioText(context, en, ru), 11, colors.primary, 600)}),
            [] {}, 6));
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(16),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(12)}),
         .width = 260,
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {
                  screenLabel(recipe.name, 14, colors.textPrimary, 600), sampleGap(0, 4),
                  screenLabel(recipe.style + u" · "_qs + recipeScopeLabel(context, recipe.scope),
                              12, colors.textMuted),
                  sampleGap(0, 10),
                  tk::make<tk::Wrap>({.spacing = 4, .children = std::move(actions)})}})});
}

} // namespace

std::unique_ptr<tk::StateBase> AiStyleLibraryScreen::createState() const
{
    return std::make_unique<AiStyleLibraryScreenState>();
}

// ---- State

std::vector<StyleRecipe> AiStyleLibraryScreenState::filteredRecipes() const
{
    // The data pointer may be null and the styleRecipes callable may be unset. Both are checked
    // before the call, and either case gives an empty list, which nativeBody shows as a dash.
    const ProductData* data = view().props().data;
    std::vector<StyleRecipe> shown;
    if (!data || !data->styleRecipes)
        return shown;
    // Matches are moved out of the list the callable returns, and their order is kept. The
    // callable must therefore hand over a list of its own: entries of a shared list would be left
    // in a moved-from state.
    for (StyleRecipe& recipe : data->styleRecipes()) {
        // Both filters must accept a recipe. An unset scope or an empty style accepts everything,
        // and the unset case is tested first so the optional is not dereferenced without a value.
        // With scope team and style "Bold", a team recipe in "Bold" passes, while a team recipe in
        // "Minimal" and a mine recipe in "Bold" are dropped. The style comparison is exact,
        // including case.
        if ((!m_scopeFilter || recipe.scope == *m_scopeFilter) &&
            (m_styleFilter.isEmpty() || recipe.style == m_styleFilter))
            shown.push_back(std::move(recipe));
    }
    return shown;
}

// Passing nullopt lifts the scope filter. The style filter is left as it was, so switching scope
// keeps narrowing by the chosen style.
void AiStyleLibraryScreenState::setScopeFilter(std::optional<StyleRecipeScope> scope)
{
    m_scopeFilter = scope;
    setState();
}

// The style is stored without being checked against kStyleChips; one that no recipe carries simply
// leads to an empty grid.
void AiStyleLibraryScreenState::setStyleFilter(const QString& style)
{
    m_styleFilter = style;
    setState();
}

// The dialog is not a route of its own: the flag makes nativeBody add it as a further layer, so
// the page and its filters stay in place underneath.
void AiStyleLibraryScreenState::openSave()
{
    // Each opening starts private: the dialog's choice lives only while it is shown.
    m_saveOpen = true;
    m_saveForTeam = false;
    setState();
}

// Leaves m_saveForTeam as it is; openSave resets it before the dialog is shown again.
void AiStyleLibraryScreenState::closeSave()
{
    m_saveOpen = false;
    setState();
}

// Both visibility pills read this one flag, one of them negated, so exactly one is selected at a
// time.
void AiStyleLibraryScreenState::setSaveForTeam(bool team)
{
    m_saveForTeam = team;
    setState();
}

// A goToRoute callback in the props takes over the navigation completely; navigateStudio is called
// just when none is set.
void AiStyleLibraryScreenState::goToBrandKits()
{
    const QString route = u"/brand-kits"_qs;
    if (view().props().goToRoute)
        view().props().goToRoute(route);
    else
        navigateStudio(route);
}

// ---- Views

tk::ViewPtr AiStyleLibraryScreenState::build(tk::BuildContext& context)
{
    // The callback captures this, so it must not be run after the state is gone. It passes on the
    // context it receives instead of the outer one, so the theme and the language are looked up
    // from the place where the body is built.
    return sampleChromeScreen(context, view().props().chromeLoader, u"chrome/style_library"_qs,
                              [this](tk::BuildContext& c) { return nativeBody(c); });
}

tk::ViewPtr AiStyleLibraryScreenState::nativeBody(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Filtered once per build; the grid below works from this copy.
    const std::vector<StyleRecipe> recipes = filteredRecipes();
    const ProductData* data = view().props().data;
    // Counts the whole library, not the filtered list: with 12 recipes of which 3 pass the
    // filters, the badge still says 12. The same null checks as in filteredRecipes make it 0 when
    // there is no source.
    const std::size_t total = data && data->styleRecipes ? data->styleRecipes().size() : 0;
    // Both texts begin with a space, which separates them from the number, as in "12 recipes".
    const QString count = QString::number(total) + studioText(context, u" recipes", u" рецептов");

    // The text column is Expanded, so it takes the width the save button leaves and the long
    // description has a bounded width to wrap in. Aligning the row to the start keeps the button
    // level with the title instead of centred against the whole text block.
    const tk::ViewPtr header =
        tk::make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {
                 tk::make<tk::Expanded>(
                     {.child = tk::make<tk::Column>(
                          {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                           .children =
                               {tk::make<tk::Row>(
                                    {.children =
                                         {screenLabel(
                                              studioText(
                                                  context,
                                                  u"Style Library",
                                                  u"Библиотека стилей"),
                                              24, colors.textPrimary, 700),
                                          sampleGap(10),
                                          tk::make<tk::Container>(
                                              {.padding = tk::EdgeInsets::symmetric(8, 2),
                                               .decoration = std::make_shared<tk::BoxDecoration>(
                                                   tk::BoxDecoration::
                                                       Props{.color = colors.primarySoft,
                                                             .borderRadius = tk::BorderRadius::
                                                                 circular(999)}),
                                               .child = screenLabel(count, 12, colors.primary,
                                                                    600)})}}),
                                sampleGap(0, 6),
                                screenLabel(
                                    studioText(
                                        context,
                                        u"Style recipes combine a palette mood, type "
                                        u"pair, density, radii and tone — applied on top "
                                        u"of a Brand Kit.",
                                        u"Рецепты стилей объединяют палитру, шрифтовую "
                                        u"пару, плотность, радиусы и тон — накладываются "
                                        u"поверх Brand Kit."),
                                    13, colors.textMuted, 400, 3)}})}),
                 sampleGap(16),
                 samplePrimaryButton(
                     context, 0xE23D,
                     studioText(context, u"Save current style as recipe",
                                u"Сохранить текущий стиль как рецепт"),
                     [this] { openSave(); }, 38),
             }});
    // The notice with its link inline: the link is the one way out of the screen.
    const tk::ViewPtr notice = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(14),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(10)}),
         .child = tk::make<tk::Row>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {
                  sampleIcon(0xE0F9, 15, colors.textMuted), sampleGap(10),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Wrap>(
                           {.spacing = 6,
                            .crossAxisAlignment = tk::WrapCrossAlignment::center,
                            .children = {
                                tk::make<tk::Text>(
                                    {.data =
                                         studioText(context,
                                                    u"Style recipes are presentational — applying "
                                                    u"a recipe over a Brand Kit is deferred to a "
                                                    u"future milestone.",
                                                    u"Библиотека стилей — презентационный экран. "
                                                    u"Применение рецепта поверх Brand Kit отложено "
                                                    u"до следующего этапа."),
                                     .style = tk::TextStyle{.color = colors.textSecondary,
                                                            .fontSize = 13}}),
                                screenButton(
                                    tk::make<tk::Text>(
                                        {.data = studioText(context, u"Go to Brand Kits",
                                                            u"Перейти к Brand Kits"),
                                         .style = tk::TextStyle{.color = colors.accent,
                                                                .fontSize = 13,
                                                                .fontWeight = 600,
                                                                .decoration = tk::TextDecoration::
                                                                    underline}}),
                                    [this] { goToBrandKits(); }, 4)}})})}})});
    // Makes one scope pill. The outer lambda may capture by reference because it is called just
    // within this method, but the press handler runs later and so holds its own copy of value.
    // Comparing optionals makes two unset ones equal, which is how the "All" pill is selected when
    // no scope filter is set.
    const auto scope = [&](const char16_t* en, const char16_t* ru,
                           std::optional<StyleRecipeScope> value) {
        return samplePill(context, studioText(context, en, ru), m_scopeFilter == value,
                          [this, value] { setScopeFilter(value); });
    };
    // The finished row sits in its own horizontal scroll view, so in a narrow window the pills
    // scroll sideways while the page scrolls vertically.
    std::vector<tk::ViewPtr> chips;
    for (const StyleChip& chip : kStyleChips) {
        // Puts a gap before each pill except the first, so there is none at either end: 6 pills
        // give 11 children.
        if (!chips.empty())
            chips.push_back(sampleGap(8));
        // The same string is compared with the current filter and stored on a press, so a pressed
        // pill is the one that shows as selected. The handler captures it by value because this
        // local ends with the loop pass.
        const QString style = QString::fromUtf16(chip.style);
        chips.push_back(samplePill(context, studioText(context, chip.en, chip.ru),
                                   m_styleFilter == style,
                                   [this, style] { setStyleFilter(style); }));
    }
    tk::ViewPtr grid;
    // Reached both when there are no recipes at all and when the filters match none; the pills
    // stay visible above, so the filters can be changed from here.
    if (recipes.empty()) {
        grid = tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(0, 48),
             .child =
                 tk::make<tk::Center>({.child = screenLabel(u"—"_qs, 20, colors.textMuted, 500)})});
    } else {
        std::vector<tk::ViewPtr> cards;
        for (const StyleRecipe& recipe : recipes)
            cards.push_back(recipeCard(context, recipe));
        // The Wrap starts a new line when the next card no longer fits. Three cards of 260 with
        // gaps of 16 need 3 × 260 + 2 × 16 = 812 of width, besides the page padding of 32 on each
        // side.
        grid = tk::make<tk::Wrap>({.spacing = 16, .runSpacing = 16, .children = std::move(cards)});
    }
    // A Stack paints its children in order, so the page has to be the first layer. The chips are
    // moved into it and must not be used after this statement.
    std::vector<tk::ViewPtr> layers = {tk::make<tk::SingleChildScrollView>(
        {.padding = tk::EdgeInsets::all(32),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {
                  header, sampleGap(0, 20), notice, sampleGap(0, 20),
                  tk::make<tk::Row>(
                      {.children = {scope(u"All", u"Все", std::nullopt), sampleGap(6),
                                    scope(u"Mine", u"Мои", StyleRecipeScope::mine), sampleGap(6),
                                    scope(u"QUORL", u"QUORL", StyleRecipeScope::quorl),
                                    sampleGap(6),
                                    scope(u"Team", u"Команда", StyleRecipeScope::team)}}),
                  sampleGap(0, 14),
                  tk::make<tk::SingleChildScrollView>(
                      {.options = {.scrollDirection = tk::Axis::horizontal},
                       .child = tk::make<tk::Row>({.children = std::move(chips)})}),
                  sampleGap(0, 20), grid}})})};
    // Added last so that it is painted over the page. While the flag is false the dialog is not in
    // the tree at all.
    if (m_saveOpen)
        layers.push_back(saveDialog(context));
    return tk::make<tk::Container>({.color = colors.backgroundPage,
                                    .child = tk::make<tk::Stack>({.fit = tk::StackFit::expand,
                                                                  .children = std::move(layers)})});
}

// Builds the dialog from the current state on each build; a press on a visibility pill goes
// through setSaveForTeam, and the rebuild then shows the new selection.
tk::ViewPtr AiStyleLibraryScreenState::saveDialog(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Shared by the modal, its header and the buttons, so they all end in closeSave. It captures
    // just this, so the copies can outlive this call.
    const auto close = [this] { closeSave(); };
    // The column uses the minimum main-axis size, so the dialog is as tall as its content instead
    // of filling the height, while stretch gives the rows the full dialog width.
    return sampleModal(
        context, 460,
        tk::make<tk::Column>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children =
                 {
                     sampleModalHeader(context, 0xE23D,
                                       studioText(context, u"Save style as recipe",
                                                  u"Сохранить стиль как рецепт"),
                                       close),
                     sampleGap(0, 10),
                     screenLabel(
                         studioText(context,
                                    u"Capture the current style settings — palette mood, type "
                                    u"pair, density, radii and tone.",
                                    u"Зафиксировать текущие настройки стиля — палитру, "
                                    u"шрифтовую пару, плотность, радиусы и тон."),
                         13, colors.textMuted, 400, 3),
                     sampleGap(0, 18),
                     screenLabel(studioText(context, u"Recipe name", u"Название рецепта"), 12,
                                 colors.textSecondary, 600),
                     sampleGap(0, 6),
                     sampleFieldBox(context, studioText(context, u"e.g. Compact Corporate",
                                                        u"например, Компактный корпоративный")),
                     sampleGap(0, 16),
                     screenLabel(studioText(context, u"Visibility", u"Видимость"), 12,
                                 colors.textSecondary, 600),
                     sampleGap(0, 6),
                     tk::make<tk::Row>(
                         {.children = {samplePill(
                                           context, studioText(context, u"Private", u"Только я"),
                                           !m_saveForTeam, [this] { setSaveForTeam(false); },
                                           0xE10B, false, true),
                                       sampleGap(8),
                                       samplePill(
                                           context, studioText(context, u"Team", u"Команда"),
                                           m_saveForTeam, [this] { setSaveForTeam(true); }, 0xE1A4,
                                           false, true)}}),
                     sampleGap(0, 22),
                     tk::make<tk::Row>(
                         {.mainAxisAlignment = tk::MainAxisAlignment::end,
                          .children =
                              {tk::make<QuorlButton>(
                                   {.label = studioText(context, u"Cancel", u"Отмена"),
                                    .onPressed =
                                        close,
                                    .variant =
                                        QuorlButtonVariant::secondary}),
                               sampleGap(10),
                               tk::make<QuorlButton>(
                                   {.label =
                                        studioText(context, u"Save recipe", u"Сохранить рецепт"),
                                    .onPressed =
                                        close,
                                    .variant = QuorlButtonVariant::primary})}}),
                 }}),
        close);
}

} // namespace quorl

// Stands at global scope, hence the fully qualified class name.
TK_DEFINE_VIEW_FACTORY(quorl::AiStyleLibraryScreen)
