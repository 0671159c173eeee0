/*
 * Races one request to a back-end against a timer and turns whichever ends first into a commit
 * message. generateWith goes through its checks in order, and each one that fails returns the
 * rule-made message together with a reason. The asking coroutine and the timer share one outcome
 * that either may set first, so both test it before writing. The state of a draft lives in its
 * coroutine and that shared outcome, not in the service.
 */
#include "git_session/commit_message_service.h"

#include "change_summary/commit_prompt.h"

#include "async/shared_outcome.h"
#include "engine/timer.h"

namespace quorl {

namespace {

// The asker's answer, or none when the time limit passed first.
using AskOutcome = SharedOutcome<std::optional<Result<QString>>>;

// Runs the asker to its end; an answer after the limit finds the outcome set and is dropped.
Task<> askInto(CommitAsker asker, QString system, QString user, AskOutcome outcome)
{
    auto asking = asker(std::move(system), std::move(user));
    Result<QString> reply = co_await std::move(asking);
    if (!outcome.isSet())
        outcome.set(std::move(reply));
}

CommitMessageOutcome fallback(const std::vector<ChangeFacts>& facts, const QString& locale,
                              QString reason)
{
    return {fallbackCommitMessage(facts, locale), false, std::move(reason)};
}

Task<CommitMessageOutcome> generateWith(CommitMessageService::Options options,
                                        std::vector<ChangeFacts> facts, QString locale,
                                        QString projectName, QString note)
{
    // Tested first, so an empty change set builds no prompt and asks no back-end.
    if (facts.empty())
        co_return fallback(facts, locale, u"nothing changed"_qs);
    const CommitPrompt prompt = buildCommitPrompt(facts, locale, note, projectName);
    // Without a backendId hook the id is empty, and askerFor still gets to decide about it.
    const QString id = options.backendId ? options.backendId() : QString();

    auto finding = options.askerFor(id);
    Result<std::optional<CommitAsker>> asker = co_await std::move(finding);
    if (!asker)
        co_return fallback(facts, locale, id + u": " + asker.error().message);
    if (!*asker)
        co_return fallback(facts, locale, u"no model on \"" + id + u'"');

    AskOutcome outcome;
    // The limit starts here, after the asker was found, so the time spent finding it does not
    // count. The timer is a named local so that it lives through the wait below.
    const Timer deadline = Timer::singleShot(options.timeout, [outcome]() mutable {
        if (!outcome.isSet())
            outcome.set(std::nullopt);
    });
    (void)askInto(**asker, prompt.system, prompt.user, outcome);
    auto waiting = outcome.wait();
    // Two layers: an empty optional means the limit passed first, while a filled one holds either
    // the back-end's error or its raw reply.
    const std::optional<Result<QString>> reply = co_await std::move(waiting);
    if (!reply) {
        // Whole seconds by integer division: 45000 ms reads "45s", 1500 ms reads "1s".
        co_return fallback(facts, locale,
                           id + u" took longer than " +
                               QString::number(options.timeout.inMilliseconds() / 1000) + u's');
    }
    if (!*reply)
        co_return fallback(facts, locale, id + u": " + reply->error().message);
    const QString message = parseCommitReply(**reply);
    // A reply with nothing left after parsing counts as a failure; this keeps the promise that a
    // message is not empty.
    if (message.isEmpty())
        co_return fallback(facts, locale, id + u" replied with nothing");
    co_return CommitMessageOutcome{message, true, {}};
}

} // namespace

CommitMessageService::CommitMessageService(Options options)
    : m_options(std::move(options))
{}

Task<CommitMessageOutcome> CommitMessageService::generate(std::vector<ChangeFacts> facts,
                                                          QString locale, QString projectName,
                                                          QString note) const
{
    // The options travel by value: a draft may outlive the service that started it.
    return generateWith(m_options, std::move(facts), std::move(locale), std::move(projectName),
                        std::move(note));
}

} // namespace quorl
