#pragma once

// Writing a new project from a built-in template, shared by the studio and `quorl new`: the
// templates the application ships, and the instantiated plan written into its folder with what
// every new project has (icon sets, the editor state seed, a completed ".gitignore") and, when
// the request has one, its "PLAN.md".

#include "editor/project_creation.h"

#include "base/result.h"
#include "editor_core/project_commands.h"
#include "editor_core/project_template_repository.h"

#include <QString>

#include <optional>

namespace quorl {

struct ScaffoldPlan;

// The icon fonts the editor ships and the ".gitignore" entries of a new project.
[[nodiscard]] ProjectCommands::Options projectCommandOptions();

// The templates of the content the application ships (none when it was installed without it).
[[nodiscard]] ProjectTemplateRepository packagedTemplateRepository();

// Blocking file work: call from a file worker or a command-line tool.
[[nodiscard]] Result<void> writeProjectFromPlan(const ScaffoldPlan& plan, const QString& folder,
                                                const std::optional<QString>& locale,
                                                const ScaffoldRequest& request);

} // namespace quorl
