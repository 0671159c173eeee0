/*
 * Builds a read-only dialog with three lists: the project's skills, the agent back-ends and the
 * other plug-ins. `registeredPlugins` sorts the plug-in manager's entries into back-ends and plain
 * plug-ins; the caller adds the skills and passes the whole to `showSkillsPluginsDialog`. The
 * content is then held by value in the builders, so what is shown is a snapshot that later
 * registrations do not change. Theme colours and the choice between English and Russian are read
 * anew whenever the view is built.
 */
#include "editor/skills_plugins_dialog.h"

#include "editor/chrome_dialog_frame.h"

#include "agent_chat/backend_picker.h"
#include "design_tokens/quorl_editor_theme.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/plugin_manager.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

constexpr double kWindowWidth = 520;
// An upper bound, not a fixed height: a short list gives a shorter window, and a longer one
// scrolls.
constexpr double kListHeight = 420;

// The shared base of the headings, chips, rows and notes, so a change here reaches them all. The
// text of the close button is made separately.
ViewPtr label(const QString& text, tk::Color color, double size, int weight = 400)
{
    return make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color, .fontSize = size, .fontWeight = weight}});
}

ViewPtr heading(const QString& text, const QuorlColors& colors)
{
    return make<tk::Padding>({.padding = tk::EdgeInsets::only(0, 14, 0, 6),
                              .child = label(text, colors.textMuted, 11, 700)});
}

ViewPtr chip(const QString& text, const QuorlColors& colors)
{
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(6, 1),
         .decoration = tk::BoxDecoration::make(
             {.color = colors.primarySoft, .borderRadius = tk::BorderRadius::circular(6)}),
         .child = label(text, colors.primary, 10, 600)});
}

// A name, an optional chip beside it, and a line under it.
ViewPtr row(const QuorlColors& colors, const QString& name, const QString& chipText,
            const QString& detail)
{
    // The name is the flexible part of the line; the gap and the chip are added without a flexible
    // wrapper.
    std::vector<ViewPtr> title{
        make<tk::Flexible>({.child = label(name, colors.textPrimary, 13, 600)})};
    // The gap belongs to the chip: an empty text leaves out both, so a name without a chip has no
    // stray space after it.
    if (!chipText.isEmpty()) {
        title.push_back(make<tk::SizedBox>({.width = 8}));
        title.push_back(chip(chipText, colors));
    }
    std::vector<ViewPtr> lines{make<tk::Row>({.children = std::move(title)})};
    // Plug-ins and back-ends pass an empty detail and become one-line rows, without the gap that
    // would precede the second line.
    if (!detail.isEmpty()) {
        lines.push_back(make<tk::SizedBox>({.height = 2}));
        lines.push_back(label(detail, colors.textSecondary, 12));
    }
    return make<tk::Padding>(
        {.padding = tk::EdgeInsets::symmetric(0, 5),
         .child = make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start, .children = std::move(lines)})});
}

// Collects all sections into one flat column, so they scroll together. Headings are added even
// when nothing follows them, and the order of the `push_back` calls is the order on screen.
ViewPtr contentView(tk::BuildContext& context, const SkillsAndPlugins& content)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool ru = isRussianEditor(context);
    std::vector<ViewPtr> column{heading(dialogText(ru, u"SKILLS", u"СКИЛЛЫ"), colors)};
    // No project and a project without skills are different cases with different notes.
    // `hasProject` is tested first because the skill list is normally empty in both.
    if (!content.hasProject)
        column.push_back(label(dialogText(ru, u"Open a project to see its skills.",
                                          u"Откройте проект, чтобы увидеть его скиллы."),
                               colors.textMuted, 12));
    else if (content.skills.empty())
        column.push_back(label(dialogText(ru, u"This project has no skills in .claude/skills.",
                                          u"В .claude/skills этого проекта скиллов нет."),
                               colors.textMuted, 12));
    // Runs outside the conditions above: with an empty list it adds nothing, so the note stands
    // alone under the heading.
    for (const ProjectSkill& skill : content.skills)
        column.push_back(row(colors, skill.name,
                             skill.builtIn ? dialogText(ru, u"Built in", u"Встроенный") : QString(),
                             skill.description));
    column.push_back(heading(dialogText(ru, u"AGENT BACK-ENDS", u"АГЕНТЫ"), colors));
    if (content.backends.empty())
        column.push_back(label(
            dialogText(ru, u"No agent back-end in this build.", u"В этой сборке агентов нет."),
            colors.textMuted, 12));
    for (const SkillsAndPlugins::Backend& backend : content.backends)
        column.push_back(row(colors, backend.label,
                             backend.active ? dialogText(ru, u"In use", u"Выбран") : QString(),
                             QString()));
    column.push_back(heading(dialogText(ru, u"PLUG-INS", u"ПЛАГИНЫ"), colors));
    for (const QString& plugin : content.plugins)
        column.push_back(row(colors, plugin, QString(), QString()));
    // The width is fixed while the height is merely capped, and the cap must sit outside the
    // scroll view for the column inside to be able to grow past it.
    return make<tk::SizedBox>(
        {.width = kWindowWidth,
         .child = make<tk::ConstrainedBox>(
             {.constraints = tk::BoxConstraints{.maxHeight = kListHeight},
              .child = make<tk::SingleChildScrollView>(
                  {.child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                              .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                              .children = std::move(column)})})})});
}

} // namespace

// Fills in the back-ends and plug-ins only. `hasProject` stays false and `skills` empty, so the
// caller must set both or the window will ask for a project to be opened.
SkillsAndPlugins registeredPlugins()
{
    SkillsAndPlugins found;
    for (const PluginRegistry::PluginRef& plugin : PluginManager::instance().getAll()) {
        // The router is tested before the plain agent. Were a router also an `AgentInterface`, the
        // later test would give it a single entry instead of one for each back-end it offers.
        if (const auto router = std::dynamic_pointer_cast<AgentBackendRouter>(plugin)) {
            for (const QString& id : router->backendIds())
                found.backends.push_back({agentBackendLabel(id), id == router->backendId()});
            continue;
        }
        if (const auto agent = std::dynamic_pointer_cast<AgentInterface>(plugin)) {
            // Agents registered without a router have no selection to ask about, so the first
            // back-end found counts as active. `empty()` is evaluated before the push: of two such
            // agents, the first gets true and the second false, and after a router's entries a
            // plain agent gets false.
            found.backends.push_back(
                {agentBackendLabel(agent->backendId()), found.backends.empty()});
            continue;
        }
        found.plugins.push_back(plugin->displayName());
    }
    return found;
}

ViewPtr skillsPluginsView(SkillsAndPlugins content)
{
    // The builder may run many times, so it keeps its own copy of the content and lends it to
    // `contentView` by reference instead of moving it out.
    return make<tk::Builder>({.builder = [content](tk::BuildContext& context) -> ViewPtr {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const bool ru = isRussianEditor(context);
        // The press handler runs long after this build, so it keeps a pointer to the context. That
        // context has to stay alive as long as the button can be pressed. It also lies inside the
        // dialog, unlike the opener's.
        tk::BuildContext* at = &context;
        return make<tk::AlertDialog>(
            {.title = label(dialogText(ru, u"Skills & Plugins", u"Скиллы и плагины"),
                            colors.textPrimary, 16, 700),
             .content = contentView(context, content),
             .actions = {make<tk::FilledButton>(
                 {.key = tk::valueKey(Value(u"skills-plugins:close"_qs)),
                  .onPressed = [at] { closeDialogAt(*at); },
                  .autofocus = true,
                  .child = make<tk::Text>({.data = dialogText(ru, u"Close", u"Закрыть")})})},
             .surface = {.backgroundColor = colors.backgroundSurface}});
    }});
}

tk::RouteFuture showSkillsPluginsDialog(tk::BuildContext& opener, SkillsAndPlugins content)
{
    // The callback copies the content for each view it makes, so it can be called again and still
    // have the full lists.
    return showEditorDialog(opener,
                            [content = std::move(content)] { return skillsPluginsView(content); });
}

} // namespace quorl
