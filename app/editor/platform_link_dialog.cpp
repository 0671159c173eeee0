/*
 * Draws the dialog that ties the open project to a cloud project and turns its outcome into an
 * optional bool. Presses and keystrokes other than Cancel go to one PlatformLinkForm, which holds
 * the data; the form notifies formChanged(), which copies its name and slug into the text fields
 * and rebuilds, or closes the dialog once the form is linked. The state owns the form, its
 * subscription and the two text controllers. build() reads the form unchecked, so it must exist
 * before the first build. showPlatformLinkDialog() suspends until the route is closed and
 * translates the popped value.
 */
#include "editor/platform_link_dialog.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/platform_link_form.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/text_field.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr double kLinkBodyWidth = 420;
constexpr double kLinkProgressHeight = 80;
// An upper bound, not a fixed height: a short list takes less, a longer one scrolls inside the
// dialog.
constexpr double kLinkProjectListHeight = 220;

tk::ViewPtr label(const QString& text, std::optional<tk::TextStyle> style = std::nullopt)
{
    return tk::make<tk::Text>({.data = text, .style = style});
}

tk::ViewPtr gap(double height)
{
    return tk::make<tk::SizedBox>({.height = height});
}

// Holds the service by reference, so the service must outlive the dialog; the state reaches it
// through view().sync() when it makes its form.
class LinkDialog final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(LinkDialog)
    explicit LinkDialog(PlatformSyncService& sync)
        : tk::StatefulView(nullptr)
        , m_sync(sync)
    {}
    PlatformSyncService& sync() const { return m_sync; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    PlatformSyncService& m_sync;
};

class LinkDialogState final : public tk::State<LinkDialog> {
public:
    void didChangeDependencies() override
    {
        // This can run again when something the dialog depends on changes, such as the
        // localisation. A second form would lose the choices made so far, so the first one stays,
        // along with the language it was given.
        if (m_form)
            return;
        const bool russian = EditorLocalizations::of(context()).isRussian();
        m_form = std::make_unique<PlatformLinkForm>(view().sync(), russian);
        m_listening = m_form->addListener([this] { formChanged(); });
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // start() waits until the frame is done, because the form's notifications lead to
        // setState(), which must not run while the tree is being built. The dialog may be gone by
        // then, so the anchor is asked before m_form is touched; dispose() has emptied it.
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (alive.mounted())
                (void)m_form->start();
        });
        // A post-frame callback needs a frame to follow, so one is requested rather than waiting
        // for another cause to draw.
        scheduler.scheduleFrame();
    }

    void dispose() override
    {
        // The subscription ends before the form it listens to, so formChanged() cannot run on a
        // state that has no form.
        m_listening.cancel();
        m_form.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const PlatformLinkForm& form = *m_form;
        std::vector<tk::ViewPtr> actions{tk::make<tk::TextButton>(
            {.key = tk::valueKey(Value(u"link-cancel"_qs)),
             .onPressed = [this] { close(false); },
             .child = label(text(u"Cancel", u"Отмена"))})};
        // The create button belongs to the new-project mode; an existing project is linked by the
        // tap on its row. While loading, the empty callback disables the button, so a second press
        // cannot start another creation.
        if (form.creating)
            actions.push_back(tk::make<tk::FilledButton>(
                {.key = tk::valueKey(Value(u"link-create"_qs)),
                 .onPressed = form.loading ? std::function<void()>()
                                           : [this] { (void)m_form->create(); },
                 .child = label(text(u"Create and link", u"Создать и привязать"))}));
        // Loading replaces the whole body, text fields included. What was typed survives because
        // the controllers belong to the state and not to the fields.
        tk::ViewPtr body = form.loading
                               ? tk::make<tk::SizedBox>(
                                     {.height = kLinkProgressHeight,
                                      .child = tk::make<tk::Center>(
                                          {.child = tk::make<tk::CircularProgressIndicator>({})})})
                               : bodyOf(context);
        return tk::make<tk::AlertDialog>({
            .title = label(text(u"Link project to the platform", u"Привязать проект к платформе")),
            .content = tk::make<tk::SizedBox>({.width = kLinkBodyWidth, .child = std::move(body)}),
            .actions = std::move(actions),
        });
    }

private:
    QString text(const char16_t* english, const char16_t* russian) const
    {
        return QString::fromUtf16(m_form->russian() ? russian : english);
    }

    void close(std::optional<bool> result)
    {
        // Closing happens once: if Cancel was pressed and the form then reports a link before the
        // route is gone, a second pop() would take away the route beneath the dialog.
        if (m_closed)
            return;
        m_closed = true;
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context()))
            navigator->pop(result ? Value(*result) : Value());
    }

    void formChanged()
    {
        if (!mounted())
            return;
        if (m_form->linked) {
            close(true);
            return;
        }
        // The form moves the fields itself (the slug following the name, a prefill, a taken
        // suggestion); the fields show what it holds.
        if (m_name.text() != m_form->name)
            m_name.setText(m_form->name);
        // Only a differing text is set. When Acme is typed and the form holds it as typed, the
        // name field is left alone, and just the slug field is rewritten if the form derived a new
        // slug.
        if (m_slug.text() != m_form->slug)
            m_slug.setText(m_form->slug);
        setState([] {});
    }

    tk::ViewPtr bodyOf(tk::BuildContext& context)
    {
        const PlatformLinkForm& form = *m_form;
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> parts;
        if (form.organizations.empty())
            parts.push_back(label(form.noOrganizationsText()));
        else
            parts.push_back(organisationPicker());
        // Projects are listed only within a chosen organization, and the creation mode takes the
        // place of the list, so the list and the create form are not shown together.
        if (form.selectedOrganization && !form.creating) {
            parts.push_back(gap(16));
            parts.push_back(label(text(u"Project", u"Проект"),
                                  tk::TextStyle{.color = colors.textMuted, .fontSize = 12}));
            parts.push_back(projectList(colors));
            parts.push_back(tk::make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"link-new-project"_qs)),
                 .onPressed = [this] { m_form->startCreating(); },
                 .child = tk::make<tk::Row>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .children = {tk::make<tk::Icon>(
                                       {.icon = tk::IconData::material(u"add"_qs), .size = 18}),
                                   tk::make<tk::SizedBox>({.width = 6}),
                                   label(text(u"Create a new project",
                                              u"Создать новый проект"))}})}));
        }
        if (form.creating)
            appendCreateForm(parts, colors);
        if (form.error) {
            parts.push_back(gap(12));
            parts.push_back(label(*form.error, tk::TextStyle{.color = colors.error}));
        }
        // The button names the slug it would take: a suggestion of acme-shop-2 reads "Taken — use
        // acme-shop-2". The press changes the form, and formChanged() brings the new slug into the
        // field.
        if (form.suggestedSlug)
            parts.push_back(tk::make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"link-take-suggestion"_qs)),
                 .onPressed = [this] { m_form->takeSuggestion(); },
                 .child = label(text(u"Taken — use ", u"Занят — взять ") + *form.suggestedSlug)}));
        return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                     .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                     .children = std::move(parts)});
    }

    tk::ViewPtr organisationPicker()
    {
        const PlatformLinkForm& form = *m_form;
        std::vector<tk::DropdownMenuItem> items;
        // The id is the item's value and the name only its label, so two organizations of the same
        // name stay distinct. An organization Acme with the slug acme reads "Acme (acme)".
        for (const OrganizationView& organization : form.organizations)
            items.push_back({.value = Value(organization.orgId),
                             .child = label(organization.name + u" ("_qs + organization.slug +
                                            u')')});
        // The picker shows the form's selection and the state keeps none of its own: onChanged
        // passes the id to the form, and the new choice appears when the form notifies.
        return tk::make<tk::Column>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {label(text(u"Organization", u"Организация")),
                          tk::make<tk::DropdownButton>(
                              {.key = tk::valueKey(Value(u"link-organization"_qs)),
                               .items = std::move(items),
                               .value = form.selectedOrganization
                                            ? std::optional<Value>(
                                                  Value(form.selectedOrganization->orgId))
                                            : std::nullopt,
                               .onChanged =
                                   [this](const Value& chosen) {
                                       (void)m_form->selectOrganization(chosen.toString());
                                   },
                               .isExpanded = true,
                               .autofocus = true})}});
    }

    tk::ViewPtr projectList(const QuorlColors& colors)
    {
        const PlatformLinkForm& form = *m_form;
        if (form.projects.empty())
            return label(text(u"No projects in this organization yet.",
                              u"В организации пока нет проектов."),
                         tk::TextStyle{.color = colors.textMuted});
        std::vector<tk::ViewPtr> rows;
        // Each callback captures its own copy of the project, not a reference into form.projects,
        // so a tap stays valid if the form replaces its list. The subtitle is the default domain,
        // or the slug when there is none.
        for (const ProjectView& project : form.projects)
            rows.push_back(tk::make<tk::ListTile>(
                {.key = tk::valueKey(Value(u"link-project-"_qs + project.projectId)),
                 .title = label(project.name),
                 .subtitle = label(project.defaultDomain.value_or(project.slug)),
                 .dense = true,
                 .onTap = [this, project] { (void)m_form->link(project); }}));
        return tk::make<tk::ConstrainedBox>(
            {.constraints = tk::BoxConstraints{.maxHeight = kLinkProjectListHeight},
             .child = tk::make<tk::SingleChildScrollView>(
                 {.child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                                 .crossAxisAlignment =
                                                     tk::CrossAxisAlignment::stretch,
                                                 .children = std::move(rows)})})});
    }

    void appendCreateForm(std::vector<tk::ViewPtr>& parts, const QuorlColors& colors)
    {
        const PlatformLinkForm& form = *m_form;
        tk::EditableText::Props name;
        // The controllers are members, so their addresses stay good while the fields come and go
        // with the creation mode and the loading spinner.
        name.controller = &m_name;
        name.autofocus = true;
        name.onChanged = [this](const QString& typed) { m_form->setName(typed); };
        tk::EditableText::Props slug;
        slug.controller = &m_slug;
        slug.onChanged = [this](const QString& typed) { m_form->setSlug(typed); };
        // Enter in the slug field does what the create button does. The button is disabled while
        // loading, and this check gives the key the same limit.
        slug.onSubmitted = [this](const QString&) {
            if (!m_form->loading)
                (void)m_form->create();
        };
        parts.push_back(gap(12));
        parts.push_back(tk::make<tk::TextField>(
            {.key = tk::valueKey(Value(u"link-name"_qs)),
             .editable = std::move(name),
             .decoration = tk::InputDecoration{.labelText = text(u"Name", u"Название")}}));
        parts.push_back(gap(8));
        parts.push_back(tk::make<tk::TextField>(
            {.key = tk::valueKey(Value(u"link-slug"_qs)),
             .editable = std::move(slug),
             .decoration = tk::InputDecoration{
                 .labelText = text(u"Slug (e.g. acme-shop)", u"Slug (напр. acme-shop)"),
                 .hintText = text(u"Auto from name · globally unique · used in the app domain",
                                    u"Автоматически из имени · глобально уникален · "
                                    u"используется в домене приложения"),
                 .errorText = form.slugFieldError()}}));
        if (const std::optional<QString> address = form.addressLine()) {
            parts.push_back(gap(6));
            parts.push_back(
                label(*address, tk::TextStyle{.color = colors.textMuted, .fontSize = 12}));
        }
    }

    // Declared before m_listening, so that plain destruction also ends the subscription first:
    // members go in reverse order.
    std::unique_ptr<PlatformLinkForm> m_form;
    Subscription m_listening;
    tk::TextEditingController m_name;
    tk::TextEditingController m_slug;
    bool m_closed = false;
};

std::unique_ptr<tk::StateBase> LinkDialog::createState() const
{
    return std::make_unique<LinkDialogState>();
}

} // namespace

Task<std::optional<bool>> showPlatformLinkDialog(tk::BuildContext& context, PlatformSyncService& sync)
{
    // The builder is kept by the route and may run again, so it holds pointers to the service and
    // to the opener's texts; both must last while the dialog is open. The texts are put around the
    // dialog because its route is built apart from the opener, and didChangeDependencies() looks
    // them up there.
    PlatformSyncService* service = &sync;
    const auto builder = EditorThemeScope::themedLike(
        context, [service, texts = &EditorLocalizations::of(context)](tk::BuildContext&) {
            return tk::make<EditorLocalizationsScope>(
                {.texts = texts, .child = std::make_shared<LinkDialog>(*service)});
        });
    tk::RouteFuture closed = tk::showDialog(context, builder, {.barrierDismissible = true});
    const Value result = co_await std::move(closed);
    // Only close() pops a bool; a result of another type means the route went away without it.
    co_return result.isBool() ? std::optional<bool>(result.toBool()) : std::nullopt;
}

} // namespace quorl
