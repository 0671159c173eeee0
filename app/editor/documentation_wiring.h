#pragma once

// The documentation the agents' knowledge tools read, wired for a window or "quorl mcp serve":
// the project's documentation folders (project.json's "docs", else "docs") beside the editor's
// library, which the environment's QUORL_EDITOR_KNOWLEDGE_DIR names or the application's assets
// hold. No artifact store is wired yet, so the packed library is never replaced.
//
// Engine thread.

#include "editor/embedded_mcp_service.h"

#include <functional>
#include <optional>

namespace quorl {

// Starts loading the library and gives the service its corpus provider.
void wireDocumentation(EmbeddedMcpService& service,
                       std::function<std::optional<QString>()> projectRoot,
                       const QProcessEnvironment& environment,
                       std::function<void(const QString&)> log);

} // namespace quorl
