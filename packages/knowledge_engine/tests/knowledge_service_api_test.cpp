// The knowledge service answering through the API back-end's driver: a project with a docs
// folder, the back-end's settings pointing at a fake chat-completions service whose scripted
// tool calls outline, read and answer.

#include "async/event_waits.h"
#include "knowledge_engine/knowledge_traversal.h"

#include "agent_api/testing/fake_chat_completions.h"
#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Builds one streamed chunk holding a single tool call. The arguments are JSON text encoded once
// more as a JSON string, the form in which the chat-completions protocol carries them. They may
// hold no percent sign followed by a digit, because the last arg call would take it for a place
// marker.
QByteArray callAnswer(const QString& name, const QString& args, int promptTokens = 100)
{
    return QStringLiteral(
               R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":%1,"arguments":%2}}]},"finish_reason":"tool_calls"}],"usage":{"prompt_tokens":%3,"completion_tokens":10}})")
        .arg(encodeJson(Value(name)).value(), encodeJson(Value(args)).value())
        .arg(promptTokens)
        .toUtf8();
}

// Only the chat service is fake; configuration, driver, traversal and corpus are the real ones,
// working on temporary folders. Each test scripts the fake first and then asks.
class KnowledgeServiceApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings must exist before the service reads them. They name the fake's address and
        // a chat model that the test later shows is not the one requested.
        write(m_home.path() + u"/.quorl/deepseek.json"_qs,
              QStringLiteral(R"({"mode":"direct","app_token":"sk-test","base_url":"%1",)"
                             R"("chat_model":"some-other-model"})")
                  .arg(m_fake.baseUrl())
                  .toUtf8());
        // Canonical, because the temporary folder may be reached through a symbolic link, as on
        // macOS, and paths below it would then not compare equal.
        m_root = QDir(m_project.path()).canonicalPath();
        // Saved with Windows line ends on purpose; intro.md has plain ones.
        write(m_root + u"/docs/layout.md"_qs,
              "# Layout\r\n## Column\r\nA Column stacks its children vertically.\r\n"
              "## Row\r\nA Row places its children side by side.\r\n");
        write(m_root + u"/docs/intro.md"_qs, "# Intro\nStart with a page.\n");
    }

    // The assertion leaves only this function, not the calling test. The file is flushed and
    // closed when it goes out of scope.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Wires a service whose settings and documents come from the fixture alone.
    std::shared_ptr<KnowledgeService> service()
    {
        ApiConfigStore::Options store;
        store.home = m_home.path();
        // An empty environment, so variables set on the machine running the test cannot change the
        // configuration.
        store.environment = QProcessEnvironment();
        ApiChatClient::Options client;
        client.network = m_network;
        // The factory yields a null driver for one backend id and an API driver for any other. The
        // id is taken by value, so the coroutine holds its own copy.
        auto drivers = std::make_shared<KnowledgeDrivers>(
            [store, client](QString backendId) -> Task<KnowledgeDriverRef> {
                if (backendId == u"claude")
                    co_return KnowledgeDriverRef();
                co_return buildApiKnowledgeDriver(ApiConfigStore(store), {}, client);
            },
            KnowledgeDrivers::Dispose());
        // A copy for the closure below, which then needs no pointer to the fixture.
        const QString root = m_root;
        return std::make_shared<KnowledgeService>(KnowledgeService::Sources{
            .projectRoot = [root] { return std::optional<QString>(root); },
            .projectDocs = [] { return std::optional<QStringList>(); },
            .backendId = [] { return u"deepseek"_qs; },
            .driverFor =
                [drivers](QString id) { return KnowledgeDrivers::forBackend(drivers, id); },
            .library = [] { return DocCorpusRef(); }});
    }

    // Asks and turns the event loop until the answer arrives, because the network replies and the
    // continuation need events processed on this thread. It gives up after 30 seconds.
    KnowledgeOutcome ask(const std::shared_ptr<KnowledgeService>& knowledge)
    {
        std::optional<KnowledgeOutcome> outcome;
        auto asking = KnowledgeService::ask(knowledge, u"How does a Column lay out?"_qs,
                                            KnowledgeMode::search)
                          .then([&](KnowledgeOutcome answered) { outcome = answered; });
        QElapsedTimer waited;
        waited.start();
        while (!outcome && waited.elapsed() < 30000)
            processEventsOrWait(5);
        // An ASSERT would not compile in a function that returns a value, so a timeout is reported
        // here and an empty outcome handed back.
        EXPECT_TRUE(outcome.has_value()) << "no outcome";
        return outcome.value_or(KnowledgeOutcome());
    }

    // The scope refers to the context, so it is declared after it and destroyed before it.
    EngineContext m_engine{{std::make_shared<SystemClock>(), {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    FakeChatCompletions m_fake;
    QTemporaryDir m_home;
    QTemporaryDir m_project;
    QString m_root;
};

TEST_F(KnowledgeServiceApiTest, TheQuestionIsAnsweredThroughTheTraversal)
{
    // The fake hands out its answers in the order queued, one per request: outline, read, answer.
    // The claim can pass only because the read before it served the section.
    m_fake.enqueue(FakeAnswer::events({callAnswer(u"outline"_qs, u"{}"_qs)}));
    m_fake.enqueue(FakeAnswer::events({callAnswer(
        u"read"_qs, uR"({"paths": ["docs/layout.md#column", "docs/layout.md#Row"]})"_qs)}));
    m_fake.enqueue(FakeAnswer::events(
        {callAnswer(u"answer"_qs, uR"({"claims": [{"text": "A Column stacks vertically.",
             "document": "docs/layout.md", "section": "column",
             "quote": "A Column stacks its children vertically."}]})"_qs)}));
    const KnowledgeOutcome outcome = ask(service());
    ASSERT_TRUE(outcome.answer.has_value())
        << (outcome.notFound ? outcome.notFound->reason.toStdString() : std::string());
    EXPECT_FALSE(outcome.incomplete);
    ASSERT_EQ(outcome.answer->claims.size(), 1u);
    // The claim cited the slug "column"; the outcome carries the heading's own title.
    EXPECT_EQ(outcome.answer->claims[0].citation, (Citation{u"docs/layout.md"_qs, u"Column"_qs}));
    // Both sections were read and are reported as sources, though only one is cited.
    ASSERT_EQ(outcome.sources.size(), 2u);
    EXPECT_EQ(outcome.sources[0],
              (KnowledgeSource{u"docs/layout.md"_qs, u"Column"_qs,
                               u"A Column stacks its children vertically."_qs}));
    EXPECT_EQ(outcome.citedSources().size(), 1u);

    const std::vector<FakeRequest>& requests = m_fake.journal();
    // One request per round. The result of a round's tool call travels in the next request, so the
    // outline is looked for in the second one.
    ASSERT_EQ(requests.size(), 3u);
    const Value body = *decodeJsonUtf8(requests[0].body);
    const QString sent = encodeJson(body).value_or(QString());
    EXPECT_TRUE(sent.contains(uR"("model":"deepseek-v4-flash")")) << sent.toStdString();
    // No round asks for reasoning: in direct mode that would be the reasoner model.
    for (const FakeRequest& request : requests)
        EXPECT_TRUE(request.body.contains(R"("model":"deepseek-v4-flash")"));
    // The outline the model read lists the CRLF document's headings.
    EXPECT_TRUE(QString::fromUtf8(requests[1].body).contains(u"  ## Column"))
        << requests[1].body.constData();
}

TEST_F(KnowledgeServiceApiTest, AScriptThatNeverFinishesRunsOutOfSteps)
{
    // Every request gets the same grep call, so the model never reaches a finishing tool and only
    // the step limit can end the search.
    m_fake.setFallback(FakeAnswer::events({callAnswer(u"grep"_qs, uR"({"query": "row"})"_qs)}));
    const KnowledgeOutcome outcome = ask(service());
    EXPECT_TRUE(outcome.incomplete);
    ASSERT_TRUE(outcome.notFound.has_value());
    EXPECT_EQ(outcome.notFound->reason,
              u"The search ran out of steps before reaching an answer."_qs);
    // The limit is 20 rounds, with one request each.
    EXPECT_EQ(m_fake.journal().size(), 20u);
    // What grep marked is still reported as served.
    ASSERT_EQ(outcome.sources.size(), 1u);
    EXPECT_EQ(outcome.sources[0].section, std::optional<QString>(u"Row"_qs));
}

} // namespace
} // namespace quorl
