/*
 * Draws the toolbar's cloud controls for the account's state: a sign-in button, a spinner, or the
 * signed-in row of sync, builds, status and account menu. The state subscribes to the account,
 * sync and builds sources, and a change in one rebuilds the section from their current values.
 * Presses go out through the props: to the account cubit, to the sync service by way of
 * syncProject(), or to the openers. The account menu hands its choice as a string to
 * runAccountMenuChoice(), so the values given to menuEntry() and the comparisons there must agree.
 */
#include "editor/platform_toolbar_section.h"

#include "editor/chrome_dialog_frame.h"

#include "ai_ui/shell/platform_account.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/platform_toolbar.h"

#include "async/subscription.h"

#include "toolkit/animation/lerp.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/divider.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// Lucide glyphs.
constexpr char32_t kSyncIcon = 0xE091;      // cloud-upload
constexpr char32_t kSignInIcon = 0xE10D;    // log-in
constexpr char32_t kUserIcon = 0xE19F;      // user

constexpr double kIconButtonSize = 30;
constexpr double kStatusMaxWidth = 220;

tk::KeyPtr toolbarKey(const QString& name)
{
    return tk::valueKey(Value(name));
}

// The success colour a quarter of the way towards the warning colour, at 90 %.
tk::Color hammerGreen(const QuorlColors& colors)
{
    return tk::lerp(colors.success, colors.warning, 0.25).withOpacity(0.9);
}

tk::ViewPtr smallSpinner(std::optional<tk::Color> color = {})
{
    return tk::make<tk::SizedBox>(
        {.width = 14,
         .height = 14,
         .child = tk::make<tk::CircularProgressIndicator>({.color = color, .strokeWidth = 2.0})});
}

// An icon button; a fill gives it a rounded ground of that colour, busy shows a spinner.
tk::ViewPtr iconButton(const QString& key, char32_t glyph, tk::Color color, const QString& tooltip,
                       std::function<void()> onPressed, bool busy = false,
                       std::optional<tk::Color> fill = {})
{
    // A null onPressed disables the button, which then shows its colour at half opacity. Busy
    // changes only the icon, so the caller decides whether a busy button can be pressed: hammer()
    // leaves it enabled, syncButton() does not.
    tk::ViewPtr button = tk::make<tk::IconButton>(
        {.key = toolbarKey(key),
         .onPressed = std::move(onPressed),
         .icon = busy ? smallSpinner(color)
                      : tk::make<tk::Icon>({.icon = tk::IconData::lucide(glyph), .size = 16.0}),
         .color = color,
         .disabledColor = color.withOpacity(0.5),
         .tooltip = tooltip,
         .padding = tk::EdgeInsets::all(4)});
    if (!fill)
        return button;
    // A Material of its own, so that the button's focus and hover marks show over the fill.
    return tk::make<tk::Material>({.type = tk::MaterialType::canvas,
                                   .color = *fill,
                                   .borderRadius = tk::BorderRadius::circular(6),
                                   .child = std::move(button)});
}

tk::ViewPtr labelledTextButton(const QString& key, char32_t glyph, const QString& label,
                               std::optional<tk::Color> color, std::function<void()> onPressed)
{
    return tk::make<tk::TextButton>(
        {.key = toolbarKey(key),
         .onPressed = std::move(onPressed),
         .child = tk::make<tk::Row>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .children = {tk::make<tk::Icon>(
                               {.icon = tk::IconData::lucide(glyph), .size = 14.0, .color = color}),
                           tk::make<tk::SizedBox>({.width = 6}),
                           tk::make<tk::Text>({.data = label,
                                               .style = tk::TextStyle{.color = color,
                                                                      .fontSize = 12}})}})});
}

tk::PopupMenuItem menuDivider()
{
    return {.value = Value(QString()),
            .child = tk::make<tk::Divider>({.space = 1, .thickness = 1}),
            .enabled = false,
            .height = 9};
}

tk::PopupMenuItem menuEntry(const QString& value, tk::ViewPtr child, bool enabled = true)
{
    return {.value = Value(value), .child = std::move(child), .enabled = enabled, .height = 36};
}

// Syncs the project, linking it first when it is not linked; a finished sync's label goes to the
// git session.
Task<> syncProject(tk::BuildContext& context, PlatformToolbarSection::Props props,
                   tk::StateAnchor alive)
{
    // syncButton() gives out this action only when there is a sync service, so it is used
    // unchecked. The props come by value, which keeps the coroutine's own copy across its
    // suspensions.
    PlatformSyncService& sync = *props.sync;
    if (!sync.isLinked()) {
        if (!props.openers.link)
            co_return;
        // The context is used only here, before the first suspension; the section may be unmounted
        // by the time the linking ends.
        auto linking = props.openers.link(context);
        const bool linked = co_await std::move(linking);
        // Goes on only when the linking succeeded and the toolbar section is still there; a
        // cancelled link thus starts no sync.
        if (!linked || !alive.mounted())
            co_return;
    }
    auto syncing = sync.sync();
    const std::optional<RevisionSummary> summary = co_await std::move(syncing);
    // A sync without a summary has no revision to announce, and a host may supply no opener for
    // it. This step uses neither the context nor the view, so it needs no mounted check.
    if (summary && props.openers.cloudPublished)
        props.openers.cloudPublished(revisionLabelOf(summary->revision, summary->revisionId));
}

// Keeps little of its own: the subscriptions, and the language as of the last build. The account,
// sync and builds states are read anew on each build.
class PlatformToolbarSectionState final : public tk::State<PlatformToolbarSection> {
public:
    void initState() override
    {
        // One callback serves the three sources. The anchor is asked first because a notification
        // may come when the view is no longer mounted, and setState() needs a mounted view.
        const auto rebuild = [this, alive = anchor()] {
            if (alive.mounted())
                setState();
        };
        const PlatformToolbarSection::Props& props = view().props();
        if (props.auth)
            m_authChanges = props.auth->addListener(rebuild);
        if (props.sync)
            m_syncChanges = props.sync->syncState().addListener(rebuild);
        if (props.builds)
            m_buildsChanges = props.builds->addListener(rebuild);
    }

    void dispose() override
    {
        m_authChanges.cancel();
        m_syncChanges.cancel();
        m_buildsChanges.cancel();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // The bars that hold the section paint their own ground: the buttons' marks need a
        // Material above it.
        return tk::make<tk::Material>({.type = tk::MaterialType::transparency,
                                       .child = content(context)});
    }

private:
    tk::ViewPtr content(tk::BuildContext& context)
    {
        const PlatformToolbarSection::Props& props = view().props();
        // Set first, since say() and the helpers below read the member and not the context.
        m_russian = isRussianEditor(context);
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const AccountStatus status =
            props.auth ? props.auth->state().status : AccountStatus::signedOut;
        // A host without the account menu gets no sign-in button, spinner or reauthentication
        // button either. With showBuilds the hammer takes their place and signs in when pressed;
        // without it an empty box is drawn. For example, needsReauth with showBuilds alone gives
        // the hammer in its signing-in role.
        if (!props.showAccountMenu && status != AccountStatus::signedIn)
            return props.showBuilds ? signedOutHammer(status, colors)
                                    : tk::make<tk::SizedBox>({});
        // There is no default case, so a compiler that checks enum switches can point out a new
        // status. The four that break, offline and blocked among them, share the plain sign-in
        // button.
        switch (status) {
        case AccountStatus::signingIn:
            return tk::make<tk::Center>({.child = smallSpinner()});
        case AccountStatus::needsReauth:
            return labelledTextButton(u"toolbar-reauth"_qs, kSignInIcon,
                                      say(u"Sign in again", u"Войти снова"), colors.warning,
                                      signIn());
        case AccountStatus::signedIn:
            return signedInControls(context, colors);
        case AccountStatus::signedOut:
        case AccountStatus::restoring:
        case AccountStatus::offline:
        case AccountStatus::blocked:
            break;
        }
        return labelledTextButton(u"toolbar-sign-in"_qs, kSignInIcon, say(u"Sign in", u"Войти"),
                                  std::nullopt, signIn());
    }

    QString say(const char16_t* english, const char16_t* russian) const
    {
        return dialogText(m_russian, english, russian);
    }

    std::function<void()> signIn()
    {
        // The account source is captured when the button is built, while the context is looked up
        // at the press. Without a source the press does nothing.
        return [this, auth = view().props().auth] {
            if (auth)
                auth->signIn(context(), false);
        };
    }

    // Uses the same key, glyph and colours as hammer(), so the toolbar looks alike before and
    // after signing in; the press and the tooltip differ. During signing in the callback is null,
    // which disables the button while it shows the spinner.
    tk::ViewPtr signedOutHammer(AccountStatus status, const QuorlColors& colors)
    {
        const tk::Color green = hammerGreen(colors);
        const bool signingIn = status == AccountStatus::signingIn;
        return iconButton(u"toolbar-builds"_qs, kProjectBuildsIcon, green, say(u"Sign in", u"Войти"),
                          signingIn ? nullptr : signIn(), signingIn, green.withOpacity(0.14));
    }

    tk::ViewPtr hammer(const QuorlColors& colors)
    {
        const PlatformToolbarSection::Props& props = view().props();
        const tk::Color green = hammerGreen(colors);
        const bool busy = props.builds && props.builds->busy;
        // It stays enabled while a start is in flight: the window shows what runs.
        return iconButton(u"toolbar-builds"_qs, kProjectBuildsIcon, green,
                          say(u"Builds of this project", u"Сборки этого проекта"),
                          [this, open = props.openers.builds] {
                              if (open)
                                  open(context());
                          },
                          busy, green.withOpacity(0.14));
    }

    tk::ViewPtr syncButton(const QuorlColors& colors)
    {
        const PlatformToolbarSection::Props& props = view().props();
        const bool running =
            props.sync && props.sync->syncState().value().phase == PlatformOpPhase::running;
        std::function<void()> press;
        // The callback stays empty while a sync runs or without a service, which disables the
        // button and keeps a press from starting a second sync. The running phase comes from the
        // service, so a sync started elsewhere counts too.
        if (!running && props.sync)
            press = [this, props, alive = anchor()] { (void)syncProject(context(), props, alive); };
        return iconButton(u"toolbar-sync"_qs, kSyncIcon, colors.textMuted,
                          say(u"Sync project", u"Синхронизировать проект"), std::move(press),
                          running);
    }

    // An absent result tells signedInControls() to leave out the gap as well as the label. It is
    // absent without a sync service and when syncStatusText() has nothing to show.
    std::optional<tk::ViewPtr> statusLabel(const QuorlColors& colors) const
    {
        const PlatformToolbarSection::Props& props = view().props();
        if (!props.sync)
            return std::nullopt;
        const std::optional<SyncStatusText> shown =
            syncStatusText(props.sync->syncState().value(), m_russian);
        if (!shown)
            return std::nullopt;
        // The width runs from 0 to 220 and the height is unbounded: a short text takes what it
        // needs, a long one is cut with an ellipsis instead of pushing the account menu away.
        return tk::make<tk::ConstrainedBox>(
            {.constraints = tk::BoxConstraints{0, kStatusMaxWidth, 0, tk::kInfinity},
             .child = tk::make<tk::Text>(
                 {.key = toolbarKey(u"toolbar-sync-status"_qs),
                  .data = shown->text,
                  .style = tk::TextStyle{.color = shown->warning ? colors.warning : colors.textMuted,
                                         .fontSize = 12},
                  .overflow = tk::TextOverflow::ellipsis,
                  .maxLines = 1})});
    }

    tk::ViewPtr signedInControls(tk::BuildContext& context, const QuorlColors& colors)
    {
        const PlatformToolbarSection::Props& props = view().props();
        std::vector<tk::ViewPtr> row;
        // Adds 6 of space before an item, so it must be called only when something already stands
        // in the row. With everything shown the row is sync, 6, hammer, 6, status, 6, account;
        // with the account menu alone there is no gap.
        const auto gap = [&row] { row.push_back(tk::make<tk::SizedBox>({.width = 6})); };
        if (props.showSync)
            row.push_back(syncButton(colors));
        if (props.showBuilds) {
            if (!row.empty())
                gap();
            row.push_back(hammer(colors));
        }
        if (props.showSync)
            if (std::optional<tk::ViewPtr> status = statusLabel(colors)) {
                // The row cannot be empty here: showSync has already put the sync button in it.
                gap();
                row.push_back(std::move(*status));
            }
        if (props.showAccountMenu) {
            if (!row.empty())
                gap();
            row.push_back(accountMenu(context, colors));
        }
        return tk::make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min, .children = std::move(row)});
    }

    // Called only for a signed-in status, which content() can get only from an account source, so
    // props.auth is used unchecked here.
    tk::ViewPtr accountMenu(tk::BuildContext& context, const QuorlColors& colors)
    {
        const PlatformToolbarSection::Props& props = view().props();
        const AccountState state = props.auth->state();
        const QString current = state.accountKey.value_or(state.account.value_or(QString()));
        const bool linked = props.sync && props.sync->isLinked();
        QStringList others;
        // The current account is the menu's heading, so it is left out of the accounts to switch
        // to: stored keys a, b and c with b current leave a and c.
        for (const QString& key : props.auth->storedAccountKeys())
            if (key != current)
                others << key;
        // Copied to locals so that the menu's builder holds values and not this state. The menu
        // therefore shows the linked flag and the accounts as they were when the toolbar was last
        // built.
        const bool russian = m_russian;
        const tk::Color muted = colors.textMuted;
        tk::BuildContext* at = &context;
        return tk::make<tk::Tooltip>(
            {.message = state.account.value_or(dialogText(russian, u"Account", u"Аккаунт")),
             .child = tk::make<tk::PopupMenuButton>(
                 {.key = toolbarKey(u"toolbar-account"_qs),
                  .itemBuilder =
                      [current, linked, others, russian, muted](tk::BuildContext&) {
                          const auto say = [russian](const char16_t* en, const char16_t* ru) {
                              return tk::make<tk::Text>({.data = dialogText(russian, en, ru)});
                          };
                          std::vector<tk::PopupMenuItem> items{
                              menuEntry(QString(),
                                        tk::make<tk::Text>(
                                            {.data = accountLabelOf(current),
                                             .style = tk::TextStyle{.color = muted}}),
                                        false),
                              menuDivider(),
                              menuEntry(u"link"_qs, linked ? say(u"Change project link",
                                                                 u"Изменить привязку проекта")
                                                           : say(u"Link project", u"Привязать проект"))};
                          // History and unlinking need a link to act on, so an unlinked project
                          // gets only the link entry.
                          if (linked) {
                              items.push_back(menuEntry(u"history"_qs,
                                                        say(u"Version history", u"История версий")));
                              items.push_back(menuEntry(u"unlink"_qs,
                                                        say(u"Unlink project", u"Отвязать проект")));
                          }
                          items.push_back(menuDivider());
                          // The key travels inside the value: an account key work becomes
                          // switch:work, which runAccountMenuChoice() takes apart again.
                          for (const QString& key : others)
                              items.push_back(menuEntry(
                                  u"switch:"_qs + key,
                                  tk::make<tk::Row>(
                                      {.mainAxisSize = tk::MainAxisSize::min,
                                       .children = {tk::make<tk::Icon>(
                                                        {.icon = tk::IconData::lucide(kUserIcon),
                                                         .size = 14.0}),
                                                    tk::make<tk::SizedBox>({.width = 8}),
                                                    tk::make<tk::ConstrainedBox>(
                                                        {.constraints = tk::BoxConstraints{
                                                             0, 260, 0, tk::kInfinity},
                                                         .child = tk::make<tk::Text>(
                                                             {.data = accountLabelOf(key),
                                                              .overflow = tk::TextOverflow::ellipsis,
                                                              .maxLines = 1})})}})));
                          items.push_back(menuEntry(u"add"_qs, say(u"Add account", u"Добавить аккаунт")));
                          items.push_back(menuEntry(u"logout"_qs, say(u"Sign out", u"Выйти")));
                          return items;
                      },
                  .onSelected =
                      [at, props](const Value& chosen) {
                          (void)runAccountMenuChoice(*at, props, chosen.toString());
                      },
                  .child = tk::make<tk::SizedBox>(
                      {.width = kIconButtonSize,
                       .height = kIconButtonSize,
                       .child = tk::make<tk::Center>(
                           {.child = tk::make<tk::Icon>({.icon = tk::IconData::lucide(kUserIcon),
                                                         .size = 16.0,
                                                         .color = colors.textSecondary})})}),
                  .position = tk::PopupMenuPosition::under})});
    }

    bool m_russian = false;
    Subscription m_authChanges;
    Subscription m_syncChanges;
    Subscription m_buildsChanges;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(PlatformToolbarSection)

std::unique_ptr<tk::StateBase> PlatformToolbarSection::createState() const
{
    return std::make_unique<PlatformToolbarSectionState>();
}

// Carries out the menu's commands. A choice that needs an absent source or opener does nothing,
// and so does an unknown one. Linking and unlinking are awaited, so the task ends only after them;
// the other choices are handed over and not waited for.
Task<> runAccountMenuChoice(tk::BuildContext& context, const PlatformToolbarSection::Props& props,
                            QString choice)
{
    PlatformAuthCubit* auth = props.auth.get();
    // The prefix has 7 characters, so mid(7) keeps just the key: switch:work gives work. A key
    // that holds a colon itself stays whole.
    if (choice.startsWith(u"switch:")) {
        if (auth)
            auth->switchAccount(choice.mid(7));
    } else if (choice == u"link") {
        // The outcome is dropped: unlike syncProject(), linking from the menu starts no sync here
        // afterwards.
        if (props.openers.link) {
            auto linking = props.openers.link(context);
            (void)co_await std::move(linking);
        }
    } else if (choice == u"history") {
        if (props.openers.history)
            props.openers.history(context);
    } else if (choice == u"unlink") {
        if (props.sync) {
            auto unlinking = props.sync->unlink();
            (void)co_await std::move(unlinking);
        }
    } else if (choice == u"add") {
        if (auth)
            auth->addAccount(context);
    } else if (choice == u"logout") {
        if (auth)
            auth->signOut();
    }
}

} // namespace quorl
