#pragma once

// The state of the editor window's own windows and panels that its markup screens read through
// data elements: the open film export's controller, the builds and version history sessions, the
// design system's controller, the guest inspector bus and the self-update service. Each is none
// while its window or service does not exist; the element getters read them at every build.
//
// One per editor window (the plug-in's); engine thread only.

#include "async/notifier.h"

#include <QString>

#include <memory>

namespace quorl {

class AppUpdateService;
class DesignSystemController;
class ExportController;
class GuestInspectorBus;
class ProjectBuildsSession;
class VersionHistorySession;

struct EditorWindowSessions {
    // Set by the export window while it is open; cleared when it closes, if still its own.
    std::shared_ptr<ExportController> exportController;
    std::shared_ptr<ProjectBuildsSession> buildsSession;
    std::shared_ptr<VersionHistorySession> versionHistory;
    std::shared_ptr<DesignSystemController> designSystem;
    std::shared_ptr<GuestInspectorBus> inspectorBus;
    // Whether the window's live preview is in edit mode (its right panel shows the layers then,
    // the guest's tree otherwise).
    std::shared_ptr<ValueNotifier<bool>> previewEditing = std::make_shared<ValueNotifier<bool>>(false);
    // None: this installation does not update itself.
    std::shared_ptr<AppUpdateService> updates;

    // Closing an export window clears the controller only when it is still that window's.
    void closeExport(const std::shared_ptr<ExportController>& closing)
    {
        if (exportController == closing)
            exportController.reset();
    }
};

// The build number of this build of the editor (a build setting).
[[nodiscard]] QString editorBuildNumber();

} // namespace quorl
