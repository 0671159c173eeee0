/*
 * Shows the publications document and carries out the actions it sends back. The state asks the
 * controller to load when it is created, then passes each action text to handlePublicationsAction,
 * which matches a prefix and looks the id up in the controller's current list. A download runs as
 * a coroutine that asks for a path, starts a transfer entry, saves, closes the entry and records
 * the path under the app's saved key; revealing reads that record back.
 */
#include "ai_ui/publications/ai_publications_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/project_builds_session.h"

#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

// Takes its arguments by value because the coroutine outlives the call that starts it; the shared
// pointer keeps the services alive across both waits.
Task<> downloadArtifact(std::shared_ptr<const PublicationsServices> s, PublicationApp app)
{
    if (!s->chooseSaveLocation || !s->controller)
        co_return;
    auto choosing = s->chooseSaveLocation(artifactFileNameFor(app));
    const std::optional<QString> path = co_await std::move(choosing);
    // Cancelling ends here, before a transfer entry is started, so there is nothing to close.
    if (!path)
        co_return;
    const QString transfer = app.transferId();
    if (s->transfers)
        s->transfers->start(transfer);
    // The progress callback holds the transfers weakly: a controller that keeps the callback does
    // not keep them alive, and progress reported after they are gone is dropped.
    const std::weak_ptr<Transfers> transfers = s->transfers;
    auto saving = s->controller->saveArtifactTo(
        app, *path, [transfers, transfer](std::int64_t done, std::optional<std::int64_t> total) {
            if (const auto t = transfers.lock())
                t->progress(transfer, done, total);
        });
    const bool saved = co_await std::move(saving);
    if (!saved) {
        if (s->transfers)
            s->transfers->setPhase(transfer, TransferPhase::failed);
        co_return;
    }
    if (s->transfers)
        s->transfers->done(transfer);
    // Recorded after a successful save, so a failed download leaves an earlier path for the same
    // key in place.
    if (s->savedFiles)
        s->savedFiles->record(app.savedKey(), *path);
}

void revealArtifact(const PublicationsServices& s, const PublicationApp& app)
{
    if (!s.savedFiles)
        return;
    const std::optional<QString> path = (*s.savedFiles)[app.savedKey()];
    if (!path)
        return;
    // A path that could not be shown is forgotten, so it is not offered from savedFiles again.
    // This also happens when no reveal function was supplied.
    if (!s.reveal || !s.reveal(*path))
        s.savedFiles->forget(app.savedKey());
}

class AiPublicationsScreenState final : public tk::State<AiPublicationsScreen> {
public:
    void initState() override
    {
        if (const auto& s = view().props().services; s && s->controller)
            s->controller->load();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const ChromeMarkupLoader loader = view().props().chromeLoader;
        return tk::make<ChromeSurface>(
            {.load = chromeDocumentOf(loader, u"chrome/publications"_qs),
             .fallback = [](tk::BuildContext& context) { return notice(context); },
             .path = u"chrome/publications.quorl"_qs,
             .importLoader = chromeImportsOf(loader),
             .onAction =
                 [this](const QString& action) {
                     // The mounted check comes first, since the view must not be read for an
                     // action that arrives after the state was removed.
                     return mounted() && handlePublicationsAction(view().props().services, action);
                 }});
    }

private:
    static tk::ViewPtr notice(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Center>(
                 {.child = screenLabel(studioText(context,
                                                  u"The publications screen could not be shown.",
                                                  u"Не удалось показать экран публикаций."),
                                       12, colors.textMuted)})});
    }
};

} // namespace

std::unique_ptr<tk::StateBase> AiPublicationsScreen::createState() const
{
    return std::make_unique<AiPublicationsScreenState>();
}

std::optional<PublicationApp> findPublicationApp(const std::vector<Publication>& publications,
                                                 const QString& id)
{
    for (const Publication& p : publications) {
        for (const PublicationApp& app : p.apps) {
            if (app.id() == id)
                return app;
        }
    }
    return std::nullopt;
}

bool handlePublicationsAction(std::shared_ptr<const PublicationsServices> services,
                              const QString& action)
{
    if (!services)
        return false;
    // An empty list to bind to when there is no controller: the lookups below then find nothing,
    // and the controller is not dereferenced.
    const std::vector<Publication> none;
    const std::vector<Publication>& publications =
        services->controller ? services->controller->publications() : none;
    if (action.startsWith(u"unpublish:")) {
        const QString id = action.mid(10);
        for (const Publication& p : publications) {
            if (p.projectId == id) {
                // The publication is a reference into the controller's own list, so the loop is
                // left right after the call, which may change that list.
                services->controller->unpublish(p);
                break;
            }
        }
        return true;
    }
    if (action.startsWith(u"download-artifact:")) {
        // The id is all that follows the 18-character prefix, colons included:
        // "download-artifact:p1:ios" gives "p1:ios". The app is copied into the coroutine, so a
        // later reload of the list does not affect it.
        if (const std::optional<PublicationApp> app = findPublicationApp(publications, action.mid(18)))
            (void)downloadArtifact(services, *app);
        return true;
    }
    if (action.startsWith(u"reveal-artifact:")) {
        if (const std::optional<PublicationApp> app = findPublicationApp(publications, action.mid(16)))
            revealArtifact(*services, *app);
        return true;
    }
    if (action.startsWith(u"open-url:")) {
        if (services->openUrl)
            services->openUrl(action.mid(9));
        return true;
    }
    return false;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiPublicationsScreen)
