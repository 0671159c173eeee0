// The debug control server driven by a real HTTP client (curl): its route table, its refusals of
// requests without the token, with a foreign Host or with an Origin, and its settings.

#include "editing/debug_control_server.h"
#include "editing/debug_control_settings.h"
#include "editing/debug_control_state.h"
#include "editing/synthetic_keys.h"

#include "common/app_logger.h"
#include "editing_test_support.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "http/http_server.h"
#include "http_test_client.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeInputTarget;
using testing::FakeTextField;
using testing::HttpAnswer;
using testing::runCurl;

// Begins with the PNG signature, but the rest is no picture. The tests compare these bytes and do
// not decode them.
const QByteArray kPng = QByteArrayLiteral("\x89PNG\r\n\x1a\nfake");

// Stands in for the window: a test sets the answers before a request and reads the recorded calls
// after it. By default it has no picture, no router and no maximize error.
class FakeDebugHost : public DebugControlHost {
public:
    SyntheticInputTarget& input() override { return target; }
    Task<PngCapture> captureAppBoundary(double pixelRatio) override
    {
        // The ratio is recorded before the answer, so a capture that yields no picture shows up
        // too.
        captureRatios.push_back(pixelRatio);
        co_return PngCapture(boundary);
    }
    bool hasRouter() const override { return router; }
    void navigateTo(const QString& route) override { routes << route; }
    Task<Result<void>> maximizeWindow() override
    {
        // A failing call is not counted, so `maximized` holds successes only.
        if (maximizeError)
            co_return fail(QStringLiteral("channel"), *maximizeError);
        ++maximized;
        co_return Result<void>();
    }

    FakeInputTarget target;
    std::optional<QByteArray> boundary;
    std::vector<double> captureRatios;
    bool router = false;
    QStringList routes;
    std::optional<QString> maximizeError;
    int maximized = 0;
};

// Binding to port 0 has the system choose a free port, which is released when the probe goes out
// of scope. It is not reserved after that, so the requests use the port the server reports.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class DebugControlServerTest : public ::testing::Test {
protected:
    DebugControlServerTest()
    {
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The token file goes below this directory, so each test gets a temporary one and leaves
        // the user's own alone.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        initializeAppLogger({true, [this](LogLevel, const QString& line) { logLines << line; }});
        environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL"), QStringLiteral("1"));
        // A port chosen for each test keeps the tests off the default port, which a running
        // program may hold.
        environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL_PORT"), QString::number(freePort()));
        // The fake operations write their calls into one list, so a test can check the order of
        // freeze and unfreeze as well as their number.
        previews.previewFreeze = [this]() -> Task<> {
            events << QStringLiteral("freeze");
            co_return;
        };
        previews.previewUnfreeze = [this] { events << QStringLiteral("unfreeze"); };
        previews.webPreviewCapture = [this](double ratio) -> Task<PngCapture> {
            events << QStringLiteral("web ") + QString::number(ratio);
            co_return PngCapture(kPng);
        };
    }
    ~DebugControlServerTest() override
    {
        // The server goes first, while the host, the previews and the directory it works with
        // still exist.
        server.reset();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    // Reads the token back from the file the server wrote, as a client would. A test makes its
    // changes to `environment` before this call.
    void start()
    {
        server =
            std::make_unique<DebugControlServer>(host, previews, [this] { return environment; });
        const Result<void> started = server->start();
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
        ASSERT_TRUE(server->isListening());
        QFile file(server->tokenFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        token = QString::fromLatin1(file.readAll());
    }

    QString url(const QString& pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(server->port()) + pathAndQuery;
    }

    // A request with the token; `extra` adds curl arguments (headers, a method).
    HttpAnswer request(const QString& pathAndQuery, const QStringList& extra = {})
    {
        return runCurl(
            QStringList{QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token} +
            extra + QStringList{url(pathAndQuery)});
    }

    EngineContext engine;
    // The scope refers to `engine`, so it is declared after it. Members are destroyed in reverse
    // order, so both outlive the server further down.
    EngineContext::Scope scope{engine};
    QTemporaryDir runtime;
    QByteArray previousRuntime;
    QStringList logLines;
    QProcessEnvironment environment;
    FakeDebugHost host;
    DebugPreviewOperations previews;
    QStringList events;
    std::unique_ptr<DebugControlServer> server;
    QString token;
};

struct RouteCase {
    const char* request;
    int status;
    const char* body;
};

TEST_F(DebugControlServerTest, AnswersItsRouteTable)
{
    FakeTextField field;
    host.target.field = &field;
    host.router = true;
    start();
    server->registerHook(
        QStringLiteral("editor.open"), [](QHash<QString, QString> query) -> Task<Result<QString>> {
            // Returns a query value, so that the row with `path` given twice can show that the
            // last one wins.
            co_return QStringLiteral("opened ") + query.value(QStringLiteral("path"));
        });
    server->registerHook(
        QStringLiteral("chat.state"), [](QHash<QString, QString>) -> Task<Result<QString>> {
            co_return fail(QStringLiteral("hook"), QStringLiteral("chat panel is closed"));
        });
    // The rows run in order against one server and one field. In the first /type row the address
    // decodes to the units D0 and BF, which as bytes are the UTF-8 form of one letter; with the
    // space and the "a" that makes 3 characters, where unrepaired text would have 4. Drag steps
    // are held to 2 to 60, so 500 becomes 60 and 1 becomes 2, while "abc" gives 10.
    const RouteCase cases[] = {
        {"/", 404, ""},
        {"/tap/", 404, ""},
        {"/tap?x=1", 400, "need ?x=&y="},
        {"/tap?x=3&y=4", 200, "tap 3.0,4.0"},
        {"/tap?x=1e1&y=-0.5", 200, "tap 10.0,-0.5"},
        {"/scroll?x=1&y=1", 400, "need ?x=&y= and a non-zero ?dy= or ?dx="},
        {"/scroll?x=1&y=1&dy=0", 400, "need ?x=&y= and a non-zero ?dy= or ?dx="},
        {"/scroll?x=1&y=1&dx=-40", 200, "scroll 1.0,1.0 by -40.0,0.0"},
        {"/drag?x1=0&y1=0&x2=10&y2=10&steps=500", 200, "drag (0.0,0.0)->(10.0,10.0) steps=60"},
        {"/drag?x1=0&y1=0&x2=10&y2=10&steps=1", 200, "drag (0.0,0.0)->(10.0,10.0) steps=2"},
        {"/drag?x1=0&y1=0&x2=10&y2=10&steps=abc", 200, "drag (0.0,0.0)->(10.0,10.0) steps=10"},
        {"/drag?x1=0&y1=0&x2=10", 400, "need ?x1=&y1=&x2=&y2="},
        {"/hover?clear=1", 200, "hover cleared"},
        {"/hover?x=2", 400, "need ?x=&y= (or ?clear=1)"},
        {"/hover?x=2&y=3&settle=20", 200, "hover 2.0,3.0"},
        {"/key?name=Enter&ctrl=1", 200, "key enter (meta=false shift=false)"},
        {"/key?name=q&meta=1&shift=1", 200, "key q (meta=true shift=true)"},
        {"/key?name=f1", 400,
         "unknown ?name= (have: enter, escape, backspace, delete, tab, space, arrowup, "
         "arrowdown, arrowleft, arrowright, a-z)"},
        {"/type?text=%C3%90%C2%BF+a&submit=1", 200, "typed 3 chars + submit"},
        {"/type?text=abc&replace=1", 200, "typed 3 chars"},
        {"/submit?action=search", 200, "submitted"},
        {"/go", 400, "missing ?route="},
        {"/go?route=%2Fhome", 200, "ok: /home"},
        {"/hook", 200, "hooks: editor.open, chat.state"},
        {"/hook?name=%3F", 200, "hooks: editor.open, chat.state"},
        {"/hook?name=nope", 404, "no hook \"nope\" (have: editor.open, chat.state)"},
        {"/hook?name=editor.open&path=a&path=b", 200, "opened b"},
        {"/hook?name=chat.state", 500, "chat panel is closed"},
        {"/maximize", 200, "ok"},
        {"/preview", 503, "not available (no boundary / no preview engine)"},
        {"/screenshot", 503, "not available (no boundary / no preview engine)"},
        {"/screenshot?pr=1e300", 400, "?pr= must be from 0.1 to 8.0"},
        {"/screenshot?pr=-5", 400, "?pr= must be from 0.1 to 8.0"},
        {"/preview?pr=0", 400, "?pr= must be from 0.1 to 8.0"},
        {"/screenshot?pr=1e-320", 400, "?pr= must be from 0.1 to 8.0"},
        {"/preview?pr=0.09", 400, "?pr= must be from 0.1 to 8.0"},
        {"/screenshot?pr=abc", 503, "not available (no boundary / no preview engine)"},
        {"/hover?x=2&y=3&settle=9e12", 200, "hover 2.0,3.0"},
    };
    for (const RouteCase& c : cases) {
        const HttpAnswer answer = request(QString::fromUtf8(c.request));
        EXPECT_EQ(answer.status, c.status) << c.request;
        EXPECT_EQ(answer.body, QByteArray(c.body)) << c.request;
    }
    EXPECT_EQ(field.value.text, QStringLiteral("abc")) << "the last /type replaced the text";
    // One action comes from submit=1 on /type, the other from /submit, where the unknown name
    // "search" falls back to done.
    EXPECT_EQ(field.actions, (std::vector{TextInputAction::done, TextInputAction::done}));
    EXPECT_EQ(host.routes, QStringList{QStringLiteral("/home")});
    EXPECT_EQ(host.maximized, 1);
    // The two accepted /screenshot rows each freeze and unfreeze although neither gets a picture.
    // The rows refused for their ratio do neither.
    EXPECT_EQ(events, (QStringList{QStringLiteral("freeze"), QStringLiteral("unfreeze"),
                                   QStringLiteral("freeze"), QStringLiteral("unfreeze")}))
        << "a failed screenshot still unfreezes the preview";
    // Both captures use the default of 2.0: one row gives no ratio, the other gives "abc", which
    // is not a number.
    EXPECT_EQ(host.captureRatios, (std::vector<double>{2.0, 2.0}))
        << "refused ratios never reach a capture";
}

TEST_F(DebugControlServerTest, ServesAnyMethodAndInjectsThroughTheWindowsEntryPoints)
{
    start();
    const HttpAnswer answer =
        request(QStringLiteral("/tap?x=1&y=2"), {QStringLiteral("-X"), QStringLiteral("POST")});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArrayLiteral("tap 1.0,2.0"));
    // The up is sent from a microtask and may come after the answer, so the test goes on serving
    // until hover, down and up have all arrived.
    testing::serveUntil([&] { return host.target.pointers.size() == 3; });
    ASSERT_EQ(host.target.pointers.size(), 3u);
    EXPECT_EQ(host.target.pointers[2].kind, SyntheticPointerKind::up);

    host.target.keys.clear();
    request(QStringLiteral("/key?name=enter&control=1"));
    // Two keys make four events. The modifier is spelled "control" here and "ctrl" in the route
    // table, and both are accepted.
    ASSERT_EQ(host.target.keys.size(), 4u);
    // The code is a USB HID usage: page 0x07 in the upper half and 0xE0 in the lower, 0x000700E0
    // together.
    EXPECT_EQ(host.target.keys[0].physical, (0x07u << 16) + 0xE0) << "left control first";
    EXPECT_EQ(host.target.keys[1].physical, resolveDebugKey(QStringLiteral("enter"))->physical);

    // A failure in the target must reach the client as a 500 that carries the reason.
    host.target.keyFailure = QStringLiteral("focus lost");
    const HttpAnswer failed = request(QStringLiteral("/key?name=a"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, QByteArrayLiteral("key inject failed: focus lost"));
}

TEST_F(DebugControlServerTest, PicturesComeAsPng)
{
    host.boundary = kPng;
    start();
    HttpAnswer screenshot = request(QStringLiteral("/screenshot"));
    EXPECT_EQ(screenshot.status, 200);
    EXPECT_EQ(screenshot.header("content-type"), QByteArrayLiteral("image/png"));
    EXPECT_EQ(screenshot.body, kPng);
    request(QStringLiteral("/screenshot?pr=1.5"));
    // The first request names no ratio and gets 2.0, the second gets the 1.5 it asked for.
    EXPECT_EQ(host.captureRatios, (std::vector<double>{2.0, 1.5}));
    EXPECT_EQ(request(QStringLiteral("/webpreview")).body, kPng);
    // The default ratio of 2.0 is written as "2" by QString::number.
    EXPECT_TRUE(events.contains(QStringLiteral("web 2")));
}

TEST_F(DebugControlServerTest, UnavailableTargetsAnswer503)
{
    // Nothing else is set up, so there is also no router and no focused field for the routes below
    // to act on.
    host.maximizeError = QStringLiteral("not served on this platform");
    start();
    EXPECT_EQ(request(QStringLiteral("/go?route=home")).body,
              QByteArrayLiteral("no router mounted"));
    const HttpAnswer maximize = request(QStringLiteral("/maximize"));
    EXPECT_EQ(maximize.status, 503);
    EXPECT_EQ(maximize.body,
              QByteArrayLiteral("maximize unavailable: not served on this platform"));
    EXPECT_EQ(request(QStringLiteral("/type?text=x")).body,
              QByteArrayLiteral("no focused text field"));
    EXPECT_EQ(request(QStringLiteral("/submit")).status, 503);
}

TEST_F(DebugControlServerTest, RefusesEveryUnauthenticatedOrCrossOriginRequest)
{
    start();
    const QString bearer = QStringLiteral("Authorization: Bearer ") + token;
    const QString ownHost = QStringLiteral("Host: 127.0.0.1:") + QString::number(server->port());
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
    };
    // The first three rows lack a valid token in the header and expect 401. The next three carry
    // it but have a wrong Host or an Origin and expect 403. The last shows that the same request
    // passes when every rule holds.
    const Case cases[] = {
        {"no token", {}, 401},
        {"wrong token", {QStringLiteral("-H"), QStringLiteral("Authorization: Bearer 00")}, 401},
        {"token in the query only", {}, 401},
        {"foreign host",
         {QStringLiteral("-H"), bearer, QStringLiteral("-H"),
          QStringLiteral("Host: attacker.example:") + QString::number(server->port())},
         403},
        {"own address on another port",
         {QStringLiteral("-H"), bearer, QStringLiteral("-H"), QStringLiteral("Host: 127.0.0.1:1")},
         403},
        {"web page",
         {QStringLiteral("-H"), bearer, QStringLiteral("-H"),
          QStringLiteral("Origin: http://localhost:3000")},
         403},
        {"own host and token", {QStringLiteral("-H"), bearer, QStringLiteral("-H"), ownHost}, 200},
    };
    for (const Case& c : cases) {
        QString target = url(QStringLiteral("/tap?x=1&y=1"));
        // The name of the row decides whether the token is added to the address, so renaming that
        // row would change what it tests.
        if (QString::fromUtf8(c.name).contains(QStringLiteral("query")))
            target += QStringLiteral("&token=") + token;
        const HttpAnswer answer = runCurl(c.arguments + QStringList{target});
        EXPECT_EQ(answer.status, c.status) << c.name;
    }
    // A tap that gets through sends three events, so a total of 3 means that exactly one of the
    // seven requests did.
    EXPECT_EQ(host.target.pointers.size(), 3u)
        << "only the authorised tap (hover, down, up) reached the window";

    // The log line of a refusal names a route, else shows only the shape of the path: no control
    // characters, no token however it is cut into pieces.
    logLines.clear();
    // The 64 characters of the token are cut into pieces of 15, 15, 15, 15 and 4, each after a
    // slash: five segments and 64 + 5 = 69 characters.
    QString tokenInPieces;
    for (qsizetype at = 0; at < token.size(); at += 15)
        tokenInPieces += u'/' + token.mid(at, 15);
    (void)runCurl({QStringLiteral("--globoff"), url(QStringLiteral("/%1B[2J%0D%0Afake"))});
    (void)runCurl({url(u'/' + token)});
    (void)runCurl({url(tokenInPieces)});
    (void)runCurl({url(QStringLiteral("/screenshot?pr=2"))});
    const QString refused = QStringLiteral("[W] [debug-control] refused a request for ");
    // The first path has 11 characters once decoded: the slash, an escape, "[2J", a carriage
    // return, a line feed and "fake"; --globoff keeps curl from reading its bracket as a pattern.
    // The second is a slash and the token, 65 characters. A known route is named without its
    // query.
    EXPECT_EQ(logLines, (QStringList{
                            refused + QStringLiteral("a path of 1 segment and 11 characters"),
                            refused + QStringLiteral("a path of 1 segment and 65 characters"),
                            refused + QStringLiteral("a path of 5 segments and 69 characters"),
                            refused + QStringLiteral("/screenshot"),
                        }));
    EXPECT_EQ(runCurl({url(QStringLiteral("/tap?x=1&y=1"))}).header("www-authenticate"),
              QByteArrayLiteral("Bearer"));
}

TEST_F(DebugControlServerTest, ATakenPortMovesToAFreeOneAndTheLogNamesTheTokenFileNotTheToken)
{
    // Keeps its port for the whole test, so the server cannot bind the one it is told to use.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL_PORT"),
                       QStringLiteral(" ") + QString::number(squatter.serverPort()) +
                           QStringLiteral(" "));
    start();
    EXPECT_NE(server->port(), squatter.serverPort());
    // The whole line is compared, because it is where a user learns the port actually taken and
    // the place of the token file.
    const QString expected = QStringLiteral("[I] [debug-control] listening on http://127.0.0.1:") +
                             QString::number(server->port()) + u' ' +
                             DebugControlServer::kRouteList + QStringLiteral("; token in ") +
                             server->tokenFilePath();
    EXPECT_TRUE(logLines.contains(expected)) << logLines.join(u'\n').toStdString();
    for (const QString& line : logLines)
        EXPECT_FALSE(line.contains(token)) << "the token never reaches the log";
    EXPECT_TRUE(server->tokenFilePath().startsWith(runtime.path() + QStringLiteral("/quorl/")));
    // Qt also reports the rights of the current user, in the bits 0x0700. The mask 0x7077 drops
    // those and keeps owner, group and others, so the check holds only if the owner may read and
    // write and nobody else may do anything.
    const QFileDevice::Permissions modeBits = QFileDevice::Permissions::fromInt(0x7077);
    EXPECT_EQ(QFileInfo(server->tokenFilePath()).permissions() & modeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(token.size(), 64);

    // The path is copied before the stop, so the check below does not depend on what the server
    // reports afterwards.
    const QString tokenFile = server->tokenFilePath();
    server->stop();
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(QFile::exists(tokenFile));
}

TEST_F(DebugControlServerTest, OffByDefaultItListensToNothingAndIgnoresHooks)
{
    environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL"), QStringLiteral("maybe"));
    server = std::make_unique<DebugControlServer>(host, previews, [this] { return environment; });
    // Being switched off is no error: start() succeeds and the server does not listen.
    ASSERT_TRUE(server->start().has_value());
    EXPECT_FALSE(server->isListening());
    // A caller can register its hooks without asking whether the server is on. Here the hook is
    // dropped.
    server->registerHook(QStringLiteral("x"), [](QHash<QString, QString>) -> Task<Result<QString>> {
        co_return QString();
    });
    EXPECT_TRUE(server->hookNames().isEmpty());
}

// A settle as long as the client asks would hold the connection past the answer deadline.
TEST(DebugControlRoutes, AHoverSettlesNoLongerThanTheAnswerDeadlineAllows)
{
    // Time moves only when the test advances it, so a wait of ten seconds costs no real time and
    // its end can be checked to the millisecond.
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    FakeDebugHost host;
    // The route code is called directly with a state that has just a host set, with no socket or
    // token involved.
    auto state = std::make_shared<DebugControlServer::State>();
    state->host = &host;
    struct Case {
        const char* settle;
        Duration answerTimeout;
        std::int64_t waitsMillis;
    };
    // The wait is the time asked for, held to 10 seconds and kept below the answer timeout: 20000
    // under a timeout of 5 seconds waits 4,000 ms. A wait of 250 is short enough to stand, and a
    // negative one becomes none.
    const Case cases[] = {
        {"9000000000000", Duration::fromSeconds(30), 10'000},
        {"20000", Duration::fromSeconds(5), 4'000},
        {"250", Duration::fromSeconds(30), 250},
        {"-5", Duration::fromSeconds(30), 0},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.path = QStringLiteral("/hover");
        request.query = {{QStringLiteral("x"), QStringLiteral("1")},
                         {QStringLiteral("y"), QStringLiteral("1")},
                         {QStringLiteral("settle"), QString::fromUtf8(c.settle)}};
        request.answerTimeout = c.answerTimeout;
        std::optional<DebugAnswer> answer;
        // The lambda captures nothing and takes its data as parameters, because a coroutine keeps
        // its parameters across a suspension, while captures stay in the lambda object. `out` has
        // to outlive the task.
        auto run = [](std::shared_ptr<DebugControlServer::State> state, HttpRequest request,
                      std::optional<DebugAnswer>* out) -> Task<> {
            auto answering = answerDebugRequest(std::move(state), std::move(request));
            *out = co_await std::move(answering);
        };
        auto running = run(state, request, &answer);
        // The wait is checked from both sides: for 250 there must be no answer after 249 ms and
        // one after 250. A wait of 0 has no earlier moment to check.
        if (c.waitsMillis > 0) {
            clock->advanceMillis(c.waitsMillis - 1);
            EXPECT_FALSE(answer.has_value()) << c.settle;
        }
        clock->advanceMillis(1);
        ASSERT_TRUE(answer.has_value()) << c.settle;
        EXPECT_EQ(answer->status, 200) << c.settle;
    }
}

TEST(DebugControlSettings, OnlyATrueValueTurnsTheServerOn)
{
    struct Case {
        const char* value;
        bool on;
    };
    // Surrounding spaces and letter case do not matter. A value that is not a known word for true,
    // such as "maybe" or "2", leaves the server off.
    const Case cases[] = {{"1", true},      {"yes", true},  {"true", true}, {"On", true},
                          {" TRUE ", true}, {"", false},    {"0", false},   {"false", false},
                          {"no", false},    {"off", false}, {" 0", false},  {"maybe", false},
                          {"2", false}};
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL"), QString::fromUtf8(c.value));
        EXPECT_EQ(debugControlEnabledIn(environment), c.on) << '"' << c.value << '"';
    }
    // A variable that is not set at all also means off.
    EXPECT_FALSE(debugControlEnabledIn(QProcessEnvironment()));
}

TEST(DebugControlSettings, PortFromTheEnvironment)
{
    struct Case {
        const char* value;
        quint16 port;
    };
    // A value that is no number or lies outside 1 to 65535 falls back to 53999. The range has to
    // be checked before narrowing to 16 bits, where 70000 would turn into 4464.
    const Case cases[] = {{" 6000 ", 6000}, {"0", 53999},   {"70000", 53999},
                          {"-5", 53999},    {"abc", 53999}, {"65535", 65535}};
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QUORL_DEBUG_CONTROL_PORT"), QString::fromUtf8(c.value));
        EXPECT_EQ(debugControlPortFrom(environment), c.port) << c.value;
    }
    EXPECT_EQ(debugControlPortFrom(QProcessEnvironment()), 53999);
}

} // namespace
} // namespace quorl
