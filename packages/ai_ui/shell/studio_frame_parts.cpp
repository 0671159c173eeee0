/*
 * Builds the studio's sidebar and top bar, along with the avatars and brand logo used in them.
 * studioSidebar and studioTopbar each hand a ChromeSurface a markup loader, a native builder as
 * its fallback and a handler for action strings. The native builders read the shared
 * AiShellServices at build time, and their menus keep copies of what they list. Taps then call a
 * controller directly, navigate, or go through handleShellAction, so the native menus and the
 * markup share one set of account and notification actions.
 */
#include "ai_ui/shell/studio_frame_parts.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/shell/shell_actions.h"
#include "ai_ui/shell/studio_icons.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

namespace quorl {

namespace {

bool isRussian(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

// Takes both wordings at the call site instead of a lookup key. The language comes from the
// context passed in, so popup builders pass their own menu context rather than the one the button
// was built with.
QString pick(tk::BuildContext& context, const char16_t* english, const char16_t* russian)
{
    return EditorLocalizations::of(context).pick(english, russian);
}

// Every text made here stays on one line and ends in an ellipsis when it is too long, which keeps
// account names, workspace names and notification bodies from stretching fixed-height rows.
tk::ViewPtr label(const QString& text, double size, tk::Color color, int weight = 400)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color, .fontSize = size, .fontWeight = weight},
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = 1});
}

// Fixes the key now so that the surface can call the result without arguments. Loader and key are
// copied into the lambda, so the caller's references need not outlive this call. Without a loader
// the task yields nullopt instead of calling an empty function, which would throw.
ChromeTextLoader loadOf(const ChromeMarkupLoader& loader, const QString& key)
{
    return [loader, key]() -> Task<std::optional<QString>> {
        if (!loader)
            co_return std::nullopt;
        // Captures belong to the lambda object, not to the coroutine's frame, so both are read
        // before the co_await. Code added after it should not use loader or key unless they are
        // first copied into locals.
        auto loading = loader(key);
        co_return co_await std::move(loading);
    };
}

// Counterpart of loadOf for documents pulled in by another document: the path is not known in
// advance and arrives with each call.
ChromeImportLoader importsOf(const ChromeMarkupLoader& loader)
{
    return [loader](QString path) -> Task<std::optional<QString>> {
        if (!loader)
            co_return std::nullopt;
        // The path is a by-value parameter and so lives in the coroutine's own frame; moving it on
        // takes nothing from the caller.
        auto loading = loader(std::move(path));
        co_return co_await std::move(loading);
    };
}

// ---- Sidebar

tk::ViewPtr navTile(tk::BuildContext& context, const QString& icon, const QString& text, int badge,
                    bool active, const QString& route)
{
    // One row of the sidebar, used for the main destinations and for Help and Settings alike. The
    // active state changes three things together: the icon and text colour, the weight from 400 to
    // 600, and the ground from fully transparent to the active background. Margin and padding are
    // the same in both states, so a row keeps its place when it becomes active.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const tk::Color color = active ? colors.primary : colors.textSecondary;
    std::vector<tk::ViewPtr> row{
        tk::make<tk::Icon>({.icon = studioIcon(icon), .size = 16, .color = color}),
        tk::make<tk::SizedBox>({.width = 10}),
        tk::make<tk::Expanded>({.child = label(text, 12, color, active ? 600 : 400)}),
    };
    // Zero means no badge, which is how destinations without a count pass through the same
    // function. The text is in an Expanded, so the number ends up at the right edge.
    if (badge > 0)
        row.push_back(label(QString::number(badge), 11, colors.textMuted, 600));
    // The route is captured by value because the tap comes long after the caller's NavDestination
    // list is gone.
    return tk::make<tk::GestureDetector>(
        {.child = tk::make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(12, 8),
              .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = active ? colors.backgroundActive : tk::Color(0x00000000),
                  .borderRadius = tk::BorderRadius::circular(8)}),
              .margin = tk::EdgeInsets::symmetric(8, 1),
              .child = tk::make<tk::Row>({.children = std::move(row)})}),
         .behavior = tk::HitTestBehavior::opaque,
         .onTap = [route] { navigateStudio(route); }});
}

tk::ViewPtr workspaceSwitcher(tk::BuildContext& context, const AiShellServices& services)
{
    // Gives one of two views: a plain row when there is no workspace to show, or a popup that
    // lists the workspaces and marks the current one.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const std::shared_ptr<PlatformAuthCubit> auth = services.auth;
    // A missing controller is turned into an empty list, so it takes the same branch as an account
    // without workspaces. Past that branch the list has an entry, which also proves that
    // services.workspaces is set and can be dereferenced.
    const std::vector<PlatformWorkspace> workspaces =
        services.workspaces ? services.workspaces->workspaces() : std::vector<PlatformWorkspace>{};
    if (workspaces.empty()) {
        // Only the signedIn status counts here. An expired session (needsReauth) therefore gets
        // the "Sign in" wording, and a tap starts the sign-in. The value is captured, so the tap
        // acts on the same status the text was chosen for.
        const bool signedIn = auth && auth->state().status == AccountStatus::signedIn;
        const QString text = signedIn ? pick(context, u"Create workspace", u"Создать воркспейс")
                                      : pick(context, u"Sign in", u"Войти");
        tk::BuildContext* at = &context;
        return tk::make<tk::GestureDetector>(
            {.child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::symmetric(16, 8),
                  .child = tk::make<tk::Row>(
                      {.children = {tk::make<tk::Icon>({.icon = studioIcon(u"user"_qs),
                                                        .size = 16,
                                                        .color = colors.textSecondary}),
                                    tk::make<tk::SizedBox>({.width = 10}),
                                    label(text, 12, colors.textSecondary)}})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [auth, signedIn, at] {
                 // Workspaces come with the platform account; without one there is
                 // nothing to create them with yet.
                 if (auth && !signedIn)
                     auth->signIn(*at, false);
             }});
    }
    // The controller may have no current workspace even though the list has entries; the first one
    // then stands in. front() is valid because the empty list has already returned.
    const PlatformWorkspace current = services.workspaces->current().value_or(workspaces.front());
    // A shared pointer of its own keeps the controller alive for as long as the menu's callback
    // exists.
    const std::shared_ptr<PlatformWorkspaceController> controller = services.workspaces;
    return tk::make<tk::PopupMenuButton>(
        {.itemBuilder =
             [workspaces, current](tk::BuildContext& menu) {
                 // The builder works on the copies taken when the button was built, so the rows
                 // and the check mark agree with each other even if the controller's list changes
                 // in the meantime. Colours come from the menu's own context.
                 const QuorlColors& c = QuorlEditorTheme::of(menu).colors();
                 std::vector<tk::PopupMenuItem> items;
                 // The heading is an ordinary menu item without a value; being disabled keeps it
                 // from being chosen.
                 items.push_back({.child = label(pick(menu, u"Workspaces", u"Воркспейсы").toUpper(),
                                                 11, c.textMuted, 600),
                                  .enabled = false});
                 for (const PlatformWorkspace& w : workspaces) {
                     // Each value has the same "workspace:" + id form that handleSidebarAction
                     // accepts, but it is read back by onSelected below. The last child is always
                     // present: a check for the current id, an empty box for the others, so each
                     // row has the same number of children.
                     items.push_back(
                         {.value = Value(u"workspace:"_qs + w.id),
                          .child = tk::make<tk::Row>(
                              {.children = {
                                   studioAvatar(w.letter, 22, c.primary),
                                   tk::make<tk::SizedBox>({.width = 8}),
                                   tk::make<tk::Expanded>(
                                       {.child = label(w.name, 12, c.textPrimary)}),
                                   w.id == current.id
                                       ? tk::make<tk::Icon>({.icon = studioIcon(u"check"_qs),
                                                             .size = 14,
                                                             .color = c.primary})
                                       : tk::make<tk::SizedBox>({})}})});
                 }
                 return items;
             },
         .onSelected =
             [controller](const Value& value) {
                 // Ten characters is the length of "workspace:", so "workspace:ab12" selects
                 // "ab12". The type and prefix tests drop any value that did not come from a
                 // workspace row.
                 if (value.isString() && value.toString().startsWith(u"workspace:"))
                     controller->select(value.toString().mid(10));
             },
         .child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::symmetric(16, 8),
              .child = tk::make<tk::Row>(
                  {.children = {studioAvatar(current.letter, 24, colors.primary),
                                tk::make<tk::SizedBox>({.width = 8}),
                                tk::make<tk::Expanded>(
                                    {.child = label(current.name, 12, colors.textPrimary, 600)}),
                                tk::make<tk::Icon>({.icon = studioIcon(u"chevrons_up_down"_qs),
                                                    .size = 14,
                                                    .color = colors.textMuted})}})})});
}

tk::ViewPtr nativeSidebar(tk::BuildContext& context,
                          const std::shared_ptr<const AiShellServices>& services,
                          const QString& route)
{
    // Stacks the logo, the workspace switcher, the New project button, the destinations and
    // finally Help and Settings. Only the destinations sit in an Expanded scroll view: they take
    // the height left over and scroll when it is too small, while everything above and below them
    // stays in place.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool russian = isRussian(context);
    std::vector<tk::ViewPtr> tiles;
    // The list is asked for anew in each build, so the projects badge shows the count of recent
    // projects at that moment. Icon, wording, badge and route all come from the destination; only
    // the choice of language and the active state are worked out here.
    for (const NavDestination& d : navDestinationsFor(*services->shell)) {
        tiles.push_back(navTile(context, d.icon, russian ? d.russian : d.english, d.badge,
                                isNavActive(route, d.route), d.route));
    }
    // Copied as a shared pointer so the button's callback holds the controller itself. It may be
    // null, which the tap checks.
    const std::shared_ptr<HomeConversationController> home = services->home;
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border =
                 tk::Border::only(tk::BorderSide::none(), tk::BorderSide{.color = colors.border})}),
         .child =
             tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      tk::make<tk::Padding>(
                          {.padding = tk::EdgeInsets::fromLTRB(16, 18, 16, 12),
                           .child = tk::make<tk::Align>(
                               {.alignment = tk::Alignment{-1, 0}, .child = studioBrandLogo(16)})}),
                      workspaceSwitcher(context, *services),
                      tk::make<tk::Padding>(
                          {.padding = tk::EdgeInsets::symmetric(12, 8),
                           .child = tk::make<tk::GestureDetector>(
                               {.child = tk::make<tk::Container>(
                                    {.padding = tk::EdgeInsets::symmetric(12, 8),
                                     .decoration = std::make_shared<tk::BoxDecoration>(
                                         tk::BoxDecoration::Props{
                                             .color = colors.primary,
                                             .borderRadius = tk::BorderRadius::circular(8)}),
                                     .child = tk::make<tk::Row>(
                                         {.mainAxisAlignment = tk::MainAxisAlignment::center,
                                          .children =
                                              {tk::make<tk::Icon>({.icon = studioIcon(u"plus"_qs),
                                                                   .size = 14,
                                                                   .color = tk::Color(0xFFFFFFFF)}),
                                               tk::make<tk::SizedBox>({.width = 6}),
                                               label(pick(context, u"New project", u"Новый проект"),
                                                     12, tk::Color(0xFFFFFFFF), 600)}})}),
                                .behavior = tk::HitTestBehavior::opaque,
                                .onTap =
                                    [home] {
                                        // Closing comes before navigating, so the home
                                        // conversation is already closed when the home route is
                                        // shown. This is the call that "home-session-new" makes in
                                        // handleSidebarAction, with the navigation added because
                                        // the button can be pressed on any route. Without a
                                        // controller the tap only navigates.
                                        if (home)
                                            home->close();
                                        navigateStudio(u"/home"_qs);
                                    }})}),
                      tk::make<tk::Expanded>(
                          {.child = tk::make<tk::SingleChildScrollView>(
                               {.child = tk::make<tk::Column>({.children = std::move(tiles)})})}),
                      tk::make<tk::Container>({.color = colors.border, .height = 1}),
                      navTile(context, u"help_circle"_qs, pick(context, u"Help", u"Помощь"), 0,
                              isNavActive(route, u"/help"_qs), u"/help"_qs),
                      navTile(context, u"settings"_qs, pick(context, u"Settings", u"Настройки"), 0,
                              isNavActive(route, u"/settings"_qs), u"/settings"_qs),
                      tk::make<tk::SizedBox>({.height = 8}),
                  }})});
}

// ---- Top bar

QString statusLine(tk::BuildContext& context, const AccountState& state)
{
    // The order of the tests decides which fact wins when several hold. An expired session is
    // reported even when offline, because it needs the user to act. Offline comes next and hides
    // whether anyone is signed in: a signed-in account without a connection reads "Working
    // offline". The last line is reached only when signed in and online.
    if (state.status == AccountStatus::needsReauth)
        return pick(context, u"Session expired", u"Сессия истекла");
    if (state.offline)
        return pick(context, u"Working offline", u"Работа офлайн");
    if (state.status != AccountStatus::signedIn)
        return pick(context, u"Not signed in", u"Вход не выполнен");
    return pick(context, u"Online", u"В сети");
}

tk::ViewPtr planLine(tk::BuildContext& context, const AiShellServices& services)
{
    // A missing billing service and a missing subscription end the same way, in an empty box, so
    // the menu header can add the result without testing it. Past that test services.billing is
    // known to be set, since only it can have supplied the subscription.
    const std::optional<BillingSubscription> subscription =
        services.billing ? services.billing->subscription() : std::nullopt;
    if (!subscription)
        return tk::make<tk::SizedBox>({});
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The free plan is worded here in both languages; the name of any other plan is asked of the
    // billing service by its code.
    QString text = subscription->planCode == u"free"
                       ? pick(context, u"Free", u"Бесплатный")
                       : services.billing->planNameFor(subscription->planCode);
    // The failure is added to the plan name instead of replacing it, giving for example "Free ·
    // payment failed", and the whole line changes from the primary to the warning colour.
    if (subscription->pastDue)
        text += u" · "_qs + pick(context, u"payment failed", u"платёж не прошёл");
    return label(text, 11, subscription->pastDue ? colors.warning : colors.primary, 600);
}

tk::ViewPtr userMenu(tk::BuildContext& context,
                     const std::shared_ptr<const AiShellServices>& services)
{
    // Builds the avatar at the end of the top bar and the account menu behind it. The menu takes
    // one of two shapes, for a known account or for a guest, and its choices are sent on to
    // handleShellAction.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // One copy of the state serves the avatar, the header and the rows, so they cannot disagree
    // within a menu. Without an account service a default AccountState is used.
    const AccountState state = services->auth ? services->auth->state() : AccountState{};
    // An expired session still counts as known: the account keeps its name, its initials, its plan
    // line and the sign-out row, and gains a row for signing in again. Any other status gives the
    // guest menu.
    const bool known =
        state.status == AccountStatus::signedIn || state.status == AccountStatus::needsReauth;
    const QString letters = known ? state.initials() : u"?"_qs;
    tk::BuildContext* at = &context;
    return tk::make<tk::PopupMenuButton>(
        {.itemBuilder =
             [services, state, known, letters](tk::BuildContext& menu) {
                 const QuorlColors& c = QuorlEditorTheme::of(menu).colors();
                 // A known account may still lack a name; the header line is then left blank
                 // rather than showing "Guest".
                 const QString name =
                     known ? state.account.value_or(QString()) : pick(menu, u"Guest", u"Гость");
                 std::vector<tk::PopupMenuItem> items;
                 std::vector<tk::ViewPtr> header{label(name, 13, c.textPrimary, 600),
                                                 label(statusLine(menu, state), 11, c.textMuted)};
                 // The plan belongs to an account, so guests get only the name and the status
                 // line.
                 if (known)
                     header.push_back(planLine(menu, *services));
                 // The header is a disabled item with a height of 64 to make room for the 32-wide
                 // avatar and up to three lines of text. It has no value and cannot be chosen.
                 items.push_back(
                     {.child = tk::make<tk::Row>(
                          {.children =
                               {studioAvatar(letters, 32, c.primary),
                                tk::make<tk::SizedBox>({.width = 10}),
                                tk::make<tk::Expanded>(
                                    {.child = tk::make<tk::Column>(
                                         {.mainAxisAlignment = tk::MainAxisAlignment::center,
                                          .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                          .children = std::move(header)})})}}),
                      .enabled = false,
                      .height = 64});
                 // Adds a plain text row. The value is a bare word such as "profile"; onSelected
                 // puts "account:" in front of it, so a new row needs a word that
                 // handleShellAction has a branch for. The lambda captures by reference and must
                 // not outlive this builder call.
                 const auto row = [&](const char16_t* english, const char16_t* russian,
                                      const QString& value) {
                     items.push_back(
                         {.value = Value(value),
                          .child = label(pick(menu, english, russian), 13, c.textPrimary)});
                 };
                 if (known) {
                     if (state.status == AccountStatus::needsReauth)
                         row(u"Sign in again", u"Войти снова", u"reauth"_qs);
                     // Prefers the stored key and falls back to the account name, then to an empty
                     // string. It serves only to leave the current account out of the list of
                     // accounts to switch to.
                     const QString currentKey =
                         state.accountKey.value_or(state.account.value_or(QString()));
                     // known can be true only if the state came from services->auth, so the
                     // pointer is set whenever this loop runs.
                     for (const QString& key : services->auth->storedAccountKeys()) {
                         if (key == currentKey)
                             continue;
                         // These rows carry the complete "switch:" + key string, unlike the bare
                         // words of the other rows. The avatar and text are derived from the key
                         // itself, as no account state is loaded for these entries; the lighter
                         // avatar sets them apart from the one in the header.
                         items.push_back(
                             {.value = Value(u"switch:"_qs + key),
                              .child = tk::make<tk::Row>(
                                  {.children = {studioAvatar(initialsOf(key), 22,
                                                             c.primary.withOpacity(0.7)),
                                                tk::make<tk::SizedBox>({.width = 8}),
                                                tk::make<tk::Expanded>(
                                                    {.child = label(accountLabelOf(key), 13,
                                                                    c.textPrimary)})}})});
                     }
                     row(u"Add account", u"Добавить аккаунт", u"add"_qs);
                     row(u"Profile", u"Профиль", u"profile"_qs);
                     row(u"Settings", u"Настройки", u"settings"_qs);
                     row(u"Sign out", u"Выйти", u"signout"_qs);
                 } else {
                     // Sign in and Register end in the same signIn call and differ only in its
                     // second argument, which is true for "signup". "reauth" in the other menu
                     // takes the same path as "signin".
                     row(u"Sign in", u"Войти", u"signin"_qs);
                     row(u"Register", u"Зарегистрироваться", u"signup"_qs);
                     row(u"Settings", u"Настройки", u"settings"_qs);
                 }
                 return items;
             },
         .onSelected =
             [services, at](const Value& value) {
                 if (!value.isString())
                     return;
                 // Two kinds of value meet here. "switch:" + key is already a full action and
                 // passes unchanged; a bare word gets its prefix, so "signout" becomes
                 // "account:signout". openPalette is left empty because no row in this menu asks
                 // for the palette, and the answer is discarded because there is no further scope
                 // to offer the string to.
                 const QString chosen = value.toString();
                 (void)handleShellAction({.context = *at,
                                          .auth = *services->auth,
                                          .shell = *services->shell,
                                          .openPalette = {},
                                          .notifications = *services->notifications},
                                         chosen.startsWith(u"switch:") ? chosen
                                                                       : u"account:"_qs + chosen);
             },
         .child = studioAvatar(letters, 28, colors.primary),
         .position = tk::PopupMenuPosition::under});
}

tk::ViewPtr notificationsButton(tk::BuildContext& context,
                                const std::shared_ptr<const AiShellServices>& services)
{
    // Shows a bell, with a dot while something is unread, and a menu of the notifications.
    // Choosing one does not act on the copy shown in the menu: only its id travels, and
    // handleShellAction looks the notification up again.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The builder captures this copy, so the menu lists the notifications as they were when the
    // button was built.
    const std::vector<AppNotification> items = services->notifications->items();
    const bool unread = services->notifications->unread() > 0;
    tk::BuildContext* at = &context;
    // The bell is the bottom layer of a Stack and the dot, when present, is pushed after it so
    // that it is painted on top.
    std::vector<tk::ViewPtr> bell{tk::make<tk::Center>(
        {.child = tk::make<tk::Icon>(
             {.icon = studioIcon(u"bell"_qs), .size = 18, .color = colors.textSecondary})})};
    if (unread) {
        // Alignment runs from -1 to 1 with 0 in the middle, so 0.45 and -0.45 place the 8-wide dot
        // to the upper right of the bell's centre, inside the 40 by 40 box.
        bell.push_back(tk::make<tk::Align>(
            {.alignment = tk::Alignment{0.45, -0.45},
             .child = tk::make<tk::Container>(
                 {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                      .color = colors.error, .shape = tk::BoxShape::circle}),
                  .width = 8,
                  .height = 8})}));
    }
    return tk::make<tk::Tooltip>(
        {.message = pick(context, u"Notifications", u"Уведомления"),
         .child = tk::make<tk::PopupMenuButton>(
             {.itemBuilder =
                  [items](tk::BuildContext& menu) {
                      const QuorlColors& c = QuorlEditorTheme::of(menu).colors();
                      std::vector<tk::PopupMenuItem> rows;
                      // Neither the heading nor the "No notifications" row below has a value, and
                      // both are disabled; only real notifications can be chosen.
                      rows.push_back({.child = label(pick(menu, u"Notifications", u"Уведомления"),
                                                     12, c.textMuted, 600),
                                      .enabled = false});
                      if (items.empty()) {
                          rows.push_back(
                              {.child = label(pick(menu, u"No notifications", u"Нет уведомлений"),
                                              13, c.textMuted),
                               .enabled = false});
                      }
                      // Unread titles are set in weight 600 and read ones in 400. The rows keep
                      // the order in which the controller returned them.
                      for (const AppNotification& n : items) {
                          // The value is already a complete action string, so unlike the account
                          // menu nothing is put in front of it later. The height of 56 leaves room
                          // for the title and the body, one line each.
                          rows.push_back({.value = Value(u"notification:"_qs + n.id),
                                          .child = tk::make<tk::Column>(
                                              {.mainAxisAlignment = tk::MainAxisAlignment::center,
                                               .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                               .children = {label(n.title, 13, c.textPrimary,
                                                                  n.read ? 400 : 600),
                                                            label(n.body, 11, c.textMuted)}}),
                                          .height = 56});
                      }
                      return rows;
                  },
              .onSelected =
                  [services, at](const Value& value) {
                      // Routing "notification:" + id marks the entry as read and then runs the
                      // action stored with it, if there is one. The final answer is dropped, since
                      // a menu has no outer scope to pass the string on to.
                      if (value.isString()) {
                          (void)handleShellAction({.context = *at,
                                                   .auth = *services->auth,
                                                   .shell = *services->shell,
                                                   .openPalette = {},
                                                   .notifications = *services->notifications},
                                                  value.toString());
                      }
                  },
              .child = tk::make<tk::SizedBox>(
                  {.width = 40, .height = 40, .child = tk::make<tk::Stack>({.children = bell})}),
              .position = tk::PopupMenuPosition::under})});
}

tk::ViewPtr nativeTopbar(tk::BuildContext& context,
                         const std::shared_ptr<const AiShellServices>& services,
                         const std::function<void()>& openPalette, const QString& paletteLabel)
{
    // Lays out the search box, then a spacer that pushes the bell, the theme button and the user
    // menu to the right edge.
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Picks the icon of the theme a tap leads to, not of the current one: a sun while dark, a moon
    // while light.
    const bool dark = services->shell->isDarkTheme();
    // The theme button's callback needs only this controller, so it keeps that one alive rather
    // than the whole set of services.
    const std::shared_ptr<AiShellController> shell = services->shell;
    // This is a button drawn like a search field. It takes no text; a tap anywhere on it calls
    // openPalette, and typing happens in the palette.
    std::vector<tk::ViewPtr> search{
        tk::make<tk::Icon>(
            {.icon = studioIcon(u"search"_qs), .size = 14, .color = colors.textMuted}),
        tk::make<tk::SizedBox>({.width = 8}),
        tk::make<tk::Expanded>(
            {.child = label(pick(context, u"Search…", u"Поиск…"), 12, colors.textMuted)}),
    };
    // With no key bound to the palette the label is empty, and the chip is left out rather than
    // drawn as an empty frame. The Expanded text before it keeps the chip at the right end of the
    // box.
    if (!paletteLabel.isEmpty()) {
        search.push_back(tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(6, 2),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(4)}),
             .child = label(paletteLabel, 10, colors.textMuted, 600)}));
    }
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(16, 0),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundPage,
             .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                        tk::BorderSide{.color = colors.border})}),
         .height = kStudioTopbarHeight,
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::GestureDetector>(
                      {.child = tk::make<tk::Container>(
                           {.padding = tk::EdgeInsets::symmetric(10, 0),
                            .decoration =
                                std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                    .color = colors.backgroundSurface,
                                    .border =
                                        tk::Border::all(tk::BorderSide{.color = colors.border}),
                                    .borderRadius = tk::BorderRadius::circular(8)}),
                            .width = 240,
                            .height = 32,
                            .child = tk::make<tk::Row>({.children = std::move(search)})}),
                       .behavior = tk::HitTestBehavior::opaque,
                       .onTap = openPalette}),
                  tk::make<tk::Spacer>({}),
                  notificationsButton(context, services),
                  tk::make<tk::Tooltip>(
                      {.message = pick(context, u"Toggle light/dark theme",
                                       u"Переключить светлую/тёмную тему"),
                       .child = tk::make<tk::GestureDetector>(
                           {.child = tk::make<tk::SizedBox>(
                                {.width = 40,
                                 .height = 40,
                                 .child = tk::make<tk::Center>(
                                     {.child = tk::make<tk::Icon>(
                                          {.icon = studioIcon(dark ? u"sun"_qs : u"moon"_qs),
                                           .size = 20,
                                           .color = colors.textSecondary})})}),
                            .behavior = tk::HitTestBehavior::opaque,
                            .onTap = [shell] { shell->toggleTheme(); }})}),
                  tk::make<tk::SizedBox>({.width = 8}),
                  userMenu(context, services),
              }})});
}

} // namespace

tk::ViewPtr studioAvatar(const QString& letters, double diameter, tk::Color color)
{
    return tk::make<tk::Container>(
        {.alignment = tk::Alignment::center(),
         .decoration = std::make_shared<tk::BoxDecoration>(
             tk::BoxDecoration::Props{.color = color, .shape = tk::BoxShape::circle}),
         .width = diameter,
         .height = diameter,
         .child = tk::make<tk::Text>({.data = letters,
                                      .style = tk::TextStyle{.color = tk::Color(0xFFFFFFFF),
                                                             .fontSize = diameter * 0.42,
                                                             .fontWeight = 600}})});
}

QString agentAvatarLabel(const std::optional<AgentBrand>& brand,
                         const std::optional<QString>& agentRole)
{
    // A brand wins over a role, so the role is looked at only for agents without one.
    if (brand)
        return brand->shortLabel;
    // Being static, the table is built once, on the first call, and shared by later ones.
    static const QHash<QString, QString> roles{{u"brain"_qs, u"Br"_qs},
                                               {u"hands"_qs, u"Ha"_qs},
                                               {u"vision"_qs, u"Vi"_qs},
                                               {u"gateway"_qs, u"Gw"_qs}};
    // A role missing from the table and no role at all both give "AI": "vision" becomes "Vi",
    // while "writer" becomes "AI". The match is exact, so "Vision" is unknown too.
    return agentRole ? roles.value(*agentRole, u"AI"_qs) : u"AI"_qs;
}

tk::ViewPtr messageAvatar(MessageAvatarRole role, const QString& letter,
                          const std::optional<AgentBrand>& brand,
                          const std::optional<QString>& agentRole)
{
    // Worked out before the builder runs, so the lambda carries the finished text and not the
    // role. Only the agent case uses it.
    const QString label = agentAvatarLabel(brand, agentRole);
    // The function is given no context, so the theme lookup waits inside a Builder until the
    // avatar is placed in a tree. Everything the lambda needs is captured by value for that
    // reason.
    return tk::make<tk::Builder>(
        {.builder = [role, letter, brand, label](tk::BuildContext& context) {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            tk::BoxDecoration::Props ground{.borderRadius = tk::BorderRadius::circular(7)};
            tk::ViewPtr face;
            // Each case sets both the ground and the face. The switch has no default, so a role
            // added to the enum needs a case here; without it the tile would have no ground colour
            // and no face.
            switch (role) {
            case MessageAvatarRole::user:
                // The gradient runs from the top left corner to the bottom right one. This is the
                // only case that uses letter; an empty one leaves a plain gradient tile.
                ground.gradient = tk::Gradient(
                    tk::LinearGradient{.begin = tk::Alignment{-1, -1},
                                       .end = tk::Alignment{1, 1},
                                       .colors = {colors.gradPrimaryFrom, colors.gradPrimaryTo}});
                face = tk::make<tk::Text>({.data = letter.toUpper(),
                                           .style = tk::TextStyle{.color = tk::Color(0xFFFFFFFF),
                                                                  .fontSize = 12,
                                                                  .fontWeight = 700}});
                break;
            case MessageAvatarRole::agent:
                // The brand's colour appears twice: at 0.16 opacity as the ground and in full as
                // the text, which keeps the label readable on its own tint. Without a brand the
                // theme's soft and full accent colours play the same two parts.
                ground.color = brand ? brand->color.withOpacity(0.16) : colors.accentSoft;
                face = tk::make<tk::Text>(
                    {.data = label,
                     .style = tk::TextStyle{.color = brand ? brand->color : colors.accent,
                                            .fontSize = 12,
                                            .fontWeight = 700}});
                break;
            case MessageAvatarRole::system:
                // Messages of the system have no author to name, so letter, brand and role are all
                // ignored and an icon takes the place of text.
                ground.color = colors.backgroundElevated;
                face = tk::make<tk::Icon>(
                    {.icon = studioIcon(u"settings"_qs), .size = 14, .color = colors.textMuted});
                break;
            }
            // Ground and face are joined here for the three roles alike, so every avatar is 28 by
            // 28 and messages line up whoever wrote them.
            return tk::make<tk::Container>(
                {.alignment = tk::Alignment::center(),
                 .decoration = std::make_shared<tk::BoxDecoration>(std::move(ground)),
                 .width = 28,
                 .height = 28,
                 .child = face});
        }});
}

tk::ViewPtr studioBrandLogo(double height)
{
    // The height is used as the font size of the wordmark, not as the height of the whole row. The
    // "AI" chip keeps its fixed size of 10, so it does not grow with the logo. The row takes only
    // the width it needs, which lets a parent align it, as nativeSidebar does to the left.
    return tk::make<tk::Builder>({.builder = [height](tk::BuildContext& context) {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Row>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .children = {
                 label(u"Quorl"_qs, height, colors.textPrimary, 700),
                 tk::make<tk::SizedBox>({.width = 8}),
                 tk::make<tk::Container>(
                     {.padding = tk::EdgeInsets::symmetric(5, 1),
                      .decoration = std::make_shared<tk::BoxDecoration>(
                          tk::BoxDecoration::Props{.color = colors.primarySoft,
                                                   .borderRadius = tk::BorderRadius::circular(4)}),
                      .child = tk::make<tk::Text>({.data = u"AI"_qs,
                                                   .style = tk::TextStyle{.color = colors.primary,
                                                                          .fontSize = 10,
                                                                          .fontWeight = 700,
                                                                          .letterSpacing = 0.5}})}),
             }});
    }});
}

tk::ViewPtr studioSidebar(std::shared_ptr<const AiShellServices> services, QString route)
{
    // The loader is copied out so that the load and import callbacks carry just the function and
    // not the services.
    const ChromeMarkupLoader loader = services->chromeLoader;
    return tk::make<tk::SizedBox>(
        {.width = kStudioSidebarWidth,
         .child = tk::make<tk::Builder>(
             {.builder = [services, route, loader](tk::BuildContext& context) {
                 tk::BuildContext* at = &context;
                 // The document is asked for by the key "chrome/sidebar", while path, with its
                 // extension, names the document itself. The native sidebar is passed as a builder
                 // and gets its own context, so none of it is built unless the surface calls for
                 // it. The placeholder has the sidebar's ground colour, so the column does not
                 // flash another colour while loading.
                 return tk::make<ChromeSurface>(
                     {.load = loadOf(loader, u"chrome/sidebar"_qs),
                      .fallback =
                          [services, route](tk::BuildContext& c) {
                              return nativeSidebar(c, services, route);
                          },
                      .path = u"chrome/sidebar.quorl"_qs,
                      .importLoader = importsOf(loader),
                      .onAction =
                          [services, at](const QString& action) {
                              // The answer is returned to the surface, not dropped as in the
                              // menus: a string the sidebar does not know, such as
                              // "navigate:/projects", gives false and can go on to an outer scope.
                              return handleSidebarAction({.context = *at,
                                                          .auth = *services->auth,
                                                          .workspaces = *services->workspaces,
                                                          .home = *services->home},
                                                         action);
                          },
                      .placeholder = tk::make<tk::Container>(
                          {.color = QuorlEditorTheme::of(context).colors().backgroundSurface})});
             }})});
}

tk::ViewPtr studioTopbar(std::shared_ptr<const AiShellServices> services,
                         std::function<void()> openPalette, QString paletteLabel)
{
    // The height is fixed outside the surface and repeated in the placeholder and in nativeTopbar,
    // so the content below does not move when one replaces another.
    const ChromeMarkupLoader loader = services->chromeLoader;
    return tk::make<tk::SizedBox>(
        {.height = kStudioTopbarHeight,
         .child = tk::make<tk::Builder>(
             {.builder = [services, openPalette, paletteLabel, loader](tk::BuildContext& context) {
                 // The palette label reaches the bar by two ways that must stay in step: as the
                 // paletteKeys variable for the markup document and as an argument for the native
                 // bar. Both come from the same captured string, so either version shows the same
                 // keys.
                 tk::BuildContext* at = &context;
                 // The document shows the palette's keys; another binding loads it afresh.
                 return tk::make<ChromeSurface>(
                     {.key = tk::valueKey(Value(u"topbar:"_qs + paletteLabel)),
                      .load = loadOf(loader, u"chrome/topbar"_qs),
                      .fallback =
                          [services, openPalette, paletteLabel](tk::BuildContext& c) {
                              return nativeTopbar(c, services, openPalette, paletteLabel);
                          },
                      .path = u"chrome/topbar.quorl"_qs,
                      .importLoader = importsOf(loader),
                      .variables = {{u"paletteKeys"_qs, Value(paletteLabel)}},
                      .onAction =
                          [services, at, openPalette](const QString& action) {
                              // The real openPalette is passed here, unlike in the account and
                              // notification menus, because the document's search box can send
                              // "open-palette". The answer goes back to the surface, so
                              // "home-session:" strings, which navigate but give false, can still
                              // travel on.
                              return handleShellAction({.context = *at,
                                                        .auth = *services->auth,
                                                        .shell = *services->shell,
                                                        .openPalette = openPalette,
                                                        .notifications = *services->notifications},
                                                       action);
                          },
                      .placeholder = tk::make<tk::SizedBox>({.height = kStudioTopbarHeight})});
             }})});
}

} // namespace quorl
