/*
 * Runs the layers of the shell's HTTP stack against a scripted platform client, with no network
 * and on a fake clock. The tests of the retry, address, header and content layers stack a client
 * on the scripted one, send through run() and then check the answer, the requests the script kept
 * and the collected log lines. The script hands out its queued status codes in order, so a test
 * queues them before it sends and clears the kept requests between steps. The mock store tests
 * write to a temporary folder, while the language and device identity tests call plain functions
 * without the fixture.
 */
#include "common/accept_language.h"
#include "shell/common_http.h"
#include "shell/http_content_transport.h"
#include "shell/http_mock_store.h"
#include "shell/http_transport.h"

#include "base/json.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A platform client that answers from a script of status codes and remembers what it was sent.
class ScriptedHttpClient final : public PlatformHttpClient {
public:
    // The request and its time are kept before the outcome is chosen, so a refused connection
    // still counts as an attempt. A failing client returns before it touches the queue. Once the
    // queue is empty the answer is 200, and the body repeats the code, as in "body 404".
    Task<Result<PlatformHttpResponse>> send(PlatformHttpRequest request) override
    {
        sent.push_back(request);
        // Microseconds become whole milliseconds, the unit in which the retry pauses are compared.
        sentAt.push_back(EngineContext::require().clock().monotonicMicros() / 1000);
        if (failing)
            co_return fail(QStringLiteral("http"), QStringLiteral("connection refused"));
        const int status = statuses.empty() ? 200 : statuses.front();
        if (!statuses.empty())
            statuses.erase(statuses.begin());
        PlatformHttpResponse response;
        response.statusCode = status;
        response.body = "body " + QByteArray::number(status);
        co_return response;
    }

    // Codes for the coming requests, first one first. Assigning a new list discards whatever an
    // earlier step left unused.
    std::vector<int> statuses;
    // While set, each request ends without an HTTP answer, which the layers above treat
    // differently from an error status.
    bool failing = false;
    std::vector<PlatformHttpRequest> sent;
    std::vector<std::int64_t> sentAt;
};

// The member order matters: the clock must exist before the engine that takes it, and the engine
// before its scope. The scripted client reads its times from this engine's clock.
class HttpStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({true, [this](LogLevel, const QString& line) { m_lines << line; }});
    }

    // Drives a task to its end by moving the fake clock, since nothing else makes time pass for
    // code that waits on it.
    template <class T> T run(Task<T> task)
    {
        std::optional<T> result;
        // The continuation writes into the local result, and the handle stays in scope so that the
        // chain is held while the clock moves.
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        // At most 5000 ms pass, one at a time. The longest wait here, 500 + 750 + 1125 = 2375 ms
        // of retry pauses, fits within that. Small steps also keep the recorded send times exact
        // to the millisecond.
        for (int i = 0; i < 5000 && !result; ++i)
            m_clock->advanceMillis(1);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        // After a timeout the test goes on with a default value, so T needs a default constructor.
        return result ? std::move(*result) : T();
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<ScriptedHttpClient> m_platform = std::make_shared<ScriptedHttpClient>();
    QStringList m_lines;
};

TEST_F(HttpStackTest, Only503IsRetriedThreeTimesAfterGrowingPauses)
{
    RetryingHttpClient retrying(m_platform);
    // Four 503 answers use up the first attempt and its three retries. The 200 behind them would
    // show up as the answer if a fourth retry were made.
    m_platform->statuses = {503, 503, 503, 503, 200};
    const auto answer = run(retrying.send(
        {QStringLiteral("GET"), QUrl(QStringLiteral("https://a.test/x")), {}, {}, nullptr, 0}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->statusCode, 503); // the last retry's answer as it is
    ASSERT_EQ(m_platform->sentAt.size(), 4u);
    // Each pause is one and a half times the one before: 500, 750, 1125 ms.
    EXPECT_EQ(m_platform->sentAt[1] - m_platform->sentAt[0], 500);
    EXPECT_EQ(m_platform->sentAt[2] - m_platform->sentAt[1], 750);
    EXPECT_EQ(m_platform->sentAt[3] - m_platform->sentAt[2], 1125);

    for (const int status : {500, 502, 429, 200}) {
        m_platform->sent.clear();
        // The spare 200 exposes an unwanted retry twice over: for the error codes the status would
        // change, and for all four codes a second request would be counted.
        m_platform->statuses = {status, 200};
        EXPECT_EQ(run(retrying.send({QStringLiteral("GET"),
                                     QUrl(QStringLiteral("https://a.test/x")),
                                     {},
                                     {},
                                     nullptr,
                                     0}))
                      ->statusCode,
                  status);
        EXPECT_EQ(m_platform->sent.size(), 1u);
    }
    m_platform->sent.clear();
    // A connection failure is no 503: it comes back as a failed result after a single attempt.
    m_platform->failing = true;
    EXPECT_FALSE(run(retrying.send(
        {QStringLiteral("GET"), QUrl(QStringLiteral("https://a.test/x")), {}, {}, nullptr, 0})));
    EXPECT_EQ(m_platform->sent.size(), 1u);

    m_platform->failing = false;
    m_platform->sent.clear();
    m_platform->statuses = {503, 200};
    // The flag is set before the request goes out. The first attempt is still made, but its 503 is
    // returned at once although a 200 is queued for a retry.
    auto aborted = std::make_shared<bool>(true);
    PlatformHttpRequest stopped{
        QStringLiteral("GET"), QUrl(QStringLiteral("https://a.test/x")), {}, {}, nullptr, 0};
    stopped.aborted = aborted;
    EXPECT_EQ(run(retrying.send(stopped))->statusCode, 503);
    EXPECT_EQ(m_platform->sent.size(), 1u);
}

TEST_F(HttpStackTest, AddressesAndQueries)
{
    // The base ends in a slash and the second path starts with one; joining them must yield
    // exactly one slash either way.
    CommonHttpClient based(m_platform, QStringLiteral("https://api.test/base/"));
    EXPECT_EQ(based.urlOf(QStringLiteral("a")).toString(), u"https://api.test/base/a");
    EXPECT_EQ(based.urlOf(QStringLiteral("/a")).toString(), u"https://api.test/base/a");
    // Without a base, full addresses are used as given. A query in the address survives when no
    // parameters are passed, while passed parameters replace it: "old=1" gives way to "new=2" and
    // is not merged with it.
    CommonHttpClient plain(m_platform);
    (void)run(plain.get(QStringLiteral("https://h.test/p?keep=1")));
    (void)run(plain.get(QStringLiteral("https://h.test/p?old=1"), {},
                        {{QStringLiteral("new"), QStringLiteral("2")}}));
    ASSERT_EQ(m_platform->sent.size(), 2u);
    EXPECT_EQ(m_platform->sent[0].url.query(), u"keep=1");
    EXPECT_EQ(m_platform->sent[1].url.query(), u"new=2");
    // Logs carry scheme, host and path only: queries often hold keys.
    for (const QString& line : m_lines)
        EXPECT_FALSE(line.contains(u"keep=1") || line.contains(u"new=2")) << line.toStdString();
    EXPECT_TRUE(m_lines.join(u'\n').contains(u"GET: https://h.test/p"));
}

TEST_F(HttpStackTest, HeadersFollowTheirPrecedenceAndTheDeviceIdStaysWithOurHosts)
{
    auto headers = std::make_shared<CommonHttpHeaders>(
        QStringLiteral("dev-1"), QStringLiteral("UA/1"), QStringLiteral("en"));
    // Three sources compete for one name in different letter case: the constructor's "UA/1", the
    // "custom" set here and the "extra" passed to getHeaders(). The one passed for the single call
    // wins.
    headers->setHeader(QStringLiteral("user-agent"), QStringLiteral("custom"));
    headers->setHeader(QStringLiteral("X-Gone"), QStringLiteral("x"));
    // An empty value removes the header instead of sending it empty.
    headers->setHeader(QStringLiteral("X-Gone"), QString());
    const auto merged =
        headers->getHeaders({{QStringLiteral("User-Agent"), QStringLiteral("extra")}});
    QHash<QString, QString> byName;
    // Lower-casing the names makes two spellings of one header collide, so the size comparison
    // below would notice a header that was merged twice.
    for (const auto& [name, value] : merged)
        byName.insert(name.toLower(), value);
    EXPECT_EQ(byName.size(), merged.size()); // each name once
    EXPECT_EQ(byName.value(QStringLiteral("user-agent")), u"extra");
    EXPECT_EQ(byName.value(QStringLiteral("x-device-class")), u"desktop");
    EXPECT_EQ(byName.value(QStringLiteral("content-type")), u"application/json");
    EXPECT_FALSE(byName.contains(QStringLiteral("x-gone")));
    // The language can change after construction; the object started with "en".
    headers->setLanguage(QStringLiteral("ru"));
    EXPECT_EQ(headers->acceptLanguage(), u"ru");

    // The last argument lists the hosts that may receive the device id. Both requests share the
    // same headers object, so the host alone decides the difference.
    AdapterQuorlHttpClient adapter(headers, std::make_shared<CommonHttpClient>(m_platform),
                                   {QStringLiteral("api.quorl.test")});
    (void)run(adapter.send(QStringLiteral("GET"), QStringLiteral("https://api.quorl.test/me"), {}));
    (void)run(adapter.send(QStringLiteral("GET"), QStringLiteral("https://elsewhere.test/"), {}));
    const auto hasDevice = [](const PlatformHttpRequest& request) {
        for (const auto& [name, value] : request.headers) {
            if (name == u"X-Device-Uid")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hasDevice(m_platform->sent[0]));
    EXPECT_FALSE(hasDevice(m_platform->sent[1]));
}

TEST_F(HttpStackTest, UnspokenMethodsAreAnsweredLocallyWith501)
{
    auto headers = std::make_shared<CommonHttpHeaders>(QString(), QString(), QString());
    AdapterQuorlHttpClient adapter(headers, std::make_shared<CommonHttpClient>(m_platform), {});
    // The method is matched by exact case, which is why "get" is turned away along with two
    // methods the adapter does not send.
    for (const char16_t* method : {u"PATCH", u"get", u"OPTIONS"}) {
        m_lines.clear();
        const QuorlHttpResponse response = run(adapter.send(
            QString::fromUtf16(method), QStringLiteral("https://h.test/a?token=secret"), {}));
        EXPECT_EQ(response.statusCode, 501);
        EXPECT_TRUE(response.body.isEmpty());
        // Asserted rather than expected, because the next lines index into the list. The log is
        // cleared in each round, so this one line belongs to the current method.
        ASSERT_EQ(m_lines.size(), 1);
        EXPECT_TRUE(m_lines[0].contains(u"answered locally")) << m_lines[0].toStdString();
        EXPECT_FALSE(m_lines[0].contains(u"secret"));
    }
    // None of the three requests reached the platform client, so the 501 answers were made by the
    // adapter itself.
    EXPECT_TRUE(m_platform->sent.empty());
    const QuorlHttpResponse put = run(adapter.send(
        QStringLiteral("PUT"), QStringLiteral("https://h.test/a"), {QStringLiteral("{}"), {}, {}}));
    EXPECT_EQ(put.statusCode, 200);
    EXPECT_EQ(put.body, u"body 200");
    EXPECT_EQ(m_platform->sent.back().body, QByteArray("{}"));
    // The adapter's answer type has no failed state here: a request that got no HTTP answer is
    // reported with status code 0.
    m_platform->failing = true;
    EXPECT_EQ(run(adapter.send(QStringLiteral("DELETE"), QStringLiteral("https://h.test/a"), {}))
                  .statusCode,
              0);
}

TEST_F(HttpStackTest, TheContentServiceIsAskedWithTheBuildToken)
{
    // Repeated single bytes make the expected hexadecimal text easy to build: 32 bytes of 1 become
    // "01" 32 times, which is 64 characters, and 64 bytes of 2 become 128 characters.
    BuildCertificate certificate{QStringLiteral("b1"), QByteArray(32, '\x01'),
                                 QStringLiteral("root"), QByteArray(64, '\x02')};
    const QString token = HttpContentTransport::buildToken(certificate, {});
    // The token is JSON in the URL form of Base64. Decoding and encoding it again compares the
    // content in one fixed text form.
    const auto decoded =
        decodeJsonUtf8(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(
        *encodeJson(*decoded),
        QStringLiteral(
            R"({"certificate":{"buildId":"b1","buildPublicKey":"%1","issuerKeyId":"root","signature":"%2"},"chain":[]})")
            .arg(QString(64, u'0').replace(QStringLiteral("00"), QStringLiteral("01")),
                 QString(128, u'0').replace(QStringLiteral("00"), QStringLiteral("02"))));
    EXPECT_TRUE(token.endsWith(u'=') || token.size() % 4 == 0);

    // The layers are stacked as address handling over retrying over the script. Neither 200 nor
    // 404 is retried, so each fetch below makes exactly one request.
    auto client = std::make_shared<CommonHttpClient>(
        std::make_shared<RetryingHttpClient>(m_platform), QStringLiteral("https://content.test/"));
    HttpContentTransport transport(client, certificate, {});
    // The manifest takes the 200 and the blob the 404. A missing blob is a successful result
    // holding no value, not an error, hence the dereference before the comparison with nullopt.
    m_platform->statuses = {200, 404};
    EXPECT_EQ(*run(transport.fetchManifest()), QByteArray("body 200"));
    EXPECT_EQ(*run(transport.fetchBlob(QStringLiteral("ab12"), 100)), std::nullopt);
    const QUrl manifestUrl = m_platform->sent[0].url;
    EXPECT_EQ(manifestUrl.path(), u"/v1/current");
    const QUrlQuery query(manifestUrl);
    // The items are compared in order and after decoding, so characters of the token that were
    // escaped in the address do not matter.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{QStringLiteral("runtime"), QStringLiteral("125")},
                                              {QStringLiteral("build"), token}}));
    EXPECT_EQ(m_platform->sent[1].url.toString(), u"https://content.test/v1/blob/ab12");
    // The size given to fetchBlob() must travel down to the platform request, where the transport
    // can enforce it.
    EXPECT_EQ(m_platform->sent[1].maxBodyBytes, 100);
}

TEST(AcceptLanguageTest, HeadersFromLocales)
{
    // One call of acceptLanguageHeader(): the system's locales in order, the user's choice if
    // there is one, and the exact header text expected.
    struct Case {
        QStringList locales;
        std::optional<QString> preferred;
        const char16_t* header;
    };
    // Each entry drops by 0.1, and the bare language follows its regional form: "ru_RU" gives
    // ru-RU, then ru at 0.9, then en-US at 0.8. Duplicates are found regardless of case and
    // separator, so "EN_us" adds nothing after "en-US". A chosen "SYSTEM" counts as no choice, and
    // blank or "system" locales are skipped. The eleven single letters show the floor: the tenth
    // reaches 0.1 and the eleventh stays there instead of falling to 0.
    const Case cases[] = {
        {{QStringLiteral("ru_RU"), QStringLiteral("en-US")},
         std::nullopt,
         u"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7"},
        {{QStringLiteral("en"), QStringLiteral("en-US"), QStringLiteral("EN_us")},
         std::nullopt,
         u"en,en-US;q=0.9"},
        {{QStringLiteral("de")}, QStringLiteral("SYSTEM"), u"de"},
        {{QStringLiteral("de")}, QStringLiteral("fr_CA"), u"fr-CA,fr;q=0.9,de;q=0.8"},
        {{}, std::nullopt, u""},
        {{QStringLiteral(" "), QStringLiteral("system")}, std::nullopt, u""},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
          QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
          QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")},
         std::nullopt,
         u"a,b;q=0.9,c;q=0.8,d;q=0.7,e;q=0.6,f;q=0.5,g;q=0.4,h;q=0.3,i;q=0.2,j;q=0.1,k;q=0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptLanguageHeader(c.locales, c.preferred), QStringView(c.header));
}

TEST(AcceptLanguageTest, ParsingAndMatching)
{
    // Entries come back as weight and tag, with the spaces around them removed.
    const auto parsed = parseAcceptLanguage(QStringLiteral("da, en-gb;q=0.8, en;q=0.7"));
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[1], (std::pair<double, QString>{0.8, QStringLiteral("en-gb")}));
    // An entry whose weight is not a number is dropped whole; it does not fall back to full
    // weight.
    const auto dropped = parseAcceptLanguage(QStringLiteral("fr;q=abc,de"));
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].second, u"de");
    EXPECT_TRUE(parseAcceptLanguage(QStringLiteral("  ")).empty());

    // A regional request is satisfied by the bare language when that is all there is.
    EXPECT_EQ(negotiateAcceptLanguage(QStringLiteral("de-ch"),
                                      {QStringLiteral("de"), QStringLiteral("fr")}),
              QStringLiteral("de"));
    // A weight of 0 forbids a language, and "en" covers "en-US". The wildcard would pick the
    // default, but that is the forbidden one, so nothing is left.
    EXPECT_EQ(negotiateAcceptLanguage(QStringLiteral("en;q=0, *"), {QStringLiteral("en-US")},
                                      QStringLiteral("en-US")),
              std::nullopt);
    // The match also works from bare language to region, and the result keeps the spelling of the
    // offered list, underscore included.
    EXPECT_EQ(negotiateAcceptLanguage(QStringLiteral("pt"),
                                      {QStringLiteral("pt_BR"), QStringLiteral("en")}),
              QStringLiteral("pt_BR"));
    // The wildcard picks the default, found without regard to case and returned as the list spells
    // it.
    EXPECT_EQ(
        negotiateAcceptLanguage(QStringLiteral("*"), {QStringLiteral("en")}, QStringLiteral("EN")),
        QStringLiteral("en"));
}

TEST_F(HttpStackTest, MockFilesAreNamedRecordedAndReplayed)
{
    // The method's case must not matter, or a recording made with "get" would not be found for
    // "GET".
    EXPECT_EQ(HttpMockStore::fileNameFor(QStringLiteral("get"),
                                         QStringLiteral("https://api.test/v1/items?page=2")),
              HttpMockStore::fileNameFor(QStringLiteral("GET"),
                                         QStringLiteral("https://api.test/v1/items?page=2")));
    EXPECT_TRUE(HttpMockStore::fileNameFor(QStringLiteral("GET"),
                                           QStringLiteral("https://api.test/v1/items"))
                    .startsWith(u"GET_api.test_v1_items_"));
    // The query and the method both take part in the name, so requests that differ only there do
    // not overwrite each other's files.
    EXPECT_NE(
        HttpMockStore::fileNameFor(QStringLiteral("GET"), QStringLiteral("https://a.test/x?q=1")),
        HttpMockStore::fileNameFor(QStringLiteral("GET"), QStringLiteral("https://a.test/x?q=2")));
    EXPECT_NE(
        HttpMockStore::fileNameFor(QStringLiteral("GET"), QStringLiteral("https://a.test/x")),
        HttpMockStore::fileNameFor(QStringLiteral("POST"), QStringLiteral("https://a.test/x")));
    // The readable part is cut at 80 characters: "GET_a.test_" takes 11, then 69 of the 200
    // letters fit, and the separator before the hash stands at index 80.
    const QString longName = HttpMockStore::fileNameFor(
        QStringLiteral("GET"), QStringLiteral("https://a.test/") + QString(200, u'p'));
    EXPECT_EQ(longName.indexOf(u'_', 80), 80);
    // FNV-1a of "GET x"; an address without host names it "url".
    EXPECT_EQ(HttpMockStore::fileNameFor(QStringLiteral("GET"), QStringLiteral("x")),
              u"GET_urlx_da06e3f7.json");
    // With no slash in the name, dots in an address cannot lead out of the mock folder.
    EXPECT_TRUE(HttpMockStore::fileNameFor(QStringLiteral("GET"), QStringLiteral("../../etc"))
                    .indexOf(u'/') < 0);

    QTemporaryDir project;
    const QString folder = project.filePath(QStringLiteral(".quorl/http_mocks"));
    auto store = std::make_shared<HttpMockStore>(
        [folder]() -> Task<std::optional<QString>> { co_return folder; });
    const QString url = QStringLiteral("https://api.test/items");
    // The lambda captures nothing and takes its arguments by value, so they live in the
    // coroutine's own frame across the awaits. The second GET replaces the 404 recorded just
    // before it.
    run([](std::shared_ptr<HttpMockStore> s, QString u) -> Task<int> {
        auto a = s->record(QStringLiteral("GET"), u, {404, QStringLiteral("missing"), {}});
        co_await std::move(a);
        auto b = s->record(QStringLiteral("GET"), u, {201, QStringLiteral("{\"a\": [1, 2]}"), {}});
        co_await std::move(b);
        auto c = s->record(QStringLiteral("POST"), u, {200, QStringLiteral("plain text"), {}});
        co_await std::move(c);
        co_return 0;
    }(store, url));
    const auto json = run(store->lookup(QStringLiteral("GET"), url));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->statusCode, 201);
    // A JSON body is stored as JSON and written out compactly again, so the spaces of the original
    // are gone. The plain text below comes back unchanged.
    EXPECT_EQ(json->body, u"{\"a\":[1,2]}");
    EXPECT_EQ(run(store->lookup(QStringLiteral("post"), url))->body, u"plain text");
    // A mock written by hand may leave out the status, which then counts as 200.
    ASSERT_TRUE(
        writeFileAtomically(folder + u'/' + HttpMockStore::fileNameFor(QStringLiteral("PUT"), url),
                            R"({"body": {"ok": true}})"));
    EXPECT_EQ(run(store->lookup(QStringLiteral("PUT"), url))->statusCode, 200);

    // Replaying answers from the file; anything else goes on to the network.
    struct Counting final : QuorlHttpClientInterface {
        // Counts what gets past the replaying client; a replayed answer must leave it untouched.
        int sent = 0;
        Task<QuorlHttpResponse> send(QString, QString, QuorlHttpRequestOptions) override
        {
            ++sent;
            co_return QuorlHttpResponse{200, QStringLiteral("network"), {}};
        }
    };
    auto network = std::make_shared<Counting>();
    MockQuorlHttpClient replaying(store, network);
    // The recorded 201 proves that the file answered, since the network would have said 200.
    EXPECT_EQ(run(replaying.send(QStringLiteral("GET"), url, {})).statusCode, 201);
    EXPECT_EQ(run(replaying.send(QStringLiteral("DELETE"), url, {})).body, u"network");
    EXPECT_EQ(network->sent, 1);

    // Without a folder (no project open) nothing is recorded or replayed.
    auto closed = std::make_shared<HttpMockStore>(
        []() -> Task<std::optional<QString>> { co_return std::nullopt; });
    RecordingQuorlHttpClient recording(closed, network);
    EXPECT_EQ(run(recording.send(QStringLiteral("GET"), url, {})).body, u"network");
    EXPECT_FALSE(run(closed->lookup(QStringLiteral("GET"), url)));
}

TEST_F(HttpStackTest, ExchangesThatCarryCredentialsAreNeverRecorded)
{
    // One exchange, seen from both sides, and whether a mock file may exist for it afterwards.
    struct Case {
        const char* name;
        QHash<QString, QString> requestHeaders;
        QString requestBody;
        QHash<QString, QString> answerHeaders;
        QString answerBody;
        bool recorded;
    };
    const QString plain = QStringLiteral(R"({"items": [{"id": 1, "name": "tea"}]})");
    // Header names are matched in any case. Field names are searched for at every depth used here,
    // inside objects, lists and form bodies, with form names decoded first: "pass%77ord" is
    // "password". Names must match as a whole, which is why "tokens_left" is still recorded.
    const Case cases[] = {
        {"plain data", {{u"Accept"_qs, u"application/json"_qs}}, {}, {}, plain, true},
        {"a cookie", {{u"Cookie"_qs, u"sid=abc"_qs}}, {}, {}, plain, false},
        {"a bearer token", {{u"authorization"_qs, u"Bearer abc"_qs}}, {}, {}, plain, false},
        {"an api key header", {{u"X-API-Key"_qs, u"k"_qs}}, {}, {}, plain, false},
        {"an answer that sets a cookie", {}, {}, {{u"set-cookie"_qs, u"sid=abc"_qs}}, plain, false},
        {"a sign-in with a password",
         {},
         uR"({"user": "ann", "password": "pw"})"_qs,
         {},
         uR"({"ok": true})"_qs,
         false},
        {"a sign-in answered with tokens",
         {},
         uR"({"user": "ann"})"_qs,
         {},
         uR"({"data": {"access_token": "a", "expires_in": 60}})"_qs,
         false},
        {"a refresh in camel case", {}, uR"({"refreshToken": "r"})"_qs, {}, plain, false},
        {"a form sign-in", {}, u"user=ann&pass%77ord=pw"_qs, {}, plain, false},
        {"a token in a list", {}, {}, {}, uR"([{"id": 1}, {"idToken": "t"}])"_qs, false},
        {"a field that only mentions tokens", {}, {}, {}, uR"({"tokens_left": 3})"_qs, true},
    };
    QTemporaryDir project;
    const QString folder = project.filePath(QStringLiteral(".quorl/http_mocks"));
    auto store = std::make_shared<HttpMockStore>(
        [folder]() -> Task<std::optional<QString>> { co_return folder; });
    struct Answering final : QuorlHttpClientInterface {
        // Set anew for each case before the request is sent.
        QuorlHttpResponse answer;
        Task<QuorlHttpResponse> send(QString, QString, QuorlHttpRequestOptions) override
        {
            co_return answer;
        }
    };
    auto network = std::make_shared<Answering>();
    RecordingQuorlHttpClient recording(store, network);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has an address of its own and therefore a file of its own, so a recording from
        // one case cannot be mistaken for another's.
        const QString url = QStringLiteral("https://api.test/case/%1").arg(index++);
        network->answer = {200, c.answerBody, c.answerHeaders};
        QuorlHttpRequestOptions options;
        options.headers = c.requestHeaders;
        if (!c.requestBody.isEmpty())
            options.body = c.requestBody;
        const QuorlHttpResponse answered =
            run(recording.send(QStringLiteral("POST"), url, options));
        EXPECT_EQ(answered.body, c.answerBody) << "the answer reaches the page all the same";
        // Checked as soon as the answer is there, which relies on the recording being written
        // before send() finishes.
        EXPECT_EQ(QFile::exists(folder + u'/' + HttpMockStore::fileNameFor(u"POST"_qs, url)),
                  c.recorded);
    }
}

TEST(DeviceIdentityTest, TheDeviceIdIsASaltedHashAndTheUserAgentNamesThisSystem)
{
    // The identifier has a fixed length, does not show the machine name, and changes when a single
    // character of the input does.
    const QString uid = deviceUidFrom("machine-123");
    EXPECT_EQ(uid.size(), 32);
    EXPECT_FALSE(uid.contains(u"machine"));
    EXPECT_NE(uid, deviceUidFrom("machine-124"));
    const QString agent = generateUserAgent(QStringLiteral("1.2.3"));
    EXPECT_TRUE(agent.startsWith(u"Quorl-Client/1.2.3 DESKTOP ")) << agent.toStdString();
    EXPECT_FALSE(agent.contains(u"Windows"));
}

} // namespace
} // namespace quorl
