/*
 * Draws the gallery of project templates and turns a choice into a started project. The chrome
 * document comes first; the native grid is its fallback and loads the list itself, once per state,
 * showing a spinner until m_templates is filled and setState rebuilds. A choice reaches
 * useTemplate by one of two paths: a native card passes the id and name it was drawn with, while
 * the document's action goes through handleTemplatesAction, which lists the templates again and
 * looks the id up.
 */
#include "ai_ui/screens/ai_templates_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/projects/catalog_rules.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "base/log_sink.h"

#include "toolkit/material/progress_indicator.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/wrap_view.h"

namespace quorl {

namespace {

// Used for both the card width calculation and the Wrap's spacing; with two different values the
// cards and gaps of a row would no longer add up to the width.
constexpr double kTemplateGap = 12;

// Takes its parameters by value because the coroutine can go on after its caller has returned. The
// first entry with the id wins; an empty list ends at the warning, like an unknown id.
Task<> useListedTemplate(TemplatesLoader load,
                         std::function<void(const QString&, const QString&)> use, QString id)
{
    auto loading = load();
    const std::vector<TemplateInfo> templates = co_await std::move(loading);
    for (const TemplateInfo& t : templates) {
        if (t.id == id) {
            use(t.id, t.name);
            co_return;
        }
    }
    logEvent(LogLevel::Warning, u"generation",
             QString(u"use template refused: no template \""_qs + id + u"\""_qs));
}

class AiTemplatesScreenState final : public tk::State<AiTemplatesScreen> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const StudioScreenServices& s = services();
        const ChromeMarkupLoader loader = s.shell ? s.shell->chromeLoader : ChromeMarkupLoader{};
        return tk::make<ChromeSurface>(
            {.load = chromeDocumentOf(loader, u"chrome/templates"_qs),
             .fallback = [this](tk::BuildContext& context) { return nativeBody(context); },
             .path = u"chrome/templates.quorl"_qs,
             .importLoader = chromeImportsOf(loader),
             .onAction =
                 [this](const QString& action) {
                     // mounted() is asked first, so services(), which reads the view, is not
                     // reached once the state has left the tree.
                     return mounted() && handleTemplatesAction(services(), action);
                 }});
    }

private:
    // Needs a non-null services pointer in the props; only the members inside it may be absent.
    const StudioScreenServices& services() const { return *view().props().services; }

    void load()
    {
        if (m_requested || !services().loadTemplates)
            return;
        // Set before the load starts, so a second callback queued by another build returns early.
        // Without a loader it stays false, and a later build tries again.
        m_requested = true;
        (void)runLoad(services().loadTemplates, anchor());
    }

    Task<> runLoad(TemplatesLoader loader, tk::StateAnchor alive)
    {
        auto loading = loader();
        std::vector<TemplateInfo> templates = co_await std::move(loading);
        // The screen may have gone during the await, so the anchor, which the coroutine holds
        // itself, is asked before any member is touched.
        if (!alive.mounted())
            co_return;
        m_templates = std::move(templates);
        setState();
    }

    tk::ViewPtr nativeBody(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The load waits for the end of the frame because it can finish in setState, which does
        // not belong inside a build.
        if (!m_requested)
            postFrame([this] {
                if (mounted())
                    load();
            });
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::SingleChildScrollView>(
                 {.padding = tk::EdgeInsets::all(32),
                  .child = tk::make<tk::Column>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .children = {screenLabel(studioText(context, u"Templates", u"Шаблоны"), 26,
                                                colors.textPrimary, 700),
                                    tk::make<tk::SizedBox>({.height = 20}),
                                    templateBody(context)}})})});
    }

    tk::ViewPtr templateBody(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // No value means the list has not arrived; an empty list is an answer and gets the icon
        // box below.
        if (!m_templates)
            return tk::make<tk::Center>({.child = tk::make<tk::CircularProgressIndicator>({})});
        if (m_templates->empty()) {
            return tk::make<tk::Container>(
                {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                     .borderRadius = tk::BorderRadius::circular(14)}),
                 .height = 160,
                 .child = tk::make<tk::Center>(
                     {.child = tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE529),
                                                   .size = 28,
                                                   .color = colors.textMuted})})});
        }
        std::vector<tk::ViewPtr> cards;
        for (const TemplateInfo& t : *m_templates)
            cards.push_back(templateCard(context, t));
        // The builder runs at layout, after this method has returned, so it holds its own copy of
        // the card pointers. A new width only puts the same cards in new boxes.
        return tk::make<tk::LayoutBuilder>(
            {.builder = [cards](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                const double width = constraints.maxWidth;
                // For example, three cards in a width of 1000 have an even share of (1000 - 2 *
                // 12) / 3 = 325.33. Taking 0.01 off each leaves 0.03 spare, so rounding cannot
                // push the last card onto the next row.
                const double cardWidth =
                    catalogCardWidth(width, catalogColumns(width), kTemplateGap) - 0.01;
                std::vector<tk::ViewPtr> sized;
                for (const tk::ViewPtr& card : cards)
                    sized.push_back(tk::make<tk::SizedBox>({.width = cardWidth, .child = card}));
                return tk::make<tk::Wrap>({.spacing = kTemplateGap,
                                           .runSpacing = kTemplateGap,
                                           .children = std::move(sized)});
            }});
    }

    tk::ViewPtr templateCard(tk::BuildContext& context, const TemplateInfo& t)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Copied, like the id and name below, so the button's closure depends on neither this
        // state nor the list entry.
        const auto use = services().useTemplate;
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::all(12),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(14)}),
             .child = tk::make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      tk::make<tk::AspectRatio>(
                          {.aspectRatio = 1.6,
                           .child = coverBox(templateCoverPalette(t.id),
                                             tk::IconData::lucide(0xE207), 30, 10)}),
                      tk::make<tk::SizedBox>({.height = 12}),
                      screenLabel(t.name, 14, colors.textPrimary, 600),
                      tk::make<tk::SizedBox>({.height = 4}),
                      screenLabel(t.description, 12, colors.textMuted, 400, 2),
                      tk::make<tk::SizedBox>({.height = 12}),
                      tk::make<tk::Align>(
                          {.alignment = tk::Alignment::centerLeft(),
                           .child = tk::make<QuorlButton>(
                               {.label = studioText(context, u"Use", u"Использовать"),
                                .onPressed =
                                    use ? std::function<void()>(
                                              [use, id = t.id, name = t.name] { use(id, name); })
                                        : std::function<void()>(),
                                .variant = QuorlButtonVariant::secondary})}),
                  }})});
    }

    bool m_requested = false;
    std::optional<std::vector<TemplateInfo>> m_templates;
};

} // namespace

std::unique_ptr<tk::StateBase> AiTemplatesScreen::createState() const
{
    return std::make_unique<AiTemplatesScreenState>();
}

// True means the action was recognised, not that a project started: an unknown id or an absent
// service still gives true.
bool handleTemplatesAction(const StudioScreenServices& services, const QString& action)
{
    if (!action.startsWith(u"use-template:"))
        return false;
    // The prefix is 13 characters long, so "use-template:blank" leaves the id "blank". The task is
    // not awaited; its lookup may end after this returns.
    if (services.loadTemplates && services.useTemplate)
        (void)useListedTemplate(services.loadTemplates, services.useTemplate, action.mid(13));
    return true;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiTemplatesScreen)
