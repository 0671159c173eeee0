/*
 * Runs the preview server over a fixture site and talks to it from outside, with curl for plain
 * requests and a web socket for the bridge. A request needs the access cookie that a one-time
 * address hands out, so most tests fetch that first and then ask for pages, fonts or assets. The
 * bridge tests connect pages that speak JSON messages and watch what the server replays, relays
 * and times out. Timeouts run on a fake clock and pass only when a test advances it, while the
 * sockets need the real event loop. The last tests check script injection and the asset tag cache
 * without a server.
 */
#include "web_preview/web_preview_server.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "http_test_client.h"
#include "web_preview/asset_etag_cache.h"
#include "web_preview/page_scripts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace quorl {
using namespace value_fields;
using namespace Qt::StringLiterals;
namespace {

using testing::HttpAnswer;
using testing::runCurl;
using testing::serveUntil;

const QString kFixture = QStringLiteral(WEB_PREVIEW_FIXTURES "/site");

// The engine scope is declared before the server, so that the server is created and destroyed
// inside it. Each test gets a fresh server, with no cookie, override or page left from another.
class WebPreviewServerTest : public ::testing::Test {
protected:
    // The server picks its own port, so the tests take it from the address that start returns. A
    // failed start ends the test here.
    void SetUp() override
    {
        const Result<QString> base = server.start(kFixture, QStringLiteral("site"));
        ASSERT_TRUE(base.has_value()) << base.error().message.toStdString();
        baseUrl = *base;
        port = QUrl(baseUrl).port();
    }

    // The access cookie, as a browser gets it from a one-time address.
    QString cookie()
    {
        // Takes a new one-time address on every call, as a used one is refused. The answer is a
        // redirect, which curl reports as it is, with the cookie in its headers.
        const HttpAnswer opened = runCurl({*server.openUrl(QStringLiteral("/"))});
        EXPECT_EQ(opened.status, 302);
        const QByteArray set = opened.header("set-cookie").value_or(QByteArray());
        EXPECT_TRUE(set.contains("HttpOnly")) << set.toStdString();
        EXPECT_TRUE(set.contains("SameSite=Strict")) << set.toStdString();
        // Keeps only the name and value: "name=value; HttpOnly; SameSite=Strict" becomes
        // "name=value", the form a Cookie header takes.
        return QString::fromUtf8(set.split(';').first());
    }

    // Asks for a path with a fresh access cookie; extra takes further curl arguments, such as
    // headers. The path must start with a slash.
    HttpAnswer get(const QString& path, QStringList extra = {})
    {
        QStringList arguments = {QStringLiteral("-H"), QStringLiteral("Cookie: ") + cookie()};
        arguments += extra;
        arguments.append(baseUrl.chopped(1) + path);
        return runCurl(arguments);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("web-preview")}};
    EngineContext::Scope scope{engine};
    WebPreviewServer server;
    QString baseUrl;
    int port = 0;
};

TEST_F(WebPreviewServerTest, AnswersWhoMayAskAndWhatTheyAsk)
{
    EXPECT_TRUE(baseUrl.startsWith(QStringLiteral("http://localhost:")));
    // The origin as a page of this server would send it: scheme, host and port without the closing
    // slash.
    const QString own = QStringLiteral("http://localhost:") + QString::number(port);
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        QByteArray body;
    };
    // One cookie serves all the rows, so a 403, 404, 405 or 400 below is not caused by a missing
    // cookie.
    const QString withCookie = QStringLiteral("Cookie: ") + cookie();
    // A missing cookie gives 401, while a foreign Host or Origin gives 403 even with the right
    // cookie. The bridge insists on an Origin, so leaving it out is 403, and a proper Origin
    // without a web socket upgrade is 400. Proxy targets must be percent-encoded into one path
    // segment; other schemes than the web's and addresses with a user name are turned down with
    // 400. --path-as-is stops curl from folding dot segments itself, so the server sees the path
    // as written.
    const std::vector<Case> cases = {
        {"no cookie", {baseUrl}, 401, {}},
        {"wrong cookie",
         {QStringLiteral("-H"), QString::fromUtf8(server.cookieName()) + QStringLiteral("=x"),
          baseUrl},
         401,
         {}},
        {"a foreign Host",
         {QStringLiteral("-H"), withCookie, QStringLiteral("-H"), QStringLiteral("Host: evil.test"),
          baseUrl},
         403,
         {}},
        {"a foreign Origin",
         {QStringLiteral("-H"), withCookie, QStringLiteral("-H"),
          QStringLiteral("Origin: http://evil.test"), baseUrl},
         403,
         {}},
        {"a POST", {QStringLiteral("-H"), withCookie, QStringLiteral("-d"), QStringLiteral("x"), baseUrl}, 405, {}},
        {"a missing page",
         {QStringLiteral("-H"), withCookie, baseUrl + QStringLiteral("nowhere")},
         404,
         "no such page: nowhere"},
        {"an ftp proxy target",
         {QStringLiteral("-H"), withCookie,
          baseUrl + QStringLiteral("__quorl_proxy/") +
              QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("ftp://example.com/a")))},
         400,
         {}},
        {"a proxy target with user info",
         {QStringLiteral("-H"), withCookie,
          baseUrl + QStringLiteral("__quorl_proxy/") +
              QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("http://u:p@example.com/")))},
         400,
         {}},
        {"the bridge without an upgrade",
         {QStringLiteral("-H"), withCookie, QStringLiteral("-H"), QStringLiteral("Origin: ") + own,
          baseUrl + QStringLiteral("_bridge")},
         400,
         {}},
        {"the bridge without an Origin",
         {QStringLiteral("-H"), withCookie, baseUrl + QStringLiteral("_bridge")},
         403,
         {}},
        {"an asset that climbs out",
         {QStringLiteral("-H"), withCookie, QStringLiteral("--path-as-is"),
          baseUrl + QStringLiteral("data/%2e%2e/project.json")},
         404,
         {}},
    };
    for (const Case& entry : cases) {
        const HttpAnswer answer = runCurl(entry.arguments);
        EXPECT_EQ(answer.status, entry.status) << entry.what;
        // An empty body in a row means that only the status matters.
        if (!entry.body.isEmpty()) {
            EXPECT_EQ(answer.body, entry.body) << entry.what;
        }
    }
}

// A page that is missing, asked by a browser, stays connected to the editor, so that it reloads
// itself once the page is there; a script still reads the plain words.
TEST_F(WebPreviewServerTest, AMissingPageKeepsTheBridgeForABrowser)
{
    // The Accept header decides the form of the answer: a client that names text/html gets a page,
    // others get plain text.
    const HttpAnswer browser =
        get(QStringLiteral("/nowhere"),
            {QStringLiteral("-H"), QStringLiteral("Accept: text/html,application/xhtml+xml")});
    EXPECT_EQ(browser.status, 404);
    EXPECT_TRUE(browser.header("content-type").value_or(QByteArray()).startsWith("text/html"));
    EXPECT_TRUE(browser.body.contains("<pre>no such page: nowhere</pre>"));
    // The bridge client in the 404 page is what keeps it connected.
    EXPECT_TRUE(browser.body.contains(bridgeClientScript().toUtf8()));

    const HttpAnswer script = get(QStringLiteral("/nowhere"));
    EXPECT_EQ(script.status, 404);
    EXPECT_EQ(script.body, "no such page: nowhere");
}

TEST_F(WebPreviewServerTest, AOneTimeAddressWorksOnce)
{
    // openUrl takes a full address of this server as well as a bare path.
    const QString address = *server.openUrl(baseUrl + QStringLiteral("docs?x=1"));
    const HttpAnswer first = runCurl({address});
    EXPECT_EQ(first.status, 302);
    // The redirect names only path and query, so the browser lands on the wanted page and the
    // one-time part is gone from its address.
    EXPECT_EQ(first.header("location"), QByteArrayLiteral("/docs?x=1"));
    // The second request carries no cookie, so only the address could have let it in.
    EXPECT_EQ(runCurl({address}).status, 401);
}

TEST_F(WebPreviewServerTest, ServesPagesWithTheScriptsAndStamps)
{
    const HttpAnswer page = get(QStringLiteral("/"));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), QByteArrayLiteral("text/html; charset=utf-8"));
    const QString html = QString::fromUtf8(page.body);
    // Both scripts must be there: the bridge client, known by its socket path, and the error
    // capture, known by its global name.
    EXPECT_TRUE(html.contains(u"/_bridge")) << "the bridge client is in the page";
    EXPECT_TRUE(html.contains(u"__quorlErrors"));
    // "path:start:end", offsets into the page's source, the file relative to the project.
    const QRegularExpression stamp(QStringLiteral("data-quorl-src=\"quorl/main.quorl:(\\d+):(\\d+)\""));
    const QRegularExpressionMatch match = stamp.match(html);
    ASSERT_TRUE(match.hasMatch()) << html.left(2000).toStdString();
    // An element may be empty but never ends before it starts.
    EXPECT_LE(match.captured(1).toInt(), match.captured(2).toInt());
}

// The preview draws in the font the built site ships, the product's text font: its inline rules
// name the whole font files, which the server answers from this machine's fonts.
TEST_F(WebPreviewServerTest, PagesDrawInTheProductsTextFontServedFromTheMachine)
{
    const QString html = QString::fromUtf8(get(QStringLiteral("/")).body);
    EXPECT_TRUE(html.contains(u"font-family: 'Inter', system-ui")) << html.left(3000).toStdString();
    // Captures the font's path from the page's own rule, so the request below asks for exactly
    // what a browser would load.
    const QRegularExpression rule(
        QStringLiteral("src: url\\('(/_quorl/fonts/Inter-[A-Za-z]+\\.otf)'\\)"));
    const QRegularExpressionMatch match = rule.match(html);
    ASSERT_TRUE(match.hasMatch()) << html.left(3000).toStdString();
    const HttpAnswer font = get(match.captured(1));
    ASSERT_EQ(font.status, 200);
    EXPECT_EQ(font.header("content-type"), QByteArrayLiteral("font/otf"));
    EXPECT_TRUE(font.body.startsWith("OTTO")) << "an OpenType font with CFF outlines";
    const QByteArray tag = font.header("etag").value_or(QByteArray());
    EXPECT_FALSE(tag.isEmpty());
    // Sending the tag back shows that the font need not be transferred again.
    EXPECT_EQ(get(match.captured(1), {QStringLiteral("-H"),
                                      QStringLiteral("If-None-Match: ") + QString::fromUtf8(tag)})
                  .status,
              304);
    // Only the product's own files: nothing else of the machine or the project by that path.
    for (const QString& other : {u"/_quorl/fonts/Missing.otf"_s, u"/_quorl/fonts/../project.json"_s,
                                 u"/_quorl/fonts/%2e%2e/project.json"_s})
        EXPECT_EQ(get(other).status, 404) << other.toStdString();
}

TEST_F(WebPreviewServerTest, UnsavedBuffersWinOverTheFile)
{
    // Overrides are keyed by the full path of the file, and each call replaces the whole set, so
    // the empty one below brings the saved file back.
    server.setOverrides({{kFixture + QStringLiteral("/quorl/main.quorl"),
                          QStringLiteral("Column\n  Text 'Unsaved words'\n")}});
    EXPECT_TRUE(get(QStringLiteral("/")).body.contains("Unsaved words"));
    server.setOverrides({});
    EXPECT_FALSE(get(QStringLiteral("/")).body.contains("Unsaved words"));
}

// A page given only in memory (an agent's component on a page of its own) is served like a
// file's, and is gone once it is removed.
TEST_F(WebPreviewServerTest, AVirtualPageIsServedUntilItIsRemoved)
{
    // The name is the page's path without the leading slash. Passing nullopt for the text takes
    // the page away again.
    server.setVirtualPage(QStringLiteral("_component_preview"),
                          QStringLiteral("Column\n  Text 'Only in memory'\n"));
    const HttpAnswer shown = get(QStringLiteral("/_component_preview"));
    EXPECT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.body.contains("Only in memory"));
    server.setVirtualPage(QStringLiteral("_component_preview"), std::nullopt);
    EXPECT_EQ(get(QStringLiteral("/_component_preview")).status, 404);
}

TEST_F(WebPreviewServerTest, AssetsCarryTagsAndAnswerConditionalRequests)
{
    // The %20 must be decoded to find the file, whose name has a space.
    const HttpAnswer asset = get(QStringLiteral("/data/my%20file.txt"));
    ASSERT_EQ(asset.status, 200);
    EXPECT_EQ(asset.body, QByteArrayLiteral("hello asset\n"));
    const QByteArray tag = asset.header("etag").value_or(QByteArray());
    // The tag is derived from the content alone, so equal bytes give an equal tag.
    EXPECT_EQ(tag, AssetEtagCache::tagOf(QByteArrayLiteral("hello asset\n")).toUtf8());
    // no-cache lets the browser keep the file but makes it ask each time, which is why the tag
    // matters.
    EXPECT_EQ(asset.header("cache-control"), QByteArrayLiteral("no-cache"));

    // If-None-Match may list several tags with loose spacing around the commas; a match anywhere
    // in the list is enough for a 304.
    const HttpAnswer again = get(QStringLiteral("/data/my%20file.txt"),
                                 {QStringLiteral("-H"),
                                  QStringLiteral("If-None-Match: \"other\" ,  ") +
                                      QString::fromUtf8(tag)});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.header("etag"), tag);
    EXPECT_TRUE(again.body.isEmpty());
    EXPECT_EQ(get(QStringLiteral("/data/missing.txt")).status, 404);
}

TEST_F(WebPreviewServerTest, AFailingPageAnswersTheFailurePageAndAWarning)
{
    // A buffer over the markup limit fails the page's build.
    WebPreviewServer limited(WebPreviewServer::Options{SiteReadLimits{512, qint64(1) << 20}, {}});
    ASSERT_TRUE(limited.start(kFixture, QStringLiteral("site")).has_value());
    // The buffer is 7 + 600 = 607 characters long, over the 512 given above, while the file on
    // disk stays as it is.
    limited.setOverrides({{kFixture + QStringLiteral("/quorl/main.quorl"),
                           QStringLiteral("Column\n") + QString(600, u' ')}});
    // cookie() and get() speak to the fixture's server, so the steps of getting access are
    // repeated for this one.
    const HttpAnswer opened = runCurl({*limited.openUrl(QStringLiteral("/"))});
    const QString access = QString::fromUtf8(opened.header("set-cookie")->split(';').first());
    const HttpAnswer page = runCurl({QStringLiteral("-H"), QStringLiteral("Cookie: ") + access,
                                     *limited.baseUrl()});
    EXPECT_EQ(page.status, 500);
    EXPECT_EQ(page.header("content-type"), QByteArrayLiteral("text/html; charset=utf-8"));
    EXPECT_TRUE(page.body.contains(bridgeClientScript().toUtf8()))
        << "the failure page reloads itself once the page builds again";
    ASSERT_EQ(limited.warnings().value().size(), 1u);
    EXPECT_EQ(limited.warnings().value().front().code, QStringLiteral("web_render_failed"));
    // The message opens with the Russian for "the page did not build", followed by the cause.
    EXPECT_TRUE(limited.warnings().value().front().message.startsWith(u"страница не собралась: "));

    int notified = 0;
    // Added after the first failure, so it counts only what the next request causes. That request
    // fails in the same way and leaves the list of warnings equal, and so nobody is called.
    Subscription listening = limited.warnings().addListener([&] { ++notified; });
    (void)runCurl({QStringLiteral("-H"), QStringLiteral("Cookie: ") + access, *limited.baseUrl()});
    EXPECT_EQ(notified, 0) << "the same warnings again notify nobody";
}

// A page's end of the bridge, as the browser's script would speak it.
struct Page {
    // Connects at once and serves the event loop until the socket is open; connected stays false
    // if that does not happen in time. The signal handler keeps a pointer to this object, so a
    // Page must stay where it was made.
    explicit Page(WebPreviewServerTest& test, const QString& cookie, int port)
    {
        QNetworkRequest request(QUrl(QStringLiteral("ws://localhost:") + QString::number(port) +
                                     QStringLiteral("/_bridge")));
        request.setRawHeader("Cookie", cookie.toUtf8());
        // The bridge refuses a connection without an Origin, and the one sent here is the server's
        // own.
        request.setRawHeader("Origin", "http://localhost:" + QByteArray::number(port));
        // Connected before the socket opens, because the server may send its state as soon as the
        // page is there.
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { received.push_back(*decodeJson(text)); });
        socket.open(request);
        (void)test;
        connected = serveUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Lists the types in order of arrival; a message without a type shows as an empty string.
    QStringList types() const
    {
        QStringList out;
        for (const Value& message : received)
            out.append(textOr(field(*message.toMap(), u"type"), QString()));
        return out;
    }
    QWebSocket socket;
    std::vector<Value> received;
    bool connected = false;
};

TEST_F(WebPreviewServerTest, TheBridgeReplaysStateAndRelaysSelections)
{
    const QString access = cookie();
    // Both are set while no page is connected, so the pages below can learn them only from the
    // replay.
    server.setBrightness(QStringLiteral("dark"));
    server.setSelectMode(true);
    Page a(*this, access, port);
    Page b(*this, access, port);
    ASSERT_TRUE(a.connected && b.connected);
    // Two pages are counted and page a has both replayed messages, one for each setting made
    // above.
    ASSERT_TRUE(serveUntil([&] { return server.pageCount() == 2 && a.received.size() == 2; }));
    EXPECT_EQ(a.types(), (QStringList{QStringLiteral("appearance"), QStringLiteral("selectMode")}));
    // The mark lets a page tell state sent on connecting from a change made just now.
    EXPECT_EQ(field(*a.received[0].toMap(), u"replay"), Value(true));

    std::vector<Value> heard;
    Subscription listening = server.messages().listen([&](const Value& m) { heard.push_back(m); });
    // The first text is valid JSON but no map and the second is no JSON at all. Both are dropped
    // without closing the connection, as the third still gets through.
    a.socket.sendTextMessage(QStringLiteral("[1,2]"));
    a.socket.sendTextMessage(QStringLiteral("not json"));
    a.socket.sendTextMessage(QStringLiteral("{\"type\":\"selected\",\"id\":\"e3\"}"));
    // Two replayed messages and then the highlight of the element picked in page a.
    ASSERT_TRUE(serveUntil([&] { return b.received.size() == 3; }));
    EXPECT_EQ(b.types().last(), QStringLiteral("highlight"));
    EXPECT_EQ(field(*b.received.back().toMap(), u"id"), Value(u"e3"_qs));
    EXPECT_EQ(heard.size(), 1u) << "only maps reach the messages";
    EXPECT_EQ(a.received.size(), 2u) << "the sender is not told its own selection";

    // A page that joins later is also told the current highlight, so it gets three messages
    // instead of two.
    Page c(*this, access, port);
    ASSERT_TRUE(serveUntil([&] { return c.received.size() == 3; }));
    EXPECT_EQ(c.types().last(), QStringLiteral("highlight"));

    // The path is given without a leading slash and reaches the pages with one.
    server.navigateTo(QStringLiteral("docs/start"));
    ASSERT_TRUE(serveUntil([&] { return c.received.size() == 4; }));
    EXPECT_EQ(field(*c.received.back().toMap(), u"url"), Value(u"/docs/start"_qs));
    // Ids belong to the page that was left, so navigating drops the highlight.
    EXPECT_EQ(server.highlightedId(), std::nullopt);
    server.setLocale(QStringLiteral("en"));
    server.setLocale(QStringLiteral("en"));
    // Three replayed messages, the navigation and one locale make five.
    ASSERT_TRUE(serveUntil([&] { return c.received.size() == 5; }));
    // Leaves 100 ms in which a second locale message would still arrive.
    serveUntil([] { return false; }, 100);
    EXPECT_EQ(c.received.size(), 5u) << "the same locale twice is sent once";
}

TEST_F(WebPreviewServerTest, RequestsTakeTheFirstAnswerOrTimeOutOnTheClock)
{
    const QString access = cookie();
    Page page(*this, access, port);
    // The request goes to pages that are connected, so the server must have counted this one
    // first.
    ASSERT_TRUE(serveUntil([&] { return server.pageCount() == 1; }));

    // The outer optional tells that the request has ended, the inner one whether a page answered.
    std::optional<std::optional<Value>> tree;
    auto asking = [&]() -> Task<> {
        auto inspect = server.requestInspect();
        tree = co_await std::move(inspect);
    };
    (void)asking();
    // No brightness, mode or locale was set, so there is nothing to replay and the first message
    // is the request itself.
    ASSERT_TRUE(serveUntil([&] { return !page.received.empty(); }));
    EXPECT_EQ(page.types().last(), QStringLiteral("inspect"));
    // The answer is recognised by its type: a "tree" message settles a waiting inspect request.
    page.socket.sendTextMessage(QStringLiteral("{\"type\":\"tree\",\"nodes\":[{\"id\":\"e0\"}]}"));
    ASSERT_TRUE(serveUntil([&] { return tree.has_value(); }));
    ASSERT_TRUE(tree->has_value());

    std::optional<std::optional<Value>> facts;
    auto askingFacts = [&]() -> Task<> {
        auto request = server.requestScreenFacts();
        facts = co_await std::move(request);
    };
    (void)askingFacts();
    // The page stays silent this time. The clock moves right after the call, so the limit must
    // already be running by then.
    clock->advanceMillis(5'999);
    // Gives a timeout that came too early the chance to show before the check.
    serveUntil([] { return false; }, 50);
    EXPECT_FALSE(facts.has_value());
    // This completes 6,000 ms and ends the request without a value.
    clock->advanceMillis(1);
    ASSERT_TRUE(serveUntil([&] { return facts.has_value(); }));
    EXPECT_EQ(*facts, std::nullopt) << "no page answered in 6 s";
}

// The head scripts go right after the opening head tag, so that they are in place before any
// script of the page runs.
TEST(PageScripts, InjectsBeforeTheLastBodyEndAndAfterTheFirstHead)
{
    // The order counts: errors are captured from the start, also those of the fetch script.
    const QString head = errorCaptureScript() + fetchFallbackScript();
    const QString bridge = bridgeClientScript();
    struct Case {
        QString page;
        QString expected;
    };
    // With two bodies the bridge goes before the last closing tag. A page without a head gets the
    // head scripts at its very start, and one without a closing body tag gets the bridge at its
    // very end, so a bare fragment works too.
    const std::vector<Case> cases = {
        {QStringLiteral("<html><head><title>t</title></head><body>a</body><body>b</body></html>"),
         QStringLiteral("<html><head>") + head +
             QStringLiteral("<title>t</title></head><body>a</body><body>b") + bridge +
             QStringLiteral("</body></html>")},
        {QStringLiteral("<p>bare</p>"), head + QStringLiteral("<p>bare</p>") + bridge},
        {QStringLiteral("<head></head>x"), QStringLiteral("<head>") + head +
                                               QStringLiteral("</head>x") + bridge},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(injectBridge(entry.page), entry.expected) << entry.page.toStdString();
}

// Walks one file through the cache: a first read, a repeat, a change and a removal.
TEST(AssetEtagCache, ReadsAFileAgainOnlyWhenItChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("one");
    file.close();
    AssetEtagCache cache;
    int loads = 0;
    // Counts its calls, which shows whether the cache really read the file or answered from
    // memory.
    auto load = [&] {
        ++loads;
        QFile reading(path);
        reading.open(QIODevice::ReadOnly);
        return reading.readAll();
    };
    const std::optional<QString> first = cache.tagFor(path, load);
    // The file is unchanged, so the same tag comes back and load is not called again.
    EXPECT_EQ(cache.tagFor(path, load), first);
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The new content is 5 bytes long instead of 3, so the file's size changes along with its
    // time.
    file.write("other");
    file.close();
    EXPECT_NE(cache.tagFor(path, load), first);
    EXPECT_EQ(loads, 2);
    QFile::remove(path);
    // A file that is gone gives no tag, and its entry leaves the cache, so removed files do not
    // pile up in it.
    EXPECT_EQ(cache.tagFor(path, load), std::nullopt);
    EXPECT_EQ(cache.size(), 0);
}

} // namespace
} // namespace quorl
