/*
 * Checks the streaming client for the chat service over real local sockets, while its time limits
 * and retry delays run on a fake clock. A test queues answers in the fake service, starts a
 * stream, and collects the events and the final result in a StreamRun. Socket traffic needs real
 * time to pass and delays need the fake clock to be moved, so the helpers pump the event loop
 * without advancing that clock. Tests of a delay first let the traffic settle, then step to one
 * millisecond before the limit and then onto it. The journal of the fake service shows what was
 * sent, and how often.
 */
#include "agent_api/api_chat_client.h"
#include "agent_api/testing/fake_chat_completions.h"
#include "agent_api/tests/api_event_text.h"

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>

namespace quorl {
namespace {

// What one stream has produced so far. An empty result means that it is still running; a filled
// one converts to true on success and holds the error otherwise. Hence run->result asks whether it
// ended and *run->result asks how.
struct StreamRun {
    std::vector<ApiStreamEvent> events;
    std::optional<ApiStreamResult> result;
    QString text() const { return describe(events); }
};

class ApiChatClientTest : public ::testing::Test {
protected:
    ApiConfig directConfig() const
    {
        ApiConfig config;
        config.mode = ApiBackendMode::direct;
        config.baseUrl = m_fake.baseUrl();
        config.chatPath = u"/chat/completions"_qs;
        config.token = u"sk-direct"_qs;
        config.reasoningTransport = ReasoningTransport::model;
        return config;
    }
    ApiChatClient::Options options() const
    {
        ApiChatClient::Options options;
        // Both limits are in fake time, so a slow machine cannot trip them. They are equal, so a
        // test has to make sure which of the two is running before it moves the clock.
        options.headTimeout = Duration::fromMilliseconds(300);
        options.idleTimeout = Duration::fromMilliseconds(300);
        options.network = m_network;
        return options;
    }
    // Starts a stream of one user message and returns at once. The run is shared with both
    // callbacks, so events that come after a test has stopped looking still have a place to go.
    std::shared_ptr<StreamRun> start(ApiChatClient& client, CancelToken cancel = {})
    {
        auto run = std::make_shared<StreamRun>();
        const ValueList messages = {*decodeJson(uR"({"role":"user","content":"hi"})")};
        auto task = client.stream(
            messages, false, {},
            [run](const ApiStreamEvent& event) { run->events.push_back(event); }, cancel);
        m_running.push_back(std::move(task).then(
            [run](ApiStreamResult result) { run->result = std::move(result); }));
        return run;
    }
    // Runs the event loop (real sockets, fake time standing still) until `done` or 10 s.
    bool pumpUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        // The ten seconds are real time, since the fake clock would never reach them by itself.
        // Flushing on each pass lets work queued on the fake clock go on without moving its time.
        while (!done() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_clock->flush();
        }
        return done();
    }
    // Pumps for a fixed real time. It serves to let an answer be read and the client's timer be
    // set before the clock moves, and to show that nothing happens within that time.
    void pumpFor(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_clock->flush();
        }
    }
    // Runs a stream to its end without moving the fake clock. A stream that had to wait for a
    // retry would not end here, so tests also use this to show that no delay was started.
    std::shared_ptr<StreamRun> finish(ApiChatClient& client)
    {
        std::shared_ptr<StreamRun> run = start(client);
        EXPECT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
        return run;
    }
    std::size_t requests() const { return m_fake.journal().size(); }

    // The clock is built before the engine that takes it, and the engine before its scope, because
    // members are initialised in this order.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    FakeChatCompletions m_fake;
    std::vector<Task<>> m_running;
};

// A reply in fragments: the tool call with index 1 comes before index 0, the name "read_file" is
// split over two events and so are its arguments "{" and "}". The usage comes last, in an event
// with no choices.
const QByteArray kSplitToolCalls[] = {
    R"({"choices":[{"delta":{"reasoning_content":"thinking"}}]})",
    R"({"choices":[{"delta":{"content":"Hé"}}]})",
    R"({"choices":[{"delta":{"tool_calls":[{"index":1,"id":"c1","function":{"name":"list_"}}]}}]})",
    R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"read_","arguments":"{"}}]}}]})",
    R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"file","arguments":"}"}}]}}]})",
    R"({"choices":[{"delta":{},"finish_reason":"tool_calls"}]})",
    R"({"choices":[],"usage":{"prompt_tokens":5,"completion_tokens":2}})",
};

TEST_F(ApiChatClientTest, StreamsEventsWhateverThePiecesAndSendsTheRequestAsTheServiceWantsIt)
{
    FakeAnswer answer =
        FakeAnswer::events({std::begin(kSplitToolCalls), std::end(kSplitToolCalls)});
    // One byte per piece, chunked: lines, "data:" and the two bytes of "é" all arrive cut.
    QByteArray all;
    for (const FakeAnswer::Piece& piece : answer.pieces)
        all += piece.bytes;
    answer.pieces.clear();
    // Replaces the prepared pieces by one piece per byte, with no pause between them. The expected
    // events are those of the uncut stream.
    for (char c : all)
        answer.pieces.push_back({QByteArray(1, c), 0});
    answer.chunked = true;
    answer.headers.push_back({"x-request-id", "req-1"});
    m_fake.enqueue(answer);

    ApiChatClient::Options withSession = options();
    withSession.sessionId = u"s 1"_qs;
    withSession.project.name = u"Café & co"_qs;
    withSession.project.dir = u"cafe"_qs;
    ApiChatClient client(directConfig(), withSession);
    std::shared_ptr<StreamRun> run = finish(client);
    ASSERT_TRUE(run->result);
    EXPECT_TRUE(*run->result);
    // Tool fragments are passed on as they came, neither joined nor sorted; putting "read_" and
    // "file" together is left to the receiver. The "-" after the @ stands for the proxy host, for
    // which this answer has no header.
    EXPECT_EQ(run->text(), uR"(handle:req-1@- | reasoning:thinking | content:Hé | )"
                           uR"(tools:[{"index":1,"id":"c1","function":{"name":"list_"}}] | )"
                           uR"(tools:[{"index":0,"function":{"name":"read_","arguments":"{"}}] | )"
                           uR"(tools:[{"index":0,"function":{"name":"file","arguments":"}"}}] | )"
                           uR"(finish:tool_calls | usage:5/0/0/2/0)");

    ASSERT_EQ(requests(), 1u);
    const FakeRequest& request = m_fake.journal()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/chat/completions");
    EXPECT_EQ(request.header("authorization"), "Bearer sk-direct");
    EXPECT_EQ(request.header("accept"), "text/event-stream");
    EXPECT_TRUE(request.header("content-type").startsWith("application/json"));
    // Header values are percent-encoded as UTF-8, so a space becomes %20 and the two bytes of "é"
    // become %C3%A9. A plain name such as "cafe" passes unchanged.
    EXPECT_EQ(request.header("x-session-id"), "s%201");
    EXPECT_EQ(request.header("x-quorl-project-name"), "Caf%C3%A9%20%26%20co");
    EXPECT_EQ(request.header("x-quorl-project-dir"), "cafe");
    // No project id was set in the options, so the request carries no value for it.
    EXPECT_EQ(request.header("x-quorl-project-id"), "");
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(request.body,
              R"({"model":"deepseek-v4-flash","messages":[{"role":"user","content":"hi"}],)"
              R"("max_tokens":32768,"stream":true,"stream_options":{"include_usage":true}})");
}

TEST_F(ApiChatClientTest, DoneEndsTheStreamEvenWhenMoreFollows)
{
    // The prepared events already end with the "[DONE]" mark, so the piece added next comes after
    // it. Its "b" must not appear among the events.
    FakeAnswer answer = FakeAnswer::events({R"({"choices":[{"delta":{"content":"a"}}]})"});
    answer.pieces.push_back({"data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n\n", 0});
    answer.headers.push_back({"x-request-id", "r9"});
    answer.headers.push_back({"x-proxy-host", "eu.proxy"});
    m_fake.enqueue(answer);
    ApiChatClient client(directConfig(), options());
    std::shared_ptr<StreamRun> run = finish(client);
    // The mark alone makes this a whole answer; no event here gives a finish reason.
    EXPECT_TRUE(*run->result);
    EXPECT_EQ(run->text(), u"handle:r9@eu.proxy | content:a");
}

TEST_F(ApiChatClientTest, AnUnauthorizedTokenIsRefreshedOnceWithTheStaleTokenHandedOn)
{
    m_fake.enqueue(FakeAnswer::error(401, R"({"error":"expired"})"));
    m_fake.enqueue(
        FakeAnswer::events({R"({"choices":[{"delta":{"content":"ok"},"finish_reason":"stop"}]})"}));
    ApiChatClient::Options withTokens = options();
    auto asked = std::make_shared<QStringList>();
    withTokens.tokenProvider =
        [asked](std::optional<QString> stale) -> Task<std::optional<QString>> {
        // Records what the client hands over: "-" for the first request, when no token has been
        // refused yet, then the token that was refused.
        asked->push_back(stale.value_or(u"-"_qs));
        co_return stale ? u"fresh"_qs : u"first"_qs;
    };
    ApiConfig proxy = directConfig();
    proxy.mode = ApiBackendMode::proxy;
    // With no configured token, the one in the header can only come from the provider.
    proxy.token.clear();
    ApiChatClient client(proxy, withTokens);
    std::shared_ptr<StreamRun> run = finish(client);
    EXPECT_TRUE(*run->result);
    EXPECT_EQ(*asked, (QStringList{u"-"_qs, u"first"_qs}));
    ASSERT_EQ(requests(), 2u);
    EXPECT_EQ(m_fake.journal()[0].header("authorization"), "Bearer first");
    EXPECT_EQ(m_fake.journal()[1].header("authorization"), "Bearer fresh");

    // A second 401 surfaces; so does the first without a provider.
    m_fake.enqueue(FakeAnswer::error(401, "{}"));
    m_fake.enqueue(FakeAnswer::error(401, "{}"));
    run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::unauthorized);
    // Two requests more than before: the first try and one with a refreshed token. After the
    // second refusal the error is returned and the provider is not tried again.
    EXPECT_EQ(requests(), 4u);
    m_fake.enqueue(FakeAnswer::error(401, "{}"));
    ApiChatClient direct(directConfig(), options());
    run = finish(direct);
    ASSERT_FALSE(*run->result);
    // A configured token cannot be refreshed, so this client sends one request and gives up.
    EXPECT_EQ(requests(), 5u);
}

TEST_F(ApiChatClientTest, NoTokenMeansNotSignedInAndNothingIsSent)
{
    ApiChatClient::Options withTokens = options();
    withTokens.tokenProvider = [](std::optional<QString>) -> Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    ApiChatClient client(directConfig(), withTokens);
    std::shared_ptr<StreamRun> run = finish(client);
    ASSERT_FALSE(*run->result);
    // The configuration does hold a token here, yet it is not used as a substitute: once a
    // provider is set, its answer decides.
    EXPECT_EQ(run->result->error().type, ApiStreamFailure::Type::notSignedIn);
    EXPECT_EQ(requests(), 0u);
}

TEST_F(ApiChatClientTest, ServerErrorsAreRetriedAfter400And800And1600MsThenSurface)
{
    // Four answers for the first try and three retries. The delay doubles each time, and the
    // fourth 503 is returned as the error.
    for (int i = 0; i < 4; ++i)
        m_fake.enqueue(FakeAnswer::error(503, R"({"error":"busy"})"));
    ApiChatClient client(directConfig(), options());
    std::shared_ptr<StreamRun> run = start(client);
    for (const int wait : {400, 800, 1600}) {
        ASSERT_TRUE(pumpUntil([&] { return requests() > 0; }));
        // The 503 has to be read and the delay started before the clock moves. If the clock moved
        // first, the delay would count from the later time and the steps below would miss it.
        pumpFor(50);
        const std::size_t before = requests();
        // For the first delay this moves to 399 ms, where there must be no new request; the next
        // step reaches 400 and must bring exactly one.
        m_clock->advanceMillis(wait - 1);
        pumpFor(30);
        EXPECT_EQ(requests(), before) << "too early at " << wait;
        m_clock->advanceMillis(1);
        ASSERT_TRUE(pumpUntil([&] { return requests() == before + 1; })) << wait;
    }
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::upstream);
    EXPECT_EQ(run->result->error().api.status, 503);
    EXPECT_EQ(run->result->error().api.body, uR"({"error":"busy"})");
    EXPECT_EQ(requests(), 4u);
}

TEST_F(ApiChatClientTest, RetryAfterIsHonouredUpToThirtySeconds)
{
    // Two seconds asked by the service replace the default first delay of 400 ms, so nothing may
    // be sent at 1999 ms.
    m_fake.enqueue(FakeAnswer::error(429, "{}", {{"Retry-After", "2"}}));
    m_fake.enqueue(FakeAnswer::events({R"({"choices":[{"delta":{},"finish_reason":"stop"}]})"}));
    ApiChatClient client(directConfig(), options());
    std::shared_ptr<StreamRun> run = start(client);
    ASSERT_TRUE(pumpUntil([&] { return requests() == 1; }));
    pumpFor(50);
    m_clock->advanceMillis(1999);
    pumpFor(30);
    EXPECT_EQ(requests(), 1u);
    m_clock->advanceMillis(1);
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    EXPECT_TRUE(*run->result);

    // Both values are above thirty seconds, so the error is returned at once, which finish() shows
    // by not moving the clock. The second value does not fit in 32 bits and must still be reported
    // whole.
    for (const QByteArray& value : {QByteArray("45"), QByteArray("1000000000000")}) {
        m_fake.enqueue(FakeAnswer::error(429, "{}", {{"Retry-After", value}}));
        run = finish(client);
        ASSERT_FALSE(*run->result);
        EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::rateLimited);
        EXPECT_EQ(run->result->error().api.retryAfterSeconds, value.toLongLong());
    }
    // A negative value or a date falls back to the default back-off.
    for (const QByteArray& value :
         {QByteArray("-1"), QByteArray("Wed, 21 Oct 2026 07:28:00 GMT")}) {
        m_fake.enqueue(FakeAnswer::error(429, "{}", {{"Retry-After", value}}));
        m_fake.enqueue(
            FakeAnswer::events({R"({"choices":[{"delta":{},"finish_reason":"stop"}]})"}));
        // Requests from the earlier cases stay in the journal, so the counts are taken relative to
        // this one.
        const std::size_t before = requests();
        run = start(client);
        ASSERT_TRUE(pumpUntil([&] { return requests() == before + 1; }));
        pumpFor(50);
        m_clock->advanceMillis(399);
        pumpFor(20);
        EXPECT_EQ(requests(), before + 1);
        m_clock->advanceMillis(1);
        ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
        EXPECT_TRUE(*run->result);
        EXPECT_EQ(requests(), before + 2);
    }
}

TEST_F(ApiChatClientTest, BillingUnavailableIsNotRetried)
{
    // A 5xx status would otherwise suggest a retry; the code in the body decides against it. Only
    // one answer is queued and the clock stands still, so the error has to come from the first
    // request.
    m_fake.enqueue(FakeAnswer::error(500, R"({"code":"billing_unavailable"})"));
    ApiChatClient client(directConfig(), options());
    std::shared_ptr<StreamRun> run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::billingUnavailable);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(ApiChatClientTest, AHugeErrorBodyIsKeptToItsFirstMebibyte)
{
    // The service sends 5,242,880 bytes and the client keeps 1,048,576 of them. With plain ASCII
    // the number of characters equals the number of bytes, so the size can be compared directly.
    FakeAnswer answer = FakeAnswer::error(400, QByteArray(5 << 20, 'x'));
    m_fake.enqueue(answer);
    ApiChatClient client(directConfig(), options());
    std::shared_ptr<StreamRun> run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::other);
    EXPECT_EQ(run->result->error().api.body.size(), 1 << 20);
}

TEST_F(ApiChatClientTest, StallsCutsAndBrokenBytesAreErrorsNeverAnswers)
{
    ApiChatClient client(directConfig(), options());

    // Silent after a delta: the idle limit ends it as an upstream error.
    FakeAnswer stall = FakeAnswer::events({R"({"choices":[{"delta":{"content":"half"}}]})"}, false);
    stall.end = FakeAnswer::End::stall;
    m_fake.enqueue(stall);
    std::shared_ptr<StreamRun> run = start(client);
    // Waiting for the first event makes sure that the head has arrived. Only then does the step of
    // the clock test the idle limit and not the equally long limit for the head.
    ASSERT_TRUE(pumpUntil([&] { return !run->events.empty(); }));
    m_clock->advanceMillis(299);
    pumpFor(20);
    // Asks whether the stream has ended at all: at 299 ms it must still be open, and the next
    // millisecond ends it.
    EXPECT_FALSE(run->result);
    m_clock->advanceMillis(1);
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::upstream);
    EXPECT_EQ(run->result->error().api.userMessage(),
              u"Сервис временно недоступен, попробуйте ещё раз.");
    // The service sent no error text of its own, so this wording comes from the client.
    EXPECT_TRUE(run->result->error().api.body.contains(u"stalled"));
    EXPECT_EQ(requests(), 1u) << "a stall is not retried";

    // A 200 with an empty body.
    m_fake.enqueue(FakeAnswer{});
    run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::upstream);

    // A reset mid-stream.
    FakeAnswer reset = FakeAnswer::events({R"({"choices":[{"delta":{"content":"half"}}]})"}, false);
    reset.end = FakeAnswer::End::reset;
    m_fake.enqueue(reset);
    run = finish(client);
    EXPECT_FALSE(*run->result);
    // Events already delivered are not taken back when the stream fails. The receiver has to look
    // at the result before it treats the text as complete.
    EXPECT_EQ(run->text(), u"content:half");

    // An orderly close before "[DONE]" and without a finish reason.
    m_fake.enqueue(FakeAnswer::events({R"({"choices":[{"delta":{"content":"half"}}]})"}, false));
    run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::upstream);

    // With a finish reason the close is a whole answer.
    m_fake.enqueue(
        FakeAnswer::events({R"({"choices":[{"delta":{},"finish_reason":"stop"}]})"}, false));
    run = finish(client);
    EXPECT_TRUE(*run->result);

    // Malformed UTF-8.
    FakeAnswer bad;
    // The byte C3 opens a two-byte character and must be followed by one from 80 to BF; 28 is an
    // ordinary "(". The text is rejected as a whole and not repaired with a replacement character.
    bad.pieces = {{"data: {\"choices\":[{\"delta\":{\"content\":\"\xc3\x28\"}}]}\n\n", 0}};
    m_fake.enqueue(bad);
    run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_TRUE(run->result->error().api.body.contains(u"UTF-8"));
}

TEST_F(ApiChatClientTest, NoHeadWithinTheLimitIsAnUpstreamError)
{
    // A service that accepts the connection and never answers.
    ApiChatClient::Options slow = options();
    QTcpServer mute;
    // Port 0 lets the system choose a free one. The system completes the connection for a
    // listening socket even if nobody accepts it, so the client connects and then waits for a head
    // that does not come.
    mute.listen(QHostAddress::LocalHost, 0);
    ApiConfig config = directConfig();
    config.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort());
    ApiChatClient silent(config, slow);
    std::shared_ptr<StreamRun> run = start(silent);
    // Lets the request get under way, so its limit is counted from before the clock is moved.
    pumpFor(50);
    m_clock->advanceMillis(300);
    // The clock is not moved again, so the error must come straight from the limit, without a
    // delay for a retry.
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().api.kind, ApiErrorKind::upstream);
    EXPECT_TRUE(run->result->error().api.body.contains(u"no answer within"));
}

TEST_F(ApiChatClientTest, CancellingMidStreamEndsQuietlyAndClosesTheConnection)
{
    FakeAnswer stall = FakeAnswer::events({R"({"choices":[{"delta":{"content":"a"}}]})"}, false);
    stall.end = FakeAnswer::End::stall;
    m_fake.enqueue(stall);
    ApiChatClient client(directConfig(), options());
    CancelToken cancel;
    std::shared_ptr<StreamRun> run = start(client, cancel);
    ASSERT_TRUE(pumpUntil([&] { return !run->events.empty(); }));
    cancel.cancel();
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    // Cancelling is not an error: the result counts as success, and the caller has to know from
    // its own token that the text may be partial.
    EXPECT_TRUE(*run->result);
    // The stalled answer keeps the connection open on the service's side, so it is the client that
    // has to close it.
    ASSERT_TRUE(pumpUntil([&] { return m_fake.journal()[0].closedEarly; }));

    // Cancelled before it starts: nothing is sent.
    run = start(client, cancel);
    ASSERT_TRUE(pumpUntil([&] { return run->result.has_value(); }));
    EXPECT_TRUE(*run->result);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(ApiChatClientTest, AnAddressThatIsNotHttpIsRefusedBeforeAnythingIsSent)
{
    ApiConfig config = directConfig();
    config.baseUrl = u"file:///etc"_qs;
    ApiChatClient client(config, options());
    std::shared_ptr<StreamRun> run = finish(client);
    ASSERT_FALSE(*run->result);
    EXPECT_EQ(run->result->error().type, ApiStreamFailure::Type::transport);
    // The error message must not contain the configured token.
    EXPECT_FALSE(run->result->error().message.contains(u"sk-direct"));
}

TEST_F(ApiChatClientTest, TheCancelEndpoint)
{
    ApiChatClient direct(directConfig(), options());
    auto outcome = std::make_shared<std::optional<ApiCancelOutcome>>();
    m_running.push_back(direct.cancelRequest(u"t"_qs, u"h"_qs, u"r1"_qs, std::nullopt)
                            .then([outcome](ApiCancelOutcome o) { *outcome = o; }));
    ASSERT_TRUE(pumpUntil([&] { return outcome->has_value(); }));
    // Status 0 stands for "no request was made"; the message gives the reason.
    EXPECT_EQ((*outcome)->status, 0);
    EXPECT_EQ((*outcome)->message, u"direct has no cancel endpoint"_qs);
    EXPECT_EQ(requests(), 0u);

    ApiConfig proxy = directConfig();
    proxy.mode = ApiBackendMode::proxy;
    proxy.abortPath = u"/v1/cancel"_qs;
    // Declared before the client whose callback refers to it, so it outlives that client.
    QStringList warnings;
    ApiChatClient::Options warned = options();
    warned.warn = [&warnings](const QString& text) { warnings << text; };
    ApiChatClient client(proxy, warned);
    // The error helper serves here to send a plain body with status 200, since the cancel endpoint
    // answers with one JSON object and not with events.
    m_fake.enqueue(FakeAnswer::error(200, R"({"cancelled":2})"));
    outcome->reset();
    // The host named here is not the configured one. Sending the request there would hand it the
    // bearer token, so the client warns and asks the configured address instead.
    m_running.push_back(client.cancelRequest(u"tok"_qs, u"evil.example"_qs, u"r1"_qs, u"s1"_qs)
                            .then([outcome](ApiCancelOutcome o) { *outcome = o; }));
    ASSERT_TRUE(pumpUntil([&] { return outcome->has_value(); }));
    EXPECT_EQ((*outcome)->status, 200);
    EXPECT_EQ((*outcome)->cancelled, 2);
    EXPECT_EQ((*outcome)->toText(), u"cancel stopped 2 stream(s)");
    ASSERT_EQ(requests(), 1u) << "the foreign host gets nothing; the configured base is asked";
    EXPECT_EQ(m_fake.journal()[0].path, "/v1/cancel");
    EXPECT_EQ(m_fake.journal()[0].header("authorization"), "Bearer tok");
    EXPECT_EQ(m_fake.journal()[0].body, R"({"requestId":"r1","sessionId":"s1"})");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"evil.example"));
    // This looks for the letters "tok" anywhere in the text, so a warning that used the word
    // "token" would fail too.
    EXPECT_FALSE(warnings[0].contains(u"tok"));

    m_fake.enqueue(FakeAnswer::error(403, "nope"));
    outcome->reset();
    m_running.push_back(client.cancelRequest(u"tok"_qs, std::nullopt, u"r2"_qs, std::nullopt)
                            .then([outcome](ApiCancelOutcome o) { *outcome = o; }));
    ASSERT_TRUE(pumpUntil([&] { return outcome->has_value(); }));
    EXPECT_EQ((*outcome)->toText(), u"cancel refused (403): nope");
    // Without a session id the key is left out of the body and not sent as null. The index is 1
    // because the direct client at the start sent nothing.
    EXPECT_EQ(m_fake.journal()[1].body, R"({"requestId":"r2"})");
}

} // namespace
} // namespace quorl
