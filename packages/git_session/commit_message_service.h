#pragma once

// Drafts a commit message from the change facts: builds the prompt, asks the active agent
// back-end through an asker, cleans the reply, and falls back to the message made by rule, with a
// short reason, whenever no back-end answers with a message within the time limit.
//
// The service keeps nothing between calls: each draft asks for the back-end's asker afresh, so a
// change of the active back-end counts from the next draft. An asker still working when the
// limit passes is left to its own end (the built-in ones end their work at the same limit) and
// its late answer is dropped. The limit runs on the engine's clock. Used on one engine's thread.

#include "change_summary/change_facts.h"

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct CommitMessageOutcome {
    // Never empty.
    QString message;
    // True only when a back-end wrote the message.
    bool fromModel = false;
    // Why the message is the one made by rule; empty when a back-end wrote it.
    QString reason;
};

// Asks one back-end for a raw reply to the two prompt texts.
using CommitAsker = std::function<Task<Result<QString>>(QString system, QString user)>;
// The asker of a back-end id, or none when that back-end cannot answer now.
using CommitAskerFor = std::function<Task<Result<std::optional<CommitAsker>>>(QString backendId)>;

inline constexpr Duration kCommitMessageTimeout = Duration::fromSeconds(45);

class CommitMessageService {
public:
    struct Options {
        // The active agent back-end: "local", "deepseek", "claude" or the router's active id.
        std::function<QString()> backendId;
        CommitAskerFor askerFor;
        Duration timeout = kCommitMessageTimeout;
    };

    explicit CommitMessageService(Options options);

    // Never fails. `note` is what the author typed into the message box so far.
    [[nodiscard]] Task<CommitMessageOutcome> generate(std::vector<ChangeFacts> facts,
                                                      QString locale, QString projectName,
                                                      QString note = {}) const;

private:
    Options m_options;
};

} // namespace quorl
