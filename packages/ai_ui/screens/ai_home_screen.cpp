/*
 * Builds the studio's start page, where the user types a prompt or reopens a recent project. The
 * state offers a chrome document to ChromeSurface and gives it a toolkit-built body as the
 * fallback; actions from the document and from the native project rows meet in one handler, while
 * the native prompt has its own submit path. Changes of the conversation, the account or the
 * prompt's blankness only request a rebuild, and the build then reads current values afresh. A
 * catalog loaded once in the background adds details to the project rows. The free functions at
 * the end decide greeting, banner and prompt rules from their arguments alone.
 */
#include "ai_ui/screens/ai_home_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/home_actions.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_focus_scope.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/shell/shell_actions.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "editor_ui/kit/submit_on_enter.h"

#include "async/subscription.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/material/text_field.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>
#include <QTime>

namespace quorl {

namespace {

// The choices offered by kindSwitch; a new screen starts on ui.
enum class ProjectKind { ui, carousel };

// Holds what has to survive rebuilds: the text being typed, focus nodes, toggles and the loaded
// catalog. Its listeners capture a raw `this`, so they must be gone before the state is, which
// dispose takes care of.
class AiHomeScreenState final : public tk::State<AiHomeScreen> {
public:
    // Each source is optional: without a shell, an auth cubit or a catalog loader the matching
    // step is skipped and the page still works from the prompt alone.
    void initState() override
    {
        const StudioScreenServices& s = services();
        // Kept as a member rather than looked up again later, so dispose reports the page hidden
        // to the same controller that was told it is visible here, even if the services have
        // changed in between.
        m_conversation = s.shell ? s.shell->home : nullptr;
        if (m_conversation) {
            // Comes before the listener is added, so a notification raised during this call does
            // not reach setState while the state is still being initialised.
            m_conversation->setHomeVisible(true);
            m_changes.push_back(m_conversation->addListener([this] { setState(); }));
        }
        if (s.shell && s.shell->auth)
            m_changes.push_back(s.shell->auth->addListener([this] { setState(); }));
        // Compares the new answer with the last one, so typing does not rebuild the page at every
        // key. From an empty field, a space changes nothing, "h" turns the flag on and rebuilds
        // once, and going on to "hi" rebuilds nothing; deleting back to blank rebuilds once more.
        m_changes.push_back(m_prompt.addListener([this] {
            const bool submittable = homePromptSubmittable(m_prompt.text());
            if (submittable != m_submittable) {
                m_submittable = submittable;
                setState();
            }
        }));
        // Started and not waited for, so the first build shows project rows without catalog
        // details. The anchor is what lets the coroutine notice that the screen has gone in the
        // meantime.
        if (s.catalogLoader)
            (void)loadCatalog(s.catalogLoader, anchor());
    }

    // The listeners go first: telling the controller that home is hidden may make it notify, and
    // that must not call setState on a state being taken down.
    void dispose() override
    {
        m_changes.clear();
        if (m_conversation)
            m_conversation->setHomeVisible(false);
    }

    // The native body is passed as a callback and built with the context that ChromeSurface hands
    // it, not with this method's own. The handler's return value tells the surface whether the
    // action was taken.
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const StudioScreenServices& s = services();
        // One loader serves both the document and its imports; without a shell both helpers
        // receive an empty one.
        const ChromeMarkupLoader loader = s.shell ? s.shell->chromeLoader : ChromeMarkupLoader{};
        // A scope of its own: the shell around it already holds the focus, and the prompt asks
        // for it only within its scope.
        return screenFocusScope(
            m_scope,
            tk::make<ChromeSurface>(
                {.load = chromeDocumentOf(loader, u"chrome/home"_qs),
                 .fallback = [this](tk::BuildContext& context) { return nativeBody(context); },
                 .path = u"chrome/home.quorl"_qs,
                 .importLoader = chromeImportsOf(loader),
                 .onAction = [this](const QString& action) { return onAction(action); }}));
    }

private:
    // Read through the view at each call instead of being cached, so later code sees the props of
    // the view in place at that moment. The pointer is dereferenced unchecked: whoever creates the
    // screen must supply services.
    const StudioScreenServices& services() const { return *view().props().services; }

    // Single entry for action strings, whether they come from the chrome document or from the rows
    // in recentRows. Whether to rebuild and whether the action was recognised are separate
    // answers, so a handled action may leave the page as it is.
    bool onAction(const QString& action)
    {
        // A callback can outlive the mounted screen; it then counts as not handled and touches
        // neither the services nor the state.
        if (!mounted())
            return false;
        const HomeActionResult result = handleHomeAction(services(), action);
        if (result.rebuild)
            setState();
        return result.handled;
    }

    // Both parameters are taken by value because the coroutine is still suspended after initState
    // has returned, when a reference to the caller's objects could dangle.
    Task<> loadCatalog(CatalogLoader loader, tk::StateAnchor alive)
    {
        auto loading = loader();
        const std::vector<ProjectListItem> items = co_await std::move(loading);
        // The screen may have been closed during the wait, so this test has to stand between the
        // co_await and the first use of a member.
        if (!alive.mounted())
            co_return;
        for (const ProjectListItem& item : items) {
            // Rows look items up by project path, so an item without one could not be found and is
            // left out. If two items share a path, the later one replaces the earlier.
            if (item.path)
                m_catalog.insert(*item.path, item);
        }
        // One rebuild after the whole list is in, rather than one per item.
        setState();
    }

    // Reached both from Enter in the field and from the Generate button. Clearing the field after
    // success also fires the prompt listener, which turns m_submittable off and takes the button's
    // handler away again.
    void submit()
    {
        const QString prompt = m_prompt.text().trimmed();
        // Still needed although the button has no handler for a blank prompt, because Enter
        // arrives here without passing that check. The services get trimmed text: "  a shop \n" is
        // sent as "a shop".
        if (prompt.isEmpty())
            return;
        // A prompt that became a session leaves the field empty for the next one; a refused
        // one stays to be sent again.
        if (submitHomePrompt(services(), prompt))
            m_prompt.clear();
    }

    // ---- The native body

    tk::ViewPtr nativeBody(tk::BuildContext& context)
    {
        // Assembles the page top to bottom as one list of views, then wraps it in scrolling, a
        // width limit and a tap area.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const StudioScreenServices& s = services();
        const bool russian = studioRussian(context);
        // Banner and greeting share this one snapshot, so they cannot disagree within a build.
        // Without an auth cubit both work from a default AccountState.
        const AccountState account =
            s.shell && s.shell->auth ? s.shell->auth->state() : AccountState{};
        std::vector<tk::ViewPtr> column;
        // A null banner adds nothing to the list. A real one brings its own bottom margin of 24,
        // which is why no spacer follows it here.
        if (tk::ViewPtr banner = accountBanner(context, account))
            column.push_back(banner);
        // The clock is read during the build, so a page left open past noon keeps its old greeting
        // until something else causes a rebuild. A missing account name becomes an empty string,
        // which gives the nameless welcome.
        column.push_back(tk::make<tk::Center>(
            {.child = screenLabel(homeGreeting(QTime::currentTime().hour(),
                                               account.account.value_or(QString()), russian),
                                  14, colors.textMuted)}));
        column.push_back(tk::make<tk::SizedBox>({.height = 8}));
        column.push_back(tk::make<tk::Center>(
            {.child = screenLabel(studioText(context, u"Where shall we start?", u"С чего начнём?"),
                                  30, colors.textPrimary, 700)}));
        column.push_back(tk::make<tk::SizedBox>({.height = 8}));
        column.push_back(tk::make<tk::Center>(
            {.child = tk::make<tk::Text>(
                 {.data = studioText(context,
                                     u"Ask anything, hand over files, ask for an image — or "
                                     u"describe an app and we will build it.",
                                     u"Спросите о чём угодно, приложите файлы, попросите картинку "
                                     u"— или опишите приложение, и мы его соберём."),
                  .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 14},
                  .textAlign = tk::TextAlign::center})}));
        column.push_back(tk::make<tk::SizedBox>({.height = 24}));
        column.push_back(promptCard(context));
        column.push_back(tk::make<tk::SizedBox>({.height = 32}));
        column.push_back(sectionHeader(context));
        column.push_back(tk::make<tk::SizedBox>({.height = 12}));
        for (tk::ViewPtr& row : recentRows(context))
            column.push_back(std::move(row));
        // The width limit sits inside the Center: in a wide window the column stops at 720 and
        // stays in the middle, and in a narrower one it takes the width there is. Within it the
        // children stretch to the column's full width.
        tk::ViewPtr body = tk::make<tk::SingleChildScrollView>(
            {.padding = tk::EdgeInsets::symmetric(24, 40),
             .child = tk::make<tk::Center>(
                 {.child = tk::make<tk::ConstrainedBox>(
                      {.constraints = tk::BoxConstraints{.maxWidth = 720},
                       .child = tk::make<tk::Column>(
                           {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                            .children = std::move(column)})})})});
        // A tap on the page outside the attach popover closes it. The popover has an inner tap
        // area with an empty handler so that its own taps do not end up here.
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage, .child = screenTapArea(std::move(body), [this] {
                                                 // Without this test, each tap on the page background
                                                 // would rebuild it for nothing.
                                                 if (m_attachOpen) {
                                                     m_attachOpen = false;
                                                     setState();
                                                 }
                                             })});
    }

    // Turns the decision of homeAccountBanner into views and returns null when there is nothing to
    // say, which the caller must check for.
    tk::ViewPtr accountBanner(tk::BuildContext& context, const AccountState& account)
    {
        const HomeBanner banner = homeAccountBanner(account, studioRussian(context));
        if (banner.kind == HomeBannerKind::none)
            return nullptr;
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Only the warning kind gets the accent colours and the alert look; a neutral notice uses
        // the muted set. Icon, fill and border all follow this one flag, so they stay in step.
        const bool warning = banner.kind == HomeBannerKind::warning;
        std::vector<tk::ViewPtr> row{
            tk::make<tk::Icon>({.icon = tk::IconData::lucide(warning ? 0xE193 : 0xE1AF),
                                .size = 16,
                                .color = warning ? colors.warning : colors.textMuted}),
            tk::make<tk::SizedBox>({.width = 10}),
            tk::make<tk::Expanded>(
                {.child = screenLabel(banner.text, 12, colors.textPrimary, 400, 3)}),
        };
        // An empty label means a notice the user can only read, such as the offline one, so
        // neither the gap nor the button is added.
        if (!banner.button.isEmpty()) {
            const std::shared_ptr<PlatformAuthCubit> auth = services().shell->auth;
            tk::BuildContext* at = &context;
            row.push_back(tk::make<tk::SizedBox>({.width = 10}));
            row.push_back(tk::make<QuorlButton>({.label = banner.button, .onPressed = [auth, at] {
                                                     if (auth)
                                                         auth->signIn(*at, false);
                                                 }}));
        }
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(12),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = warning ? colors.warningSoft : colors.backgroundSurface,
                 .border = tk::Border::all(
                     tk::BorderSide{.color = warning ? colors.warning : colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .margin = tk::EdgeInsets::only(0, 0, 0, 24),
             .child = tk::make<tk::Row>({.children = std::move(row)})});
    }

    // Lays out the field, the tool row and, when open, the attach popover in one bordered card.
    // The popover is an ordinary last child of the column, so opening it makes the card taller and
    // moves the content below down.
    tk::ViewPtr promptCard(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::EditableText::Props editable;
        // The field borrows the state's controller and focus node by reference, so the typed text
        // and the focus carry over when this method builds a new field.
        editable.controller = &m_prompt;
        editable.focusNode = m_promptFocus;
        editable.autofocus = true;
        editable.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 15};
        editable.cursorColor = colors.primary;
        // The field starts three lines high and grows with its text up to eight.
        editable.minLines = 3;
        editable.maxLines = 8;
        editable.keyboardType = tk::TextInputType{.kind = tk::TextInputType::Kind::multiline};
        tk::ViewPtr field = tk::make<SubmitOnEnter>(
            {.onSubmit = [this] { submit(); },
             .child = tk::make<tk::TextField>(
                 {.editable = std::move(editable),
                  .decoration = tk::InputDecoration{
                      .collapsed = true,
                      .hintText = studioText(context, u"Ask something, or describe what to build…",
                                             u"Спросите или опишите, что построить…")}})});
        std::vector<tk::ViewPtr> tools;
        // Two separate absences are allowed for: no picker function at all, and a function that
        // returns no view. In both cases the row simply starts with the attach button.
        if (services().backendPicker) {
            if (tk::ViewPtr picker = services().backendPicker())
                tools.push_back(picker);
        }
        tools.push_back(attachButton(context));
        tools.push_back(tk::make<tk::SizedBox>({.width = 8}));
        tools.push_back(kindSwitch(context));
        tools.push_back(tk::make<tk::SizedBox>({.width = 8}));
        tools.push_back(variantsToggle(context));
        tools.push_back(tk::make<tk::Spacer>({}));
        // With a blank prompt the button receives an empty function instead of one that does
        // nothing, so it can tell that there is nothing to press. This is why the prompt listener
        // has to rebuild when m_submittable changes.
        tools.push_back(tk::make<QuorlButton>(
            {.label = studioText(context, u"Generate", u"Сгенерировать"),
             .onPressed = m_submittable ? std::function<void()>([this] { submit(); })
                                        : std::function<void()>(),
             .icon = tk::IconData::lucide(0xE412)}));
        std::vector<tk::ViewPtr> card{field, tk::make<tk::SizedBox>({.height = 12}),
                                      tk::make<tk::Row>({.children = std::move(tools)})};
        if (m_attachOpen)
            card.push_back(attachPopover(context));
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(16),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(16)}),
             .child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                            .children = std::move(card)})});
    }

    // A toggle: the same button opens and closes the popover, and its icon takes the primary
    // colour while the popover is open.
    tk::ViewPtr attachButton(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Tooltip>(
            {.message = studioText(context, u"Attach", u"Прикрепить"),
             .child = screenButton(
                 tk::make<tk::Padding>(
                     {.padding = tk::EdgeInsets::all(6),
                      .child = tk::make<tk::Icon>(
                          {.icon = tk::IconData::lucide(0xE12D),
                           .size = 18,
                           .color = m_attachOpen ? colors.primary : colors.textSecondary})}),
                 [this] {
                     m_attachOpen = !m_attachOpen;
                     setState();
                 })});
    }

    // The drop area and the link field show what attaching will look like; files and links
    // reach the agent once it takes home attachments.
    tk::ViewPtr attachPopover(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::ViewPtr drop = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(14),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundPage,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .child = tk::make<tk::Column>(
                 {.children = {
                      screenLabel(studioText(context, u"Drop a file here", u"Перетащите файл сюда"),
                                  12, colors.textPrimary, 600),
                      screenLabel(studioText(context,
                                             u"PNG, JPG, PDF or Figma export · up to 20 MB",
                                             u"PNG, JPG, PDF или Figma-экспорт · до 20 МБ"),
                                  11, colors.textMuted)}})});
        tk::EditableText::Props link;
        link.controller = &m_link;
        link.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 12};
        link.cursorColor = colors.primary;
        tk::ViewPtr linkRow =
            tk::make<tk::Row>(
                {.children = {
                     tk::make<tk::Expanded>(
                         {.child =
                              tk::make<tk::TextField>(
                                  {.editable = std::move(link),
                                   .decoration =
                                       tk::InputDecoration{
                                           .collapsed = true,
                                           .hintText = studioText(
                                               context, u"Paste a link (Figma, mockup URL)…",
                                               u"Вставьте ссылку (Figma, URL макета)…")}})}),
                     tk::make<QuorlButton>({.label = studioText(context, u"Add", u"Добавить"),
                                            .onPressed =
                                                [this] {
                                                    m_attachOpen = false;
                                                    setState();
                                                }}),
                 }});
        // The prompt card's column stretches its children, so the Align around this card takes the
        // full width and leaves the card at its own 300, against the left edge.
        tk::ViewPtr card = tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(14),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(12)}),
             .width = 300,
             .margin = tk::EdgeInsets::only(0, 10, 0, 0),
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      screenLabel(studioText(context, u"Attach", u"Прикрепить"), 13,
                                  colors.textPrimary, 700),
                      tk::make<tk::SizedBox>({.height = 4}),
                      screenLabel(studioText(context,
                                             u"Upload a file or paste a link — AI will use it "
                                             u"during generation.",
                                             u"Загрузите файл или вставьте ссылку — AI учтёт это "
                                             u"в генерации."),
                                  11, colors.textSecondary, 400, 3),
                      tk::make<tk::SizedBox>({.height = 10}),
                      drop,
                      tk::make<tk::SizedBox>({.height = 8}),
                      tk::make<tk::Center>({.child = screenLabel(studioText(context, u"or", u"или"),
                                                                 11, colors.textMuted)}),
                      tk::make<tk::SizedBox>({.height = 8}),
                      linkRow,
                  }})});
        // Taps inside the popover stay inside it.
        return tk::make<tk::Align>({.alignment = tk::Alignment::centerLeft(),
                                    .child = screenTapArea(std::move(card), [] {})});
    }

    tk::ViewPtr kindSwitch(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Captures by reference, which is fine because it is called only before kindSwitch
        // returns. The press handler inside runs later, so it captures `this` and a copy of the
        // kind instead.
        const auto segment = [&](ProjectKind kind, const QString& text) {
            const bool selected = m_kind == kind;
            return screenButton(
                tk::make<tk::AnimatedContainer>(
                    {.padding = tk::EdgeInsets::symmetric(10, 5),
                     .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                         .color = selected ? colors.primarySoft : kScreenTransparent,
                         .borderRadius = tk::BorderRadius::circular(7)}),
                     .child =
                         screenLabel(text, 12, selected ? colors.primary : colors.textSecondary,
                                     selected ? 700 : 400),
                     .animation = {.duration = tk::Duration::fromMilliseconds(120)}}),
                [this, kind] {
                    m_kind = kind;
                    setState();
                });
        };
        // The radii are matched: an outer radius of 9 less the padding of 2 gives the 7 used for
        // the segments, so the two curves run parallel. Change one and the others need to follow.
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(2),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(9)}),
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {segment(ProjectKind::ui, u"UI"_qs),
                               segment(ProjectKind::carousel,
                                       studioText(context, u"Carousel", u"Карусель"))}})});
    }

    // Icon and label sit inside one button, so a tap on the text flips the setting as well. Icon
    // shape and colour both come from m_showVariants.
    tk::ViewPtr variantsToggle(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return screenButton(
            tk::make<tk::Row>(
                {.mainAxisSize = tk::MainAxisSize::min,
                 .children = {tk::make<tk::Icon>(
                                  {.icon = tk::IconData::lucide(m_showVariants ? 0xE18C : 0xE18B),
                                   .size = 18,
                                   .color = m_showVariants ? colors.primary : colors.textMuted}),
                              tk::make<tk::SizedBox>({.width = 6}),
                              screenLabel(
                                  studioText(context, u"Show variants", u"Показать варианты"), 12,
                                  colors.textSecondary)}}),
            [this] {
                m_showVariants = !m_showVariants;
                setState();
            });
    }

    tk::ViewPtr sectionHeader(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Row>(
            {.children = {
                 tk::make<tk::Expanded>(
                     {.child =
                          screenLabel(studioText(context, u"Recent projects", u"Недавние проекты"),
                                      15, colors.textPrimary, 700)}),
                 screenButton(screenLabel(studioText(context, u"See all projects", u"Все проекты"),
                                          12, colors.primary, 600),
                              [] { navigateStudio(u"/projects"_qs); }),
             }});
    }

    // Returns at least one view: either the project rows or a single line saying there are none.
    std::vector<tk::ViewPtr> recentRows(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const StudioScreenServices& s = services();
        std::vector<RecentProjectInfo> recents =
            s.recentProjects ? s.recentProjects() : std::vector<RecentProjectInfo>{};
        // Keeps the first three in the order supplied. The size test matters because resize also
        // grows a vector: a list of one would otherwise gain two blank projects.
        if (recents.size() > 3)
            recents.resize(3);
        std::vector<tk::ViewPtr> rows;
        if (recents.empty()) {
            rows.push_back(
                screenLabel(studioText(context, u"No projects yet", u"Пока нет проектов"), 13,
                            colors.textMuted));
            return rows;
        }
        for (const RecentProjectInfo& project : recents) {
            RecentProjectRowOptions row{.project = project};
            // Row clicks are turned into the same kind of action string that the chrome document
            // sends, the prefix followed directly by the path, so both bodies share the logic
            // behind onAction.
            row.onOpen = [this](const QString& path) {
                (void)onAction(u"open-project:"_qs + path);
            };
            row.onRemove = [this](const QString& path) {
                (void)onAction(u"remove-project:"_qs + path);
            };
            // The catalog only adds to a row. Until it has loaded, or for a project it does not
            // list, the row keeps its default state and workspace name. The match is on the exact
            // path string.
            if (const auto found = m_catalog.constFind(project.path); found != m_catalog.cend()) {
                row.state = found->state;
                row.workspaceName = found->workspaceName;
            }
            // Gaps go between rows only: three projects give five views, with no gap before the
            // first or after the last.
            if (!rows.empty())
                rows.push_back(tk::make<tk::SizedBox>({.height = 8}));
            rows.push_back(recentProjectRow(std::move(row)));
        }
        return rows;
    }

    std::shared_ptr<HomeConversationController> m_conversation;
    // Emptied in dispose rather than left to the destructor: members are destroyed in reverse
    // order, so m_prompt would be gone before the subscription that listens to it.
    std::vector<Subscription> m_changes;
    tk::TextEditingController m_prompt;
    tk::TextEditingController m_link;
    // Created once with the state and reused by each build; a node made during the build would
    // lose the focus at every rebuild.
    tk::FocusNodePtr m_promptFocus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"home prompt"_qs});
    tk::FocusScopeNodePtr m_scope =
        std::make_shared<tk::FocusScopeNode>(tk::FocusNode::Options{.debugLabel = u"home"_qs});
    // The last known result of homePromptSubmittable for m_prompt. It starts false to agree with
    // the empty field, and is updated only by the prompt listener.
    bool m_submittable = false;
    bool m_showVariants = false;
    // Shared by the attach button, the popover's Add button and the page's tap area; each of them
    // changes it and then calls setState.
    bool m_attachOpen = false;
    ProjectKind m_kind = ProjectKind::ui;
    // Keyed by project path and filled by loadCatalog; empty until that finishes.
    QHash<QString, ProjectListItem> m_catalog;
};

} // namespace

std::unique_ptr<tk::StateBase> AiHomeScreen::createState() const
{
    return std::make_unique<AiHomeScreenState>();
}

// The name is the part of the address before the first '@'. Text without an '@' is used whole, and
// an empty part, including text that begins with '@', gives the welcome without a name, whatever
// the hour.
QString homeGreeting(int hour, const QString& email, bool russian)
{
    const QString name = email.section(u'@', 0, 0);
    if (name.isEmpty())
        return russian ? u"Добро пожаловать"_qs : u"Welcome"_qs;
    // Russian has two forms here, split at 18: hour 17 still gets the day form, 18 the evening
    // one, and the early hours count as day.
    if (russian)
        return (hour >= 18 ? u"Добрый вечер, "_qs : u"Добрый день, "_qs) + name;
    // The boundaries belong to the later part: 11 is morning, 12 afternoon, 17 afternoon and 18
    // evening. Hours after midnight count as morning.
    const QString part = hour < 12 ? u"morning"_qs : (hour < 18 ? u"afternoon"_qs : u"evening"_qs);
    return u"Good "_qs + part + u", "_qs + name;
}

// The tests run from the most specific case to the catch-all, so their order decides which message
// wins. Both languages must be kept in step, as each text is chosen on the spot.
HomeBanner homeAccountBanner(const AccountState& state, bool russian)
{
    // Tested before the offline flag is looked at, so an expired session asks for a new sign-in
    // even without a connection.
    if (state.status == AccountStatus::needsReauth) {
        return {.kind = HomeBannerKind::warning,
                .text = russian ? u"Сессия истекла — войдите снова, чтобы синхронизировать и "
                                  u"собирать. Работа сохранена локально."_qs
                                : u"Your session expired — sign in again to sync and build. Your "
                                  u"work is saved locally."_qs,
                .button = russian ? u"Войти снова"_qs : u"Sign in again"_qs};
    }
    if (state.status == AccountStatus::signedIn) {
        // Signed in and online is the one case with nothing to report. The page stays free of a
        // banner only as long as a default HomeBanner has the kind none.
        if (!state.offline)
            return {};
        // The label is left empty on purpose: accountBanner then draws no button, as signing in
        // would not bring the connection back.
        return {.kind = HomeBannerKind::neutral,
                .text = russian ? u"Нет связи — QUORL сейчас не может синхронизировать. Работа "
                                  u"сохранена локально."_qs
                                : u"You're offline — QUORL can't sync right now. Your work is "
                                  u"saved locally."_qs,
                .button = {}};
    }
    // Every status other than the two above ends here, whether or not the offline flag is set.
    return {.kind = HomeBannerKind::warning,
            .text = russian ? u"Войдите, чтобы синхронизировать проекты и собирать приложения — "
                              u"без аккаунта они останутся только на этом устройстве."_qs
                            : u"Sign in to sync projects and build apps — without an account they "
                              u"stay only on this device."_qs,
            .button = russian ? u"Войти"_qs : u"Sign in"_qs};
}

// Uses the same trimming as submit, so a prompt that enables the button is not then dropped as
// empty. Text of only spaces or line breaks gives false.
bool homePromptSubmittable(const QString& text)
{
    return !text.trimmed().isEmpty();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiHomeScreen)
