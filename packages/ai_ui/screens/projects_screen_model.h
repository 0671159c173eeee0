#pragma once

// What the projects screen remembers while it is shown, and the rules of its controls: the type
// pills, the sort order, grid or list, the search text and the new-project modal. The action
// texts of its document ("open-from-disk", "open-project:" + path, "remove-project:" + path,
// "download-project:" + id) go through handleProjectsAction.
//
// Plain values; engine thread only for the actions.

#include "ai_ui/projects/catalog_rules.h"

#include <QString>

#include <optional>

namespace quorl {

struct StudioScreenServices;

enum class ProjectVertical { ui, carousel };
enum class ProjectsViewMode { grid, list };

// "_SortOrder.date", "_ViewMode.grid", "ProjectVertical.ui" and so on.
[[nodiscard]] QString sortOrderName(CatalogSortOrder order);
[[nodiscard]] QString viewModeName(ProjectsViewMode mode);
[[nodiscard]] QString projectVerticalName(ProjectVertical vertical);

struct ProjectsScreenModel {
    std::optional<ProjectVertical> typeFilter{};
    CatalogSortOrder sortOrder = CatalogSortOrder::date;
    ProjectsViewMode viewMode = ProjectsViewMode::grid;
    QString query;
    bool newModalOpen = false;
    ProjectVertical newProjectType = ProjectVertical::ui;
    QString newProjectName;

    // "All" clears the filter; a type pill selects its type, or clears it when it is selected.
    void tapPill(std::optional<ProjectVertical> pill);
    // Opens the modal with an empty name and the type UI.
    void openNewModal();
    // Closes it; the name and type stay until the next opening.
    void closeNewModal();
};

// Whether the action was the projects screen's; "download-project:" is handled (and does
// nothing) without a catalogue loader or a downloader.
[[nodiscard]] bool handleProjectsAction(const StudioScreenServices& services,
                                        const QString& action);

// Lists the catalogue afresh and starts the download of the first item with that id.
void downloadProjectById(const StudioScreenServices& services, const QString& id);

} // namespace quorl
