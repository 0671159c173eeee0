/*
 * Publishes what the studio header shows from services handed to the builder plus two values
 * looked up in the surrounding scopes, the mode and the texts. The builder keeps one shared,
 * constant bundle of services and passes it to each view it builds; the state subscribes to the
 * bundle's notifiers and reads the current values when it publishes. The action texts put into the
 * rows and outputs come back separately, through a free function that lets a fixed set of them
 * pass.
 */
#include "editor_builders/editor_header_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_builders/services/editor_scopes.h"
#include "editor_builders/services/project_source.h"

#include "editor_core/platform_toolbar.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "project/build_configuration.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

namespace {

class EditorHeaderView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<const EditorHeaderServices> services{};
    };
    TK_VIEW_CLASS(EditorHeaderView)
    explicit EditorHeaderView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EditorHeaderState final : public EditorDataState<EditorHeaderView> {
    // Dereferenced without a check: the builder fills the pointer in its constructor, and a view
    // made in another way must set it too.
    const EditorHeaderServices& services() const { return *view().props().services; }

    // Each notifier is optional and skipped when absent. A value that publish reads without a
    // notifier here would stay stale until something else causes a publication.
    void watchServices(EditorWatches& watches) override
    {
        if (services().project) {
            watches.add(services().project->manifestChanges());
            // The selected configuration decides the kind, the target, the export action and the
            // builds button, so a new selection has to republish.
            watches.add(services().project->selectionChanges());
        }
        if (services().saveStatus)
            watches.add(*services().saveStatus);
        if (services().syncState)
            watches.add(*services().syncState);
    }
    bool servicesDiffer(const EditorHeaderView& old) const override
    {
        // Compares the pointers, not the contents. Views from one builder share one bundle and so
        // count as equal; only a view with another bundle differs.
        return old.props().services != view().props().services;
    }
    bool lookUpScoped(tk::BuildContext& context) override
    {
        // Both scoped values are stored here for publish and actionRows, which have no build
        // context of their own.
        m_mode = StudioScope::of(context);
        const auto* texts = context.dependOn<EditorLocalizationsScope>();
        // Points into the scope's texts without owning them, so it is replaced on every lookup and
        // becomes null when there is no localization scope.
        m_texts = texts ? &texts->texts() : nullptr;
        return false;
    }

    void publish(EditorDataWriter& out) override
    {
        const EditorProjectSource* project = services().project.get();
        // Null without a project and possibly null with one, so everything derived from it below
        // needs a fallback.
        const BuildConfiguration* configuration =
            project ? project->selectedConfiguration() : nullptr;
        const QString kind = configuration ? configuration->kind : QString();
        // Built once so that "actions" and "count" describe the same list.
        const ValueList actions = actionRows();
        out.write(u"projectName",
                  Value(project ? project->projectName().value_or(QString()) : QString()));
        out.write(u"kind", Value(kind));
        out.write(u"target", Value(configuration ? configuration->target : QString()));
        out.write(u"revision",
                  Value(services().revisionLabel ? services().revisionLabel() : QString()));
        // Without a getter the document counts as "idle", one of the names the getter itself may
        // give.
        out.write(u"saveState", Value(services().saveState ? services().saveState() : u"idle"_qs));
        out.write(u"mode", Value(m_mode.value_or(QString())));
        out.write(u"actions", editorList(actions));
        out.write(u"backAction", Value(u"navigate:/home"_qs));
        out.write(u"shareAction", Value(u""_qs));
        // Needs a studio mode as well as a configuration that offers the export; the configuration
        // passed to the check may be null. The text is one that handleEditorHeaderAction accepts.
        out.write(u"exportAction",
                  Value(m_mode && offersHeaderExport(configuration) ? u"studio:export"_qs
                                                                    : QString()));
        // Four with the builds button, three without it, and zero when the mode or the texts are
        // missing.
        out.write(u"count", Value(std::int64_t(actions.size())));
    }

    ValueList actionRows() const
    {
        // Both are needed: the mode shows that the element stands inside a studio, and the texts
        // choose the language of the tooltips.
        if (!m_mode || !m_texts)
            return {};
        const bool russian = m_texts->isRussian();
        // The arguments must be null-terminated literals, because fromUtf16 is called without a
        // length. All rows get the same "enabled" and "active" values.
        const auto row = [](const char16_t* id, const char16_t* icon, const char16_t* tooltip,
                            const char16_t* action) {
            return editorRow({{u"id", Value(QString::fromUtf16(id))},
                              {u"icon", Value(QString::fromUtf16(icon))},
                              {u"tooltip", Value(QString::fromUtf16(tooltip))},
                              {u"action", Value(QString::fromUtf16(action))},
                              {u"enabled", Value(true)},
                              {u"active", Value(false)}});
        };
        // The actions "git:open" and "builds:open" are not in the list of
        // handleEditorHeaderAction, which answers false for them, so the caller has to route them
        // elsewhere.
        ValueList rows{row(u"git", u"git-branch", russian ? u"Версии" : u"Versions", u"git:open")};
        // Versions stays the first button (F6 lands on it). A motion project exports a film
        // instead of building; every other configuration builds.
        const BuildConfiguration* configuration =
            services().project ? services().project->selectedConfiguration() : nullptr;
        // Also asked with a null configuration, when there is no project or nothing is selected.
        if (showsHammer(configuration))
            rows.push_back(row(u"builds", u"hammer", russian ? u"Сборки" : u"Builds",
                               u"builds:open"));
        rows.push_back(row(u"skills", u"sparkles",
                           russian ? u"Скиллы и плагины" : u"Skills & Plugins", u"studio:skills"));
        rows.push_back(row(u"history", u"history", russian ? u"История версий" : u"Version history",
                           u"studio:history"));
        return rows;
    }

    // Empty outside a studio scope; then no action rows and no export action are published.
    std::optional<QString> m_mode;
    const EditorLocalizations* m_texts = nullptr;
};

std::unique_ptr<tk::StateBase> EditorHeaderView::createState() const
{
    return std::make_unique<EditorHeaderState>();
}

} // namespace

// The result tells whether the text belongs to the header, not whether something ran: an accepted
// action with an empty callback still gives true.
bool handleEditorHeaderAction(const QString& action,
                              const std::function<void(const QString&)>& onAction)
{
    static const QStringList accepted = {u"mode:designer"_qs, u"mode:developer"_qs,
                                         u"studio:skills"_qs, u"studio:history"_qs,
                                         u"studio:export"_qs, u"studio:tour"_qs};
    // Compares whole texts and minds the case, so "studio:skills" passes while "Studio:skills" or
    // "studio:skills/x" does not. A new header action must be added to this list.
    if (!accepted.contains(action))
        return false;
    if (onAction)
        onAction(action);
    return true;
}

EditorHeaderDataBuilder::EditorHeaderDataBuilder(EditorHeaderServices services)
    : EditorDataBuilder(u"EditorHeaderData"_qs)
    , m_services(std::make_shared<const EditorHeaderServices>(std::move(services)))
{}

// These names must stay the same as those written by EditorHeaderState::publish, since configOf
// receives this list for the view's outputs.
const std::vector<QString>& EditorHeaderDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"projectName"_qs, u"kind"_qs,         u"target"_qs,  u"revision"_qs,
        u"saveState"_qs,   u"mode"_qs,         u"actions"_qs, u"backAction"_qs,
        u"shareAction"_qs, u"exportAction"_qs, u"count"_qs,
    };
    return keys;
}

tk::ViewPtr EditorHeaderDataBuilder::build(const QuorlParamsRef& params,
                                           const std::vector<QuorlElementRef>& children) const
{
    return tk::make<EditorHeaderView>(
        {.config = configOf(*params, children, outputKeys()), .services = m_services});
}

} // namespace quorl
