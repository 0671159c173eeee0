// The HttpData element over a scripted HTTP client and an in-memory cache, on the fake clock; the
// cache key and envelope rules.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/http_data_element.h"
#include "render/builders/data/http_headers_element.h"
#include "render/data/http_response_cache.h"

#include "base/json.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Computed apart from this code, over UTF-16 code units:
//   def fnv(s):
//       h = 0xcbf29ce484222325
//       for c in memoryview(s.encode('utf-16-le')).cast('H'): h = ((h ^ c) * 0x100000001b3) % 2**64
//       return h
TEST(HttpCacheKey, MatchesIndependentlyComputedKeys)
{
    struct Case {
        QString method, url;
        std::optional<QString> body;
        QString key;
    };
    // A key is made of the method and the hash in hexadecimal. The hash is written as a signed
    // 64-bit number, so one with its top bit set appears as a minus sign and its magnitude. The
    // two POST cases differ in one digit of the body and must give different keys.
    const std::vector<Case> cases = {
        {u"GET"_qs, u"https://api.example.org/items"_qs, std::nullopt,
         u"http:GET:-583143ca52483599"_qs},
        // Positive hashes are padded to 16 characters.
        {u"POST"_qs, u"https://api.example.org/items"_qs, u"{\"q\":1}"_qs,
         u"http:POST:0126523e3e4568e7"_qs},
        {u"POST"_qs, u"https://api.example.org/items"_qs, u"{\"q\":2}"_qs,
         u"http:POST:0130523e3e4dbd6c"_qs},
        // Every UTF-16 unit counts whole, surrogates too.
        {u"GET"_qs, u"https://例え.jp/ü/😀"_qs, std::nullopt, u"http:GET:-492de4493d939134"_qs},
        {u"GET"_qs, QString(), std::nullopt, u"http:GET:-509c0eb379fdefc5"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorlHttpCacheKey(c.method, c.url, c.body, {}), c.key) << c.url.toStdString();
    // The last argument goes in front of the ordinary key, parted from it by a NUL character. The
    // part behind it equals the key of the first case above, so the prefix does not enter the
    // hash.
    EXPECT_EQ(quorlHttpCacheKey(u"GET"_qs, u"https://api.example.org/items"_qs, std::nullopt,
                                u"preview"_qs),
              u"preview"_qs + QChar(0) + u"http:GET:-583143ca52483599"_qs);
}

TEST(HttpCacheEnvelope, FreshEnvelopesOfTheAddressOnly)
{
    const QString url = u"https://a.example/x"_qs;
    const std::int64_t at = 1'000'000;
    const QString envelope = quorlHttpCacheEnvelope(url, u"[1]"_qs, at);
    // The exact text matters, field order included, because entries are stored in this form and
    // read back from it later.
    EXPECT_EQ(envelope, u"{\"url\":\"https://a.example/x\",\"body\":\"[1]\",\"at\":1000000}"_qs);
    // The age limit is inclusive: an entry exactly that old still counts, and one more millisecond
    // makes it stale.
    EXPECT_EQ(quorlCachedBodyOf(envelope, at + kHttpCacheMaxAgeMillis, url), u"[1]"_qs);
    EXPECT_EQ(quorlCachedBodyOf(envelope, at + kHttpCacheMaxAgeMillis + 1, url), std::nullopt);
    EXPECT_EQ(quorlCachedBodyOf(envelope, at, u"https://a.example/y"_qs), std::nullopt);
    // The time given is 2, just after the "at" values 1.5 and 1 in these envelopes. Age therefore
    // cannot be the reason for refusing them; the fractional time and the body that is a number
    // must be.
    for (const QString& broken : {u"not json"_qs, u"[]"_qs,
                                  u"{\"url\":\"https://a.example/x\",\"body\":\"1\",\"at\":1.5}"_qs,
                                  u"{\"url\":\"https://a.example/x\",\"body\":1,\"at\":1}"_qs})
        EXPECT_EQ(quorlCachedBodyOf(broken, 2, url), std::nullopt) << broken.toStdString();
}

// The stored data is the body decoded as JSON, under exactly the conditions that give a body.
TEST(HttpCacheEnvelope, CachedDataIsTheDecodedBodyOfAFreshEnvelopeOnly)
{
    const QString url = u"https://a.example/x"_qs;
    const std::int64_t at = 1'000'000;
    struct Case {
        QString stored;
        std::int64_t now;
        // Left empty where the stored text must give no data.
        std::optional<QString> data;
    };
    const Case cases[] = {
        {quorlHttpCacheEnvelope(url, u"[1,{\"k\":\"é\\n😀\"}]"_qs, at), at,
         u"[1,{\"k\":\"é\\n😀\"}]"_qs},
        {quorlHttpCacheEnvelope(url, u"{\"a\":[]}"_qs, at), at + kHttpCacheMaxAgeMillis,
         u"{\"a\":[]}"_qs},
        // An old entry, another address, a body that is text but not JSON.
        {quorlHttpCacheEnvelope(url, u"[1]"_qs, at), at + kHttpCacheMaxAgeMillis + 1, {}},
        {quorlHttpCacheEnvelope(u"https://a.example/y"_qs, u"[1]"_qs, at), at, {}},
        {quorlHttpCacheEnvelope(url, u"not json"_qs, at), at, {}},
        {quorlHttpCacheEnvelope(url, u"[1,]"_qs, at), at, {}},
        // Envelopes that are not objects, or whose fields have the wrong kinds.
        {u"not json"_qs, at, {}},
        {u"[]"_qs, at, {}},
        {u"\"[1]\""_qs, at, {}},
        {u"{\"url\":\"https://a.example/x\",\"body\":\"[1]\",\"at\":1.5}"_qs, 2, {}},
        {u"{\"url\":\"https://a.example/x\",\"body\":[1],\"at\":1}"_qs, 2, {}},
        {u"{\"url\":\"https://a.example/x\",\"at\":1}"_qs, 2, {}},
        {u"{\"body\":\"[1]\",\"at\":1}"_qs, 2, {}},
        // An "at" so far back that now minus it does not fit 64 bits is simply old.
        {u"{\"url\":\"https://a.example/x\",\"body\":\"[1]\",\"at\":-9223372036854775808}"_qs,
         at, {}},
    };
    for (const Case& c : cases) {
        // The data is a decoded value, so it is encoded again for the comparison. The expected
        // text must therefore be written as the encoder writes it, without spaces between the
        // tokens.
        const std::optional<Value> data = quorlCachedDataOf(c.stored, c.now, url);
        // Stops the test on a mismatch, since the expected text is dereferenced below whenever
        // data came back.
        ASSERT_EQ(data.has_value(), c.data.has_value()) << c.stored.toStdString();
        if (data) {
            EXPECT_EQ(encodeJson(*data).value_or(QString()), *c.data) << c.stored.toStdString();
        }
    }
}

// Registers the HttpData and HttpHeaders builders over a fake client and an in-memory cache. The
// fixture keeps hold of both, so a test can script answers before showing a page and afterwards
// read the requests sent and the entries stored.
class HttpDataElementTest : public ElementsTest {
protected:
    HttpDataElementTest()
    {
        // The memo belongs to the class and not to one builder, so without this an answer from an
        // earlier test could serve a request here and the request counts would be wrong.
        QuorlHttpDataBuilder::clearHttpMemo();
        http = std::make_shared<FakeHttpClient>();
        cache = std::make_shared<InMemoryCache>();
        auto builder = std::make_shared<QuorlHttpDataBuilder>(http, cache);
        builder->setName(u"HttpData"_qs);
        auto headers = std::make_shared<QuorlHttpHeadersBuilder>();
        headers->setName(u"HttpHeaders"_qs);
        QuorlRegister::instance().addAllBuilders({builder, headers});
    }

    // Variables declared with @ at the top of a page are parameters of its root, so the name is
    // looked up there. It works only after a page has been shown.
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    void set(const QString& name, const Value& value)
    {
        variable(name)->setValue(value);
        // Runs a frame, so elements bound to the variable have seen the change before the test
        // goes on.
        tester.pump();
    }
    void settleFor(int milliseconds)
    {
        // The first pump moves the fake clock and lets timers and answers fall due. The second
        // adds no time and gives the page a further frame to show what they published.
        tester.pump(Duration::fromMilliseconds(milliseconds));
        tester.pump();
    }
    // Scripts the answers for one address, used one per request in the order given. An answer
    // holds a status, a body, a delay in milliseconds and a flag for a connection that fails.
    void answer(const QString& url, std::vector<FakeHttpClient::Answer> answers)
    {
        http->answers.insert(url, QList<FakeHttpClient::Answer>(answers.begin(), answers.end()));
    }
    // Reads the engine's clock, the one that settleFor moves, so cache ages worked out from it
    // agree with the time the element sees.
    std::int64_t nowMillis() const
    {
        return EngineContext::require().clock().wallClockMillis();
    }
    // The element publishes its refresh action as a callback in a variable. The page must
    // therefore bind refresh and have been built before this is called.
    void callRefresh()
    {
        auto callback = variableValue(u"refresh"_qs).hostAs<QuorlCallbackVariable>();
        ASSERT_TRUE(callback);
        (void)callback->call(std::make_shared<ValueMap>());
        tester.pump();
    }

    // Binds each output to a variable of the same name. It is joined to the HttpData line of a
    // page() document, which declares those variables.
    static constexpr const char16_t* kOutputs =
        u"data:$data loaded:$loaded error:$error errorData:$errorData status:$status "
        "pending:$pending refresh:$refresh";
    // Declares the output variables as null and puts three children under the element: one shown
    // while loading, one with the id error and one with the id ready. The element text has to stay
    // on one line at the left edge, because the children are indented by two spaces to belong to
    // it.
    static QString page(const QString& element)
    {
        return u"@data:null\n@loaded:null\n@error:null\n@errorData:null\n@status:null\n"
               "@pending:null\n@refresh:null\n"_qs +
               element + u'\n' +
               u"  Text 'loading' id:'loading'\n  Text 'failed' id:'error'\n"
               "  Text 'ready' id:'ready'\n"_qs;
    }

    std::shared_ptr<FakeHttpClient> http;
    std::shared_ptr<InMemoryCache> cache;
};

TEST_F(HttpDataElementTest, WithoutAUrlShowsReadyAndSendsNothing)
{
    show(page(u"HttpData "_qs + QString::fromUtf16(kOutputs)));
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    settleFor(10);
    EXPECT_TRUE(http->requests.empty());
    // With no address, loaded stays null and does not turn false: false would mean that a load had
    // begun.
    EXPECT_EQ(variableValue(u"loaded"_qs), Value());
}

TEST_F(HttpDataElementTest, LoadsPublishesAndShowsTheReadyChild)
{
    answer(u"https://api.example.org/items"_qs, {{200, u"[1,2,3]"_qs, 20}});
    show(page(u"HttpData url:'https://api.example.org/items' "_qs + QString::fromUtf16(kOutputs)));
    // No time has passed yet, so the 20 millisecond answer is still on its way and the page is in
    // its loading state.
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    EXPECT_EQ(variableValue(u"loaded"_qs), Value(false));
    EXPECT_EQ(variableValue(u"pending"_qs), Value(true));
    settleFor(30);
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"[1,2,3]"_qs);
    EXPECT_EQ(variableValue(u"status"_qs), Value(200));
    EXPECT_EQ(variableValue(u"loaded"_qs), Value(true));
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].method, u"GET"_qs);
    // A request without a body has no body at all, which is different from an empty text.
    EXPECT_EQ(http->requests[0].body, std::nullopt);
}

TEST_F(HttpDataElementTest, TwoEqualRequestsMountedTogetherShareOneCall)
{
    answer(u"https://a.example/x"_qs, {{200, u"{\"n\":1}"_qs, 10}});
    // Both elements are mounted in the same frame, so the second finds the first one's call still
    // running and joins it. Each still publishes to its own variable.
    show(u"@a:null\n@b:null\nColumn\n  HttpData url:'https://a.example/x' data:$a\n"
         "  HttpData url:'https://a.example/x' data:$b\n"_qs);
    settleFor(20);
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(jsonTextOf(variableValue(u"a"_qs)), u"{\"n\":1}"_qs);
    EXPECT_EQ(jsonTextOf(variableValue(u"b"_qs)), u"{\"n\":1}"_qs);
}

TEST_F(HttpDataElementTest, OnlyTheNewestCallPublishes)
{
    // The first call takes 100 milliseconds and the second 10, so the older answer arrives last.
    // After 20 milliseconds the newer data is in place, and the late answer must not overwrite it.
    answer(u"https://a.example/x"_qs,
           {{200, u"{\"n\":1}"_qs, 100}, {200, u"{\"n\":2}"_qs, 10}});
    show(page(u"HttpData url:'https://a.example/x' "_qs + QString::fromUtf16(kOutputs)));
    callRefresh();
    settleFor(20);
    EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"{\"n\":2}"_qs);
    settleFor(100);
    // The refresh sent a request of its own and did not join the equal one still running.
    EXPECT_EQ(http->requests.size(), 2u);
    EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"{\"n\":2}"_qs);
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
}

TEST_F(HttpDataElementTest, AWatchedUrlChangedThreeTimesFetchesOnceAfterTheQuietTime)
{
    show(u"@u:'https://a.example/0'\n@pending:null\n"
         "HttpData url:{u} pending:$pending debounceMs:300\n"_qs);
    // The quiet time does not hold back the first load: its request has gone out after 1
    // millisecond although debounceMs is 300.
    settleFor(1);
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
    set(u"u"_qs, Value(u"https://a.example/1"_qs));
    // Pending turns true with the change itself, before a request has been sent.
    EXPECT_EQ(variableValue(u"pending"_qs), Value(true));
    settleFor(100);
    set(u"u"_qs, Value(u"https://a.example/2"_qs));
    settleFor(100);
    set(u"u"_qs, Value(u"https://a.example/3"_qs));
    // Every change starts the 300 milliseconds again. The changes come at 0, 100 and 200, so this
    // point is 499 after the first but only 299 after the last, and nothing may have been sent.
    settleFor(299);
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(variableValue(u"pending"_qs), Value(true));
    // Brings the wait since the last change to 304 milliseconds, past the limit. One request
    // follows, for the newest address.
    settleFor(5);
    ASSERT_EQ(http->requests.size(), 2u);
    EXPECT_EQ(http->requests[1].url, u"https://a.example/3"_qs);
    EXPECT_EQ(variableValue(u"pending"_qs), Value(false));
}

TEST_F(HttpDataElementTest, FailuresBecomeTheErrorOutputsAndKeepTheData)
{
    struct Case {
        FakeHttpClient::Answer answer;
        Value error;
        Value errorData;
        Value status;
    };
    // An error body is offered as errorData when it is JSON and is null otherwise. A 200 or 204
    // whose body cannot be decoded is a failure too, the empty one included. A refused connection
    // has no status to publish.
    const std::vector<Case> cases = {
        {{404, u"{\"reason\":\"gone\"}"_qs}, Value(u"HttpData: HTTP 404"_qs),
         *decodeJson(u"{\"reason\":\"gone\"}"_qs), Value(404)},
        {{500, u"oops"_qs}, Value(u"HttpData: HTTP 500"_qs), Value(), Value(500)},
        {{200, u"<html>"_qs}, Value(u"HttpData: response is not valid JSON"_qs), Value(),
         Value(200)},
        {{204, QString()}, Value(u"HttpData: response is not valid JSON"_qs), Value(), Value(204)},
        {{200, {}, 0, true}, Value(u"HttpData: connection refused"_qs), Value(), Value()},
    };
    for (const Case& c : cases) {
        // Each round asks for the same address, so the memo has to go or the answer of the round
        // before could be used.
        QuorlHttpDataBuilder::clearHttpMemo();
        answer(u"https://a.example/x"_qs, {{200, u"{\"kept\":true}"_qs}, c.answer});
        show(page(u"HttpData url:'https://a.example/x' cache:true "_qs +
                  QString::fromUtf16(kOutputs)));
        settleFor(1);
        // The good first answer was cached. Emptying the cache here means that an entry found at
        // the end could only come from the failed answer.
        cache->entries.clear();
        callRefresh();
        settleFor(1);
        EXPECT_EQ(variableValue(u"error"_qs), c.error);
        EXPECT_EQ(jsonTextOf(variableValue(u"errorData"_qs)), jsonTextOf(c.errorData));
        EXPECT_EQ(variableValue(u"status"_qs), c.status);
        // Loaded and data keep what the first answer gave, yet the child shown is the one for
        // errors.
        EXPECT_EQ(variableValue(u"loaded"_qs), Value(true));
        EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"{\"kept\":true}"_qs);
        EXPECT_EQ(shownTexts(), QStringList{u"failed"_qs});
        EXPECT_TRUE(cache->entries.isEmpty()) << "a failed answer is never cached";
    }
}

TEST_F(HttpDataElementTest, AFreshCachedAnswerShowsBeforeTheNetworkAnswers)
{
    const QString url = u"https://a.example/feed"_qs;
    const QString key = quorlHttpCacheKey(u"GET"_qs, url, std::nullopt, {});
    struct Case {
        std::int64_t ageMillis;
        QString storedUrl;
        bool used;
    };
    const std::int64_t hour = 60 * 60 * 1000;
    // The entry of 23 hours is young enough and the one of 25 hours is not. The third is young and
    // lies under the right key, but its envelope names another address, so it is passed over.
    for (const Case& c : {Case{23 * hour, url, true}, Case{25 * hour, url, false},
                          Case{hour, u"https://a.example/other"_qs, false}}) {
        QuorlHttpDataBuilder::clearHttpMemo();
        cache->entries.insert(
            key, quorlHttpCacheEnvelope(c.storedUrl, u"[\"cached\"]"_qs, nowMillis() - c.ageMillis));
        answer(url, {{200, u"[\"fresh\"]"_qs, 50}});
        show(page(u"HttpData url:'"_qs + url + u"' cache:true "_qs + QString::fromUtf16(kOutputs)));
        // The network needs 50 milliseconds, so whatever is visible after 1 can only have come
        // from the cache.
        settleFor(1);
        EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), c.used ? u"[\"cached\"]"_qs : u"null"_qs);
        EXPECT_EQ(shownTexts(), QStringList{c.used ? u"ready"_qs : u"loading"_qs});
        settleFor(60);
        EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"[\"fresh\"]"_qs);
        // The network answer replaces the entry even when the cached one was used. Reading it back
        // at the current time also proves that the new envelope has a fresh time and the requested
        // address.
        const std::optional<QString> stored =
            quorlCachedBodyOf(cache->entries.value(key), nowMillis(), url);
        EXPECT_EQ(stored, u"[\"fresh\"]"_qs);
    }
}

TEST_F(HttpDataElementTest, APostSendsItsBodyAndIsCachedUnderIt)
{
    const QString url = u"https://a.example/search"_qs;
    show(u"@data:null\nHttpData url:'"_qs + url +
         u"' method:'post' body:'{\"q\":1}' cache:true data:$data\n"_qs);
    settleFor(1);
    ASSERT_EQ(http->requests.size(), 1u);
    // The method was written in small letters and is sent, and used in the cache key, in capitals.
    EXPECT_EQ(http->requests[0].method, u"POST"_qs);
    EXPECT_EQ(http->requests[0].body, u"{\"q\":1}"_qs);
    EXPECT_TRUE(cache->entries.contains(quorlHttpCacheKey(u"POST"_qs, url, u"{\"q\":1}"_qs, {})));
    EXPECT_FALSE(cache->entries.contains(quorlHttpCacheKey(u"POST"_qs, url, u"{\"q\":2}"_qs, {})));
}

TEST_F(HttpDataElementTest, AnAnswerAfterTheElementLeftPublishesNothing)
{
    answer(u"https://a.example/x"_qs, {{200, u"[1]"_qs, 20}});
    show(u"@shown:true\n@data:null\nColumn\n  HttpData url:'https://a.example/x' data:$data "
         "if:{shown}\n"_qs);
    set(u"shown"_qs, Value(false));
    settleFor(30);
    // The request did go out, so the null below means that its answer was dropped when the element
    // left.
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(variableValue(u"data"_qs), Value());
}

TEST_F(HttpDataElementTest, OnlyWebAddressesAreRequested)
{
    // A relative path is refused just like the other schemes; it is not looked for in the project.
    // The refusal shows up in the error output, and no request is made for any of the four.
    for (const QString& url : {u"file:///etc/passwd"_qs, u"ftp://a.example/x"_qs,
                               u"javascript:alert(1)"_qs, u"data/items.json"_qs}) {
        show(page(u"HttpData url:'"_qs + url + u"' "_qs + QString::fromUtf16(kOutputs)));
        settleFor(1);
        EXPECT_EQ(variableValue(u"error"_qs),
                  Value(u"HttpData: only http and https addresses can be requested"_qs))
            << url.toStdString();
    }
    EXPECT_TRUE(http->requests.empty());
}

TEST_F(HttpDataElementTest, AnOutputThatIsNoVariableFailsTheBuild)
{
    // An output must be bound to a variable, and here a plain text is given. The build fails
    // before anything is sent.
    show(u"HttpData url:'https://a.example/x' data:'text'\n"_qs);
    settleFor(1);
    EXPECT_TRUE(http->requests.empty());
}

TEST_F(HttpDataElementTest, HeadersOfTheDocumentGoOnItsRequests)
{
    // Only non-empty texts become headers, so the empty one and the number are left out. The names
    // key and if are parameters of the element itself and must not leak into the request.
    show(u"@token:'abc'\n@data:null\n"
         "HttpHeaders Authorization:{'Bearer ' + token} X-Empty:'' X-Number:3 key:'k' if:{true}\n"
         "  HttpData url:'https://a.example/x' data:$data\n"_qs);
    settleFor(1);
    ASSERT_EQ(http->requests.size(), 1u);
    const QHash<QString, QString>& headers = http->requests[0].headers;
    EXPECT_EQ(headers.value(u"Authorization"_qs), u"Bearer abc"_qs);
    EXPECT_FALSE(headers.contains(u"X-Number"_qs)) << "a number is not a header";
    EXPECT_FALSE(headers.contains(u"X-Empty"_qs));
    EXPECT_FALSE(headers.contains(u"key"_qs));
    EXPECT_FALSE(headers.contains(u"if"_qs));
}

TEST_F(HttpDataElementTest, BoundHeadersFollowTheirVariableAndStayAfterTheElement)
{
    // The headers element is a sibling that comes after HttpData and not its parent, so its
    // headers reach requests anywhere in the document.
    show(u"@session:'one'\n@count:5\n@shown:true\n@u:'https://a.example/1'\n@data:null\n"
         "Column\n"
         "  HttpData url:{u} data:$data debounceMs:0\n"
         "  HttpHeaders X-Session:$session X-Number:$count if:{shown}\n"
         "    Text 'headers'\n"_qs);
    settleFor(1);
    set(u"session"_qs, Value(u"two"_qs));
    set(u"session"_qs, Value(u"three"_qs));
    settleFor(1);
    set(u"shown"_qs, Value(false));
    set(u"u"_qs, Value(u"https://a.example/2"_qs));
    settleFor(5);
    // One request for the first load and one for the changed address: the two changes of the
    // session variable did not cause a fetch. The headers element was already hidden when the
    // second went out, yet the last session value is still sent.
    ASSERT_EQ(http->requests.size(), 2u);
    EXPECT_EQ(http->requests[1].headers.value(u"X-Session"_qs), u"three"_qs);
    EXPECT_FALSE(http->requests[1].headers.contains(u"X-Number"_qs)) << "a number is not sent";

    set(u"shown"_qs, Value(true));
    set(u"session"_qs, Value());
    // The element has to be shown again before its variable can take the header away, since a
    // hidden one leaves the last value in force.
    settleFor(1);
    set(u"u"_qs, Value(u"https://a.example/3"_qs));
    settleFor(5);
    ASSERT_EQ(http->requests.size(), 3u);
    EXPECT_FALSE(http->requests[2].headers.contains(u"X-Session"_qs)) << "none removes it";
}

} // namespace
} // namespace quorl::testing
