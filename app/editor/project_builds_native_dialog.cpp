/*
 * Draws the builds window with native widgets: the build list on the left and, on the right,
 * either the selected build or the form that starts a new one. The state keeps the user's choices
 * and the last readiness answer, while builds, access, busy and error are read from the session's
 * controller and downloads from its transfers; a notice from either of them rebuilds the view.
 * After the first frame the history is loaded, then readiness is asked for the chosen
 * configuration, which also fills the consent checklist. Starting and publishing go through the
 * controller and end in settleAfter, which selects the new build or keeps the error and asks for
 * readiness again. These operations are coroutines that carry a mount anchor, since the dialog may
 * close while they wait.
 */
#include "editor/project_builds_native_dialog.h"

#include "editor/chrome_dialog_frame.h"
#include "editor/platform_toolbar_section.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/toast.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/divider.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/toggles.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// The list keeps this width and the right pane takes whatever is left.
constexpr double kListPaneWidth = 340;
// Shared by both places that show a running download: the details pane and the finished build in
// primaryAction.
constexpr double kProgressColumnWidth = 180;

// Lucide glyphs.
constexpr char32_t kProjectBuildsIcon = 0xE0EC;    // hammer
constexpr char32_t kChevronIcon = 0xE06D;   // chevron-down
constexpr char32_t kNewBuildIcon = 0xE13D;  // plus
constexpr char32_t kDownloadIcon = 0xE0B2;  // download
constexpr char32_t kRetryIcon = 0xE149;     // rotate-cw
constexpr char32_t kQueuedIcon = 0xE087;    // clock
constexpr char32_t kRunningIcon = 0xE109;   // loader
constexpr char32_t kSucceededIcon = 0xE226; // circle-check
constexpr char32_t kFailedIcon = 0xE084;    // circle-x
constexpr char32_t kNoAccessIcon = 0xE10B;  // lock

// Serves both as the menu entry that clears the filter and as the label of the closed menu while
// m_filter is empty.
const char16_t* const kAllConfigurations = u"All configurations";
const char16_t* const kAllConfigurationsRu = u"Все конфигурации";

// The string becomes the widget's identity across rebuilds, so siblings need different names.
// Names for repeated items therefore end in a task or check id, such as "builds-row:" followed by
// the task id.
tk::KeyPtr keyed(const QString& name)
{
    return tk::valueKey(Value(name));
}

// Covers text that needs no key, alignment or line limit; places that need one of these build
// tk::Text directly.
tk::ViewPtr text(const QString& data, tk::TextStyle style = {})
{
    return tk::make<tk::Text>({.data = data, .style = style});
}

// With no colour given, neither the icon nor the label sets one, so both are left to the button
// around them.
tk::ViewPtr iconLabel(char32_t glyph, const QString& label, std::optional<tk::Color> color = {})
{
    return tk::make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .children = {tk::make<tk::Icon>(
                          {.icon = tk::IconData::lucide(glyph), .size = 16.0, .color = color}),
                      tk::make<tk::SizedBox>({.width = 6}),
                      text(label, tk::TextStyle{.color = color})}});
}

// Stands in for the whole list when there are no rows to show, so it fills and centres itself in
// the pane.
tk::ViewPtr centredNote(const QString& note, const QuorlColors& colors)
{
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(16),
              .child = tk::make<tk::Text>({.data = note,
                                           .style = tk::TextStyle{.color = colors.textMuted},
                                           .textAlign = tk::TextAlign::center})})});
}

// Queued and running share the muted colour and are told apart by icon and label. The switch has
// no default, so a compiler that warns about unhandled enumerators points here when a status is
// added.
tk::Color statusColor(ProjectBuildStatus status, const QuorlColors& colors)
{
    switch (status) {
    case ProjectBuildStatus::succeeded:
        return colors.success;
    case ProjectBuildStatus::failed:
        return colors.warning;
    case ProjectBuildStatus::queued:
    case ProjectBuildStatus::running:
        break;
    }
    return colors.textMuted;
}

// The failed case leaves the switch for the final return, so a value outside the enum would also
// be drawn as failed.
char32_t statusIcon(ProjectBuildStatus status)
{
    switch (status) {
    case ProjectBuildStatus::queued:
        return kQueuedIcon;
    case ProjectBuildStatus::running:
        return kRunningIcon;
    case ProjectBuildStatus::succeeded:
        return kSucceededIcon;
    case ProjectBuildStatus::failed:
        break;
    }
    return kFailedIcon;
}

// Follows the same shape as statusIcon, so the icon and the words agree for each status, the
// fallback included.
QString statusLabel(ProjectBuildStatus status, bool russian)
{
    switch (status) {
    case ProjectBuildStatus::queued:
        return dialogText(russian, u"Queued", u"В очереди");
    case ProjectBuildStatus::running:
        return dialogText(russian, u"Building", u"Собирается");
    case ProjectBuildStatus::succeeded:
        return dialogText(russian, u"Succeeded", u"Успешно");
    case ProjectBuildStatus::failed:
        break;
    }
    return dialogText(russian, u"Failed", u"Ошибка");
}

// Supplies the localised words that buildTitle may need; the list row and the details pane both
// come through here, so a build has the same title in both.
QString titleOf(const ProjectBuild& build, bool russian)
{
    return buildTitle(build, dialogText(russian, u"Content update", u"Обновление содержимого"));
}

// Turns the readiness answer into one line above the build button. A synced revision labelled "12"
// gives "Revision 12 is uploaded". A missing label counts as an empty string.
QString readinessLine(const std::optional<ProjectBuildReadiness>& readiness, bool russian)
{
    // No answer has arrived yet. The empty string keeps the text widget in place, and notLinked
    // ends in the same empty result below.
    if (!readiness)
        return {};
    const QString label = readiness->syncedRevisionLabel.value_or(QString());
    switch (readiness->state) {
    case BuildReadiness::dirty:
        return dialogText(russian, u"Local changes will be uploaded first",
                          u"Локальные изменения будут загружены");
    case BuildReadiness::building:
        return dialogText(russian, u"This revision is building", u"Эта ревизия собирается");
    case BuildReadiness::built:
        return russian ? u"Ревизия "_qs + label + u" уже собрана"_qs
                       : u"Revision "_qs + label + u" is already built"_qs;
    case BuildReadiness::synced:
        return russian ? u"Ревизия "_qs + label + u" загружена"_qs
                       : u"Revision "_qs + label + u" is uploaded"_qs;
    case BuildReadiness::notLinked:
        break;
    }
    return {};
}

// The finished time in local time, to the second.
QString finishedText(const QDateTime& finished)
{
    // The pattern is fixed rather than taken from the locale, so both languages show the same
    // form, for example 2024-03-05 09:07:02 on a 24-hour clock.
    return finished.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs);
}

// Carries the dialog's inputs and nothing that changes; what changes lives in BuildsNativeState,
// which reaches the inputs through view().
class BuildsNativeView final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(BuildsNativeView)
    explicit BuildsNativeView(ProjectBuildsNativeInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const ProjectBuildsNativeInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    ProjectBuildsNativeInputs m_inputs;
};

// The working half of the dialog. It dereferences the operations, their session, the controller
// and the transfers without a test, so these have to exist for as long as the dialog is mounted.
class BuildsNativeState final : public tk::State<BuildsNativeView> {
public:
    void initState() override
    {
        // Read separately here because m_facts is not filled until the first build, and the
        // starting configuration is needed before that.
        const ProjectBuildsSync facts = sync();
        const ProjectBuildsServices& services = operations().services();
        // The host's choice wins if it offers one; the callback itself may be unset, which counts
        // as having no choice.
        m_configuration =
            services.selectedConfiguration ? services.selectedConfiguration() : std::nullopt;
        // Falls back to the first configuration of the manifest. With an empty manifest
        // m_configuration stays empty, and refreshReadiness and startBuild then return at once.
        if (!m_configuration && !facts.configurations.empty())
            m_configuration = facts.configurations.front().name;
        // The listener holds a raw pointer to this state, so the anchor is tested before setState
        // touches it. An empty setState is enough, because build reads the controller and the
        // transfers afresh.
        const auto rebuild = [this, alive = anchor()] {
            if (alive.mounted())
                setState();
        };
        // Both sources are needed: the controller reports builds, access and errors, while the
        // progress of downloads comes from the transfers alone.
        m_controllerChanges = controller().addListener(rebuild);
        m_transferChanges = transfers().addListener(rebuild);
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // Loading starts after the first frame instead of inside initState, so a change notice
        // sent as the load begins finds a view that is already built. The dialog may be gone by
        // then, hence the anchor.
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (alive.mounted())
                (void)loadThenRefresh(this, alive);
        });
        // A post-frame callback needs a frame to follow. Asking for one here keeps the first load
        // from waiting until something else happens to redraw the window.
        scheduler.scheduleFrame();
    }

    // Ends both subscriptions while the state still exists, since their listeners point back at
    // it.
    void dispose() override
    {
        m_controllerChanges.cancel();
        m_transferChanges.cancel();
    }

    // The language, the localised texts and the facts are refreshed before the children are made,
    // because header, body and footer read them from members rather than take them as arguments.
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        m_russian = isRussianEditor(context);
        m_localizations = &EditorLocalizations::of(context);
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const tk::Color line = colors.borderSoft;
        // One reading serves the whole pass, so the filter, the list and the configuration menu
        // agree with one another within a frame.
        m_facts = sync();
        // Gives the buttons and ink wells below a Material to draw on without painting a
        // background over the dialog's own frame.
        return tk::make<tk::Material>(
            {.type = tk::MaterialType::transparency,
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {header(colors),
                               tk::make<tk::Divider>({.space = 1, .thickness = 1, .color = line}),
                               tk::make<tk::Expanded>({.child = body(colors)}),
                               tk::make<tk::Divider>({.space = 1, .thickness = 1, .color = line}),
                               footer(context)}})});
    }

private:
    // These three accessors go through the view's inputs at each call, so no pointer to the
    // session, controller or transfers is kept in the state.
    ProjectBuildsOperations& operations() const { return *view().inputs().operations; }
    PlatformBuildsController& controller() const { return *operations().session()->controller(); }
    Transfers& transfers() const { return *operations().session()->transfers(); }
    // A host without a readSync callback gets a default-constructed answer, so callers need no
    // test of their own.
    ProjectBuildsSync sync() const
    {
        const ProjectBuildsServices& services = operations().services();
        return services.readSync ? services.readSync() : ProjectBuildsSync{};
    }
    // Uses the language found by the latest build. Before the first build m_russian is false and
    // the English text would come back.
    QString say(const char16_t* english, const char16_t* russian) const
    {
        return dialogText(m_russian, english, russian);
    }

    // Copies the matching builds in the controller's order. With the filter "Web", only builds
    // whose configurationName is exactly "Web" remain. The selection is not touched, so the
    // details of a build stay open even when the filter hides its row.
    std::vector<ProjectBuild> visibleBuilds() const
    {
        std::vector<ProjectBuild> shown;
        for (const ProjectBuild& build : controller().builds)
            if (!m_filter || build.configurationName == *m_filter)
                shown.push_back(build);
        return shown;
    }
    // Looks the build up by id in each pass, so the details follow status changes in the
    // controller's list. An id with no match gives nothing, and the new-build pane is shown until
    // the list holds that id.
    std::optional<ProjectBuild> selectedBuild() const
    {
        if (!m_selectedTaskId)
            return std::nullopt;
        for (const ProjectBuild& build : controller().builds)
            if (build.taskId == *m_selectedTaskId)
                return build;
        return std::nullopt;
    }

    // ---- Header and footer

    tk::ViewPtr header(const QuorlColors& colors)
    {
        std::vector<tk::ViewPtr> row{
            tk::make<tk::Icon>(
                {.icon = tk::IconData::lucide(kProjectBuildsIcon), .size = 18.0, .color = colors.success}),
            tk::make<tk::SizedBox>({.width = 10}),
            text(say(u"Project builds", u"Сборки проекта"),
                 tk::TextStyle{.color = colors.textPrimary, .fontSize = 16, .fontWeight = 600}),
            tk::make<tk::Spacer>({})};
        // With fewer than two configurations there is nothing to choose between, so the menu is
        // left out.
        if (m_facts.configurations.size() >= 2)
            row.push_back(filterMenu(colors));
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(16, 10),
             .child = tk::make<tk::SizedBox>(
                 {.height = 36, .child = tk::make<tk::Row>({.children = std::move(row)})})});
    }

    // Encodes the choice in the menu item's value and decodes it in onSelected; the two halves
    // have to be changed together.
    tk::ViewPtr filterMenu(const QuorlColors& colors)
    {
        const QString all = say(kAllConfigurations, kAllConfigurationsRu);
        // The names are copied out because the item builder runs when the menu opens, by which
        // time m_facts may have been replaced.
        std::vector<QString> names;
        for (const BuildConfiguration& configuration : m_facts.configurations)
            names.push_back(configuration.name);
        return tk::make<tk::PopupMenuButton>(
            {.key = keyed(u"builds-filter"_qs),
             .itemBuilder =
                 [all, names](tk::BuildContext&) {
                     std::vector<tk::PopupMenuItem> items{
                         {.value = Value(QString()),
                          .child = tk::make<tk::Text>({.data = all}),
                          .height = 36}};
                     // The "=" keeps a configuration with an empty name apart from the entry for
                     // all configurations: its value is "=" and not the empty string.
                     for (const QString& name : names)
                         items.push_back({.value = Value(u"="_qs + name),
                                          .child = tk::make<tk::Text>({.data = name}),
                                          .height = 36});
                     return items;
                 },
             .onSelected =
                 [this, alive = anchor()](const Value& chosen) {
                     if (!alive.mounted())
                         return;
                     // "" is every configuration; a name comes as "=" and the name.
                     const QString picked = chosen.toString();
                     // The mid(1) below drops the marker, so "=Web" filters by "Web". The function
                     // captures picked by reference and so relies on setState running it before it
                     // returns, as do the other setState calls here that capture locals this way.
                     setState([&] {
                         m_filter = picked.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(picked.mid(1));
                     });
                 },
             .child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::symmetric(8, 6),
                  .child = tk::make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {text(
                                        m_filter.value_or(all),
                                        tk::TextStyle{.color = colors.textPrimary, .fontSize = 13}),
                                    tk::make<tk::SizedBox>({.width = 4}),
                                    tk::make<tk::Icon>({.icon = tk::IconData::lucide(kChevronIcon),
                                                        .size = 14.0,
                                                        .color = colors.textMuted})}})}),
             .position = tk::PopupMenuPosition::under});
    }

    // "New build" appears while a build is selected. It clears the selection, and that alone
    // brings back the new-build pane, because body chooses the pane from m_selectedTaskId.
    tk::ViewPtr footer(tk::BuildContext& context)
    {
        // The close handler runs long after this method has returned, so it relies on the context
        // staying in place while the button is shown.
        tk::BuildContext* at = &context;
        std::vector<tk::ViewPtr> row;
        if (m_selectedTaskId)
            row.push_back(tk::make<tk::TextButton>(
                {.key = keyed(u"builds-new"_qs),
                 .onPressed = [this] { setState([this] { m_selectedTaskId.reset(); }); },
                 .child = iconLabel(kNewBuildIcon, say(u"New build", u"Новая сборка"))}));
        row.push_back(tk::make<tk::Spacer>({}));
        // Takes the focus when the dialog opens, so the keyboard starts on Close and not on an
        // action that sends something.
        row.push_back(tk::make<tk::TextButton>({.key = keyed(u"builds-close"_qs),
                                                .onPressed = [at] { closeDialogAt(*at); },
                                                .autofocus = true,
                                                .child = text(say(u"Close", u"Закрыть"))}));
        return tk::make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(16, 8),
                                      .child = tk::make<tk::Row>({.children = std::move(row)})});
    }

    // ---- Body

    tk::ViewPtr body(const QuorlColors& colors)
    {
        // Tested before anything else: without access neither the list nor the build form is made,
        // while header and footer stay as they are.
        if (controller().access != BuildsAccess::ok)
            return noAccessPane(colors);
        // Decides the right pane. The optional holds a copy, so the details are drawn from one
        // consistent build even though the controller's list belongs to the session.
        const std::optional<ProjectBuild> selected = selectedBuild();
        return tk::make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {
                 tk::make<tk::SizedBox>({.width = kListPaneWidth, .child = listPane(colors)}),
                 tk::make<tk::VerticalDivider>(
                     {.space = 1, .thickness = 1, .color = colors.borderSoft}),
                 tk::make<tk::Expanded>(
                     {.child = selected ? detailsPane(*selected, colors) : newBuildPane(colors)}),
             }});
    }

    // Shows the first state that applies: not linked, first load, error, no history on the server,
    // nothing to list, rows. The order matters, because several of these can hold together and the
    // later ones would give a misleading reason for an empty list.
    tk::ViewPtr listPane(const QuorlColors& colors)
    {
        const PlatformBuildsController& builds = controller();
        if (!m_facts.linked)
            return centredNote(say(u"Link the project to the cloud to build it",
                                   u"Привяжите проект к облаку, чтобы собирать"),
                               colors);
        // The spinner is for a load with nothing to show yet. During a reload the builds already
        // known stay on screen.
        if (builds.loading && builds.builds.empty())
            return tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})});
        // Comes before the test for an empty list, so a failed load is not presented as "No builds
        // yet". Retry calls the controller alone; its change notices redraw the pane.
        if (builds.error)
            return tk::make<tk::Center>(
                {.child = tk::make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .children = {
                          text(say(u"Could not load the builds", u"Не удалось загрузить сборки"),
                               tk::TextStyle{.color = colors.textMuted}),
                          tk::make<tk::SizedBox>({.height = 8}),
                          tk::make<tk::TextButton>(
                              {.key = keyed(u"builds-retry"_qs),
                               .onPressed = [this] { (void)controller().load(); },
                               .child = text(say(u"Retry", u"Повторить"))})}})});
        // Kept apart from the error case because it offers no Retry button.
        if (builds.historyUnavailable)
            return centredNote(say(u"Build history is not available on this server",
                                   u"История сборок недоступна на этом сервере"),
                               colors);
        std::vector<ProjectBuild> shown = visibleBuilds();
        if (shown.empty())
            return centredNote(say(u"No builds yet", u"Сборок пока нет"), colors);
        const tk::Color separator = colors.borderSoft;
        // The delegate makes rows after this method has returned, so it shares ownership of the
        // list. It is also a snapshot: the row count passed below and the indexes used with at()
        // belong to the same vector, whatever the controller does in between.
        auto rows = std::make_shared<std::vector<ProjectBuild>>(std::move(shown));
        return tk::make<tk::ListView>(
            {.delegate = tk::SliverChildDelegate::separated(
                 [this, rows](tk::BuildContext& inner, int index) {
                     return buildRow(inner, rows->at(std::size_t(index)));
                 },
                 [separator](tk::BuildContext&, int) {
                     return tk::make<tk::Divider>({.space = 1, .thickness = 1, .color = separator});
                 },
                 int(rows->size()))});
    }

    // Takes its colours from the row's own context, since the list calls it later than build.
    tk::ViewPtr buildRow(tk::BuildContext& context, const ProjectBuild& build)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Compares an optional with a plain id: with nothing selected it equals no id, so no row
        // is highlighted.
        const bool selected = m_selectedTaskId == build.taskId;
        // The second line falls back to the task id when a build has no revision, so it is still
        // possible to tell such rows apart.
        const QString second =
            build.revision ? say(u"Revision ", u"Ревизия ") + build.revisionText() : build.taskId;
        // The tap handler keeps its own copy of the id, because the build is passed in by
        // reference and the handler runs later.
        const QString taskId = build.taskId;
        // The selection colour sits on a Material under the ink well, so the ink is drawn over it.
        // Rows that are not selected use a fully transparent colour and show the dialog's
        // background.
        return tk::
            make<tk::Material>(
                {.type = tk::MaterialType::canvas,
                 .color = selected ? colors.backgroundElevated : tk::Color(0x00000000),
                 .child =
                     tk::make<tk::InkWell>(
                         {.key = keyed(u"builds-row:"_qs + build.taskId),
                          .child =
                              tk::make<tk::Padding>(
                                  {.padding = tk::EdgeInsets::symmetric(14, 10),
                                   .child =
                                       tk::make<tk::Row>(
                                           {.children =
                                                {
                                                    tk::make<tk::Icon>(
                                                        {.icon = tk::IconData::lucide(
                                                             statusIcon(build.status)),
                                                         .size =
                                                             16.0,
                                                         .color = statusColor(build.status, colors)}),
                                                    tk::make<tk::SizedBox>({.width = 10}),
                                                    tk::make<
                                                        tk::Expanded>({.child =
                                                                           tk::make<
                                                                               tk::Column>({.crossAxisAlignment =
                                                                                                tk::CrossAxisAlignment::start,
                                                                                            .children = {tk::make<tk::Text>({.data =
                                                                                                                                 titleOf(build, m_russian),
                                                                                                                             .style = tk::TextStyle{.color = colors
                                                                                                                                                                 .textPrimary,
                                                                                                                                                    .fontSize = 13},
                                                                                                                             .overflow = tk::TextOverflow::ellipsis,
                                                                                                                             .maxLines = 1}),
                                                                                                         text(second, tk::TextStyle{.color = colors
                                                                                                                                                 .textMuted,
                                                                                                                                    .fontSize = 11})}})}),
                                                }})}),
                          .onTap = [this, taskId] { setState([&] { m_selectedTaskId = taskId; }); },
                          .containedInkWell = true,
                          .highlightShape = tk::InkShape::Kind::rectangle})});
    }

    // Builds the column from top to bottom, adding a line only when its value exists. The title,
    // the status chip and the task id are present for every build.
    tk::ViewPtr detailsPane(const ProjectBuild& build, const QuorlColors& colors)
    {
        // One colour serves twice: at full strength for the status words and at 15 percent opacity
        // for the chip behind them.
        const tk::Color chip = statusColor(build.status, colors);
        const tk::TextStyle mono{
            .color = colors.textSecondary, .fontFamily = u"monospace"_qs, .fontSize = 12};
        std::vector<tk::ViewPtr> lines{
            text(titleOf(build, m_russian),
                 tk::TextStyle{.color = colors.textPrimary, .fontSize = 16, .fontWeight = 600}),
            tk::make<tk::SizedBox>({.height = 10}),
            tk::make<tk::Align>(
                {.alignment = tk::Alignment{-1, 0},
                 .child = tk::make<tk::Container>(
                     {.key = keyed(u"builds-status"_qs),
                      .padding = tk::EdgeInsets::symmetric(8, 3),
                      .decoration = std::make_shared<tk::BoxDecoration>(
                          tk::BoxDecoration::Props{.color = chip.withOpacity(0.15),
                                                   .borderRadius = tk::BorderRadius::circular(4)}),
                      .child =
                          text(statusLabel(build.status, m_russian),
                               tk::TextStyle{.color = chip, .fontSize = 12, .fontWeight = 600})})}),
            tk::make<tk::SizedBox>({.height = 12})};
        if (build.revision)
            lines.push_back(text(say(u"Revision ", u"Ревизия ") + build.revisionText(), mono));
        lines.push_back(text(build.taskId, mono));
        if (build.finishedAt)
            lines.push_back(text(finishedText(*build.finishedAt), mono));
        // Collects the parts that have text and joins them, so a missing or empty one leaves no
        // stray dash. Code "E7" with message "No profile" gives "E7 — No profile"; the message
        // alone gives "No profile".
        QStringList failure;
        for (const std::optional<QString>& part : {build.errorCode, build.errorMessage})
            if (part && !part->isEmpty())
                failure << *part;
        if (!failure.isEmpty()) {
            lines.push_back(tk::make<tk::SizedBox>({.height = 10}));
            lines.push_back(text(failure.join(u" — "_qs), tk::TextStyle{.color = colors.warning}));
        }
        // Pushes the result to the bottom of the pane. It needs a column of limited height, which
        // the stretched row in body provides; inside a scroll view there would be no spare height
        // to share out.
        lines.push_back(tk::make<tk::Spacer>({}));
        // An artifact decides first, whatever the status. A succeeded build without one was
        // delivered in another way, so its target picks the wording. Builds that are queued,
        // running or failed and have no artifact show nothing here.
        if (build.hasArtifact())
            lines.push_back(tk::make<tk::Align>(
                {.alignment = tk::Alignment{-1, 0}, .child = downloadControl(build, colors)}));
        else if (build.status == ProjectBuildStatus::succeeded)
            lines.push_back(
                text(build.target == u"app_content"
                         ? say(u"Sent to installed apps", u"Отправлено в установленные приложения")
                         : say(u"Published as a site", u"Опубликовано как сайт"),
                     tk::TextStyle{.color = colors.success}));
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::all(20),
             .child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(lines)})});
    }

    // Takes one of three forms from the transfer recorded for the task: a download button when
    // there is none, a retry button when it failed, and a progress column in any other phase. The
    // key is the same in all three.
    tk::ViewPtr downloadControl(const ProjectBuild& build, const QuorlColors& colors)
    {
        const QString label = say(u"Download artifact", u"Скачать артефакт");
        // Uses constFind so that looking for a transfer does not add an empty entry to the shared
        // map, as indexing a mutable Qt map would.
        const auto found = transfers().byTask.constFind(build.taskId);
        const tk::KeyPtr key = keyed(u"builds-download:"_qs + build.taskId);
        if (found == transfers().byTask.constEnd() || found->phase == TransferPhase::failed) {
            const bool failed = found != transfers().byTask.constEnd();
            std::function<void()> press;
            // While a download started from this dialog is running, other first-time download
            // buttons get no handler and are therefore disabled. A failed transfer keeps its
            // Retry. The handler copies the build, because the argument is a reference.
            if (failed || !m_downloading)
                press = [this, build] { (void)download(this, anchor(), build); };
            return tk::make<tk::FilledButton>(
                {.key = key,
                 .onPressed = std::move(press),
                 .child = iconLabel(failed ? kRetryIcon : kDownloadIcon, label)});
        }
        // A missing or zero total gives no fraction, which avoids a division by zero and leaves
        // the bar without a value. The result is capped at 1 in case more bytes arrive than were
        // announced: 3 of 4 bytes give 0.75, and 5 of 4 give 1.0.
        const std::optional<double> fraction =
            found->totalBytes && *found->totalBytes >= 1
                ? std::optional<double>(
                      std::min(1.0, double(found->bytesDone) / double(*found->totalBytes)))
                : std::nullopt;
        // Rounds to the nearest whole percent, so 0.75 reads "75%" and 0.996 already reads "100%"
        // before the last bytes arrive. Without a fraction the button's label is shown instead.
        const QString shown =
            fraction ? QString::number(std::llround(*fraction * 100)) + u"%"_qs : label;
        return tk::make<tk::SizedBox>(
            {.key = key,
             .width = kProgressColumnWidth,
             .child = tk::make<tk::Column>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {tk::make<tk::Center>(
                                   {.child = text(shown, tk::TextStyle{.color = colors.textMuted,
                                                                       .fontSize = 12})}),
                               tk::make<tk::SizedBox>({.height = 6}),
                               tk::make<tk::LinearProgressIndicator>(
                                   {.value = fraction, .minHeight = 3.0})}})});
    }

    // Puts everything that can grow into a scrolling upper part and keeps the actions, the
    // publishing note and the last error below it.
    tk::ViewPtr newBuildPane(const QuorlColors& colors)
    {
        // An unlinked project has nothing to configure or build yet, so linking is the one action
        // offered, and the code below can assume a linked project.
        if (!m_facts.linked)
            return tk::make<tk::Center>(
                {.child = tk::make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .children = {
                          text(say(u"Link the project to the cloud to build it",
                                   u"Привяжите проект к облаку, чтобы собирать"),
                               tk::TextStyle{.color = colors.textMuted}),
                          tk::make<tk::SizedBox>({.height = 12}),
                          tk::make<tk::FilledButton>(
                              {.key = keyed(u"builds-link"_qs),
                               .onPressed = [this] { (void)link(this, anchor()); },
                               .child = text(say(u"Link project", u"Привязать проект"))})}})});
        std::vector<tk::ViewPtr> top{text(say(u"Configuration", u"Конфигурация"),
                                          tk::TextStyle{.color = colors.textMuted, .fontSize = 12}),
                                     tk::make<tk::SizedBox>({.height = 4}),
                                     configurationChoice(colors)};
        // The facts decide whether the offer is made. They are read again at each build, so the
        // button goes away once the host reports that no such configuration can be added.
        if (m_facts.canAddStoreConfiguration)
            top.push_back(tk::make<tk::Align>(
                {.alignment = tk::Alignment{-1, 0},
                 .child = tk::make<tk::TextButton>(
                     {.key = keyed(u"builds-add-store"_qs),
                      .onPressed = [this] { (void)addStoreConfiguration(this, anchor()); },
                      .child = text(
                          say(u"Add a Google Play build", u"Добавить сборку для Google Play"))})}));
        // The note stays for as long as the dialog is open, because nothing resets the name. It
        // tells the user that an upload has to come before the new configuration can be built.
        if (m_storeConfigurationAdded)
            top.push_back(text(m_russian ? u"Добавлена «"_qs + *m_storeConfigurationAdded +
                                               u"» — загрузите проект, и её можно будет собрать"_qs
                                         : u"Added \""_qs + *m_storeConfigurationAdded +
                                               u"\" — upload the project, then it can be built"_qs,
                               tk::TextStyle{.color = colors.textSecondary, .fontSize = 12}));
        top.push_back(tk::make<tk::SizedBox>({.height = 10}));
        // Present even when the line is empty, so the keyed widget can be found before the first
        // readiness answer.
        top.push_back(tk::make<tk::Text>({.key = keyed(u"builds-readiness"_qs),
                                          .data = readinessLine(m_readiness, m_russian),
                                          .style = tk::TextStyle{.color = colors.textSecondary}}));
        // The temporary vector lives until the loop ends, so its views can be moved out one by
        // one.
        for (tk::ViewPtr& item : checklist(colors))
            top.push_back(std::move(item));

        // Expanded gives the scroll view the height that remains after the fixed parts, so a long
        // checklist scrolls and does not push the build button out of the dialog.
        std::vector<tk::ViewPtr> pane{
            tk::make<tk::Expanded>({.child = tk::make<tk::SingleChildScrollView>(
                                        {.child = tk::make<tk::Column>(
                                             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                              .children = std::move(top)})})}),
            tk::make<tk::SizedBox>({.height = 12}), primaryAction(colors)};
        // Whether the option appears is up to the controller; whether the button can be pressed
        // depends on busy and on the consents. Unlike a build, it does not wait for a readiness
        // answer or use the chosen configuration.
        if (controller().canPublishContent()) {
            pane.push_back(tk::make<tk::SizedBox>({.height = 16}));
            pane.push_back(tk::make<tk::Align>(
                {.alignment = tk::Alignment{-1, 0},
                 .child = tk::make<tk::OutlinedButton>(
                     {.key = keyed(u"builds-publish"_qs),
                      .onPressed = !controller().busy && canPublish()
                                       ? std::function<void()>(
                                             [this] { (void)publishContent(this, anchor()); })
                                       : nullptr,
                      .child = text(say(u"Publish update", u"Опубликовать обновление"))})}));
            pane.push_back(tk::make<tk::SizedBox>({.height = 4}));
            pane.push_back(text(say(u"Sends this revision to apps that are already installed — no "
                                    u"new build, no store review.",
                                    u"Отправляет эту ревизию в уже установленные приложения — без "
                                    u"новой сборки и без проверки в сторе."),
                                tk::TextStyle{.color = colors.textMuted, .fontSize = 12}));
        }
        // Shows the copy kept by settleAfter and not the controller's current error, so the
        // message stays under the actions until the next start or publication settles.
        if (m_actionError) {
            pane.push_back(tk::make<tk::SizedBox>({.height = 12}));
            pane.push_back(text(say(u"It could not be sent", u"Отправить не удалось"),
                                tk::TextStyle{.color = colors.warning, .fontWeight = 600}));
            pane.push_back(
                text(*m_actionError, tk::TextStyle{.color = colors.textSecondary, .fontSize = 12}));
        }
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::all(20),
             .child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                            .children = std::move(pane)})});
    }

    // Lists the manifest's configurations by readable label but uses the bare name as the value,
    // which is what the controller is given later.
    tk::ViewPtr configurationChoice(const QuorlColors& colors)
    {
        std::vector<tk::DropdownMenuItem> items;
        // Records whether the chosen name is among the items. It may not be: the host can suggest
        // a name the manifest lacks, and the manifest may change while the dialog is open. The
        // menu then gets no value, since a value must match an item.
        bool present = false;
        for (const BuildConfiguration& configuration : m_facts.configurations) {
            present = present || configuration.name == m_configuration;
            items.push_back(
                {.value = Value(configuration.name),
                 .child = tk::make<tk::Text>({.data = configurationChoiceLabel(configuration)})});
        }
        return tk::make<tk::DropdownButton>(
            {.key = keyed(u"builds-configuration"_qs),
             .items = std::move(items),
             .value = present ? std::optional<Value>(Value(*m_configuration)) : std::nullopt,
             .onChanged =
                 [this, alive = anchor()](const Value& chosen) {
                     if (!alive.mounted())
                         return;
                     // Set before readiness is asked, because refreshReadiness takes the
                     // configuration from the member.
                     setState([&] { m_configuration = chosen.toString(); });
                     (void)refreshReadiness(this, alive);
                 },
             .itemHeight = 36,
             .isExpanded = true,
             .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13}});
    }

    // Returns the heading and one group per check, or nothing at all, so no heading stands over an
    // empty list.
    std::vector<tk::ViewPtr> checklist(const QuorlColors& colors)
    {
        std::vector<tk::ViewPtr> items;
        if (m_checklist.checks.empty())
            return items;
        items.push_back(tk::make<tk::SizedBox>({.height = 14}));
        items.push_back(text(say(u"Before building", u"Перед сборкой"),
                             tk::TextStyle{.color = colors.textPrimary, .fontWeight = 600}));
        for (const PrePublishCheck& check : m_checklist.checks) {
            // Copied for the checkbox handler, which outlives both the loop variable and the
            // checklist it refers to.
            const QString id = check.id;
            items.push_back(tk::make<tk::SizedBox>({.height = 8}));
            items.push_back(text(check.title, tk::TextStyle{.color = colors.warning}));
            items.push_back(
                text(check.detail, tk::TextStyle{.color = colors.textSecondary, .fontSize = 12}));
            items.push_back(tk::make<tk::Row>(
                {.children = {tk::make<tk::Checkbox>({.key = keyed(u"builds-consent:"_qs + id),
                                                      .value = m_checklist.isConsented(check),
                                                      .onChanged =
                                                          [this, id](std::optional<bool> value) {
                                                              // withConsent returns a new checklist that replaces
                                                              // the old one, and the rebuild then works out again
                                                              // which buttons are enabled. A checkbox value that
                                                              // is absent counts as not agreed.
                                                              setState([&] {
                                                                  m_checklist = withConsent(
                                                                      m_checklist, id,
                                                                      value.value_or(false));
                                                              });
                                                          }}),
                              text(say(u"I understand", u"Понимаю"),
                                   tk::TextStyle{.color = colors.textPrimary, .fontSize = 13})}}));
        }
        return items;
    }

    // Gates starting a build as well as publishing. A check that does not need consent does not
    // block, and an empty checklist passes because all_of is true for an empty range. One required
    // box left unticked is enough to give false.
    bool canPublish() const
    {
        return std::all_of(m_checklist.checks.begin(), m_checklist.checks.end(),
                           [this](const PrePublishCheck& check) {
                               return !check.needsConsent || m_checklist.isConsented(check);
                           });
    }

    // Has two shapes: for a revision that is already built, its result beside a quiet "Build
    // again"; otherwise one filled button whose label follows the readiness state.
    tk::ViewPtr primaryAction(const QuorlColors& colors)
    {
        const bool busy = controller().busy;
        // The anchor is taken when the button is pressed, so it stands for the state as mounted at
        // that moment.
        const auto start = [this] { (void)startBuild(this, anchor()); };
        if (m_readiness && m_readiness->state == BuildReadiness::built) {
            // The answer may come without its build, so both the build and its artifact are tested
            // before a download is offered; otherwise the text says the result was published as a
            // site.
            const std::optional<ProjectBuild>& built = m_readiness->build;
            tk::ViewPtr done = built && built->hasArtifact()
                                   ? downloadControl(*built, colors)
                                   : text(say(u"Published as a site", u"Опубликовано как сайт"),
                                          tk::TextStyle{.color = colors.success});
            return tk::make<tk::Row>(
                {.children = {std::move(done), tk::make<tk::Spacer>({}),
                              tk::make<tk::TextButton>(
                                  {.key = keyed(u"builds-start"_qs),
                                   .onPressed = busy ? nullptr : std::function<void()>(start),
                                   .child = text(say(u"Build again", u"Собрать заново"))})}});
        }
        // The tests run in order, so dirty and building win over the count of attempts. A synced
        // revision with 0 attempts reads "Build" and with 2 attempts "Build again". Before the
        // first answer it reads "Build", though the button is still disabled.
        QString label;
        if (m_readiness && m_readiness->state == BuildReadiness::dirty)
            label = say(u"Upload and build", u"Загрузить и собрать");
        else if (m_readiness && m_readiness->state == BuildReadiness::building)
            label = say(u"This revision is building", u"Эта ревизия собирается");
        else if (!m_readiness || m_readiness->attempts < 1)
            label = say(u"Build", u"Собрать");
        else
            label = say(u"Build again", u"Собрать заново");
        // Requires an answer to exist, so nothing can be started between opening the dialog and
        // the first reply, nor a second time for a revision that is still building.
        const bool enabled =
            !busy && m_readiness && m_readiness->state != BuildReadiness::building && canPublish();
        // While the controller is busy a small spinner takes the place of the label. The key stays
        // the same, so it is still the same button.
        return tk::make<tk::Align>(
            {.alignment = tk::Alignment{1, 0},
             .child = tk::make<tk::FilledButton>(
                 {.key = keyed(u"builds-start"_qs),
                  .onPressed = enabled ? std::function<void()>(start) : nullptr,
                  .child = busy ? tk::make<tk::SizedBox>(
                                      {.width = 16,
                                       .height = 16,
                                       .child = tk::make<tk::CircularProgressIndicator>(
                                           {.strokeWidth = 2.0})})
                                : text(label)})});
    }

    // Explains in words when the account is the obstacle, and offers the plans button when a
    // subscription or a limit is.
    tk::ViewPtr noAccessPane(const QuorlColors& colors)
    {
        const BuildsAccess access = controller().access;
        QString message;
        switch (access) {
        case BuildsAccess::signedOut:
            message = say(u"Sign in to build or publish this project",
                          u"Войдите, чтобы собирать и публиковать этот проект");
            break;
        case BuildsAccess::forbidden:
            message = say(u"This project belongs to another account. Switch accounts to build or "
                          u"publish it.",
                          u"Проект принадлежит другому аккаунту. Смените аккаунт, чтобы собирать и "
                          u"публиковать.");
            break;
        // These cases add no text of their own: the first two get the button below, and ok does
        // not reach this pane because body tests for it. Naming them keeps the switch complete
        // without a default.
        case BuildsAccess::subscriptionRequired:
        case BuildsAccess::publicationLimitReached:
        case BuildsAccess::ok:
            break;
        }
        std::vector<tk::ViewPtr> column{
            tk::make<tk::Icon>({.icon = tk::IconData::lucide(kNoAccessIcon),
                                .size = 32.0,
                                .color = colors.textMuted}),
            tk::make<tk::SizedBox>({.height = 12})};
        if (!message.isEmpty())
            column.push_back(
                tk::make<tk::Text>({.data = message,
                                    .style = tk::TextStyle{.color = colors.textPrimary},
                                    .textAlign = tk::TextAlign::center}));
        if (access == BuildsAccess::subscriptionRequired ||
            access == BuildsAccess::publicationLimitReached) {
            // Used just once, to close the dialog, and not after that.
            tk::BuildContext* at = &context();
            column.push_back(
                tk::make<tk::TextButton>({.key = keyed(u"builds-plans"_qs),
                                          .onPressed =
                                              [at, plans = view().inputs().plans] {
                                                  // The dialog closes first and the plans open after
                                                  // it. The callback is held by copy in the handler,
                                                  // because closing may take the view and its inputs
                                                  // away.
                                                  closeDialogAt(*at);
                                                  if (plans)
                                                      plans();
                                              },
                                          .child = text(say(u"Open plans", u"Открыть тарифы"))}));
        }
        return tk::make<tk::Center>(
            {.child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(24),
                  .child = tk::make<tk::Column>(
                      {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(column)})})});
    }

    // ---- Operations (each checks that the dialog is still shown before it changes it)

    static Task<> loadThenRefresh(BuildsNativeState* self, tk::StateAnchor alive)
    {
        // Readiness is asked for only after the load has ended, and not at all if the dialog
        // closed in the meantime.
        auto loading = self->controller().load();
        co_await std::move(loading);
        // After a wait the state may be gone, and self would then point at nothing. The anchor is
        // a copy held by the coroutine, so it can be asked without touching self. The same test
        // follows the waits in the operations below.
        if (!alive.mounted())
            co_return;
        auto refreshing = refreshReadiness(self, alive);
        co_await std::move(refreshing);
    }

    static Task<> refreshReadiness(BuildsNativeState* self, tk::StateAnchor alive)
    {
        // Asks the controller about the chosen configuration and rebuilds the checklist from the
        // answer's surroundings. Without a configuration there is nothing to ask, and the previous
        // answer stays as it is.
        if (!self->m_configuration)
            co_return;
        auto asking = self->controller().readinessFor(*self->m_configuration);
        ProjectBuildReadiness readiness = co_await std::move(asking);
        if (!alive.mounted())
            co_return;
        const ProjectBuildsServices& services = self->operations().services();
        // Taken from the latest build of the view. If there was none, the callback below returns
        // the bare causes in place of the full sentence.
        const EditorLocalizations* texts = self->m_localizations;
        const ProjectBuildsTexts checkTexts{
            .russian = self->m_russian,
            .runtimeRiseDetail = [texts](const QString& version, const QString& causes) {
                return texts ? texts->prePublishRuntimeRiseDetail(version, causes) : causes;
            }};
        // Checks are gathered in two groups, the runtime ones first and the custom domains after
        // them, and the dialog lists them in that order. A host without the runtimeStamp service
        // passes an empty stamp.
        std::vector<PrePublishCheck> checks = runtimeRiseChecksFor(
            services.runtimeStamp ? services.runtimeStamp() : std::nullopt, checkTexts);
        const QStringList domains =
            services.customDomains ? services.customDomains() : QStringList();
        // Reads the configurations again here, after the wait, so the domain checks go by the
        // manifest as it is now and not as it was at the last build.
        for (PrePublishCheck& check :
             domainChecksFor(domains, self->sync().configurations, self->m_russian))
            checks.push_back(std::move(check));
        // Readiness and checklist change in one step, so no frame pairs the new state with the old
        // checks. replacingChecks is given the old checklist too, and not just the new checks.
        self->setState([&] {
            self->m_readiness = std::move(readiness);
            self->m_checklist = replacingChecks(self->m_checklist, std::move(checks));
        });
    }

    // After a start or a publication: the failure under the actions, or the new build's details.
    static Task<> settleAfter(BuildsNativeState* self, tk::StateAnchor alive,
                              std::optional<ProjectBuild> build)
    {
        // This test also serves startBuild and publishContent, which come here straight from their
        // own wait without looking at self.
        if (!alive.mounted())
            co_return;
        // A build means success: the old error is cleared and the build selected, which switches
        // the right pane to its details. Without one the controller's error is copied, and the
        // selection stays as it was.
        self->setState([&] {
            self->m_actionError = build ? std::nullopt : self->controller().error;
            if (build)
                self->m_selectedTaskId = build->taskId;
        });
        // What was just sent may have changed the revision's state, for example from dirty to
        // building, so the earlier answer can no longer be relied on.
        auto refreshing = refreshReadiness(self, alive);
        co_await std::move(refreshing);
    }

    static Task<> startBuild(BuildsNativeState* self, tk::StateAnchor alive)
    {
        // The optional is dereferenced below, and a manifest without configurations leaves it
        // empty.
        if (!self->m_configuration)
            co_return;
        auto starting = self->controller().start(*self->m_configuration);
        // An empty result is how the controller reports that nothing was started; settleAfter then
        // looks up the reason.
        std::optional<ProjectBuild> build = co_await std::move(starting);
        // No anchor test is needed before this call, since self is merely handed on and
        // settleAfter tests first.
        auto settling = settleAfter(self, alive, std::move(build));
        co_await std::move(settling);
    }

    static Task<> publishContent(BuildsNativeState* self, tk::StateAnchor alive)
    {
        // Takes no configuration, because an update is sent for the project and not for one kind
        // of build.
        auto publishing = self->controller().publishContent();
        std::optional<ProjectBuild> build = co_await std::move(publishing);
        auto settling = settleAfter(self, alive, std::move(build));
        co_await std::move(settling);
    }

    static Task<> addStoreConfiguration(BuildsNativeState* self, tk::StateAnchor alive)
    {
        const ProjectBuildsServices& services = self->operations().services();
        // The service is optional, and calling an empty std::function would throw.
        if (!services.addStoreConfiguration)
            co_return;
        auto adding = services.addStoreConfiguration();
        const std::optional<QString> name = co_await std::move(adding);
        // No name means that nothing was added, so the selection and the note stay unchanged.
        if (!name || !alive.mounted())
            co_return;
        // Selects the new configuration at once. The menu shows it as soon as the facts list it,
        // because configurationChoice leaves out a value it cannot find.
        self->setState([&] {
            self->m_storeConfigurationAdded = name;
            self->m_configuration = name;
        });
        auto refreshing = refreshReadiness(self, alive);
        co_await std::move(refreshing);
    }

    static Task<> link(BuildsNativeState* self, tk::StateAnchor alive)
    {
        // Copied rather than referenced: if the callback is a coroutine lambda, its captures live
        // in the function object, which therefore has to last until the wait below is over.
        const auto opener = self->view().inputs().link;
        if (!opener)
            co_return;
        auto linking = opener(self->context());
        co_await std::move(linking);
        if (!alive.mounted())
            co_return;
        // Runs however the link dialog ended. If the project is now linked, the list and the
        // readiness line fill in without reopening the window.
        auto loading = self->controller().load();
        co_await std::move(loading);
        if (!alive.mounted())
            co_return;
        auto refreshing = refreshReadiness(self, alive);
        co_await std::move(refreshing);
    }

    static Task<> download(BuildsNativeState* self, tk::StateAnchor alive, ProjectBuild build)
    {
        // Copied before the wait, because the failure message may be needed after the state has
        // gone.
        const bool russian = self->m_russian;
        // The operations outlive the dialog: the download goes on when it closes.
        const std::shared_ptr<ProjectBuildsOperations> operations =
            self->view().inputs().operations;
        // Set before the transfer begins, so the buttons of other builds are disabled from the
        // next frame on.
        self->setState([self] { self->m_downloading = true; });
        auto saving = operations->download(build.taskId);
        const ArtifactDownload outcome = co_await std::move(saving);
        // Deliberately outside the mounted test: a failure is reported even when the dialog has
        // closed. The toast is therefore placed through the window's context and is skipped when
        // there is none.
        if (outcome == ArtifactDownload::failed)
            if (tk::BuildContext* place = QuorlToast::windowContext())
                QuorlToast::show(*place, dialogText(russian, u"Could not download the artifact",
                                                    u"Не удалось скачать артефакт"));
        // Only the flag belongs to the dialog, so it is the one thing that depends on the dialog
        // still being there.
        if (alive.mounted())
            self->setState([self] { self->m_downloading = false; });
    }

    // Empty means the new-build pane. An id is kept and not a build, so the details come from the
    // controller's current list.
    std::optional<QString> m_selectedTaskId;
    // The exact configuration name to show in the list; empty shows builds of every configuration.
    std::optional<QString> m_filter;
    // Name of the store configuration added in this dialog, kept for the note alone.
    std::optional<QString> m_storeConfigurationAdded;
    // The name used for readiness and for starting a build. It can name something the manifest
    // does not list, so configurationChoice tests it before showing it.
    std::optional<QString> m_configuration;
    // Empty until the first answer arrives, which keeps the build button disabled.
    std::optional<ProjectBuildReadiness> m_readiness;
    // Holds the checks together with the consents given. Checkboxes change the consents, and
    // refreshReadiness replaces the checks.
    PrePublishChecklist m_checklist;
    // True while a download started from this dialog is awaited. The progress shown comes from the
    // transfers and not from this flag.
    bool m_downloading = false;
    // The failure of the last start or publication, held apart from the controller's own error,
    // which drives the list pane.
    std::optional<QString> m_actionError;
    // Read at every build: the manifest may change while the dialog is shown.
    ProjectBuildsSync m_facts;
    // Set by build and read by say and the operations, which have no context at hand to ask.
    bool m_russian = false;
    // The opener's texts, which outlive the dialog.
    const EditorLocalizations* m_localizations = nullptr;
    // Both listeners point at this state, so they are cancelled in dispose and not left to the
    // destructor.
    Subscription m_controllerChanges;
    Subscription m_transferChanges;
};

// Defined down here because make_unique needs the complete BuildsNativeState, which in turn needs
// BuildsNativeView.
std::unique_ptr<tk::StateBase> BuildsNativeView::createState() const
{
    return std::make_unique<BuildsNativeState>();
}

} // namespace

// Makes the menu label from name, target and artifact. "Store" for android with artifact "aab"
// reads "Store · android · aab"; without an artifact it ends in "apk".
QString configurationChoiceLabel(const BuildConfiguration& configuration)
{
    QString artifact;
    // An artifact that is present but empty counts as missing, so the label does not end in a bare
    // separator. A target outside the known four is repeated as its own artifact: "linux · linux".
    if (configuration.artifact && !configuration.artifact->isEmpty())
        artifact = *configuration.artifact;
    else if (configuration.target == u"android")
        artifact = u"apk"_qs;
    else if (configuration.target == u"ios")
        artifact = u"ipa"_qs;
    else if (configuration.target == u"macos")
        artifact = u"dmg"_qs;
    else if (configuration.target == u"web")
        artifact = u"site"_qs;
    else
        artifact = configuration.target;
    return configuration.name + u" · "_qs + configuration.target + u" · "_qs + artifact;
}

// The single way in from outside. The inputs move into the view; their operations must be set,
// because the state uses them as soon as it is initialised.
tk::ViewPtr projectBuildsNativeDialog(ProjectBuildsNativeInputs inputs)
{
    return std::make_shared<BuildsNativeView>(std::move(inputs));
}

} // namespace quorl
