// The sign-in session over a scripted server, and the Session element over the HTTP client host,
// on the fake clock.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/session_element.h"
#include "render/data/session.h"
#include "render/document_render.h"
#include "render/scope_views.h"

#include "base/json.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// The decoded result is used without a check, so the text must be valid JSON; the callers pass
// literals that hold objects.
MapRef mapOf(const QString& json)
{
    return decodeJson(json)->toMap();
}

// Runs a QuorlSession against two in-memory stores and scripted replies. A test fills the stores
// and the replies, creates the session with make() and drives its tasks with run(); it then reads
// the session, the stores, the recorded requests and the counters of the hooks.
class SessionTest : public RenderTest {
protected:
    // One recorded request. `json` is empty when the request had no body, and `bearer` is unset
    // when no token came with it.
    struct Sent {
        QString path;
        QString method;
        QString json;
        std::optional<QString> bearer;
    };

    SessionTest()
    {
        storage = std::make_shared<InMemoryKeyValues>();
        secrets = std::make_shared<MemorySecrets>();
    }

    class MemorySecrets final : public QuorlSecretStoreInterface {
    public:
        // A missing key gives nothing, which differs from a stored empty string.
        std::optional<QString> readSecret(const QString& key) override
        {
            if (values.contains(key))
                return values.value(key);
            return std::nullopt;
        }
        // Writing nothing removes the key, so a test can tell by contains() or isEmpty() whether
        // tokens were dropped.
        void writeSecret(const QString& key, const std::optional<QString>& value) override
        {
            if (value)
                values.insert(key, *value);
            else
                values.remove(key);
        }
        QHash<QString, QString> values;
    };

    // The default paths are filled in only when `loginPath` is empty. A test with its own config
    // must set that path, or its refresh and me paths are replaced as well; other fields, such as
    // `refreshRotates`, are kept in both cases.
    std::shared_ptr<QuorlSession> make(QuorlSessionConfig config = {})
    {
        if (config.loginPath.isEmpty()) {
            config.loginPath = u"/login"_qs;
            config.refreshPath = u"/refresh"_qs;
            config.mePath = u"/me"_qs;
        }
        // The hooks capture the fixture, so the session must not call them after the test has
        // ended.
        return QuorlSession::create(
            config, QuorlSessionStore(storage, secrets, u"session"_qs),
            {.send = [this](QString path, QString method, Value json,
                            std::optional<QString> bearer) -> Task<QuorlSessionReply> {
                 // The request is recorded before the delay, so it can be seen while its reply is
                 // still on the way.
                 sent.push_back({path, method, json.isNull() ? QString() : *encodeJson(json),
                                 bearer});
                 QuorlSessionReply reply;
                 if (auto found = replies.find(path); found != replies.end() && !found->isEmpty()) {
                     // Answers are used up in order until one is left, and that one repeats. With
                     // 401, 401, 200 the third request and all later ones get 200. A path without
                     // answers leaves the reply at its defaults.
                     const auto [status, body] = found->size() > 1 ? found->takeFirst() : found->first();
                     reply.status = status;
                     // A body that is not a JSON object, such as the empty text, leaves the
                     // reply's body unset.
                     if (const Result<Value> decoded = decodeJson(body); decoded && decoded->isMap())
                         reply.body = decoded->toMap();
                 }
                 // Each reply takes a millisecond of the fake clock, so a request stays open until
                 // the test advances it and two pieces of work can overlap.
                 auto answering = delay(Duration::fromMilliseconds(1));
                 co_await std::move(answering);
                 co_return reply;
             },
             .publish = [this] { ++published; },
             .leave = [this] { ++left; },
             .cleared = [this] { ++cleared; }});
    }

    // Seeds the stores as an earlier sign-in would have left them: the tokens among the secrets,
    // the expiry and the user in the plain storage. Without `expiresInMillis` no expiry is stored,
    // so the lifetime of the tokens is unknown.
    void storeSession(std::optional<std::int64_t> expiresInMillis, const QString& user = {})
    {
        secrets->values.insert(u"session:session:access"_qs, u"old-access"_qs);
        secrets->values.insert(u"session:session:refresh"_qs, u"old-refresh"_qs);
        if (expiresInMillis)
            storage->values.insert(u"session:session:expires"_qs, Value(now() + *expiresInMillis));
        if (!user.isEmpty())
            storage->values.insert(u"session:session:user"_qs, Value(user));
    }

    std::int64_t now() const { return EngineContext::require().clock().wallClockMillis(); }
    // Runs the task to its end, a millisecond of the clock at a time (each reply takes one).
    void run(Task<> task)
    {
        bool done = false;
        // The task and the flag are parameters and not captures: a coroutine keeps its parameters
        // in its own frame, while captures would be gone with the temporary lambda.
        [](Task<> running, bool* finished) -> Task<> {
            co_await std::move(running);
            *finished = true;
        }(std::move(task), &done);
        // The limit of 100 steps makes a task that does not end fail the test instead of hanging
        // it.
        for (int step = 0; step < 100 && !done; ++step)
            tester.clock().advanceMillis(1);
        EXPECT_TRUE(done) << "the session's work did not end";
    }
    void reply(const QString& path, std::vector<std::pair<int, QString>> answers)
    {
        // Inserting replaces the answers still left for that path.
        replies.insert(path, QList<std::pair<int, QString>>(answers.begin(), answers.end()));
    }
    int sentTo(const QString& path) const
    {
        return int(std::count_if(sent.begin(), sent.end(),
                                 [&path](const Sent& s) { return s.path == path; }));
    }

    std::shared_ptr<InMemoryKeyValues> storage;
    std::shared_ptr<MemorySecrets> secrets;
    QHash<QString, QList<std::pair<int, QString>>> replies;
    std::vector<Sent> sent;
    // These count the calls of the publish, leave and cleared hooks. They belong to the fixture,
    // so a test that creates several sessions must reset the ones it checks.
    int published = 0;
    int left = 0;
    int cleared = 0;
};

TEST_F(SessionTest, WithoutStoredTokensItIsSignedOutWithoutARequest)
{
    auto session = make();
    run(session->start());
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedOut);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(left, 1) << "an app without a session goes to its signed-out route";
}

TEST_F(SessionTest, TokensValidForLongSignInAtOnceAndRenewBeforeTheyExpire)
{
    // Ten minutes is well beyond the 30 seconds before expiry at which tokens are renewed, and a
    // user is stored, so start() has all it needs without asking the server.
    storeSession(10 * 60 * 1000, u"{\"name\":\"Ann\"}"_qs);
    reply(u"/refresh"_qs, {{200, u"{\"access_token\":\"a2\",\"refresh_token\":\"r2\",\"expires_in\":600}"_qs}});
    auto session = make();
    run(session->start());
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
    EXPECT_EQ(*encodeJson(Value(session->user())), u"{\"name\":\"Ann\"}"_qs);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(session->renewalScheduled());

    // Renewal is due at 600,000 - 30,000 = 570,000 ms. This stops 10 ms short of it, and the next
    // step of 20 ms goes past it.
    tester.clock().advanceMillis(10 * 60 * 1000 - 30'000 - 10);
    EXPECT_EQ(sentTo(u"/refresh"_qs), 0);
    tester.clock().advanceMillis(20);
    // Gives the reply, which takes a millisecond, time to arrive.
    tester.clock().advanceMillis(5);
    ASSERT_EQ(sentTo(u"/refresh"_qs), 1);
    // The renewal sends the stored refresh token; the new one comes only with the reply.
    EXPECT_EQ(sent[0].json, u"{\"refresh_token\":\"old-refresh\"}"_qs);
    EXPECT_EQ(session->accessToken(), u"a2"_qs);
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
}

TEST_F(SessionTest, TokensAboutToExpireAreRenewedBeforeSigningIn)
{
    // Ten seconds is inside the 30 second margin, so start() has to renew first even though the
    // tokens have not expired yet.
    storeSession(10'000, u"{\"name\":\"Ann\"}"_qs);
    reply(u"/refresh"_qs, {{200, u"{\"access_token\":\"a2\",\"refresh_token\":\"r2\",\"expires_in\":3600.9}"_qs}});
    auto session = make();
    run(session->start());
    EXPECT_EQ(sentTo(u"/refresh"_qs), 1);
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
    EXPECT_EQ(session->accessToken(), u"a2"_qs);
    // 3600.9 seconds count as 3600 (the reply came a few milliseconds ago).
    const std::int64_t lifetime = storage->values.value(u"session:session:expires"_qs).toInt() - now();
    // The bounds leave 100 ms for the clock steps since the reply. Keeping the fraction would give
    // about 3,600,900 ms and break the upper one.
    EXPECT_LE(lifetime, 3'600'000);
    EXPECT_GT(lifetime, 3'599'900);
}

TEST_F(SessionTest, TokensNeverReachTheStorageHost)
{
    reply(u"/login"_qs, {{200, u"{\"access_token\":\"secret-a\",\"refresh_token\":\"secret-r\"}"_qs}});
    reply(u"/me"_qs, {{200, u"{\"name\":\"Ann\"}"_qs}});
    auto session = make();
    run(session->signIn(mapOf(u"{\"email\":\"a@b.c\",\"password\":\"pw\"}"_qs)));
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
    EXPECT_EQ(sent[0].json, u"{\"email\":\"a@b.c\",\"password\":\"pw\"}"_qs);
    // The second request asks for the user and already carries the token from the login reply.
    EXPECT_EQ(sent[1].bearer, u"secret-a"_qs);
    // Both tokens in the reply start with "secret-", so a single search over the stored strings
    // finds either of them.
    for (const Value& value : storage->values)
        EXPECT_FALSE(value.isString() && value.toString().contains(u"secret-"_qs));
    // The user is kept as JSON text and not as a map.
    EXPECT_EQ(storage->values.value(u"session:session:user"_qs), Value(u"{\"name\":\"Ann\"}"_qs));
    EXPECT_EQ(cleared, 1);
}

TEST_F(SessionTest, SignInFailuresNameTheirCause)
{
    struct Case {
        int status;
        QString body;
        QString error;
    };
    // A 401 means wrong credentials, while other failures, including status 0 with no body, share
    // one error. A 200 is not enough by itself: a token that is a number counts as malformed.
    for (const Case& c : {Case{401, u"{}"_qs, u"badCredentials"_qs},
                          Case{500, u"{}"_qs, u"signInFailed"_qs},
                          Case{0, u""_qs, u"signInFailed"_qs},
                          Case{200, u"{\"access_token\":1}"_qs, u"malformedTokens"_qs}}) {
        // Drops the answers of the row before, since the fixture outlives each session made here.
        replies.clear();
        reply(u"/login"_qs, {{c.status, c.body}});
        auto session = make();
        run(session->signIn(mapOf(u"{}"_qs)));
        EXPECT_EQ(session->status(), QuorlSessionStatus::signedOut);
        EXPECT_EQ(session->error(), c.error) << c.status;
    }
}

TEST_F(SessionTest, TwoRefusedRequestsShareOneRefresh)
{
    storeSession(std::nullopt);
    // The first two requests for the user are refused, one for each recheck; the 200 then stays
    // for all later ones.
    reply(u"/me"_qs, {{401, u"{}"_qs}, {401, u"{}"_qs}, {200, u"{\"name\":\"Ann\"}"_qs}});
    reply(u"/refresh"_qs, {{200, u"{\"access_token\":\"a2\",\"refresh_token\":\"r2\"}"_qs}});
    auto session = make();
    // Both tasks are created before the clock moves, so neither has had a reply when the other is
    // made.
    auto first = session->recheck();
    auto second = session->recheck();
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(sentTo(u"/refresh"_qs), 1);
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
}

TEST_F(SessionTest, ARenewalWithoutANewRefreshTokenNeedsRotationOff)
{
    for (const bool rotates : {true, false}) {
        // Both stores are emptied so that tokens renewed or dropped in the first round do not
        // carry over into the second.
        secrets->values.clear();
        storage->values.clear();
        storeSession(std::nullopt);
        replies.clear();
        reply(u"/me"_qs, {{401, u"{}"_qs}, {200, u"{}"_qs}});
        reply(u"/refresh"_qs, {{200, u"{\"access_token\":\"a2\"}"_qs}});
        // `loginPath` is set here, so make() takes this config as it is.
        QuorlSessionConfig config{.loginPath = u"/login"_qs,
                                  .refreshPath = u"/refresh"_qs,
                                  .mePath = u"/me"_qs,
                                  .refreshRotates = rotates};
        auto session = make(config);
        run(session->recheck());
        // With rotation on, a reply without a new refresh token ends the session. With it off, the
        // old refresh token stays stored and goes on being used.
        if (rotates) {
            EXPECT_EQ(session->status(), QuorlSessionStatus::signedOut);
            EXPECT_EQ(session->error(), u"refreshUnavailable"_qs);
        } else {
            EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
            EXPECT_EQ(secrets->values.value(u"session:session:refresh"_qs), u"old-refresh"_qs);
        }
    }
}

TEST_F(SessionTest, ARefusedRenewalLeavesForTheSignedOutRouteABlockedAccountDoesNot)
{
    struct Case {
        int status;
        QString error;
        bool tokensKept;
        int leaves;
    };
    // A 401 to the renewal drops the tokens and leaves once; a 403 also ends signed out but keeps
    // the tokens and stays on the page.
    for (const Case& c : {Case{401, u"refreshRejected"_qs, false, 1},
                          Case{403, u"accountBlocked"_qs, true, 0}}) {
        secrets->values.clear();
        // Ten seconds is close enough to expiry to make start() renew, which brings in the refused
        // reply.
        storeSession(10'000);
        replies.clear();
        // The counter runs on across the rows, so without this the leave of the first row would be
        // counted in the second.
        left = 0;
        reply(u"/refresh"_qs, {{c.status, u"{}"_qs}});
        auto session = make();
        run(session->start());
        EXPECT_EQ(session->status(), QuorlSessionStatus::signedOut);
        EXPECT_EQ(session->error(), c.error);
        EXPECT_EQ(secrets->values.contains(u"session:session:access"_qs), c.tokensKept);
        EXPECT_EQ(left, c.leaves) << c.status;
    }
}

TEST_F(SessionTest, ALongLifetimeWaitsInStepsOfTheLongestTimer)
{
    // Thirty days are 2,592,000,000 ms, more than a 32-bit int can hold (2,147,483,647), so the
    // product must start as a long long.
    storeSession(30LL * 24 * 60 * 60 * 1000);
    auto session = make();
    run(session->start());
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedIn);
    tester.clock().advanceMillis(QuorlSession::kLongestTimerSeconds * 1000 + 10);
    EXPECT_TRUE(sent.empty()) << "the first long step only schedules again";
    EXPECT_TRUE(session->renewalScheduled());
}

TEST_F(SessionTest, SigningOutWithoutALogoutPathSendsNothingAndClearsTheStore)
{
    storeSession(10 * 60 * 1000, u"{\"name\":\"Ann\"}"_qs);
    auto session = make();
    run(session->start());
    // The config from make() names no logout path, so signing out is purely local.
    run(session->signOut());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(session->status(), QuorlSessionStatus::signedOut);
    EXPECT_TRUE(secrets->values.isEmpty());
    // A key that is missing from the hash reads as a null Value, so this holds once the user has
    // been removed.
    EXPECT_EQ(storage->values.value(u"session:session:user"_qs), Value());
    EXPECT_EQ(left, 1);
    // A timer left running would try to renew tokens that are gone.
    EXPECT_FALSE(session->renewalScheduled());
}

// Tests the Session element in a page. The builder is registered under the name the markup uses
// and given the fake HTTP client, which has to happen before a page with that element is built,
// hence in the constructor.
class SessionElementTest : public ElementsTest {
protected:
    SessionElementTest()
    {
        http = std::make_shared<FakeHttpClient>();
        storage = std::make_shared<InMemoryKeyValues>();
        auto builder = std::make_shared<QuorlSessionBuilder>(http, storage, nullptr);
        builder->setName(u"Session"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }
    void settle()
    {
        // Each round moves the clock by a millisecond, so that replies can arrive, and then pumps
        // again to build what they changed. Several rounds are needed because one reply can lead
        // to the next request.
        for (int round = 0; round < 5; ++round) {
            tester.pump(Duration::fromMilliseconds(1));
            tester.pump();
        }
    }
    static QString page(const QString& children)
    {
        // The variables are declared first so that the attributes can bind to them; the element
        // writes its state into them. The children are appended under Session, so callers must
        // indent them by two spaces.
        return u"@user:null\n@signedIn:null\n@status:null\n@error:null\n@signIn:null\n"
               "Session baseUrl:'https://api.example.org' loginPath:'/login' mePath:'/me' "
               "refreshPath:'/refresh' transport:'cookie' user:$user signedIn:$signedIn "
               "status:$status error:$error signIn:$signIn\n"_qs +
               children;
    }

    std::shared_ptr<FakeHttpClient> http;
    std::shared_ptr<InMemoryKeyValues> storage;
};

TEST_F(SessionElementTest, ChildrenFollowTheStatusAndSignInPostsTheArguments)
{
    // The first answer for the user refuses the session, and the second is used after signing in;
    // it is a list on purpose.
    http->answers.insert(u"https://api.example.org/me"_qs,
                         {{401, u"{}"_qs, 5}, {200, u"[1, 2]"_qs}});
    http->answers.insert(u"https://api.example.org/login"_qs, {{200, u"{}"_qs}});
    show(page(u"  Text 'checking' id:'loading'\n  Text 'sign in' id:'signedOut'\n"
              "  Text 'welcome' id:'ready'\n"_qs));
    // Before any reply is in, the status is checking and the loading child is shown.
    EXPECT_EQ(shownTexts(), QStringList{u"checking"_qs});
    EXPECT_EQ(variableValue(u"status"_qs), Value(u"checking"_qs));
    settle();
    EXPECT_EQ(shownTexts(), QStringList{u"sign in"_qs});
    EXPECT_EQ(variableValue(u"signedIn"_qs), Value(false));

    // The element has put a callback into the variable, and a page signs in by calling it with the
    // credentials as arguments.
    auto signIn = variableValue(u"signIn"_qs).hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(signIn);
    auto arguments = mapOf(u"{\"email\":\"ann@example.org\",\"password\":\"pw\"}"_qs);
    (void)signIn->call(arguments);
    settle();
    // The requests are the first check, the login and the check after it, so the login is at index
    // 1.
    ASSERT_GE(http->requests.size(), 3u);
    EXPECT_EQ(http->requests[1].url, u"https://api.example.org/login"_qs);
    EXPECT_EQ(http->requests[1].body, u"{\"email\":\"ann@example.org\",\"password\":\"pw\"}"_qs);
    EXPECT_EQ(http->requests[1].headers.value(u"Content-Type"_qs), u"application/json"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"welcome"_qs});
    EXPECT_EQ(variableValue(u"status"_qs), Value(u"signedIn"_qs));
    // A list answer counts as an empty object.
    EXPECT_EQ(jsonTextOf(variableValue(u"user"_qs)), u"{}"_qs);
}

TEST_F(SessionElementTest, SlotChoiceWhenSomeAreMissing)
{
    http->answers.insert(u"https://api.example.org/me"_qs, {{401, u"{}"_qs}});
    show(page(u"  Text 'wait' id:'loading'\n  Text 'main' id:'ready'\n"_qs));
    settle();
    EXPECT_EQ(shownTexts(), QStringList{u"wait"_qs}) << "signed out shows the loading child";
    // A child without an id belongs to no slot and is shown although the page has neither a
    // loading nor a ready child.
    show(page(u"  Text 'only'\n"_qs));
    settle();
    EXPECT_EQ(shownTexts(), QStringList{u"only"_qs});
}

TEST_F(SessionElementTest, OnTheDesignSurfaceItLooksSignedInAndSendsNothing)
{
    parse(page(u"  Text 'sign in' id:'signedOut'\n  Text 'welcome' id:'ready'\n"_qs));
    // The page is pumped by hand because it has to sit inside a QuorlDesignSurface, which is what
    // tells the element not to contact the server.
    tester.pumpView(tk::make<tk::AppRoot>(
                        {.child = tk::make<QuorlDesignSurface>({.child = quorlDocumentView(root)})}),
                    tk::Size{400, 300});
    settle();
    EXPECT_TRUE(http->requests.empty());
    EXPECT_EQ(variableValue(u"signedIn"_qs), Value(true));
    EXPECT_EQ(variableValue(u"status"_qs), Value(u"signedIn"_qs));
    EXPECT_EQ(shownTexts(), QStringList{u"welcome"_qs});
}

} // namespace
} // namespace quorl::testing
