/*
 * Turns the preview's current facts, the project's build configurations and the diagnostics counts
 * into the named values a toolbar screen draws from. The builder hands its two shared services to
 * a stateful view; the view's state watches them, takes the facts and texts from the enclosing
 * scopes, and derives every value and row in publish. Rows and cycle values carry "preview:"
 * action texts, which handlePreviewToolbarAction recognises and passes on to a callback. One
 * static preset table feeds the size rows, the size cycle and the labels, and is pointed into
 * rather than copied.
 */
#include "editor_builders/preview_toolbar_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_builders/preview_toolbar_cycles.h"
#include "editor_builders/services/editor_scopes.h"
#include "editor_builders/services/project_source.h"

#include "code_editor/diagnostics_hub.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "project/project_manifest.h"

#include "base/language_text.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

namespace {

// Carries the configuration and the services from the builder to the state, which reads them
// through view().props() at each use and keeps no copy of its own.
class PreviewToolbarView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        std::shared_ptr<EditorProjectSource> project{};
        std::shared_ptr<DiagnosticsHub> diagnostics{};
    };
    TK_VIEW_CLASS(PreviewToolbarView)
    explicit PreviewToolbarView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    // Filled by a move after the base class has read config.key from the same argument; reading
    // the key after the move would find it emptied.
    Props m_props;
};

// One button before it becomes a row. The id and icon must be null-terminated literals, since
// QString::fromUtf16 is called on them without a length.
struct ToolbarAction {
    const char16_t* id;
    const char16_t* icon;
    QString tooltip;
    bool enabled = true;
    bool active = false;
    bool busy = false;
};

// Derives all published values from four inputs: the project, the diagnostics hub, the scoped
// facts and the scoped texts. Each of them may be absent, and every helper below has an answer for
// that case.
class PreviewToolbarState final : public EditorDataState<PreviewToolbarView> {
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().project)
            watches.add(view().props().project->manifestChanges());
        if (view().props().diagnostics)
            watches.add(*view().props().diagnostics);
    }
    bool servicesDiffer(const PreviewToolbarView& old) const override
    {
        // Compares which objects are held, not what they contain; changes inside the same object
        // arrive through watchServices. A service added to the watches needs its comparison here
        // too.
        return old.props().project != view().props().project ||
               old.props().diagnostics != view().props().diagnostics;
    }
    bool lookUpScoped(tk::BuildContext& context) override
    {
        m_facts = PreviewToolbarScope::of(context);
        const auto* texts = context.dependOn<EditorLocalizationsScope>();
        m_texts = texts ? &texts->texts() : nullptr;
        return false;
    }

    void publish(EditorDataWriter& out) override
    {
        // Points into m_facts, so it is good for this call only; null stands for no facts, and the
        // helpers test for it.
        const PreviewToolbarFacts* facts = m_facts ? &*m_facts : nullptr;
        const ValueList sources = sourceRows(facts);
        out.write(u"sources", editorList(sources));
        out.write(u"activeSource", Value(facts ? facts->activeSource : QString()));
        // The rows always include the active tab, so their size is at least 1; without facts the
        // count is written as 0 all the same.
        out.write(u"sourceCount", Value(std::int64_t(facts ? sources.size() : 0)));
        out.write(u"nextSourceAction", Value(nextSourceAction(facts)));
        const QString preset = facts ? facts->sizePresetName : QString();
        // A missing or unknown preset name is followed by the first preset, so without facts this
        // is "preview:size:Responsive".
        out.write(u"nextBreakpointAction", Value(u"preview:size:"_qs + nextPreset(preset).name));
        out.write(u"breakpoints", editorList(sizeRows(preset, russian())));
        out.write(u"activeBreakpoint", Value(deviceSizeLabel(preset, russian())));
        // Null when the name is not in the table. The label then falls back to the name itself,
        // and the width and height are written as empty values, as they are for presets without a
        // fixed size.
        const DeviceSizePreset* active = presetNamed(preset);
        out.write(u"activeBreakpointLabel", Value(active ? displayLabel(*active, russian())
                                                         : deviceSizeLabel(preset, russian())));
        out.write(u"activeWidth", active && active->width ? Value(*active->width) : Value());
        out.write(u"activeHeight", active && active->height ? Value(*active->height) : Value());
        out.write(u"breakpointCount", Value(std::int64_t(deviceSizePresets().size())));
        // Without facts resizing counts as offered, while the flags below default to false.
        out.write(u"resizeOffered", Value(!facts || facts->resizeOffered));
        out.write(u"landscape", Value(facts && facts->landscape));
        // Stays empty unless the mode toggle is offered, so an empty text means there is no mode
        // to show, not that the preview is live.
        QString mode;
        if (facts && facts->modeToggleOffered)
            mode = facts->editMode ? u"edit"_qs : u"live"_qs;
        out.write(u"mode", Value(mode));
        out.write(u"kind", Value(facts && facts->webSite ? u"website"_qs : u"app"_qs));
        const ValueList actions = actionRows(facts);
        out.write(u"actions", editorList(actions));
        out.write(u"actionCount", Value(std::int64_t(actions.size())));
        out.write(u"brightness",
                  Value(facts && facts->brightnessOffered ? facts->brightness : QString()));
        const ValueList locales = localeRows(facts);
        out.write(u"locales", editorList(locales));
        // Written even when languages are not offered; in that case locales is empty and
        // localeCount is 0.
        out.write(u"activeLocale", Value(facts ? facts->activeLocale : QString()));
        out.write(u"localeCount", Value(std::int64_t(locales.size())));
        out.write(u"nextLocaleAction", Value(nextLocaleAction(facts)));
        const DiagnosticsHub* hub = view().props().diagnostics.get();
        const int errors = hub ? hub->errorCount() : 0;
        const int warnings = hub ? hub->warningCount() : 0;
        out.write(u"issueCount", Value(std::int64_t(errors + warnings)));
        out.write(u"errorCount", Value(std::int64_t(errors)));
    }

    // The build configurations (name and target, in manifest order): the project's, else the ones
    // the panel read.
    std::vector<std::pair<QString, QString>> configurations(const PreviewToolbarFacts* facts) const
    {
        std::vector<std::pair<QString, QString>> found;
        // A loaded manifest wins even when it lists no configurations: the result is then empty
        // and the panel's own list is not consulted. That list serves only while there is no
        // project or no manifest.
        if (const ProjectManifest* manifest =
                view().props().project ? view().props().project->manifest() : nullptr) {
            for (const BuildConfiguration& configuration : manifest->configurations)
                found.emplace_back(configuration.name, configuration.target);
        } else if (facts) {
            found = facts->configurations;
        }
        return found;
    }

    // What the source cycle button sends; empty when there is nothing to cycle.
    QString nextSourceAction(const PreviewToolbarFacts* facts) const
    {
        if (!facts)
            return {};
        QStringList names;
        for (const auto& [name, target] : configurations(facts))
            names << name;
        // The facts spell the active tab as an empty name, while nextPreviewSource expects none
        // for it.
        const std::optional<QString> current =
            facts->activeSource.isEmpty() ? std::nullopt : std::optional(facts->activeSource);
        const std::optional<std::optional<QString>> next = nextPreviewSource(names, current);
        // The two levels of none differ here. With the names "web" and "app", "web" gives
        // "preview:source:app", and "app" gives "preview:source:", the same text as the active
        // tab's row. Without configurations the result is an empty text, so nothing is sent.
        return next ? u"preview:source:"_qs + next->value_or(QString()) : QString();
    }

    // What the language cycle button sends: the language after the shown one (the effective one,
    // else the first); empty without languages.
    static QString nextLocaleAction(const PreviewToolbarFacts* facts)
    {
        if (!facts || !facts->localesOffered || facts->locales.isEmpty())
            return {};
        // With "en" and "ru" and no active language, "en" counts as shown and the button sends
        // "preview:locale:ru"; starting from none instead would send "en" and seem to do nothing.
        // A single language is followed by itself.
        const QString shown =
            facts->activeLocale.isEmpty() ? facts->locales.first() : facts->activeLocale;
        const std::optional<QString> next = nextLocale(facts->locales, shown);
        return next ? u"preview:locale:"_qs + *next : QString();
    }

    ValueList sourceRows(const PreviewToolbarFacts* facts) const
    {
        const QString activeSource = facts ? facts->activeSource : QString();
        ValueList rows;
        // The active tab is the row with the empty id, and its action ends right after the ":".
        // Its label is empty too, so the screen has to supply the wording.
        rows.push_back(editorRow({{u"id", Value(u""_qs)},
                                  {u"label", Value(u""_qs)},
                                  {u"target", Value(u""_qs)},
                                  {u"action", Value(u"preview:source:"_qs)},
                                  {u"current", Value(activeSource.isEmpty())}}));
        for (const auto& [name, target] : configurations(facts))
            rows.push_back(editorRow({{u"id", Value(name)},
                                      {u"label", Value(name)},
                                      {u"target", Value(target)},
                                      {u"action", Value(u"preview:source:"_qs + name)},
                                      {u"current", Value(name == activeSource)}}));
        return rows;
    }

    // Matches the exact, untranslated name. The pointer leads into the static table and so
    // outlives the call.
    static const DeviceSizePreset* presetNamed(const QString& name)
    {
        for (const DeviceSizePreset& preset : deviceSizePresets()) {
            if (preset.name == name)
                return &preset;
        }
        return nullptr;
    }

    // English is the answer while no localizations are in scope.
    bool russian() const { return m_texts && m_texts->isRussian(); }

    // One row a preset, in the menu's order. The menu's dividers and category headers ride on
    // the preset row they stand above ("dividerAbove", "header"), so that the rows stay the
    // presets and a menu of them needs no entries that choose nothing.
    static ValueList sizeRows(const QString& activeName, bool russian)
    {
        // The divider flag and the header wait here until the next preset entry takes them. In
        // English, "iPhone SE" gets dividerAbove true and the header "Phones", "iPhone 15 Pro"
        // after it gets false and an empty header, and "Custom" gets a divider with no header.
        ValueList rows;
        bool dividerAbove = false;
        QString header;
        for (const PresetMenuEntry& entry : presetMenuEntries(russian)) {
            if (entry.kind == PresetMenuEntry::Kind::divider) {
                dividerAbove = true;
                continue;
            }
            if (entry.kind == PresetMenuEntry::Kind::header) {
                header = entry.label;
                continue;
            }
            // Entries that reach this line are of the preset kind, for which presetMenuEntries
            // always sets the pointer.
            const DeviceSizePreset& preset = *entry.preset;
            // The id, the action and the current mark use the table's name and never a translated
            // label, so that a choice means the same in both languages. "category" is likewise the
            // table's own text, while "header" is already in the interface's language.
            rows.push_back(editorRow({{u"id", Value(preset.name)},
                                      {u"label", Value(deviceSizeLabel(preset.name, russian))},
                                      {u"displayLabel", Value(entry.label)},
                                      {u"width", preset.width ? Value(*preset.width) : Value()},
                                      {u"height", preset.height ? Value(*preset.height) : Value()},
                                      {u"category", Value(preset.category.value_or(QString()))},
                                      {u"header", Value(header)},
                                      {u"dividerAbove", Value(dividerAbove)},
                                      {u"custom", Value(preset.custom)},
                                      {u"action", Value(u"preview:size:"_qs + preset.name)},
                                      {u"current", Value(preset.name == activeName)}}));
            // Cleared once used; otherwise every later preset would repeat the divider and the
            // header.
            dividerAbove = false;
            header.clear();
        }
        return rows;
    }

    // Gives no rows when languages are not offered, even if the facts list some. The code serves
    // as id and label alike.
    static ValueList localeRows(const PreviewToolbarFacts* facts)
    {
        ValueList rows;
        if (!facts || !facts->localesOffered)
            return rows;
        for (const QString& code : facts->locales) {
            rows.push_back(editorRow({{u"id", Value(code)},
                                      {u"label", Value(code)},
                                      {u"action", Value(u"preview:locale:"_qs + code)},
                                      {u"current", Value(code == facts->activeLocale)}}));
        }
        return rows;
    }

    // Needs the texts as well as the facts, because the tooltips are written in the interface's
    // language; with either absent there are no buttons.
    ValueList actionRows(const PreviewToolbarFacts* facts) const
    {
        ValueList rows;
        if (!facts || !m_texts)
            return rows;
        const bool russian = m_texts->isRussian();
        const auto text = [russian](const char16_t* english, const char16_t* russianText) {
            return inLanguage(russian, english, russianText);
        };
        // The flags at the end of each entry are enabled, active and busy, in that order. A
        // running screenshot or restart disables its own button and marks it busy, which keeps a
        // second one from being started by the same button.
        std::vector<ToolbarAction> actions = {
            {u"screenshot", u"camera",
             text(u"Screenshot preview — capture and save PNG",
                  u"Скриншот превью — снять и сохранить PNG"),
             facts->screenshotsPossible && !facts->screenshotRunning, false,
             facts->screenshotRunning},
            {u"select", u"mouse_pointer_click",
             facts->pickerActive
                 ? text(u"Selection active — click to turn off and clear",
                        u"Выбор активен — нажмите, чтобы выключить и снять выделение")
                 : text(u"Select an element by clicking", u"Выбрать элемент кликом"),
             facts->pickingPossible, facts->pickerActive, false},
            {u"restart", u"refresh_cw",
             text(u"Hot-restart the preview (recreate the engine)",
                  u"Hot-restart превью (пересоздать движок)"),
             !facts->restartRunning, false, facts->restartRunning},
        };
        // A web site gets two more buttons. Their flags are left to the defaults: enabled, not
        // active, not busy.
        if (facts->webSite) {
            actions.push_back({u"window", u"app_window",
                               text(u"Open in Chrome (a window of its own)",
                                    u"Открыть в Chrome (отдельное окно)")});
            actions.push_back(
                {u"browser", u"external_link", text(u"Open in browser", u"Открыть в браузере")});
        }
        for (const ToolbarAction& action : actions) {
            const QString id = QString::fromUtf16(action.id);
            // The id doubles as the verb, as in "preview:screenshot". A new id must also be added
            // to bareVerbs in handlePreviewToolbarAction, or its action is reported as not
            // handled.
            rows.push_back(editorRow({{u"id", Value(id)},
                                      {u"icon", Value(QString::fromUtf16(action.icon))},
                                      {u"tooltip", Value(action.tooltip)},
                                      {u"action", Value(u"preview:"_qs + id)},
                                      {u"enabled", Value(action.enabled)},
                                      {u"active", Value(action.active)},
                                      {u"busy", Value(action.busy)}}));
        }
        return rows;
    }

    // Refilled by lookUpScoped and read by publish.
    std::optional<PreviewToolbarFacts> m_facts;
    // Not owned: it points at the texts of the enclosing scope, is replaced at each lookup, and is
    // null without a scope.
    const EditorLocalizations* m_texts = nullptr;
};

std::unique_ptr<tk::StateBase> PreviewToolbarView::createState() const
{
    return std::make_unique<PreviewToolbarState>();
}

} // namespace

// Translates only the two preset names that are words; device names read the same in both
// languages. The result is for display and must not go into an action, where the size is looked up
// by its original name.
QString deviceSizeLabel(const QString& name, bool russian)
{
    if (russian && name == u"Responsive")
        return u"Адаптивный"_qs;
    if (russian && name == u"Custom")
        return u"Свой"_qs;
    return name;
}

QString displayLabel(const DeviceSizePreset& preset, bool russian)
{
    // Tested before the dimensions, because the custom preset has none either and would otherwise
    // be labelled as the responsive one.
    if (preset.custom)
        return deviceSizeLabel(u"Custom"_qs, russian);
    if (!preset.width || !preset.height)
        return deviceSizeLabel(u"Responsive"_qs, russian);
    // For the tablet preset of 810 by 1080 this gives "iPad (810×1080)".
    return preset.name + u" ("_qs + QString::number(*preset.width) + u"×"_qs +
           QString::number(*preset.height) + u")"_qs;
}

// The table keeps its categories in Russian, so only English needs a mapping. A category without
// one is shown as it stands, so a new category needs a line here.
QString categoryLabel(const QString& category, bool russian)
{
    if (russian)
        return category;
    if (category == u"Телефоны")
        return u"Phones"_qs;
    if (category == u"Планшеты")
        return u"Tablets"_qs;
    if (category == u"Десктоп")
        return u"Desktop"_qs;
    if (category == u"ТВ")
        return u"TV"_qs;
    return category;
}

// Walks the table once and starts a group wherever the category changes. The 12 presets give 21
// entries: the presets, 4 headers, and 5 dividers, the last of them before "Custom". Presets of
// one category must stand together in the table, or their header appears twice.
std::vector<PresetMenuEntry> presetMenuEntries(bool russian)
{
    std::vector<PresetMenuEntry> entries;
    std::optional<QString> lastCategory;
    for (const DeviceSizePreset& preset : deviceSizePresets()) {
        if (preset.category && preset.category != lastCategory) {
            // Keeps a divider from opening the menu, should the first preset ever have a category.
            if (!entries.empty())
                entries.push_back({.kind = PresetMenuEntry::Kind::divider});
            entries.push_back({.kind = PresetMenuEntry::Kind::header,
                               .label = categoryLabel(*preset.category, russian)});
        } else if (!preset.category && lastCategory) {
            entries.push_back({.kind = PresetMenuEntry::Kind::divider});
        }
        // The address is that of an element in the static table, so the entry stays valid after
        // this function returns.
        entries.push_back({.kind = PresetMenuEntry::Kind::preset,
                           .label = displayLabel(preset, russian),
                           .preset = &preset});
        // Also stores none, so that several presets without a category in a row share one divider,
        // and a category that follows them gets its header.
        lastCategory = preset.category;
    }
    return entries;
}

// Built at the first call and constant from then on, which is what lets other functions hand out
// references and pointers into it. Its order is the order of both the menu and the size cycle.
// Names must be unique, since presets are found by name, and the table must not be empty, since
// nextPreset divides by its size.
const std::vector<DeviceSizePreset>& deviceSizePresets()
{
    static const std::vector<DeviceSizePreset> presets = {
        {u"Responsive"_qs, {}, {}, {}, false},
        {u"iPhone SE"_qs, 375, 667, u"Телефоны"_qs, false},
        {u"iPhone 15 Pro"_qs, 393, 852, u"Телефоны"_qs, false},
        {u"iPhone 15 Pro Max"_qs, 430, 932, u"Телефоны"_qs, false},
        {u"Android Phone"_qs, 360, 800, u"Телефоны"_qs, false},
        {u"iPad"_qs, 810, 1080, u"Планшеты"_qs, false},
        {u"Laptop"_qs, 1280, 800, u"Десктоп"_qs, false},
        {u"Desktop"_qs, 1440, 900, u"Десктоп"_qs, false},
        {u"Desktop HD"_qs, 1920, 1080, u"Десктоп"_qs, false},
        {u"TV Full HD"_qs, 1920, 1080, u"ТВ"_qs, false},
        {u"TV 4K"_qs, 3840, 2160, u"ТВ"_qs, false},
        {u"Custom"_qs, {}, {}, {}, true},
    };
    return presets;
}

// Decides by the verb alone and leaves the value unchecked; the callback receives the whole text,
// prefix included.
bool handlePreviewToolbarAction(const QString& action,
                                const std::function<void(const QString&)>& onAction)
{
    static const QStringList bareVerbs = {u"screenshot"_qs, u"select"_qs,  u"restart"_qs,
                                          u"window"_qs,     u"browser"_qs, u"issues"_qs};
    static const QStringList valueVerbs = {u"source"_qs, u"size"_qs,       u"orientation"_qs,
                                           u"mode"_qs,   u"brightness"_qs, u"locale"_qs};
    const QStringView prefix = u"preview:";
    if (!action.startsWith(prefix))
        return false;
    const QString rest = action.mid(prefix.size());
    const qsizetype colon = rest.indexOf(u':');
    // A bare verb must be the entire rest, so "preview:restart:now" is refused. A value verb needs
    // its ":", so "preview:size" is refused too, while "preview:source:" passes with an empty
    // value, the text that selects the active tab.
    const bool accepted =
        bareVerbs.contains(rest) || (colon > 0 && valueVerbs.contains(rest.left(colon)));
    if (!accepted)
        return false;
    // A recognised action counts as handled even without a callback.
    if (onAction)
        onAction(action);
    return true;
}

PreviewToolbarDataBuilder::PreviewToolbarDataBuilder(std::shared_ptr<EditorProjectSource> project,
                                                     std::shared_ptr<DiagnosticsHub> diagnostics)
    : EditorDataBuilder(u"PreviewToolbarData"_qs)
    , m_project(std::move(project))
    , m_diagnostics(std::move(diagnostics))
{}

// Holds the same 24 keys that PreviewToolbarState::publish writes, in a different order; a key
// added or renamed there has to be changed here as well.
const std::vector<QString>& PreviewToolbarDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"sources"_qs,          u"activeSource"_qs, u"sourceCount"_qs,  u"breakpoints"_qs,
        u"activeBreakpoint"_qs, u"activeWidth"_qs,  u"activeHeight"_qs, u"breakpointCount"_qs,
        u"landscape"_qs,        u"mode"_qs,         u"kind"_qs,         u"actions"_qs,
        u"actionCount"_qs,      u"brightness"_qs,   u"locales"_qs,      u"activeLocale"_qs,
        u"localeCount"_qs,      u"issueCount"_qs,   u"errorCount"_qs,   u"nextSourceAction"_qs,
        u"nextBreakpointAction"_qs, u"nextLocaleAction"_qs, u"activeBreakpointLabel"_qs,
        u"resizeOffered"_qs,
    };
    return keys;
}

// Every view from one builder shares the same two services, so a rebuild by the same builder is no
// difference to servicesDiffer.
tk::ViewPtr PreviewToolbarDataBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    return tk::make<PreviewToolbarView>({.config = configOf(*params, children, outputKeys()),
                                         .project = m_project,
                                         .diagnostics = m_diagnostics});
}

} // namespace quorl
