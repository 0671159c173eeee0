#pragma once

// The askers of the agent back-ends that can draft a commit message, by exact id:
//
//   "local"   the local fleet server on 127.0.0.1 (port QUORL_FLEET_PORT, else 8765; token from
//             ~/.quorl/llm/fleet.json): a health check within 2 s decides whether there is an
//             asker; it posts the prompt to "/task/stream" and takes the data of the "done"
//             event. The token goes only to a server that proves it holds it.
//   "claude"  the agent CLI in print mode ("--print --model haiku --output-format text"), started
//             directly (never through a shell) in the editor's working folder and environment,
//             in a process group of its own, the prompt on its
//             standard input; the group is ended when the time limit passes.
//
//   "deepseek" the API back-end's settings (~/.quorl/deepseek.json) with the chat model
//             "deepseek-v4-flash": the system and the user text streamed through its chat
//             client, reasoning off, no tools; no settings (or the proxy mode without the
//             platform account's token), no asker. The platform token goes to the proxy only.
//
// Any other id has no asker. Failure texts never carry a token.
//
// Used on one engine's thread.

#include "git_session/commit_message_service.h"

#include "agent_api/api_chat_client.h"
#include "agent_api/api_config.h"
#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct CommitBackendEnvironment {
    // A variable of the editor's environment; absent when not set. Default: this process's.
    std::function<std::optional<QString>(const QString& name)> variable;
    // The agent CLI's executable. Default: the engine's shared resolver.
    std::function<Task<std::optional<QString>>()> findCli;
    // How long the CLI may run before its group is ended.
    Duration cliTimeLimit = kCommitMessageTimeout;
    // The API back-end's settings; none when not configured. Default: its settings file.
    std::function<std::optional<ApiConfig>()> readApiConfig;
    // The platform account's token, for the API back-end's proxy mode; none: not signed in.
    ApiTokenProvider apiTokenProvider;
    // The network the API client uses; the engine's when none.
    std::shared_ptr<QNetworkAccessManager> network;
};

[[nodiscard]] Task<std::optional<CommitAsker>>
buildCommitAsker(QString backendId, CommitBackendEnvironment environment);

// The fleet server's port from QUORL_FLEET_PORT (trimmed whole number 1-65535), else 8765.
[[nodiscard]] int commitFleetPort(const std::optional<QString>& portVariable);

} // namespace quorl
