// The guest's HTTP against a real server on loopback (Python's http.server), and what it records
// in the open project.

#include "async/event_waits.h"
#include "preview/preview_environment.h"
#include "preview/preview_http.h"

#include "shell/http_mock_store.h"

#include "base/json.h"
#include "engine/engine_context.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Answers GET /data.json with JSON, any other GET with 404, and POST /echo with the request's
// content type as the body.
constexpr const char* kServer = R"(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def answer(self, status, body):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        if self.path == '/data.json':
            self.answer(200, b'{"items": [1, 2]}')
        else:
            self.answer(404, b'missing')
    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        self.rfile.read(length)
        self.answer(200, self.headers.get('Content-Type', '').encode())
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Starts the Python server for each test and puts a recording client in front of the real one. A
// request goes from send through the recorder to the server, and recordings then shows what
// reached the project folder on the way back.
class GuestHttpTest : public ::testing::Test {
protected:
    GuestHttpTest()
        : m_engine(EngineContext::Options{nullptr, u"http"_qs})
        , m_scope(m_engine)
    {
        m_server.start(QStringLiteral(PYTHON3_PROGRAM), {u"-c"_qs, QString::fromUtf8(kServer)});
        // The script prints its port once the socket is bound and flushes at once, so this wait
        // ends when the server can take connections. It listens on port 0, which lets the system
        // choose a free port and keeps parallel runs apart.
        EXPECT_TRUE(m_server.waitForReadyRead(10'000));
        // A missing or unreadable line turns into 0, which is why the tests that need the server
        // first assert that the port is greater than 0.
        m_port = QString::fromUtf8(m_server.readLine()).trimmed().toInt();
        GuestFolders::current().ambientRoot = m_project.path();
        // The recorder wraps the client that does the real work and hands successful answers to
        // the store. The store gets its folder from a coroutine, which holds its own copy of the
        // root path rather than a pointer to the fixture.
        m_client = std::make_shared<GuestRecordingHttpClient>(
            std::make_shared<HttpMockStore>(
                [root = m_project.path()]() -> Task<std::optional<QString>> {
                    co_return root + u"/.quorl/http_mocks"_qs;
                }),
            std::make_shared<PreviewHttpClient>());
    }
    ~GuestHttpTest() override
    {
        // The script serves forever, so it has to be killed. Waiting afterwards keeps the QProcess
        // from being destroyed while its process still runs, and this happens before the temporary
        // folder is removed.
        m_server.kill();
        m_server.waitForFinished(5'000);
    }
    QString url(const QString& path) const
    {
        return u"http://127.0.0.1:"_qs + QString::number(m_port) + path;
    }
    QuorlHttpResponse send(const QString& method, const QString& address,
                           QuorlHttpRequestOptions options = {})
    {
        // Declared before the chained task, whose callback writes into it, so that on a timeout
        // the task is destroyed while the variable still exists.
        std::optional<QuorlHttpResponse> response;
        auto done =
            m_client->send(method, address, std::move(options)).then([&](QuorlHttpResponse answer) {
                response = std::move(answer);
            });
        // The answer arrives through the event loop, so the loop is run in short waits of up to 20
        // ms until there is an answer or 15 seconds have passed. A plain blocking wait would keep
        // the answer from being delivered.
        QDeadlineTimer deadline(15'000);
        while (!response && !deadline.hasExpired())
            processEventsOrWait(20);
        EXPECT_TRUE(response.has_value()) << "no answer in time";
        return response.value_or(QuorlHttpResponse{});
    }
    QStringList recordings() const
    {
        // A folder that does not exist lists as empty, so no recording and no folder look the same
        // here.
        return QDir(m_project.path() + u"/.quorl/http_mocks"_qs).entryList(QDir::Files);
    }

    QTemporaryDir m_project;
    EngineContext m_engine;
    EngineContext::Scope m_scope;
    QProcess m_server;
    int m_port = 0;
    // Declared last and so destroyed first, while the engine it was built under is still there.
    std::shared_ptr<GuestRecordingHttpClient> m_client;
};

TEST_F(GuestHttpTest, RecordsSuccessfulAnswersOnly)
{
    ASSERT_GT(m_port, 0);
    const QuorlHttpResponse ok = send(u"GET"_qs, url(u"/data.json"_qs));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, u"{\"items\": [1, 2]}"_qs);
    // The recording must be on disk by the time send returns, as nothing is waited for in between.
    // Its name follows from the method and the full address, port included.
    EXPECT_EQ(recordings(),
              QStringList{HttpMockStore::fileNameFor(u"GET"_qs, url(u"/data.json"_qs))});

    const QuorlHttpResponse missing = send(u"GET"_qs, url(u"/missing"_qs));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body, u"missing"_qs);
    EXPECT_EQ(recordings().size(), 1) << "a 404 is not recorded";
}

TEST_F(GuestHttpTest, RequestsWithCredentialsAreNotRecorded)
{
    ASSERT_GT(m_port, 0);
    QuorlHttpRequestOptions authorised;
    // The server ignores credentials and answers 200 in the three cases below. The same answer is
    // recorded when sent without them, so an empty folder at the end is due to the credentials
    // alone.
    authorised.headers.insert(u"Authorization"_qs, u"Bearer secret"_qs);
    EXPECT_EQ(send(u"GET"_qs, url(u"/data.json"_qs), authorised).statusCode, 200);
    QuorlHttpRequestOptions cookie;
    // Written in lower case on purpose: header names are case-insensitive, so the check for
    // credentials must be too.
    cookie.headers.insert(u"cookie"_qs, u"session=1"_qs);
    EXPECT_EQ(send(u"GET"_qs, url(u"/data.json"_qs), cookie).statusCode, 200);
    // Here the credentials are in the address and no header is set by the caller.
    EXPECT_EQ(send(u"GET"_qs,
                   u"http://user:pw@127.0.0.1:"_qs + QString::number(m_port) + u"/data.json"_qs)
                  .statusCode,
              200);
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(GuestHttpTest, APostBodyIsJsonUnlessTheRequestSaysOtherwise)
{
    ASSERT_GT(m_port, 0);
    QuorlHttpRequestOptions json;
    json.body = u"{\"a\": 1}"_qs;
    // The server echoes the content type it received, so the response body shows what the client
    // really sent, not what it was asked to send.
    EXPECT_EQ(send(u"POST"_qs, url(u"/echo"_qs), json).body, u"application/json; charset=utf-8"_qs);
    QuorlHttpRequestOptions text;
    text.body = u"plain"_qs;
    text.headers.insert(u"Content-Type"_qs, u"text/plain"_qs);
    EXPECT_EQ(send(u"POST"_qs, url(u"/echo"_qs), text).body, u"text/plain"_qs);
}

TEST_F(GuestHttpTest, FailuresAreStatusZeroWithAnErrorBody)
{
    // Three different ways to fail: a port where normally nothing listens, a scheme that is not
    // HTTP, and text that is no address at all. The caller sees the same shape for each.
    for (const QString& address :
         {u"http://127.0.0.1:1/refused"_qs, u"file:///etc/passwd"_qs, u"not an address"_qs}) {
        SCOPED_TRACE(address.toStdString());
        const QuorlHttpResponse response = send(u"GET"_qs, address);
        EXPECT_EQ(response.statusCode, 0);
        // The body stays parseable JSON even on failure: a map whose "error" entry is a string.
        // Status 0 tells it apart from an answer by a server, such as the 404 above.
        Result<Value> body = decodeJson(response.body);
        ASSERT_TRUE(body && body->isMap()) << response.body.toStdString();
        EXPECT_TRUE(body->toMap()->value(Value(u"error"_qs)).isString());
    }
    EXPECT_TRUE(recordings().isEmpty());
}

} // namespace
} // namespace quorl
