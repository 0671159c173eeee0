/*
 * Drafts a commit message twice through one service, with the active back-end switched between the
 * two calls. A fake chat server answers the first draft and records every request it gets, so the
 * test can check which token was sent and that the second draft reached no server. Without a model
 * the service still returns a usable message, with the reason beside it.
 */
#include "editor/commit_message_wiring.h"

#include "agent_api/testing/fake_chat_completions.h"
#include "async/task_wait.h"
#include "engine/engine_context.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace quorl {
namespace {

Task<std::optional<QString>> tokenOf(std::optional<QString> token)
{
    co_return token;
}

std::vector<ChangeFacts> oneScreen()
{
    ChangeFacts facts;
    facts.path = u"quorl/home.quorl"_qs;
    facts.kind = u"modified"_qs;
    facts.category = u"screens"_qs;
    return {facts};
}

// Header names match in any letter case, as HTTP has it, and the first match wins. An absent
// header gives an empty value, so the comparison with the bearer text simply fails.
QByteArray headerOf(const FakeRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The draft asks the back-end the chat uses at the moment of the draft: the API back-end through
// the platform's proxy with the account's token, and a back-end without a drafter says so.
TEST(CommitMessageWiringTest, TheChatsBackEndDraftsWithThePlatformToken)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    FakeChatCompletions proxy;
    // The answer streams in two events: the text first, then an empty delta whose finish reason
    // ends it.
    proxy.enqueue(FakeAnswer::events({R"({"choices":[{"delta":{"content":"Show the counter"}}]})",
                                      R"({"choices":[{"delta":{},"finish_reason":"stop"}]})"}));
    CommitBackendEnvironment environment;
    environment.network = std::make_shared<QNetworkAccessManager>();
    environment.readApiConfig = [&proxy]() -> std::optional<ApiConfig> {
        ApiConfig config;
        config.mode = ApiBackendMode::proxy;
        config.baseUrl = proxy.baseUrl();
        config.chatPath = u"/chat/completions"_qs;
        return config;
    };
    // The service gets a lambda that reads this variable by reference, so the later assignment
    // switches the back-end without building a new service. The variable has to outlive the calls.
    QString active = u"deepseek"_qs;
    const std::shared_ptr<const CommitMessageService> service = makeCommitMessageService(
        [&active] { return active; },
        [](std::optional<QString>) { return tokenOf(u"account-token"_qs); }, environment);

    const CommitMessageOutcome drafted =
        waitForTask(service->generate(oneScreen(), u"en"_qs, u"shop"_qs)).value();
    EXPECT_TRUE(drafted.fromModel) << drafted.reason.toStdString();
    EXPECT_EQ(drafted.message, u"Show the counter"_qs);
    ASSERT_EQ(proxy.journal().size(), 1u);
    EXPECT_EQ(headerOf(proxy.journal()[0], "authorization"), "Bearer account-token");

    active = u"test"_qs;
    const CommitMessageOutcome fallback =
        waitForTask(service->generate(oneScreen(), u"en"_qs, u"shop"_qs)).value();
    EXPECT_FALSE(fallback.fromModel);
    EXPECT_EQ(fallback.reason, u"no model on \"test\""_qs);
    EXPECT_EQ(fallback.message, u"Update home.quorl"_qs);
    EXPECT_EQ(proxy.journal().size(), 1u) << "a back-end switched away from is not asked";
}

} // namespace
} // namespace quorl
