#pragma once

// The documentation the agents' knowledge tools read, wired for a window or "quorl mcp serve":
// the project's documentation folders (project.json's "docs", else "docs") beside the editor's
// library, which the environment's QUORL_EDITOR_KNOWLEDGE_DIR names or the application's assets
// hold. Questions are answered by the active agent back-end's knowledge driver: the API back-end's
// traversal when that back-end is configured, nothing for the Claude Code back-end (its own
// sub-agent answers). No artifact store is wired yet, so the packed library is never replaced.
//
// Engine thread.

#include "editor/embedded_mcp_service.h"

#include "agent_api/api_chat_client.h"

#include <functional>
#include <optional>

namespace quorl {

// Starts loading the library and gives the service its corpus provider and knowledge handler.
// `platformToken` is the platform account's token, which the API back-end's proxy mode asks its
// questions with; one that gives none makes the proxy's questions fail as not signed in.
void wireDocumentation(EmbeddedMcpService& service,
                       std::function<std::optional<QString>()> projectRoot,
                       const QProcessEnvironment& environment,
                       std::function<void(const QString&)> log, ApiTokenProvider platformToken);

} // namespace quorl
