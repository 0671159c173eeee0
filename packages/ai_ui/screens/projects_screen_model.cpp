/*
 * Holds the rules behind the projects screen's controls and routes its document's action texts to
 * the services. The model's methods change plain fields and notify nobody, so the caller has to
 * redraw. Downloading is the one asynchronous path: it lists the catalogue first and looks for the
 * id in the result.
 */
#include "ai_ui/screens/projects_screen_model.h"

#include "ai_ui/screens/studio_screen_services.h"

namespace quorl {

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it:
// references to the caller's services or id could dangle after the co_await. An id that is not in
// the list ends without a download.
Task<> downloadById(CatalogLoader loader, std::function<void(const ProjectListItem&)> download,
                    QString id)
{
    auto loading = loader();
    const std::vector<ProjectListItem> items = co_await std::move(loading);
    for (const ProjectListItem& item : items) {
        if (item.id == id) {
            download(item);
            co_return;
        }
    }
}

} // namespace

QString sortOrderName(CatalogSortOrder order)
{
    switch (order) {
    case CatalogSortOrder::date:
        return u"_SortOrder.date"_qs;
    case CatalogSortOrder::name:
        return u"_SortOrder.name"_qs;
    case CatalogSortOrder::usage:
        return u"_SortOrder.usage"_qs;
    }
    // Reached only with a value outside the enum.
    return {};
}

QString viewModeName(ProjectsViewMode mode)
{
    return mode == ProjectsViewMode::grid ? u"_ViewMode.grid"_qs : u"_ViewMode.list"_qs;
}

QString projectVerticalName(ProjectVertical vertical)
{
    return vertical == ProjectVertical::ui ? u"ProjectVertical.ui"_qs
                                           : u"ProjectVertical.carousel"_qs;
}

void ProjectsScreenModel::tapPill(std::optional<ProjectVertical> pill)
{
    // With ui selected, tapping ui gives no filter, tapping carousel gives carousel, and an empty
    // pill gives no filter.
    typeFilter = pill && typeFilter != pill ? pill : std::nullopt;
}

void ProjectsScreenModel::openNewModal()
{
    newModalOpen = true;
    newProjectName.clear();
    newProjectType = ProjectVertical::ui;
}

void ProjectsScreenModel::closeNewModal()
{
    newModalOpen = false;
}

void downloadProjectById(const StudioScreenServices& services, const QString& id)
{
    if (!services.catalogLoader || !services.downloadProject)
        return;
    (void)downloadById(services.catalogLoader, services.downloadProject, id);
}

bool handleProjectsAction(const StudioScreenServices& services, const QString& action)
{
    if (action == u"open-from-disk") {
        if (services.shell && services.shell->openFromDisk)
            services.shell->openFromDisk();
        return true;
    }
    if (action.startsWith(u"open-project:")) {
        // The number passed to mid is the length of the prefix, colon included: 13 here, 15 and 17
        // below. It must change together with the text.
        if (services.shell && services.shell->openProject)
            services.shell->openProject(action.mid(13));
        return true;
    }
    if (action.startsWith(u"remove-project:")) {
        if (services.removeRecent)
            services.removeRecent(action.mid(15));
        return true;
    }
    if (action.startsWith(u"download-project:")) {
        downloadProjectById(services, action.mid(17));
        return true;
    }
    return false;
}

} // namespace quorl
