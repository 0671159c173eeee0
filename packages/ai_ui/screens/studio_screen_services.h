#pragma once

// What the studio's home, projects and templates screens are made with, beyond the shell's own
// services: the agent's home generation, the home sessions, the project lists and catalogue, the
// templates and the projects folder. The editor fills it once per window; a callback left empty
// means the window cannot do that (the screens then offer less, never fail).
//
// Engine thread only.

#include "ai_ui/chrome/editor_chrome_islands.h"
#include "ai_ui/projects/project_list_item.h"
#include "ai_ui/projects/template_info.h"
#include "ai_ui/shell/ai_shell_services.h"
#include "ai_ui/shell/recent_project_info.h"

#include "async/notifier.h"
#include "async/task.h"

#include <functional>
#include <memory>
#include <vector>

namespace tk {
class View;
using ViewPtr = std::shared_ptr<const View>;
} // namespace tk

namespace quorl {

struct BrandKitServices;
class HomeGeneration;
class HomeSessionStore;
class ProjectsDirectory;
class StorageAccess;
class SupportController;
struct PublicationsServices;
class Transfers;

using CatalogLoader = std::function<Task<std::vector<ProjectListItem>>()>;
using TemplatesLoader = std::function<Task<std::vector<TemplateInfo>>()>;

struct StudioScreenServices {
    std::shared_ptr<const AiShellServices> shell{};
    std::shared_ptr<HomeGeneration> generation{};
    std::shared_ptr<HomeSessionStore> sessions{};
    std::shared_ptr<StorageAccess> storageAccess{};
    std::shared_ptr<ProjectsDirectory> projectsDirectory{};
    // The recent projects, newest first.
    std::function<std::vector<RecentProjectInfo>()> recentProjects{};
    // Forgets a recent project.
    std::function<void(const QString& path)> removeRecent{};
    // The catalogue of the history's projects; none: recents only.
    CatalogLoader catalogLoader{};
    // Starts the download of a cloud project; none: no downloads.
    std::function<void(const ProjectListItem& item)> downloadProject{};
    // The project downloads by the cloud project's id.
    std::shared_ptr<Transfers> transfers{};
    // Grows whenever the catalogue should be read again.
    std::shared_ptr<ValueNotifier<int>> catalogRevision = std::make_shared<ValueNotifier<int>>(0);
    TemplatesLoader loadTemplates{};
    // Starts a new project from the template with that title, opens it and shows the studio.
    std::function<void(const QString& templateId, const QString& name)> useTemplate{};
    // Switches the agent back-end.
    std::function<void(const QString& id)> selectBackend{};
    // Builds the prompt card's back-end picker; none shows nothing.
    std::function<tk::ViewPtr()> backendPicker{};
    // The home document's islands: the chat of the home conversation ("home-chat") and the
    // prompt composer ("home-composer"); none: that slot stays empty.
    EditorIslandBuilder homeChatPanel{};
    EditorIslandBuilder homeComposer{};

    // The publications screen's controller, downloads and saved paths.
    std::shared_ptr<const PublicationsServices> publications{};
    // The brand-kit library, the font and icon libraries and the kit editor's chat panel; none:
    // the brand kit screens show an empty library.
    std::shared_ptr<const BrandKitServices> brandKits{};
    // The window's support request form (the help screen's).
    std::shared_ptr<SupportController> support{};
    // The development content folder ("" when none is chosen); none: the application runs
    // without one.
    std::function<QString()> devContentDirectory{};
};

// What `HostSlot "<name>"` can show: the studio header's islands, then the home islands (a later
// entry replaces an earlier one of the same name). Made anew at each call, so islands set later
// show at the slot's next build.
[[nodiscard]] EditorIslands studioIslands(const StudioScreenServices& services);

} // namespace quorl
