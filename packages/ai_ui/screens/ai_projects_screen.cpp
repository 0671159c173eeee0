/*
 * Lists the user's projects and lets them be searched, sorted, opened, downloaded and created.
 * With a catalogue loader in the services, the chrome document is shown first and the native body
 * is its fallback; without one, the native body is built directly and lists the recent projects.
 * The controls write into one model and call setState, and the next build reads the model together
 * with the loaded items. Opening and removing go out as action strings through the handler that
 * also serves the document. A catalogue load is a coroutine that checks the screen is still
 * mounted before it stores its result.
 */
#include "ai_ui/screens/ai_projects_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/projects/catalog_rules.h"
#include "ai_ui/screens/projects_screen_model.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_focus_scope.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/platform_account.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "async/subscription.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/text_field.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/wrap_view.h"

#include <QDateTime>

namespace quorl {

namespace {

// Used both between the cards of a row and between the rows, in the recents grid and in the
// catalogue grid alike.
constexpr double kGridGap = 16;

// The text serves both the closed sort button and the entries of its menu, so the two cannot drift
// apart.
QString sortLabel(tk::BuildContext& context, CatalogSortOrder order)
{
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when an order is added.
    switch (order) {
    case CatalogSortOrder::date:
        return studioText(context, u"By date", u"По дате");
    case CatalogSortOrder::name:
        return studioText(context, u"By name", u"По имени");
    case CatalogSortOrder::usage:
        return studioText(context, u"By usage", u"По использованию");
    }
    // Reached only by a value outside the enumerators; the label is then empty.
    return {};
}

// The glyph is drawn beside the label in the sort menu. An order added to the enum needs a case
// here as well as in sortLabel.
char32_t sortGlyph(CatalogSortOrder order)
{
    switch (order) {
    case CatalogSortOrder::date:
        return 0xE087;
    case CatalogSortOrder::name:
        return 0xE585;
    case CatalogSortOrder::usage:
        return 0xE1B4;
    }
    // A value outside the enumerators gets the same glyph as the order by date.
    return 0xE087;
}

// Cards flow by the column rule with `gap` between them.
tk::ViewPtr cardGrid(std::vector<tk::ViewPtr> cards, double gap)
{
    // The column count depends on the width the grid is given, which is known only at layout, so
    // the sizing runs inside a LayoutBuilder. The lambda holds the cards by value because it runs
    // after this function has returned, and it may run again when the width changes.
    return tk::make<tk::LayoutBuilder>(
        {.builder = [cards, gap](tk::BuildContext&, const tk::BoxConstraints& constraints) {
            const double width = constraints.maxWidth;
            // The 0.01 taken off each card keeps a row slightly narrower than the space it has, so
            // that rounding in the division cannot push the last card onto the next line. With
            // three cards in a row the slack is 0.03, which is too little to see.
            const double cardWidth = catalogCardWidth(width, catalogColumns(width), gap) - 0.01;
            // Built anew on each run: the cards are copied as pointers, not moved, since the next
            // layout needs them again at another width.
            std::vector<tk::ViewPtr> sized;
            sized.reserve(cards.size());
            for (const tk::ViewPtr& card : cards)
                sized.push_back(tk::make<tk::SizedBox>({.width = cardWidth, .child = card}));
            return tk::make<tk::Wrap>(
                {.spacing = gap, .runSpacing = gap, .children = std::move(sized)});
        }});
}

// Holds what outlives a single build: the model, the text controllers, the focus nodes and the
// state of the catalogue load. The build methods only read these; the handlers change them and
// then call setState.
class AiProjectsScreenState final : public tk::State<AiProjectsScreen> {
public:
    // Connects the two sources of change from outside the build: the search field and the
    // workspace list.
    void initState() override
    {
        const StudioScreenServices& s = services();
        // The text is set before the listener is added, so this first assignment cannot trigger a
        // rebuild.
        m_search.setText(m_model.query);
        // The returned subscription has to be kept, as it is what ties the listener to this state;
        // m_changes holds it until dispose.
        m_changes.push_back(m_search.addListener([this] {
            // A notification that leaves the text as it was is dropped here, so it costs no
            // rebuild.
            if (m_search.text() != m_model.query) {
                m_model.query = m_search.text();
                setState();
            }
        }));
        // A change in the workspaces reloads the catalogue, also while the chrome document is the
        // one on show. In recents mode loadCatalog returns at once, so the listener needs no check
        // of its own. Both the shell and its workspaces may be absent.
        if (s.shell && s.shell->workspaces)
            m_changes.push_back(s.shell->workspaces->addListener([this] { loadCatalog(); }));
    }

    // The listeners capture `this`, so their subscriptions are dropped as soon as the state leaves
    // the tree, without waiting for its destructor.
    void dispose() override { m_changes.clear(); }

    // Chooses between the two ways of showing the screen. Both end in the same nativeBody, which
    // looks at the loader again to pick its content.
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const StudioScreenServices& s = services();
        // Recents mode does not try the chrome document. The Builder supplies the context that
        // nativeBody reads its theme from.
        if (!s.catalogLoader)
            return tk::make<tk::Builder>(
                {.builder = [this](tk::BuildContext& context) { return nativeBody(context); }});
        // The shell is optional: without it an empty loader goes to the chrome helpers below.
        const ChromeMarkupLoader loader = s.shell ? s.shell->chromeLoader : ChromeMarkupLoader{};
        return tk::make<ChromeSurface>({.load = chromeDocumentOf(loader, u"chrome/projects"_qs),
                                        .fallback =
                                            [this](tk::BuildContext& context) {
                                                // The native catalogue reads the catalogue once it
                                                // is first shown.
                                                if (!m_catalogRequested)
                                                    postFrame([this] {
                                                        // Loading calls setState, which does not belong in
                                                        // the middle of a build, so it waits until the frame
                                                        // is done. The flag is tested a second time because
                                                        // the fallback can be built more than once before
                                                        // the callback runs, and each of those builds queues
                                                        // one; the first to run starts the load and the
                                                        // others do nothing.
                                                        if (mounted() && !m_catalogRequested)
                                                            loadCatalog();
                                                    });
                                                return nativeBody(context);
                                            },
                                        .path = u"chrome/projects.quorl"_qs,
                                        .importLoader = chromeImportsOf(loader),
                                        .onAction =
                                            [this](const QString& action) {
                                                // An action that arrives after the screen has left
                                                // the tree is reported as not handled, and the
                                                // services are not touched.
                                                return mounted() &&
                                                       handleProjectsAction(services(), action);
                                            }});
    }

private:
    // The pointer in the props is dereferenced without a test, so whoever creates the view must
    // supply the services. They are looked up at each use and not kept in a member.
    const StudioScreenServices& services() const { return *view().props().services; }

    // ---- Catalogue

    void loadCatalog()
    {
        // Starts a load, whether it is the first one or a refresh after a workspace change or a
        // download.
        const StudioScreenServices& s = services();
        // Without a loader nothing below may run: m_pending would be set and no coroutine would
        // follow to clear it.
        if (!s.catalogLoader)
            return;
        // Set before the load starts, so that a fallback callback still waiting for its frame
        // finds the work done.
        m_catalogRequested = true;
        // Dropping the old items makes catalogBody show the progress indicator during a reload
        // too, since it asks for a pending load with nothing loaded.
        m_loaded.reset();
        m_pending = true;
        // Each load gets its own number, counted up from 1. If a second load starts while the
        // first is running, the first holds 1 and m_generation is 2.
        const std::uint64_t generation = ++m_generation;
        (void)runLoad(s.catalogLoader, generation, anchor());
        // Shows the pending state; runLoad calls setState itself once the items are there.
        setState();
    }

    // The parameters are taken by value on purpose: they live in the coroutine's frame across the
    // suspension, where a reference to the caller's variables would dangle. Holding the loader
    // there also keeps alive whatever it captured while its own task is running.
    Task<> runLoad(CatalogLoader loader, std::uint64_t generation, tk::StateAnchor alive)
    {
        auto loading = loader();
        std::vector<ProjectListItem> items = co_await std::move(loading);
        // The screen may have been closed during the wait. The anchor is a parameter and not a
        // member, so it can be asked before anything is read through `this`; no member may be
        // touched above this test.
        if (!alive.mounted())
            co_return;
        m_loaded = std::move(items);
        // The pending flag belongs to the load started last, so a load with an older number leaves
        // it set.
        if (generation == m_generation)
            m_pending = false;
        setState();
    }

    // The item comes from the button's own copy, so it stays valid when loadCatalog drops the
    // loaded list.
    void download(const ProjectListItem& item)
    {
        // The hook is optional; the catalogue is reloaded whether or not it is set.
        if (services().downloadProject)
            services().downloadProject(item);
        loadCatalog();
    }

    // ---- Native body

    tk::ViewPtr nativeBody(tk::BuildContext& context)
    {
        // Puts the page together from the header, the toolbar and one of the two bodies, then lays
        // the scrim and the modal over it while the modal is open.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The presence of the loader alone decides the mode, for the count as well as for the
        // body, so the two always describe the same list.
        const bool catalogMode = bool(services().catalogLoader);
        // The list is fetched on each build and not cached, which is why a plain setState is
        // enough to show a removal. A missing hook counts as an empty list.
        const std::vector<RecentProjectInfo> recents = services().recentProjects
                                                           ? services().recentProjects()
                                                           : std::vector<RecentProjectInfo>{};
        // In catalogue mode this is the size of the whole loaded list, whatever the search field
        // holds, and 0 until a load has finished. With 12 items loaded and 3 matching the query,
        // the header shows 12.
        const std::int64_t count = catalogMode ? std::int64_t(m_loaded ? m_loaded->size() : 0)
                                               : std::int64_t(recents.size());
        tk::ViewPtr body = catalogMode ? catalogBody(context) : recentsBody(context, recents);
        // The header and the toolbar are inside the scroll view, so they scroll away with the
        // projects. The larger bottom padding leaves room below the last row.
        tk::ViewPtr page = tk::make<tk::SingleChildScrollView>(
            {.padding = tk::EdgeInsets::fromLTRB(32, 32, 32, 64),
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {header(context, count), tk::make<tk::SizedBox>({.height = 24}),
                               toolbar(context), tk::make<tk::SizedBox>({.height = 24}), body}})});
        // The page's scope remembers what had the focus there while the modal is open, for when
        // it closes.
        std::vector<tk::ViewPtr> layers{screenFocusScope(m_pageScope, std::move(page))};
        // Order matters in the stack: the scrim goes over the page and the modal over the scrim.
        // Both are stretched to the page's edges, and the Center then leaves the modal at its own
        // size.
        if (m_model.newModalOpen) {
            layers.push_back(tk::make<tk::Positioned>(
                {.left = 0,
                 .top = 0,
                 .right = 0,
                 .bottom = 0,
                 .child = screenTapArea(tk::make<tk::Container>({.color = colors.scrim}), [this] {
                     m_model.closeNewModal();
                     setState();
                 })}));
            layers.push_back(tk::make<tk::Positioned>(
                {.left = 0,
                 .top = 0,
                 .right = 0,
                 .bottom = 0,
                 .child = tk::make<tk::Center>({.child = newProjectModal(context)})}));
        }
        // The stack expands, so the page background covers the whole area even when the list is
        // short.
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Stack>(
                 {.fit = tk::StackFit::expand, .children = std::move(layers)})});
    }

    // The count is worked out by the caller because its source depends on the mode. The Spacer
    // takes the free width and so pushes the two buttons to the right edge.
    tk::ViewPtr header(tk::BuildContext& context, std::int64_t count)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::ViewPtr pill = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 3),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.primarySoft, .borderRadius = tk::BorderRadius::circular(10)}),
             .child = screenLabel(QString::number(count) +
                                      studioText(context, u" projects", u" проектов"),
                                  12, colors.primary, 600)});
        return tk::make<tk::Row>(
            {.children = {
                 screenLabel(studioText(context, u"Projects", u"Проекты"), 26, colors.textPrimary,
                             700),
                 tk::make<tk::SizedBox>({.width = 12}),
                 pill,
                 tk::make<tk::Spacer>({}),
                 outlineButton(
                     context, tk::IconData::lucide(0xE247),
                     studioText(context, u"Open", u"Открыть"),
                     [this] { (void)handleProjectsAction(services(), u"open-from-disk"_qs); }),
                 tk::make<tk::SizedBox>({.width = 12}),
                 gradientButton(tk::IconData::lucide(0xE13D),
                                studioText(context, u"New project", u"Новый проект"),
                                [this] { openModal(); }),
             }});
    }

    // The controls sit in a Wrap, so on a narrow page they run onto further lines and do not
    // overflow.
    tk::ViewPtr toolbar(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::EditableText::Props search;
        // The field has no change handler here: typing reaches the model through the listener that
        // initState puts on this controller. The controller is a member so that the text survives
        // rebuilds.
        search.controller = &m_search;
        search.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13};
        search.cursorColor = colors.primary;
        tk::ViewPtr field = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(10, 8),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .width = 260,
             .child = tk::make<tk::Row>(
                 {.children = {tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE151),
                                                   .size = 15,
                                                   .color = colors.textMuted}),
                               tk::make<tk::SizedBox>({.width = 8}),
                               tk::make<tk::Expanded>(
                                   {.child = tk::make<tk::TextField>(
                                        {.editable = std::move(search),
                                         .decoration = tk::InputDecoration{
                                             .collapsed = true,
                                             .hintText = studioText(
                                                 context, u"Filter by name or Brand Kit…",
                                                 u"Фильтр по названию или Brand Kit…")}})})}})});
        return tk::make<tk::Wrap>(
            {.spacing = 12,
             .runSpacing = 12,
             .children = {field, pills(context), tk::make<tk::SizedBox>({.width = 4}),
                          sortMenu(context), viewToggle(context)}});
    }

    // The common look of a pill and of a view button. Padding and radius are the same in both
    // states, so a selection changes colour and shadow without moving the neighbours, and the
    // container animates between the two.
    tk::ViewPtr raised(tk::BuildContext& context, bool selected, tk::ViewPtr child)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::AnimatedContainer>(
            {.padding = tk::EdgeInsets::symmetric(10, 6),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = selected ? colors.backgroundElevated : kScreenTransparent,
                 .borderRadius = tk::BorderRadius::circular(8),
                 .boxShadow =
                     selected ? std::vector<tk::BoxShadow>{tk::BoxShadow{
                                    .color = colors.shadowLift, .offset = {0, 1}, .blurRadius = 3}}
                              : std::vector<tk::BoxShadow>{}}),
             .child = std::move(child),
             .animation = {.duration = tk::Duration::fromMilliseconds(120)}});
    }

    // The frame around a set of controls. The row takes its minimum width, since a full-width row
    // would claim a whole line of the toolbar's Wrap.
    tk::ViewPtr groupBox(tk::BuildContext& context, std::vector<tk::ViewPtr> children)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(3),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(children)})});
    }

    // Builds the type pills; each shows its state through raised and reports a tap to the model.
    tk::ViewPtr pills(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The lambda captures by reference and is used only during this call. The tap handler
        // inside it runs much later, so it takes `this` and a copy of the type instead.
        const auto pill = [&](std::optional<ProjectVertical> type, const QString& text,
                              std::optional<char32_t> glyph) {
            // An empty type stands for "All". Two empty optionals compare equal, so that pill is
            // the selected one while no type has been chosen.
            const bool selected = m_model.typeFilter == type;
            std::vector<tk::ViewPtr> row;
            // The "All" pill passes no glyph and so gets neither the icon nor the gap after it.
            if (glyph) {
                row.push_back(tk::make<tk::Icon>({.icon = tk::IconData::lucide(*glyph),
                                                  .size = 14,
                                                  .color = colors.textSecondary}));
                row.push_back(tk::make<tk::SizedBox>({.width = 6}));
            }
            row.push_back(screenLabel(text, 12,
                                      selected ? colors.textPrimary : colors.textSecondary,
                                      selected ? 600 : 400));
            return screenButton(raised(context, selected,
                                       tk::make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                                          .children = std::move(row)})),
                                [this, type] {
                                    // What a tap leads to, also on a pill already selected, is for
                                    // the model to decide; the rebuild shows whatever it chose.
                                    m_model.tapPill(type);
                                    setState();
                                });
        };
        return groupBox(context,
                        {pill(std::nullopt, studioText(context, u"All", u"Все"), std::nullopt),
                         pill(ProjectVertical::ui, u"UI"_qs, 0xE1C1),
                         pill(ProjectVertical::carousel,
                              studioText(context, u"Carousel", u"Карусель"), 0xE4CF)});
    }

    // The button shows the current order and opens a menu under itself. The choice travels through
    // the menu as an integer, because the items carry a generic Value.
    tk::ViewPtr sortMenu(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Copied for the item builder, which runs when the menu opens, after this method has
        // returned.
        const CatalogSortOrder current = m_model.sortOrder;
        return tk::make<tk::PopupMenuButton>(
            {.itemBuilder =
                 [current](tk::BuildContext& menu) {
                     // The menu's own context is used for the colours and the labels, not the one
                     // the toolbar was built with.
                     const QuorlColors& c = QuorlEditorTheme::of(menu).colors();
                     std::vector<tk::PopupMenuItem> items;
                     for (CatalogSortOrder order : {CatalogSortOrder::date, CatalogSortOrder::name,
                                                    CatalogSortOrder::usage}) {
                         const bool isCurrent = order == current;
                         // The order is stored as its enumerator's number and turned back by the
                         // cast in onSelected, so both sides must keep to the same enum. The row
                         // always has four children: an entry that is not current gets an empty
                         // box where the check icon would be.
                         items.push_back(
                             {.value = Value(std::int64_t(order)),
                              .child = tk::make<tk::Row>(
                                  {.children = {tk::make<tk::Icon>(
                                                    {.icon = tk::IconData::lucide(sortGlyph(order)),
                                                     .size = 14,
                                                     .color = c.textSecondary}),
                                                tk::make<tk::SizedBox>({.width = 8}),
                                                tk::make<tk::Expanded>(
                                                    {.child = screenLabel(sortLabel(menu, order),
                                                                          12, c.textPrimary,
                                                                          isCurrent ? 700 : 400)}),
                                                isCurrent
                                                    ? tk::make<tk::Icon>(
                                                          {.icon = tk::IconData::lucide(0xE06C),
                                                           .size = 14,
                                                           .color = c.primary})
                                                    : tk::make<tk::SizedBox>({})}})});
                     }
                     return items;
                 },
             .onSelected =
                 [this](const Value& value) {
                     // The screen may be gone by the time the menu answers, and a value that is
                     // not an integer cannot be an order. Both are ignored.
                     if (!mounted() || !value.isInt())
                         return;
                     // No range test is needed for the values the builder above puts in, since
                     // they all come from the enumerators.
                     m_model.sortOrder = CatalogSortOrder(value.toInt());
                     setState();
                 },
             .child = groupBox(
                 context,
                 {tk::make<tk::Padding>(
                     {.padding = tk::EdgeInsets::symmetric(8, 5),
                      .child = tk::make<tk::Row>(
                          {.mainAxisSize = tk::MainAxisSize::min,
                           .children = {tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE37D),
                                                            .size = 14,
                                                            .color = colors.textSecondary}),
                                        tk::make<tk::SizedBox>({.width = 6}),
                                        screenLabel(studioText(context, u"Sort:", u"Сортировка:"),
                                                    12, colors.textSecondary),
                                        tk::make<tk::SizedBox>({.width = 4}),
                                        screenLabel(sortLabel(context, current), 12,
                                                    colors.textPrimary, 700),
                                        tk::make<tk::SizedBox>({.width = 4}),
                                        tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE06D),
                                                            .size = 14,
                                                            .color = colors.textMuted})}})})}),
             .position = tk::PopupMenuPosition::under});
    }

    // Picks between grid and list. The mode is kept in the model and read by recentsBody and
    // catalogSection, so the choice holds in either mode of the screen.
    tk::ViewPtr viewToggle(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The buttons show only a glyph, so the tooltip is what gives their meaning in words.
        const auto button = [&](ProjectsViewMode mode, char32_t glyph, const QString& hint) {
            return tk::make<tk::Tooltip>(
                {.message = hint,
                 .child =
                     screenButton(raised(context, m_model.viewMode == mode,
                                         tk::make<tk::Icon>({.icon = tk::IconData::lucide(glyph),
                                                             .size = 15,
                                                             .color = colors.textSecondary})),
                                  [this, mode] {
                                      m_model.viewMode = mode;
                                      setState();
                                  })});
        };
        return groupBox(
            context,
            {button(ProjectsViewMode::grid, 0xE0FF, studioText(context, u"Grid", u"Сетка")),
             button(ProjectsViewMode::list, 0xE106, studioText(context, u"List", u"Список"))});
    }

    // ---- Recents mode

    tk::ViewPtr recentsBody(tk::BuildContext& context,
                            const std::vector<RecentProjectInfo>& recents)
    {
        // Returns before the handlers are made; below this point there is at least one project.
        if (recents.empty())
            return projectsEmptyState(
                context, studioText(context, u"No projects yet", u"Пока нет проектов"));
        // Uses the same action string as the catalogue's open handler. The path follows the first
        // colon, so a Windows path such as "C:/work" brings a second colon into the action.
        const auto open = [this](const QString& path) {
            (void)handleProjectsAction(services(), u"open-project:"_qs + path);
        };
        const auto remove = [this](const QString& path) {
            (void)handleProjectsAction(services(), u"remove-project:"_qs + path);
            // The rebuild makes nativeBody ask the services for the recent projects again; no list
            // is edited here.
            setState();
        };
        if (m_model.viewMode == ProjectsViewMode::list) {
            std::vector<tk::ViewPtr> rows;
            for (const RecentProjectInfo& project : recents) {
                // The gap is put before each row but the first, so none is left at the end: three
                // rows give five children.
                if (!rows.empty())
                    rows.push_back(tk::make<tk::SizedBox>({.height = 8}));
                rows.push_back(
                    recentProjectRow({.project = project, .onOpen = open, .onRemove = remove}));
            }
            return tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                         .children = std::move(rows)});
        }
        std::vector<tk::ViewPtr> cards;
        for (const RecentProjectInfo& project : recents) {
            // The cover's palette is chosen from the path and not the name, so two projects with
            // the same name can still look different. The handlers copy the path, because the list
            // belongs to the build and no longer exists when a tap arrives. Recent projects pass
            // no badge.
            cards.push_back(card(
                context, coverPalette(project.path), tk::IconData::lucide(0xE247), project.name,
                updatedLine(context, project.openedAt, project.path), nullptr,
                [open, path = project.path] { open(path); },
                [remove, path = project.path] { remove(path); }));
        }
        return cardGrid(std::move(cards), kGridGap);
    }

    // One card for both modes. The optional parts are left out when their argument is empty: the
    // badge, the subtitle, the trailing view and the remove button. With an empty onOpen the card
    // cannot be tapped.
    tk::ViewPtr card(tk::BuildContext& context, const CoverGradient& cover, tk::IconData icon,
                     const QString& name, const QString& subtitle, tk::ViewPtr badge,
                     std::function<void()> onOpen, std::function<void()> onRemove,
                     tk::ViewPtr trailing = nullptr)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> coverLayers{coverBox(cover, icon, 30, 10)};
        // The badge is a layer of the cover's stack, so it lies over the cover's top right corner
        // and takes no height from the text below.
        if (badge)
            coverLayers.push_back(
                tk::make<tk::Positioned>({.top = 12, .right = 12, .child = badge}));
        std::vector<tk::ViewPtr> texts{screenLabel(name, 14, colors.textPrimary, 600)};
        // An empty subtitle adds no label, so the card gets no blank line.
        if (!subtitle.isEmpty())
            texts.push_back(screenLabel(subtitle, 12, colors.textMuted));
        // Expanded gives the texts what the trailing view and the remove button leave free, and so
        // keeps those two at the right edge.
        std::vector<tk::ViewPtr> foot{tk::make<tk::Expanded>(
            {.child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(texts)})})};
        if (trailing)
            foot.push_back(trailing);
        // The catalogue passes an empty handler, so this button appears only on recent projects.
        if (onRemove) {
            foot.push_back(tk::make<tk::Tooltip>(
                {.message = studioText(context, u"Remove from recent", u"Убрать из недавних"),
                 .child = screenButton(
                     tk::make<tk::Padding>(
                         {.padding = tk::EdgeInsets::all(6),
                          .child = tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE1B2),
                                                       .size = 15,
                                                       .color = colors.textMuted})}),
                     onRemove)}));
        }
        // The cover's height follows from its width at 1.6 to 1: a cover 280 wide is 175 high.
        // Cards of equal width therefore have covers of equal height, and a row stays aligned.
        tk::ViewPtr body = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(10),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(14)}),
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      tk::make<tk::AspectRatio>(
                          {.aspectRatio = 1.6,
                           .child = tk::make<tk::Stack>(
                               {.fit = tk::StackFit::expand, .children = std::move(coverLayers)})}),
                      tk::make<tk::SizedBox>({.height = 10}),
                      tk::make<tk::Row>({.children = std::move(foot)})}})});
        // Without a handler the bare body is returned, so a project that cannot be opened does not
        // act as a button.
        return onOpen ? screenButton(std::move(body), std::move(onOpen), 14) : body;
    }

    // ---- Catalogue mode

    tk::ViewPtr catalogBody(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Both parts are tested so that the indicator gives way as soon as there are items to
        // show.
        if (m_pending && !m_loaded)
            return tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 80, 0, 0),
                 .child =
                     tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})})});
        // The filter works on the full list at each build and m_loaded stays as it was loaded, so
        // clearing the query brings everything back without another load.
        const std::vector<ProjectListItem> shown = applyCatalogFilter(
            m_loaded.value_or(std::vector<ProjectListItem>{}), m_model.query, m_model.sortOrder);
        if (shown.empty())
            return projectsEmptyState(
                context, studioText(context, u"No projects yet", u"Пока нет проектов"));
        // An item with a workspace name goes to the workspace section, one without to the device
        // section. Items are appended in the order the filter returned, so each section keeps the
        // chosen sort order. Of five items with three named workspaces, the first section gets
        // three and the second two.
        std::vector<ProjectListItem> workspace;
        std::vector<ProjectListItem> device;
        for (const ProjectListItem& item : shown)
            (item.workspaceName ? workspace : device).push_back(item);
        // With device projects alone there is nothing to tell apart, so the section headings are
        // left out.
        if (workspace.empty())
            return catalogSection(context, device);
        // The shell, its workspaces and the current workspace can each be absent; the title below
        // has a fallback for that.
        const std::optional<PlatformWorkspace> current =
            services().shell && services().shell->workspaces
                ? services().shell->workspaces->current()
                : std::nullopt;
        // The heading names the workspace that is current now, not the name stored in the items. A
        // missing or empty name gives the general word.
        const QString title = current && !current->name.isEmpty()
                                  ? current->name
                                  : studioText(context, u"Workspace", u"Воркспейс");
        std::vector<tk::ViewPtr> column{sectionHeader(context, 0xE088, title),
                                        tk::make<tk::SizedBox>({.height = 16}),
                                        catalogSection(context, workspace)};
        // The device heading appears only with something under it.
        if (!device.empty()) {
            column.push_back(tk::make<tk::SizedBox>({.height = 32}));
            column.push_back(sectionHeader(
                context, 0xE11D, studioText(context, u"On this device", u"На этом устройстве")));
            column.push_back(tk::make<tk::SizedBox>({.height = 16}));
            column.push_back(catalogSection(context, device));
        }
        (void)colors;
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(column)});
    }

    // The heading for the two catalogue sections; it shows the title as given, already in the
    // user's language.
    tk::ViewPtr sectionHeader(tk::BuildContext& context, char32_t glyph, const QString& title)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Row>(
            {.children = {tk::make<tk::Icon>({.icon = tk::IconData::lucide(glyph),
                                              .size = 16,
                                              .color = colors.textSecondary}),
                          tk::make<tk::SizedBox>({.width = 8}),
                          screenLabel(title, 14, colors.textPrimary, 700)}});
    }

    // Shown for projects that exist only in the cloud, as the card's trailing view in the grid and
    // at the end of the row in the list.
    tk::ViewPtr downloadButton(tk::BuildContext& context, const ProjectListItem& item)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const tk::Color white(0xFFFFFFFF);
        // The handler keeps a copy of the whole item: the reference points into a list built for
        // this one build, while the tap comes later.
        return screenButton(
            tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::symmetric(10, 6),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .color = colors.primary, .borderRadius = tk::BorderRadius::circular(8)}),
                 .child = tk::make<tk::Row>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .children = {tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE0B2),
                                                       .size = 14,
                                                       .color = white}),
                                   tk::make<tk::SizedBox>({.width = 6}),
                                   screenLabel(studioText(context, u"Download", u"Скачать"), 12,
                                               white, 600)}})}),
            [this, item] { download(item); });
    }

    // Builds one section in either view mode. The icon, the subtitle and the open handler are
    // worked out once per item, so a card and a row agree on what they show and whether they open.
    tk::ViewPtr catalogSection(tk::BuildContext& context, const std::vector<ProjectListItem>& items)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> views;
        for (const ProjectListItem& item : items) {
            // This one flag decides the icon, whether the item can be opened and whether it offers
            // a download.
            const bool cloud = item.state == ProjectListItemState::cloudOnly;
            const tk::IconData icon = tk::IconData::lucide(cloud ? 0xE088 : 0xE247);
            QString subtitle;
            // The modification date is preferred and the path stands in for it. With neither, the
            // subtitle stays empty.
            if (item.modifiedAt)
                subtitle = studioText(context, u"Updated ", u"Обновлён ") +
                           catalogDateLabel(*item.modifiedAt);
            else if (item.path)
                subtitle = *item.path;
            // Stays empty for a cloud project and for one without a path. The card and the row
            // both read an empty handler as "not tappable".
            std::function<void()> open;
            if (!cloud && item.path)
                open = [this, path = *item.path] {
                    (void)handleProjectsAction(services(), u"open-project:"_qs + path);
                };
            // A grid item becomes a card without a remove button. The gaps come from cardGrid, so
            // no spacers may be added to the list here: each would be laid out as a card.
            if (m_model.viewMode == ProjectsViewMode::grid) {
                views.push_back(card(context, coverPalette(catalogSeed(item)), icon, item.name,
                                     subtitle, projectStateBadge(context, item.state), open, {},
                                     cloud ? downloadButton(context, item) : nullptr));
                continue;
            }
            // The row mirrors the card: cover, name with its badge, subtitle, and at the end
            // either the download button or a plain icon.
            tk::ViewPtr row = tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::all(10),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .color = colors.backgroundSurface,
                     .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                     .borderRadius = tk::BorderRadius::circular(12)}),
                 .child = tk::make<tk::Row>(
                     {.children =
                          {tk::make<tk::SizedBox>(
                               {.width = 96,
                                .height = 60,
                                .child = coverBox(coverPalette(catalogSeed(item)), icon, 22, 8)}),
                           tk::make<tk::SizedBox>({.width = 14}),
                           tk::make<tk::Expanded>(
                               {.child = tk::make<tk::Column>(
                                    {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                     .children =
                                         {tk::make<tk::Row>(
                                              {.children = {tk::make<tk::Flexible>(
                                                                {.child = screenLabel(
                                                                     item.name, 14,
                                                                     colors.textPrimary, 600)}),
                                                            tk::make<tk::SizedBox>({.width = 8}),
                                                            projectStateBadge(context,
                                                                              item.state)}}),
                                          screenLabel(subtitle, 12, colors.textMuted)}})}),
                           cloud ? downloadButton(context, item)
                                 : tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE06F),
                                                       .size = 16,
                                                       .color = colors.textMuted})}})});
            // The list has no spacing of its own, so a gap goes before each row but the first.
            if (!views.empty())
                views.push_back(tk::make<tk::SizedBox>({.height = 8}));
            // A row that cannot be opened is added without the button around it; the download
            // button inside a cloud row still works by itself.
            views.push_back(open ? screenButton(std::move(row), open, 12) : row);
        }
        if (m_model.viewMode == ProjectsViewMode::grid)
            return cardGrid(std::move(views), kGridGap);
        return tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(views)});
    }

    // ---- New-project modal

    tk::ViewPtr newProjectModal(tk::BuildContext& context)
    {
        // Built anew while the modal is open. What the user has typed or chosen survives, because
        // it is held in m_newName and in the model.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::EditableText::Props name;
        name.controller = &m_newName;
        // The node is a member, since openModal has to send the focus to this field from outside
        // the build.
        name.focusNode = m_nameFocus;
        name.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14};
        name.cursorColor = colors.primary;
        // Submitting the field from the keyboard takes the same path as the Create button.
        name.onSubmitted = [this](const QString&) { create(); };
        // Makes one of the two type choices. Expanded gives both the same share of the row,
        // whatever the length of their texts.
        const auto option = [&](ProjectVertical type, const QString& title, const QString& line,
                                char32_t glyph) {
            const bool selected = m_model.newProjectType == type;
            return tk::make<tk::Expanded>(
                {.child = screenButton(
                     tk::make<tk::AnimatedContainer>(
                         {.padding = tk::EdgeInsets::all(12),
                          .decoration =
                              std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                  .color = selected ? colors.primarySoft : colors.backgroundSurface,
                                  .border = tk::Border::all(tk::BorderSide{
                                      .color = selected ? colors.primary : colors.border}),
                                  .borderRadius = tk::BorderRadius::circular(10)}),
                          .child = tk::make<tk::Column>(
                              {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                               .children = {tk::make<tk::Icon>({.icon = tk::IconData::lucide(glyph),
                                                                .size = 18,
                                                                .color = colors.primary}),
                                            tk::make<tk::SizedBox>({.height = 6}),
                                            screenLabel(title, 13, colors.textPrimary, 600),
                                            screenLabel(line, 11, colors.textMuted)}}),
                          .animation = {.duration = tk::Duration::fromMilliseconds(120)}}),
                     [this, type] {
                         // The choice is held in the model, so it is still marked after the
                         // rebuild that shows it.
                         m_model.newProjectType = type;
                         setState();
                     })});
        };
        const tk::Color white(0xFFFFFFFF);
        tk::ViewPtr tile = tk::make<tk::Container>(
            {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .borderRadius = tk::BorderRadius::circular(8),
                 .gradient = tk::Gradient(tk::LinearGradient{
                     .begin = tk::Alignment{-1, -1},
                     .end = tk::Alignment{1, 1},
                     .colors = {tk::Color(0xFF6938EF), tk::Color(0xFF9B8AFB)}})}),
             .width = 32,
             .height = 32,
             .child = tk::make<tk::Center>(
                 {.child = tk::make<tk::Icon>(
                      {.icon = tk::IconData::lucide(0xE412), .size = 16, .color = white})})});
        // The width is fixed at 480 while the column takes its minimum height, so the modal is
        // only as tall as its content.
        tk::ViewPtr modal = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(24),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(16)}),
             .width = 480,
             .child = tk::make<tk::Column>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children =
                      {tk::make<tk::Row>(
                           {.children =
                                {tile, tk::make<tk::SizedBox>({.width = 12}),
                                 tk::make<tk::Expanded>(
                                     {.child = tk::make<tk::Column>(
                                          {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                           .children =
                                               {screenLabel(
                                                    studioText(context, u"New project",
                                                               u"Новый проект"),
                                                    16, colors.textPrimary, 700),
                                                screenLabel(
                                                    studioText(
                                                        context,
                                                        u"Name your project and choose the "
                                                        u"type. Details later.",
                                                        u"Назовите проект и выберите тип. "
                                                        u"Детали уточните позже."),
                                                    12, colors.textMuted, 400, 2)}})}),
                                 screenButton(
                                     tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE1B2),
                                                         .size = 16,
                                                         .color = colors.textMuted}),
                                     [this] { closeModal(); })}}),
                       tk::make<tk::SizedBox>({.height = 20}),
                       screenLabel(studioText(context, u"Project name", u"Название проекта"), 12,
                                   colors.textSecondary, 600),
                       tk::make<tk::SizedBox>({.height = 6}),
                       tk::make<tk::Container>(
                           {.padding = tk::EdgeInsets::symmetric(10, 9),
                            .decoration =
                                std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                    .color = colors.backgroundSurface,
                                    .border =
                                        tk::Border::all(tk::BorderSide{.color = colors.border}),
                                    .borderRadius = tk::BorderRadius::circular(8)}),
                            .child = tk::make<tk::TextField>(
                                {.editable = std::move(name),
                                 .decoration =
                                     tk::InputDecoration{.collapsed = true,
                                                         .hintText = studioText(
                                                             context, u"e.g. Analytics Dashboard",
                                                             u"Например: Дашборд аналитики")}})}),
                       tk::make<tk::SizedBox>({.height = 16}),
                       screenLabel(studioText(context, u"Project type", u"Тип проекта"), 12,
                                   colors.textSecondary, 600),
                       tk::make<tk::SizedBox>({.height = 6}),
                       tk::make<tk::Row>(
                           {.children =
                                {option(ProjectVertical::ui,
                                        studioText(context, u"UI / Interface", u"UI / Интерфейс"),
                                        studioText(context, u"Dashboards, landing pages",
                                                   u"Дашборды, лендинги"),
                                        0xE1C1),
                                 tk::make<tk::SizedBox>({.width = 12}),
                                 option(ProjectVertical::carousel,
                                        studioText(context, u"Carousel", u"Карусель"),
                                        studioText(context, u"Slide series", u"Серия слайдов"),
                                        0xE4CF)}}),
                       tk::make<tk::SizedBox>({.height = 20}),
                       tk::make<tk::Row>(
                           {.mainAxisAlignment = tk::MainAxisAlignment::end,
                            .children = {tk::make<QuorlButton>(
                                             {.label = studioText(context, u"Cancel", u"Отмена"),
                                              .onPressed = [this] { closeModal(); },
                                              .variant = QuorlButtonVariant::secondary}),
                                         tk::make<tk::SizedBox>({.width = 10}),
                                         gradientButton(tk::IconData::lucide(0xE13D),
                                                        studioText(context, u"Create", u"Создать"),
                                                        [this] { create(); })}})}})});
        // Taps inside the modal do not reach the scrim. A scope of its own keeps Tab inside: the
        // page behind is out of its reach.
        return tk::make<tk::FocusScope>(
            {.child = screenTapArea(std::move(modal), [] {}),
             .node = m_modalScope,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Only the press of Escape counts. Its release, and all other keys, are passed on
                 // as ignored, so typing in the name field is not disturbed.
                 if (event.kind != tk::KeyEventKind::down ||
                     event.logical != tk::LogicalKeyboardKey::escape)
                     return tk::KeyEventResult::ignored;
                 // Leaves by the same way as Cancel and the close icon, so the focus returns to
                 // the page here too.
                 closeModal();
                 return tk::KeyEventResult::handled;
             }});
    }

    void openModal()
    {
        // The model is marked open before setState, as nativeBody adds the modal's layers by that
        // flag.
        m_model.openNewModal();
        // The controller outlives the modal, so text from an earlier opening has to be cleared
        // here.
        m_newName.clear();
        setState();
        // The name field takes the keys once it is shown, explicitly: an autofocus would leave
        // them with the button behind the scrim that opened the modal.
        postFrame([this] {
            // The callback runs a frame later, when the modal may already be closed again. The
            // node must also be attached, which happens only once the field has been built.
            if (mounted() && m_model.newModalOpen && m_nameFocus->attached())
                m_nameFocus->requestFocus();
        });
    }

    void closeModal()
    {
        // The typed text is put into the model before the model is told to close, so it is there
        // for whatever closing does.
        m_model.newProjectName = m_newName.text();
        m_model.closeNewModal();
        setState();
        // Back to what had the focus before the modal, once the page may take it again.
        postFrame([this] {
            // If the modal was opened again before the frame ended, the focus must stay with it,
            // so the page does not take it back.
            if (mounted() && !m_model.newModalOpen)
                m_pageScope->requestFocus();
        });
    }

    void create()
    {
        // Spaces around the name are dropped: "  Demo " becomes "Demo", and a name of spaces alone
        // counts as empty.
        const QString name = m_newName.text().trimmed();
        // The modal is closed before the hook is called, so it is already marked closed if the
        // hook leads away from this screen.
        closeModal();
        // An empty name or a missing hook creates nothing. Otherwise the new project starts from
        // the blank template under the trimmed name.
        if (!name.isEmpty() && services().useTemplate)
            services().useTemplate(QString::fromUtf16(kBlankTemplateId), name);
    }

    // The user's choices: query, sort order, type, view mode and the modal's fields. The search
    // field and m_newName hold their text separately, and it is copied into the model by the
    // search listener and by closeModal.
    ProjectsScreenModel m_model;
    // The focus nodes are created once with the state and shared with the views. A node made anew
    // in each build would lose the focus at every rebuild.
    tk::FocusScopeNodePtr m_pageScope =
        std::make_shared<tk::FocusScopeNode>(tk::FocusNode::Options{.debugLabel = u"projects"_qs});
    tk::FocusScopeNodePtr m_modalScope = std::make_shared<tk::FocusScopeNode>(
        tk::FocusNode::Options{.debugLabel = u"new project"_qs});
    tk::TextEditingController m_search;
    tk::TextEditingController m_newName;
    tk::FocusNodePtr m_nameFocus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"project name"_qs});
    // Declared after m_search, so even without dispose these subscriptions would be destroyed
    // before the controller they listen to.
    std::vector<Subscription> m_changes;
    // Empty means that no result is held, before the first load or during a reload; an empty
    // vector means a load finished and found no projects.
    std::optional<std::vector<ProjectListItem>> m_loaded;
    bool m_pending = false;
    // Set by the first load and not cleared again. It keeps rebuilds of the fallback from starting
    // further loads; later ones come from a workspace change or a download.
    bool m_catalogRequested = false;
    // The number of the newest load, against which runLoad compares its own.
    std::uint64_t m_generation = 0;
};

} // namespace

// The state class is hidden in the unnamed namespace, so this is the one place that creates it;
// callers see only the base type and take ownership.
std::unique_ptr<tk::StateBase> AiProjectsScreen::createState() const
{
    return std::make_unique<AiProjectsScreenState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiProjectsScreen)
