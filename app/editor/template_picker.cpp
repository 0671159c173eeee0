/*
 * Shows a modal list of project templates and makes a project from the row that is tapped.
 * showTemplatePicker opens the dialog and waits for the value it is closed with. The dialog's
 * state first loads the list, then runs one creation at a time; m_busy locks the rows, the close
 * button and the route meanwhile. Success closes the dialog with true, while a failure stores its
 * message and leaves the dialog open.
 */
#include "editor/template_picker.h"

#include "editor/chrome_dialog_frame.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// Upper limits only: the column takes its smallest height, so a short list gives a lower dialog.
constexpr double kPickerMaxWidth = 520;
constexpr double kPickerMaxHeight = 560;
// Height of the blank space that stands in for the list until it is loaded.
constexpr double kLoadingHeight = 24;

// Bundled so that the dialog's builder can capture and copy everything the view needs as one
// value.
struct PickerInputs {
    QString folder;
    TemplatePickerServices services;
};

class TemplatePicker final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(TemplatePicker)
    explicit TemplatePicker(PickerInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const PickerInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    PickerInputs m_inputs;
};

// What is shown follows from three fields: m_templates (loading, empty or filled), m_error and
// m_busy. They are changed inside setState so that build runs again. The coroutines are static and
// get the state as a plain pointer with an anchor, because the dialog may be gone when they
// resume.
class TemplatePickerState final : public tk::State<TemplatePicker> {
public:
    // Started without waiting, so the dialog appears at once with the loading space and fills in
    // when the list arrives.
    void initState() override { (void)load(this, anchor(), view().inputs().services); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const bool russian = isRussianEditor(context);
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> column{
            header(context, russian),
            tk::make<tk::Text>({.data = view().inputs().folder,
                                .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 12}}),
            tk::make<tk::SizedBox>({.height = 12}),
            body(context, russian),
        };
        if (m_error)
            column.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::only(0, 8),
                 .child = tk::make<tk::Text>(
                     {.key = tk::valueKey(Value(u"template-picker-error"_qs)),
                      .data = *m_error,
                      .style = tk::TextStyle{.color = colors.error, .fontSize = 12}})}));
        // While a project is being made the route may not be popped either, so the dialog stays to
        // show the outcome.
        return tk::make<tk::PopScope>(
            {.canPop = !m_busy,
             .child = tk::make<tk::Dialog>(
                 {.surface = {.backgroundColor = colors.backgroundSurface},
                  .child = tk::make<tk::ConstrainedBox>(
                      {.key = tk::valueKey(Value(u"template-picker"_qs)),
                       .constraints = tk::BoxConstraints{0, kPickerMaxWidth, 0, kPickerMaxHeight},
                       .child = tk::make<tk::Padding>(
                           {.padding = tk::EdgeInsets::all(20),
                            .child = tk::make<tk::Column>(
                                {.mainAxisSize = tk::MainAxisSize::min,
                                 .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(column)})})})})});
    }

private:
    tk::ViewPtr header(tk::BuildContext& context, bool russian)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        tk::BuildContext* at = &context;
        // Stays empty while busy; a button without an onPressed handler is disabled.
        std::function<void()> close;
        if (!m_busy)
            close = [at] { closeDialogAt(*at, Value(false)); };
        return tk::make<tk::Row>(
            {.children = {
                 tk::make<tk::Expanded>(
                     {.child = tk::make<tk::Text>(
                          {.data = dialogText(russian, u"Project from a template",
                                              u"Проект из шаблона"),
                           .style = tk::TextStyle{.color = colors.textPrimary,
                                                  .fontSize = 16,
                                                  .fontWeight = 600}})}),
                 tk::make<tk::IconButton>(
                     {.key = tk::valueKey(Value(u"template-picker-close"_qs)),
                      .onPressed = std::move(close),
                      .icon = tk::make<tk::Icon>({.icon = tk::IconData::material(u"close"_qs)}),
                      .color = colors.textMuted,
                      .tooltip = dialogText(russian, u"Close", u"Закрыть")}),
             }});
    }

    tk::ViewPtr body(tk::BuildContext& context, bool russian)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // No value means the list is still loading; a list without entries means there is nothing
        // to offer and gets a text instead.
        if (!m_templates)
            return tk::make<tk::SizedBox>({.height = kLoadingHeight});
        if (m_templates->empty())
            return tk::make<tk::Text>(
                {.key = tk::valueKey(Value(u"template-picker-empty"_qs)),
                 .data = dialogText(
                     russian,
                     u"No templates — create a project.json by hand, or open another folder.",
                     u"Шаблонов нет — создайте project.json вручную или откройте другую папку."),
                 .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 13}});
        std::vector<tk::ViewPtr> rows;
        rows.reserve(m_templates->size());
        for (const ProjectTemplate& entry : *m_templates)
            rows.push_back(row(colors, entry));
        // As tall as its rows, up to the dialog's height; then it scrolls.
        return tk::make<tk::Flexible>(
            {.child = tk::make<tk::ListView>(
                 {.options = {.shrinkWrap = true},
                  .delegate = tk::SliverChildDelegate::list(std::move(rows))})});
    }

    tk::ViewPtr row(const QuorlColors& colors, const ProjectTemplate& entry)
    {
        // Stays null without a description, so the tile gets no blank second line.
        tk::ViewPtr subtitle;
        if (!entry.description.isEmpty())
            subtitle = tk::make<tk::Text>({.data = entry.description,
                                           .style = tk::TextStyle{.color = colors.textMuted,
                                                                  .fontSize = 12},
                                           .overflow = tk::TextOverflow::ellipsis,
                                           .maxLines = 2});
        // The key is built from the template's id, so ids have to differ within the list: "blank"
        // gives "template:blank". The tap handler copies the id and does not refer to the entry.
        return tk::make<tk::ListTile>(
            {.key = tk::valueKey(Value(u"template:"_qs + entry.id)),
             .title = tk::make<tk::Text>(
                 {.data = entry.name,
                  .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14}}),
             .subtitle = std::move(subtitle),
             .enabled = !m_busy,
             .onTap = [this, id = entry.id] { (void)use(this, anchor(), id); }});
    }

    // Takes the services by value so that they live in the coroutine while it waits. Without a
    // listTemplates function the list ends up empty, and the dialog shows the text for no
    // templates instead of loading forever.
    static Task<> load(TemplatePickerState* self, tk::StateAnchor alive,
                       TemplatePickerServices services)
    {
        std::vector<ProjectTemplate> templates;
        if (services.listTemplates) {
            auto listing = services.listTemplates();
            templates = co_await std::move(listing);
        }
        // Has to come before any use of self: after the wait the pointer may no longer be valid,
        // and only the anchor can tell.
        if (alive.mounted())
            self->setState([&] { self->m_templates = std::move(templates); });
    }

    // Makes the project and brings the dialog to its next state. The order is fixed: lock the
    // dialog, wait for the service, check that the dialog still exists, then unlock it and either
    // close or show the error.
    static Task<> use(TemplatePickerState* self, tk::StateAnchor alive, QString templateId)
    {
        // The rows are disabled only once build has run again, so a second tap before that is
        // stopped here.
        if (self->m_busy)
            co_return;
        // The previous error goes away together with the lock, so it does not stand beside a new
        // attempt.
        self->setState([self] {
            self->m_busy = true;
            self->m_error.reset();
        });
        // A copy, because the view may be gone before the creation ends.
        const TemplatePickerServices services = self->view().inputs().services;
        // This failure stands when there is no createFromTemplate function, and its message is
        // shown like that of a failed creation.
        Result<void> made = fail(u"project.template"_qs, u"no project can be made here"_qs);
        if (services.createFromTemplate) {
            auto creating = services.createFromTemplate(std::move(templateId));
            made = co_await std::move(creating);
        }
        if (!alive.mounted())
            co_return;
        if (made) {
            // Unlocked before closing, since build forbids popping the route while busy. The true
            // passed on the next line becomes the answer of showTemplatePicker.
            self->setState([self] { self->m_busy = false; });
            closeDialogAt(self->context(), Value(true));
            co_return;
        }
        self->setState([self, &made] {
            self->m_busy = false;
            self->m_error = made.error().message;
        });
    }

    // Empty until load has finished; after that it holds a list, perhaps one without entries.
    std::optional<std::vector<ProjectTemplate>> m_templates;
    std::optional<QString> m_error;
    bool m_busy = false;
};

std::unique_ptr<tk::StateBase> TemplatePicker::createState() const
{
    return std::make_unique<TemplatePickerState>();
}

} // namespace

// The context is used only to open the dialog, before the wait, and not after it.
Task<bool> showTemplatePicker(tk::BuildContext& context, QString folder,
                              TemplatePickerServices services)
{
    PickerInputs inputs{std::move(folder), std::move(services)};
    // The builder copies the inputs for each view it makes, so it can be called more than once.
    tk::RouteFuture closed = showEditorDialog(
        context, [inputs] { return std::make_shared<TemplatePicker>(inputs); });
    const Value answer = co_await std::move(closed);
    // The close button answers false; a dialog closed without a boolean value counts as false too.
    co_return answer.isBool() && answer.toBool();
}

} // namespace quorl
