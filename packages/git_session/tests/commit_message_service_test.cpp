/*
 * Runs commit message generation on a clock that moves only when a test moves it, with scripted
 * functions in place of a real model. The fixture builds a service from a backend name and an
 * asker lookup, starts a generate task, lets the clock run it and keeps the outcome. The lookup
 * and the asker log ids and prompts in the fixture, so a test can check both what came out and
 * what was asked. The cases cover a cleaned model reply, the fallback text with its reason, an
 * empty change list and the time limit.
 */
#include "git_session/commit_message_service.h"

#include "async/shared_outcome.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

ChangeFacts screenFact()
{
    ChangeFacts facts;
    facts.path = u"quorl/home.quorl"_qs;
    facts.kind = u"modified"_qs;
    facts.category = u"screens"_qs;
    facts.linesAdded = 2;
    return facts;
}

// The service on the fake clock, with askers the test scripts.
class CommitMessageServiceTest : public ::testing::Test {
protected:
    // The order of these three matters: the engine is built from the clock and the scope from the
    // engine, and they are torn down in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QString backend = u"local"_qs;
    QStringList askedIds;
    QStringList prompts;

    CommitMessageService service(CommitAskerFor askerFor)
    {
        // The backend is read through the fixture at call time, so a test can change it after the
        // service is built.
        return CommitMessageService({[this] { return backend; }, std::move(askerFor)});
    }
    // Logs the id on lookup and the prompt on asking, then gives the same reply each time. Both
    // lambdas are coroutines that read their captures through the closure, so the closure must
    // live until its task ends.
    CommitAskerFor answering(Result<QString> reply)
    {
        return [this, reply](QString id) -> Task<Result<std::optional<CommitAsker>>> {
            askedIds << id;
            CommitAsker asker = [this, reply](QString system,
                                              QString user) -> Task<Result<QString>> {
                prompts << system + u"|" + user;
                co_return reply;
            };
            co_return std::optional<CommitAsker>(asker);
        };
    }
    std::optional<CommitMessageOutcome> draft(const CommitMessageService& service,
                                              std::vector<ChangeFacts> facts,
                                              QString locale = u"en"_qs)
    {
        std::optional<CommitMessageOutcome> result;
        // The keeper holds the running task while the clock is flushed; it is declared after the
        // result it writes into, so it is destroyed first.
        auto keeper = collect(service.generate(std::move(facts), locale, u"shop"_qs), &result);
        clock->flush();
        return result;
    }
    static Task<> collect(Task<CommitMessageOutcome> task, std::optional<CommitMessageOutcome>* out)
    {
        *out = co_await std::move(task);
    }
};

TEST_F(CommitMessageServiceTest, UsesTheCleanedReplyOfTheActiveBackend)
{
    const auto outcome = draft(service(answering(u"```text\nFix header\n```"_qs)), {screenFact()});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, u"Fix header");
    EXPECT_TRUE(outcome->fromModel);
    EXPECT_TRUE(outcome->reason.isEmpty());
    EXPECT_EQ(askedIds, QStringList{u"local"_qs});
    ASSERT_EQ(prompts.size(), 1);
    // The leading bar is the separator added by the scripted asker, which pins this text to the
    // start of the user prompt.
    EXPECT_TRUE(prompts[0].contains(u"|Project: shop\nChanged files: 1\n- quorl/home.quorl"));
}

TEST_F(CommitMessageServiceTest, FallsBackWithTheReason)
{
    struct Case {
        const char* name;
        CommitAskerFor askerFor;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"no asker",
         [](QString) -> Task<Result<std::optional<CommitAsker>>> {
             co_return std::optional<CommitAsker>();
         },
         u"no model on \"local\""_qs},
        {"asker lookup fails",
         [](QString) -> Task<Result<std::optional<CommitAsker>>> {
             co_return tl::unexpected(Error(u"x"_qs, u"no config"_qs));
         },
         u"local: no config"_qs},
        {"asker fails", answering(tl::unexpected(Error(u"x"_qs, u"fleet answered 500"_qs))),
         u"local: fleet answered 500"_qs},
        {"empty reply", answering(u"\"\""_qs), u"local replied with nothing"_qs},
        {"blank reply", answering(u"  \n\n "_qs), u"local replied with nothing"_qs},
    };
    for (const Case& c : cases) {
        // The same fact is passed twice and still counts as two files in the expected Russian
        // text.
        const auto outcome = draft(service(c.askerFor), {screenFact(), screenFact()}, u"ru"_qs);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->reason, c.reason) << c.name;
        EXPECT_FALSE(outcome->fromModel) << c.name;
        EXPECT_EQ(outcome->message, u"Обновлены экраны\n\nФайлов изменено: 2") << c.name;
    }
}

TEST_F(CommitMessageServiceTest, NothingChangedAsksNoBackend)
{
    const auto outcome = draft(service(answering(u"Fix"_qs)), {});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, u"Changes");
    EXPECT_EQ(outcome->reason, u"nothing changed");
    EXPECT_TRUE(askedIds.isEmpty());
}

TEST_F(CommitMessageServiceTest, GivesUpAtTheLimitAndDropsTheLateAnswer)
{
    // The lambdas hold copies of this outcome, and the test relies on them sharing one state:
    // setting it here answers the waiting asker.
    SharedOutcome<Result<QString>> late;
    const CommitMessageService waiting =
        service([late](QString) -> Task<Result<std::optional<CommitAsker>>> {
            CommitAsker asker = [late](QString, QString) -> Task<Result<QString>> {
                auto answer = late.wait();
                Result<QString> reply = co_await std::move(answer);
                co_return reply;
            };
            co_return std::optional<CommitAsker>(asker);
        });
    backend = u"claude"_qs;
    std::optional<CommitMessageOutcome> result;
    auto keeper = collect(waiting.generate({screenFact()}, u"en"_qs, u"shop"_qs), &result);
    // 44999 ms is one short of the 45 s limit, so the next single millisecond must end the wait.
    clock->advanceMillis(44999);
    EXPECT_FALSE(result);
    clock->advanceMillis(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, u"claude took longer than 45s");
    EXPECT_EQ(result->message, u"Update home.quorl");
    late.set(u"Too late"_qs);
    clock->flush();
    EXPECT_EQ(result->message, u"Update home.quorl");
}

} // namespace
} // namespace quorl
