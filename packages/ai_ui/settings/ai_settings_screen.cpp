/*
 * Shows the settings screen by handing a chrome document to a ChromeSurface, with a page built
 * natively as the surface's fallback. The route's query picks the starting section and may ask for
 * the workspace creation dialog, which is held back until the document reports ready. Actions from
 * the document and the native password dialog both end in onAction, which passes them to
 * handleSettingsAction with the session, keymap and platform. The session's listener rebuilds the
 * screen, so the account panel follows signing in and out. The native page keeps its own selected
 * section and a dirty flag that shows the save bar.
 */
#include "ai_ui/settings/ai_settings_screen.h"

#include "ai_ui/chrome/chrome_assets.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/settings/settings_sample_panels.h"
#include "ai_ui/settings/settings_views.h"
#include "ai_ui/shell/platform_account.h"

#include "app_builders/route_data.h"
#include "design_tokens/quorl_editor_theme.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"

#include "async/subscription.h"
#include "base/json.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/material/text_field.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_editing_controller.h"

#include "toolkit/foundation/keys.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"

#include <array>

namespace quorl {

namespace {

// Pairs each section with the exact name used in the route, so "billing" gives
// SettingsSection::billing. The size is written out: an eighth entry without raising it fails to
// compile, while a shorter list than the size would leave an entry with a null name for
// settingsSectionNamed to read.
constexpr std::array<std::pair<SettingsSection, const char16_t*>, 7> kSections = {{
    {SettingsSection::account, u"account"},
    {SettingsSection::workspaces, u"workspaces"},
    {SettingsSection::billing, u"billing"},
    {SettingsSection::models, u"models"},
    {SettingsSection::brandKits, u"brandKits"},
    {SettingsSection::notifications, u"notifications"},
    {SettingsSection::api, u"api"},
}};

// The platform's public domain name, as the account panel names it.
constexpr char16_t kPlatformDomain[] = u"quorl.app";

// The native page's password change: the current and the new password, sent as the document's
// "account.password:" action would send them; the texts go with the dialog.
class PasswordDialog final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<void(const QString& current, const QString& next)> onChange{};
    };
    TK_VIEW_CLASS(PasswordDialog)
    explicit PasswordDialog(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Owns both password texts for as long as the dialog is up. They live in the state rather than the
// view, so a rebuild of the dialog doesn't lose what has been typed.
class PasswordDialogState final : public tk::State<PasswordDialog> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Center>(
            {.child = settingsCard(
                 context,
                 tk::make<tk::SizedBox>(
                     {.width = 380,
                      .child = settingsColumn({
                          screenLabel(studioText(context, u"Change password", u"Изменить пароль"),
                                      17, colors.textPrimary, 600),
                          settingsGap(14),
                          field(context, m_current,
                                studioText(context, u"Current password", u"Текущий пароль"), true),
                          settingsGap(10),
                          field(context, m_next,
                                studioText(context, u"New password", u"Новый пароль"), false),
                          settingsGap(18),
                          tk::make<tk::Row>(
                              {.mainAxisAlignment = tk::MainAxisAlignment::end,
                               .children = {settingsGhostButton(
                                                context, studioText(context, u"Cancel", u"Отменить"),
                                                [this] { close(); }),
                                            tk::make<tk::SizedBox>({.width = 8}),
                                            settingsPrimaryButton(
                                                context, std::nullopt,
                                                studioText(context, u"Change", u"Изменить"),
                                                [this] {
                                                    // Must run before close(), which empties both
                                                    // controllers; in the other order the callback would
                                                    // receive two empty strings. An unset onChange makes
                                                    // the button act like Cancel.
                                                    if (view().props().onChange)
                                                        view().props().onChange(m_current.text(),
                                                                                m_next.text());
                                                    close();
                                                })}}),
                      })}))});
    }

private:
    // Builds one password input. The controller is passed on by address and stays owned by this
    // state, so it has to outlive the returned view. One field at most should ask for autofocus;
    // build gives it to the current password, the first to be filled in.
    tk::ViewPtr field(tk::BuildContext& context, tk::TextEditingController& controller,
                      const QString& hint, bool autofocus)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::EditableText::Props editable;
        editable.controller = &controller;
        // Both fields hold passwords, so the typed characters are masked.
        editable.obscureText = true;
        editable.autofocus = autofocus;
        editable.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14};
        editable.cursorColor = colors.primary;
        return tk::make<tk::TextField>(
            {.editable = std::move(editable),
             .decoration = tk::InputDecoration{.hintText = hint}});
    }
    // Shared end of both buttons: wipes the texts first, then leaves the route. Without a
    // navigator above the dialog the texts are still wiped and nothing is popped.
    void close()
    {
        m_current.clear();
        m_next.clear();
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context()))
            navigator->pop();
    }

    tk::TextEditingController m_current;
    tk::TextEditingController m_next;
};

// Defined out of the class because it needs the complete PasswordDialogState, which itself is
// declared after PasswordDialog.
std::unique_ptr<tk::StateBase> PasswordDialog::createState() const
{
    return std::make_unique<PasswordDialogState>();
}

// Holds what must survive rebuilds of the screen: the native page's section and dirty flag, the
// last section seen in the route, and a dialog request waiting for the document. Two notions of
// section live side by side: m_lastSection is the route's text and drives the surface, m_section
// is the native page's choice.
class AiSettingsScreenState final : public tk::State<AiSettingsScreen> {
public:
    // The session is optional. Without one there is nothing to listen to, and the methods below
    // that reach for it check for null again.
    void initState() override
    {
        if (const auto& session = view().props().session)
            m_sessionChanges = session->addListener([this] {
                // A notification may arrive when the state is no longer in the tree, where
                // setState must not be called.
                if (mounted())
                    setState();
            });
    }

    // Replacing the subscription with an empty one drops the listener, whose closure holds a bare
    // pointer to this state.
    void dispose() override { m_sessionChanges = {}; }

    // The route is looked up through the context, so it is read here and not in initState; this
    // hook can run many times, and readRoute is written to tolerate that.
    void didChangeDependencies() override { readRoute(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const ChromeMarkupLoader loader = view().props().chromeLoader;
        // The key is built from the route's section, so moving from section=billing to
        // section=models gives the surface a new identity and startSection is handed to a fresh
        // one. Clicks in the native navigation change m_section alone and leave the key as it is.
        // startSection carries the route's text unchecked, even a name settingsSectionNamed
        // doesn't know, and falls back to "account" when the route has none.
        return tk::make<ChromeSurface>(
            {.key = std::make_shared<tk::ValueKey>(Value(m_lastSection.value_or(QString()))),
             .load = chromeDocumentOf(loader, u"chrome/settings"_qs),
             .fallback = [this](tk::BuildContext& context) { return nativePage(context); },
             .path = u"chrome/settings.quorl"_qs,
             .importLoader = chromeImportsOf(loader),
             .variables = {{u"startSection"_qs, Value(m_lastSection.value_or(u"account"_qs))}},
             .onAction = [this](const QString& action) { return mounted() && onAction(action); },
             .onReady =
                 [this] {
                     if (!mounted())
                         return;
                     // The flag has to be set before openPendingDialog, which returns at once
                     // while it is false.
                     m_documentReady = true;
                     openPendingDialog();
                 }});
    }

private:
    // Takes the section and the dialog request from the route's query, acting only when the
    // section differs from the last one read. Example: the route says section=billing and the user
    // then clicks Models; a later dependency change reads billing again, finds it equal to
    // m_lastSection and leaves Models selected. The same check keeps an old dialog=create from
    // opening its dialog a second time.
    void readRoute()
    {
        const RouteDataScope* route = RouteDataScope::of(context());
        if (!route)
            return;
        const QMap<QString, QString>& query = route->props().queryParameters;
        // contains() tells an absent parameter from an empty one: value() alone would give an
        // empty string for both. Absent becomes nullopt, "section=" becomes an empty text.
        const std::optional<QString> section =
            query.contains(u"section"_qs) ? std::optional(query.value(u"section"_qs)) : std::nullopt;
        if (section == m_lastSection)
            return;
        // Stored even when the name is unknown, so the same text isn't handled again. An unknown
        // or absent section leaves m_section on its current panel.
        m_lastSection = section;
        if (section) {
            if (const std::optional<SettingsSection> named = settingsSectionNamed(*section))
                m_section = *named;
        }
        // The route's word "create" stands for the document's dialog "create-workspace". The
        // request is stored first and then tried: if the document is already up it opens now,
        // otherwise onReady makes the second attempt.
        if (query.value(u"dialog"_qs) == u"create") {
            m_pendingDialog = u"create-workspace"_qs;
            openPendingDialog();
        }
    }

    // Opens the requested dialog once both conditions hold, in whichever order they come true:
    // readRoute supplies the request, onReady the document. Calling it too early is harmless, as
    // the request stays stored.
    void openPendingDialog()
    {
        if (!m_pendingDialog || !m_documentReady)
            return;
        // The exchange empties the request before the dialog is shown, so a second onReady or a
        // call made while it opens finds nothing left to do.
        const QString name = *std::exchange(m_pendingDialog, std::nullopt);
        (void)QuorlNavigatorController::show(QString::fromUtf16(kEditorChromeScope), name);
    }

    // The common way in for the document's actions and the native password change; the result is
    // whatever handleSettingsAction returns. It reads the view's props, so callers check that the
    // state is mounted first, as the surface's callback and changePassword do.
    bool onAction(const QString& action)
    {
        const AiSettingsScreen::Props& p = view().props();
        // The resend result can come after the screen has gone. The anchor is copied into the
        // callback and asked before `this` or context() is touched.
        const tk::StateAnchor alive = anchor();
        return handleSettingsAction(
            {.session = p.session,
             .keymap = p.keymap.get(),
             .platform = p.platform,
             .signIn = [this] { signIn(); },
             .resent =
                 [this, alive](bool sent) {
                     if (alive.mounted())
                         QuorlToast::show(context(), resendMessage(sent, studioRussian(context())));
                 }},
            action);
    }

    // Does nothing without a session. Used both by the document's sign-in action and by the native
    // account panel's button.
    void signIn()
    {
        if (view().props().session)
            view().props().session->signIn(context(), false);
    }

    // As the document's dialog does: both texts go to "account.password:".
    void changePassword()
    {
        // The dialog sits on the navigator, apart from this screen's own subtree, so its callback
        // may run when this state is gone; the anchor is what tells.
        const tk::StateAnchor alive = anchor();
        (void)tk::showDialog(context(), [this, alive](tk::BuildContext&) {
            return tk::make<PasswordDialog>(
                {.onChange = [this, alive](const QString& current, const QString& next) {
                    if (!alive.mounted())
                        return;
                    // The order is part of the format: current password first, new one second. The
                    // pair is encoded as a JSON array, so "old" and "new" give
                    // account.password:["old","new"], and quotes or backslashes in a password are
                    // escaped by the encoder. If encoding fails, no action is sent.
                    ValueList fields{Value(current), Value(next)};
                    const Result<QString> payload =
                        encodeJson(Value(std::make_shared<ValueList>(std::move(fields))));
                    if (payload)
                        (void)onAction(u"account.password:"_qs + *payload);
                }});
        });
    }

    // Called by panels on a change. The guard lets the first one rebuild the page to bring up the
    // save bar; further calls while it is showing cost no rebuild.
    void markDirty()
    {
        if (m_dirty)
            return;
        m_dirty = true;
        setState();
    }

    void clearDirty()
    {
        // Nothing to hide when the bar isn't showing, so no rebuild either.
        if (!m_dirty)
            return;
        m_dirty = false;
        setState();
    }

    // ---- The native page

    tk::ViewPtr nativePage(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::ViewPtr page = tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::only(32, 28, 32, 0),
             .child = settingsColumn({
                 screenLabel(studioText(context, u"Settings", u"Настройки"), 26, colors.textPrimary,
                             700),
                 settingsGap(20),
                 tk::make<tk::Expanded>({.child = tk::make<tk::Row>(
                                             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                              .children = {
                                                  tk::make<tk::SizedBox>(
                                                      {.width = 200, .child = navigation(context)}),
                                                  tk::make<tk::Container>(
                                                      {.color = colors.border, .width = 1}),
                                                  tk::make<tk::Expanded>(
                                                      {.child = tk::make<tk::SingleChildScrollView>(
                                                           {.padding = tk::EdgeInsets::only(
                                                                32, 0, 0, 100),
                                                            .child = tk::make<tk::KeyedSubtree>(
                                                                {.key = std::make_shared<
                                                                     tk::ValueKey>(Value(
                                                                     std::int64_t(m_section))),
                                                                 .child = panel(context)})})}),
                                              }})}),
             })});
        // The bar comes after the page in the stack, so it is drawn on top. Its left edge of 232
        // is the 32 margin plus the 200 navigation column, which puts it under the panel alone;
        // change those widths together.
        std::vector<tk::ViewPtr> layers{page};
        if (m_dirty)
            layers.push_back(tk::make<tk::Positioned>(
                {.left = 232, .right = 32, .bottom = 20, .child = saveBar(context)}));
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Stack>({.fit = tk::StackFit::expand, .children = layers})});
    }

    // Lists four sections. Brand kits, notifications and API have panels but no entry here, so on
    // the native page they are reached by the route's section name, and then no entry is
    // highlighted.
    tk::ViewPtr navigation(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const auto heading = [&](const char16_t* en, const char16_t* ru) {
            return tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(12, 0, 0, 8),
                 .child = screenLabel(studioText(context, en, ru).toUpper(), 11, colors.textMuted,
                                      700)});
        };
        // Captures by reference, which is fine because the lambda is used within this call. The
        // tap handler inside outlives the call, so it takes `this` and the section by value.
        const auto item = [&](SettingsSection section, const char16_t* en, const char16_t* ru) {
            const bool selected = section == m_section;
            return tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 0, 12, 2),
                 .child = screenButton(
                     tk::make<tk::Container>(
                         {.padding = tk::EdgeInsets::symmetric(12, 8),
                          .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                              .color = selected ? colors.primarySoft : kScreenTransparent,
                              .borderRadius = tk::BorderRadius::circular(8)}),
                          .child = screenLabel(studioText(context, en, ru), 13,
                                               selected ? colors.primary : colors.textSecondary,
                                               selected ? 600 : 400)}),
                     [this, section] {
                         m_section = section;
                         // The dirty flag belongs to the panel being left, so the save bar must
                         // not follow the user into another section.
                         m_dirty = false;
                         setState();
                     })});
        };
        return settingsColumn({
            heading(u"Settings", u"Настройки"),
            item(SettingsSection::account, u"Account", u"Аккаунт"),
            item(SettingsSection::workspaces, u"Workspaces", u"Воркспейсы"),
            item(SettingsSection::billing, u"Billing", u"Тариф и оплата"),
            item(SettingsSection::models, u"Models", u"Модели"),
            tk::make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(12, 12),
                                   .child = tk::make<tk::Container>(
                                       {.color = colors.border, .height = 1})}),
            heading(u"Account Actions", u"Действия с аккаунтом"),
            tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 0, 12, 0),
                 .child = screenButton(
                     tk::make<tk::Container>(
                         {.padding = tk::EdgeInsets::symmetric(12, 8),
                          .child = screenLabel(studioText(context, u"Sign out", u"Выйти"), 13,
                                               colors.error)}),
                     [this] {
                         if (view().props().session)
                             view().props().session->signOut();
                     })}),
        });
    }

    // Maps the selected section to its panel, building a new view at each rebuild; whatever must
    // persist belongs in the panels' own states or in this one.
    tk::ViewPtr panel(tk::BuildContext& context)
    {
        switch (m_section) {
        case SettingsSection::account:
            return accountPanel(context);
        case SettingsSection::workspaces:
            return workspacesPanel(context);
        case SettingsSection::billing:
            return settingsMissingSection(context);
        case SettingsSection::models:
            // The models and notifications panels are the two given markDirty, so they alone can
            // bring up the save bar.
            return tk::make<SettingsModelsPanel>({.markDirty = [this] { markDirty(); }});
        case SettingsSection::brandKits:
            return settingsBrandKitsPanel(context);
        case SettingsSection::notifications:
            return tk::make<SettingsNotificationsPanel>({.markDirty = [this] { markDirty(); }});
        case SettingsSection::api:
            return settingsApiPanel(context);
        }
        // Reached only if m_section holds a value outside the cases above. With no default label,
        // the compiler can still warn when a new section lacks a case.
        return settingsMissingSection(context);
    }

    tk::ViewPtr accountPanel(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // A copy taken for this build; without a session a default AccountState stands in, so the
        // code below needs no further null checks. The session's listener triggers the rebuild
        // that refreshes it.
        const AccountState state =
            view().props().session ? view().props().session->state() : AccountState{};
        const bool signedIn = state.status == AccountStatus::signedIn;
        const QString domain = QString::fromUtf16(kPlatformDomain);
        // One slot, two buttons: sign out while signed in, sign in for any other status. The
        // sign-out handler checks the session again because it runs later than this build.
        tk::ViewPtr action =
            signedIn ? settingsSecondaryButton(context, studioText(context, u"Sign out", u"Выйти"),
                                               [this] {
                                                   if (view().props().session)
                                                       view().props().session->signOut();
                                               })
                     : settingsPrimaryButton(context, std::nullopt,
                                             studioText(context, u"Sign in", u"Войти"),
                                             [this] { signIn(); });
        // The title's word order depends on the language: the domain comes last in Russian and
        // first in English, which is why it is joined here and not passed through studioText. The
        // account text is optional and is dereferenced only after both checks.
        tk::ViewPtr session = settingsCard(
            context,
            tk::make<tk::Row>(
                {.children = {
                     tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE462),
                                         .size = 28,
                                         .color = colors.primary}),
                     tk::make<tk::SizedBox>({.width = 14}),
                     tk::make<tk::Expanded>({.child = settingsColumn({
                         screenLabel(studioRussian(context) ? u"Платформа "_qs + domain
                                                            : domain + u" platform"_qs,
                                     15, colors.textPrimary, 600),
                         settingsGap(3),
                         screenLabel(signedIn && state.account
                                         ? *state.account
                                         : studioText(context, u"Not signed in",
                                                      u"Вход не выполнен"),
                                     13, colors.textMuted),
                     })}),
                     action,
                 }}));
        tk::ViewPtr security = settingsCard(
            context,
            settingsColumn({
                settingsBlockTitle(context, tk::IconData::lucide(0xE10B),
                                   studioText(context, u"Security", u"Безопасность"),
                                   studioText(context, u"The password for your platform account.",
                                              u"Пароль от аккаунта на платформе.")),
                settingsGap(8),
                settingsRow(context, studioText(context, u"Password", u"Пароль"),
                            studioText(context, u"Last changed: 3 months ago",
                                       u"Последнее изменение: 3 месяца назад"),
                            settingsSecondaryButton(
                                context, studioText(context, u"Change password", u"Изменить пароль"),
                                [this] { changePassword(); }),
                            true),
            }));
        return settingsColumn({
            settingsPanelHead(context, studioText(context, u"Account", u"Аккаунт"),
                              studioText(context, u"Your platform session and its password.",
                                         u"Сессия на платформе и пароль от неё.")),
            settingsGap(24), session, settingsGap(16), security,
        });
    }

    tk::ViewPtr workspacesPanel(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return settingsColumn({
            settingsPanelHead(context, studioText(context, u"Workspaces", u"Воркспейсы"),
                              studioText(context, u"Manage teams, members and roles.",
                                         u"Управление командами, участниками и ролями.")),
            settingsGap(24),
            settingsCard(context,
                         screenLabel(studioText(context,
                                                u"Sign in to the platform to see your workspaces.",
                                                u"Войдите на платформу, чтобы увидеть воркспейсы."),
                                     13, colors.textMuted, 400, 2)),
        });
    }

    tk::ViewPtr saveBar(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(18, 10),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(12),
                 .boxShadow = {tk::BoxShadow{.color = colors.shadowPop,
                                             .offset = tk::Offset{0, 6},
                                             .blurRadius = 20}}}),
             .child = tk::make<tk::Row>(
                 {.children = {
                      tk::make<tk::Container>(
                          {.decoration = std::make_shared<tk::BoxDecoration>(
                               tk::BoxDecoration::Props{.color = colors.warning,
                                                        .shape = tk::BoxShape::circle}),
                           .width = 8,
                           .height = 8}),
                      tk::make<tk::SizedBox>({.width = 10}),
                      tk::make<tk::Expanded>(
                          {.child = screenLabel(studioText(context, u"Unsaved changes",
                                                           u"Есть несохранённые изменения"),
                                                13, colors.textPrimary, 600)}),
                      settingsGhostButton(context, studioText(context, u"Cancel", u"Отменить"),
                                          [this] { clearDirty(); }),
                      tk::make<tk::SizedBox>({.width = 8}),
                      settingsPrimaryButton(context, tk::IconData::lucide(0xE14D),
                                            studioText(context, u"Save", u"Сохранить"),
                                            [this] { clearDirty(); }),
                  }})});
    }

    // The native page's panel; account until the route or a click in the navigation says
    // otherwise.
    SettingsSection m_section = SettingsSection::account;
    bool m_dirty = false;
    // The route's section as last read, nullopt when the parameter was absent. It is compared in
    // readRoute and forms the surface's key and startSection.
    std::optional<QString> m_lastSection;
    // Name of a document dialog still to be opened; emptied by openPendingDialog when it is used.
    std::optional<QString> m_pendingDialog;
    // Set when the surface reports the document ready; a dialog request from the route waits for
    // it.
    bool m_documentReady = false;
    // Keeps the session listener registered while it is held.
    Subscription m_sessionChanges;
};

} // namespace

// Matches the whole name, case included: "brandKits" is found, "brandkits" is not. Unknown and
// empty names give nullopt, which readRoute takes as "keep the current panel".
std::optional<SettingsSection> settingsSectionNamed(const QString& name)
{
    for (const auto& [section, n] : kSections) {
        if (name == QStringView(n))
            return section;
    }
    return std::nullopt;
}

// Turns the outcome of a resend into the toast's text. False is worded as the once-a-minute limit,
// so it suits a request turned down for coming too soon.
QString resendMessage(bool sent, bool russian)
{
    if (sent)
        return russian ? u"Письмо отправлено — проверьте почту"_qs
                       : u"The e-mail is on its way — check your inbox"_qs;
    return russian ? u"Слишком часто: письмо можно запросить раз в минуту"_qs
                   : u"Too often: one e-mail a minute"_qs;
}

std::unique_ptr<tk::StateBase> AiSettingsScreen::createState() const
{
    return std::make_unique<AiSettingsScreenState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiSettingsScreen)
