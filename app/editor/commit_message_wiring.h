#pragma once

// The git window's commit message drafts come from the agent back-end the chat uses: its id is
// read at every draft, so a back-end picked in the chat drafts the next message. The API
// back-end's proxy mode is given the platform account's token.
//
// Engine thread only.

#include "git_session/commit_message_backends.h"
#include "git_session/commit_message_service.h"

#include <functional>
#include <memory>

namespace quorl {

[[nodiscard]] std::shared_ptr<const CommitMessageService>
makeCommitMessageService(std::function<QString()> activeBackendId, ApiTokenProvider platformToken,
                         CommitBackendEnvironment environment = {});

} // namespace quorl
