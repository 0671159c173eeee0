/*
 * Builds the commit message service from a callback for the back-end id and a factory that makes
 * an asker for the id it is given.
 */
#include "editor/commit_message_wiring.h"

namespace quorl {

std::shared_ptr<const CommitMessageService>
makeCommitMessageService(std::function<QString()> activeBackendId, ApiTokenProvider platformToken,
                         CommitBackendEnvironment environment)
{
    // Replaces any token provider the caller's environment already carried.
    environment.apiTokenProvider = std::move(platformToken);
    CommitMessageService::Options options;
    options.backendId = std::move(activeBackendId);
    options.askerFor = [environment](QString backendId)
        -> Task<Result<std::optional<CommitAsker>>> {
        auto building = buildCommitAsker(std::move(backendId), environment);
        co_return co_await std::move(building);
    };
    return std::make_shared<const CommitMessageService>(std::move(options));
}

} // namespace quorl
