#pragma once

// The studio header's project windows: "studio:history" opens the version history over the
// window's one `VersionHistorySession` (made on first use), "studio:export" builds an
// `ExportController` for the selected motion configuration and opens the film export over it.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"
#include "editor_core/export_actions.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>

namespace quorl {

class QuorlEditorPlugin;
class VersionHistorySession;
struct ProjectManifest;

// Answers whether the action was one of the two windows (also when the export has no motion
// configuration to work on: then a toast says so).
bool openProjectWindow(QuorlEditorPlugin& plugin, tk::BuildContext& context, const QString& action,
                       ChromeMarkupLoader loader);

// The window's version history session, made once.
[[nodiscard]] std::shared_ptr<VersionHistorySession> versionHistorySession(QuorlEditorPlugin& plugin);

// A controller for the manifest's configuration `selected` (a motion one) with every motion
// configuration as a variant; none when `selected` is not a motion configuration.
[[nodiscard]] std::shared_ptr<ExportController>
exportControllerFor(const ProjectManifest& manifest, const QString& selected, double duration);

// The manifest with the export settings written into configuration `name`'s settings
// ("frameSize", "fps", "codec", "quality"); none when it has no such configuration.
[[nodiscard]] std::optional<ProjectManifest>
manifestWithExportSettings(const ProjectManifest& manifest, const QString& name,
                           const ExportSettings& settings);

} // namespace quorl
