/*
 * Runs the HTTP data client against real servers, started as Python child processes, to check its
 * answers, its time and size limits and the connections it shares with the image client. Each
 * server script listens on a port the system picks and prints that number as its first line of
 * output, so a test reads the line before it builds a URL. Requests answer through tasks, and the
 * helpers pump the Qt event loop until a continuation has stored the result or 20 seconds have
 * passed. An engine context and its scope are set up before a client is made.
 */
#include "shell/http_transport.h"

#include "engine/engine_context.h"
#include "toolkit/images/network_image_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A real HTTP server (Python's http.server) with answers that test the client's budgets.
constexpr char kServerScript[] = R"(
import http.server, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_GET(self):
        path = self.path.split('?')[0]
        if path == '/hang':
            time.sleep(5)
        body = {'/ok': b'hello', '/big': b'x' * 200000, '/hang': b''}.get(path, b'missing')
        self.send_response(200 if path != '/nothing' else 404)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_PUT(self):
        length = int(self.headers.get('Content-Length', 0))
        body = self.rfile.read(length)
        self.send_response(201)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

class NetworkHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.start(QStringLiteral(PYTHON3_PROGRAM),
                       {QStringLiteral("-c"), QString::fromLatin1(kServerScript)});
        // The script prints its port once the socket is already listening, so after this wait a
        // request cannot come too early. The flush in the script matters because its output is a
        // pipe and would otherwise stay buffered.
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        // toInt gives 0 for text that is not a number, which the next check catches.
        m_port = m_server.readLine().trimmed().toInt();
        ASSERT_GT(m_port, 0);
    }
    void TearDown() override
    {
        // The script serves forever and has to be killed; waiting afterwards lets the process end
        // before its QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished();
    }

    Result<PlatformHttpResponse> send(NetworkHttpClient& client, const QString& method,
                                      const QString& path,
                                      std::optional<QByteArray> body = std::nullopt)
    {
        std::optional<Result<PlatformHttpResponse>> result;
        PlatformHttpRequest request{
            method,  QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)),
            body,    {},
            nullptr, 0};
        // The continuation writes to result by reference, so result is declared before done and
        // outlives it.
        auto done = client.send(request).then(
            [&](Result<PlatformHttpResponse> r) { result = std::move(r); });
        QElapsedTimer waited;
        waited.start();
        while (!result && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(result) << "no answer";
        // EXPECT records the failure but does not leave the function, so a timeout still needs a
        // failed Result to hand back.
        return result ? *result : fail(QStringLiteral("test"), QStringLiteral("no answer"));
    }

    EngineContext m_engine;
    // Declared after m_engine: members are built in order and destroyed in reverse, so the scope
    // never refers to a dead engine.
    EngineContext::Scope m_scope{m_engine};
    QProcess m_server;
    int m_port = 0;
};

TEST_F(NetworkHttpClientTest, AnswersBodiesAndBudgets)
{
    // The limits are 1500 ms and 100000 bytes. The script exceeds each clearly: /hang sleeps 5
    // seconds and /big sends 200000 bytes.
    NetworkHttpClient client({Duration::fromMilliseconds(1500), 100000});
    const auto ok = send(client, QStringLiteral("GET"), QStringLiteral("/ok?key=secret"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->statusCode, 200);
    EXPECT_EQ(ok->text(), u"hello");
    // A 404 counts as an answer: the Result holds a response with that status, not an error.
    EXPECT_EQ(send(client, QStringLiteral("GET"), QStringLiteral("/nothing"))->statusCode, 404);
    const auto put =
        send(client, QStringLiteral("PUT"), QStringLiteral("/echo"), QByteArray("{\"a\":1}"));
    ASSERT_TRUE(put);
    EXPECT_EQ(put->statusCode, 201);
    EXPECT_EQ(put->body, QByteArray("{\"a\":1}"));

    const auto big = send(client, QStringLiteral("GET"), QStringLiteral("/big"));
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().message.contains(u"answered more than"));
    const auto hang = send(client, QStringLiteral("GET"), QStringLiteral("/hang?token=secret"));
    ASSERT_FALSE(hang);
    EXPECT_TRUE(hang.error().message.contains(u"did not answer"))
        << hang.error().message.toStdString();
    // The query may carry a credential, so the error text must not repeat it.
    EXPECT_FALSE(hang.error().message.contains(u"secret"));

    PlatformHttpRequest fileRequest{
        QStringLiteral("GET"), QUrl(QStringLiteral("file:///etc/passwd")), {}, {}, nullptr, 0};
    std::optional<Result<PlatformHttpResponse>> refused;
    auto done = client.send(fileRequest).then([&](Result<PlatformHttpResponse> r) {
        refused = std::move(r);
    });
    // No events are processed between the send and this check, so the refusal has to be there
    // without the event loop running.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
}

// A server that keeps connections open and answers every request with the port its client
// sent it from: two requests over one connection give one port.
constexpr char kPortServerScript[] = R"(
import http.server
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args): pass
    def do_GET(self):
        body = str(self.client_address[1]).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'image/png' if self.path.endswith('.png') else 'text/plain')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Runs the event loop until the task answers. An empty optional means 20 seconds passed; when T is
// a Result, a failed request is a filled optional holding an error.
template <class T> std::optional<T> awaitTask(Task<T> task)
{
    std::optional<T> result;
    auto done = std::move(task).then([&](T value) { result = std::move(value); });
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return result;
}

TEST(EngineNetworkTest, TheDataClientAndTheImageClientOfAnEngineShareItsConnections)
{
    QProcess server;
    server.start(QStringLiteral(PYTHON3_PROGRAM),
                 {QStringLiteral("-c"), QString::fromLatin1(kPortServerScript)});
    ASSERT_TRUE(server.waitForReadyRead(20000));
    const QString base = u"http://127.0.0.1:"_qs + QString::fromLatin1(server.readLine().trimmed());

    // The port each client's request came from, one engine after another.
    auto portsOfOneEngine = [&base] {
        EngineContext engine;
        EngineContext::Scope scope(engine);
        NetworkHttpClient data;
        tk::NetworkImageClient images;
        PlatformHttpRequest request;
        request.method = u"GET"_qs;
        request.url = QUrl(base + u"/orders"_qs);
        // This request is finished before the picture is asked for, which leaves its connection
        // idle and free for reuse. Two requests in flight together could need two connections.
        const std::optional<Result<PlatformHttpResponse>> answered =
            awaitTask(data.send(request));
        // The suffix makes the server label the answer image/png, but the body is still the port
        // as text.
        const std::optional<Result<QByteArray>> picture =
            awaitTask(images.get(base + u"/picture.png"_qs, {}));
        // ASSERT_TRUE cannot be used in a lambda that returns a value. A failure therefore becomes
        // an empty array, and the isEmpty check below keeps two failures from passing as equal
        // ports.
        EXPECT_TRUE(answered && *answered && picture && *picture);
        return std::pair(answered && *answered ? (*answered)->body : QByteArray(),
                         picture && *picture ? **picture : QByteArray());
    };
    const auto [dataPort, imagePort] = portsOfOneEngine();
    EXPECT_FALSE(dataPort.isEmpty());
    EXPECT_EQ(dataPort, imagePort) << "the picture came over a connection of its own";
    // Another engine opens its own.
    EXPECT_NE(portsOfOneEngine().first, dataPort);
    server.kill();
    server.waitForFinished();
}

} // namespace
} // namespace quorl
