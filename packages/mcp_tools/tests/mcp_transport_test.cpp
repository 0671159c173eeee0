// The tool server over real loopback connections: access checks, routing, sessions, ports.

#include "mcp_tools/embedded_mcp_server.h"

#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "http_test_client.h"
#include "mcp_test_support.h"
#include "mcp_tools/md.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::HttpAnswer;
using testing::json;
using testing::parseHttpAnswer;
using testing::rawExchange;
using testing::serveUntil;

// A single tool that returns its text argument, so a reply can be traced to the request that
// caused it by its text.
class EchoTools : public McpToolSet {
public:
    ValueList definitions() const override
    {
        return *json("[{\"name\":\"echo\",\"description\":\"Echo.\",\"inputSchema\":{\"type\":"
                     "\"object\",\"properties\":{\"text\":{\"type\":\"string\"}}}}]")
                    .toList();
    }
    Task<std::optional<Value>> call(QString name, Value args) override
    {
        if (name != u"echo")
            co_return std::nullopt;
        // The arguments must be a map here, since toMap() is used without a check.
        co_return mdResult(args.toMap()->value(Value(u"text")).toString());
    }
};

// An event-stream client on a raw socket, reading frames as they come.
class SseClient {
public:
    // Connects and sends the request, but does not wait for an answer; next() does that. The wait
    // for the connection runs the event loop, which the server in the same thread needs as well.
    // An empty host gives the address and port actually used, another value is sent as the Host
    // header unchanged.
    SseClient(quint16 port, const QByteArray& token, const QByteArray& host = {})
    {
        // Connected before the socket opens, so no bytes are missed. The handler holds this, so a
        // client must stay at its address for its whole life.
        QObject::connect(&m_socket, &QTcpSocket::readyRead,
                         [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        serveUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
        const QByteArray hostHeader =
            host.isEmpty() ? "127.0.0.1:" + QByteArray::number(port) : host;
        m_socket.write("GET /quorl-mcp HTTP/1.1\r\nHost: " + hostHeader +
                       "\r\nAuthorization: Bearer " + token +
                       "\r\nAccept: text/event-stream\r\n\r\n");
    }
    // The data of the next frame of `event`, or empty when none came in time.
    QByteArray next(const QByteArray& event, int timeoutMillis = 5000)
    {
        // Searches the bytes received so far and runs the event loop until a complete frame is
        // there or the time is up. Frames of other events before the match are passed over for
        // good, because the read position moves beyond them: asking for "message" first would lose
        // an earlier "endpoint".
        QByteArray data;
        serveUntil(
            [&] {
                const QByteArray marker = "event: " + event + "\ndata: ";
                const qsizetype at = m_received.indexOf(marker, m_read);
                if (at < 0)
                    return false;
                // A frame ends at an empty line. Until that has arrived the read position stays
                // put, and the next pass searches the same frame again with more bytes.
                const qsizetype end = m_received.indexOf("\n\n", at + marker.size());
                if (end < 0)
                    return false;
                data = m_received.mid(at + marker.size(), end - at - marker.size());
                // The two line breaks that end the frame are skipped too.
                m_read = end + 2;
                return true;
            },
            timeoutMillis);
        return data;
    }
    // Everything since the connection opened, response headers included, whatever next() has
    // already consumed.
    QByteArray received() const { return m_received; }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    // Offset in m_received where the next search begins. It only moves forward, and the bytes
    // before it are kept for received().
    qsizetype m_read = 0;
};

class McpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is started on port 0, so the real number is read back afterwards, as is the
        // token. Both are needed to build any request.
        const Result<void> started = server.start(std::make_shared<EchoTools>(), 0);
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
        port = *server.port();
        token = server.token();
    }

    // Builds the raw request text, so a test can send headers that a proper client would not. The
    // bearer "valid" is replaced by the server's token, an empty one leaves the header out, and
    // any other is sent as it is.
    QByteArray request(const QByteArray& method, const QByteArray& target,
                       const QByteArray& extraHeaders = {}, const QByteArray& body = {},
                       const QByteArray& bearer = QByteArray("valid"))
    {
        const QByteArray auth = bearer == "valid" ? token : bearer;
        QByteArray text = method + ' ' + target +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
        if (!auth.isEmpty())
            text += "Authorization: Bearer " + auth + "\r\n";
        text += extraHeaders;
        // A POST states its length even when the body is empty, as "Content-Length: 0"; other
        // methods do so only when they have a body.
        if (!body.isEmpty() || method == "POST")
            text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return text + "\r\n" + body;
    }

    HttpAnswer exchange(const QByteArray& raw) { return parseHttpAnswer(rawExchange(port, raw)); }

    // Consumes the endpoint frame, so it works once per client; a second call would wait out the
    // timeout and return an empty id. The id is all that follows "sessionId=", which is 10
    // characters long.
    QByteArray sessionOf(SseClient& client)
    {
        const QByteArray endpoint = client.next("endpoint");
        const qsizetype at = endpoint.indexOf("sessionId=");
        return at < 0 ? QByteArray() : endpoint.mid(at + 10);
    }

    HttpAnswer post(const QByteArray& session, const QByteArray& body)
    {
        return exchange(request("POST", "/quorl-mcp/message?sessionId=" + session,
                                "Content-Type: application/json\r\n", body));
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("transport")}};
    EngineContext::Scope scope{engine};
    // Declared before the server, whose log callback appends to it, so the list outlives the
    // server when the fixture is destroyed.
    QStringList logLines;
    EmbeddedMcpServer server{u"127.0.0.1"_qs,
                             [this](const QString& line) { logLines.append(line); }};
    quint16 port = 0;
    QByteArray token;
};

TEST_F(McpTransportTest, RefusesWhatItMustNotServe)
{
    // The stream stays open through the test, because the cases that post a bad message need a
    // live session to get past the session check.
    SseClient client(port, token);
    const QByteArray session = sessionOf(client);
    ASSERT_EQ(session.size(), 32);
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray message = "/quorl-mcp/message?sessionId=" + session;
    // Each case breaks one thing and leaves the rest of the request in order, so the status shows
    // which check refused it. A missing or unknown session gives 401 like a bad token, but with a
    // JSON body.
    const struct {
        const char* what;
        QByteArray raw;
        int status;
        QByteArray bodyPart;
    } cases[] = {
        {"no token", request("GET", "/quorl-mcp", {}, {}, QByteArray()), 401, "unauthorized"},
        {"wrong token", request("GET", "/quorl-mcp", {}, {}, QByteArray(64, 'a')), 401,
         "unauthorized"},
        {"foreign host",
         "GET /quorl-mcp HTTP/1.1\r\nHost: evil.test:" + QByteArray::number(port) +
             "\r\nAuthorization: Bearer " + token + "\r\n\r\n",
         403, "forbidden"},
        {"web page", request("GET", "/quorl-mcp", "Origin: http://evil.test\r\n"), 403,
         "forbidden"},
        {"post on the stream", request("POST", "/quorl-mcp", json, "{}"), 405, ""},
        {"unknown session",
         request("POST", "/quorl-mcp/message?sessionId=feed", json, "{\"jsonrpc\":\"2.0\"}"), 401,
         "{\"error\":\"Unauthorized or Invalid session\"}"},
        {"no session", request("POST", "/quorl-mcp/message", json, "{\"jsonrpc\":\"2.0\"}"), 401,
         "Unauthorized or Invalid session"},
        {"a list", request("POST", message, json, "[{\"jsonrpc\":\"2.0\"}]"), 400,
         "{\"error\":\"Invalid JSON-RPC message\"}"},
        {"no 2.0", request("POST", message, json, "{\"jsonrpc\":\"1.0\",\"id\":1}"), 400,
         "Invalid JSON-RPC message"},
        {"not JSON", request("POST", message, json, "{oops"), 400, "{\"error\":"},
        {"not application/json", request("POST", message, "Content-Type: text/plain\r\n", "{}"),
         400, "application/json"},
        {"put", request("PUT", message, json, "{}"), 405, ""},
        {"other path", request("GET", "/other"), 404, ""},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = exchange(c.raw);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_TRUE(answer.body.contains(c.bodyPart)) << c.what << ": " << answer.body.constData();
        // Only the plain-text refusal of the token must carry the challenge header. The session
        // refusal, also 401, begins with a brace and is not held to it.
        if (answer.body.startsWith("unauthorized")) {
            EXPECT_EQ(answer.header("www-authenticate"), QByteArray("Bearer")) << c.what;
        }
    }
    // A 405 has to name the method the path does accept.
    EXPECT_EQ(exchange(request("POST", "/quorl-mcp", json, "{}")).header("allow"),
              QByteArray("GET"));
    // The token never reaches the log, also when a client sends it in the path.
    (void)exchange(request("GET", "/" + token, {}, {}, QByteArray()));
    for (const QString& line : logLines)
        EXPECT_FALSE(line.toUtf8().contains(token)) << line.toStdString();
    // None of the refused requests may close the stream of a session that is already open.
    EXPECT_TRUE(client.isConnected());
}

TEST_F(McpTransportTest, RefusesABodyOverItsBudget)
{
    SseClient client(port, token);
    const QByteArray session = sessionOf(client);
    // 17 MiB, or 17825792 bytes, of spaces. The expected 413 shows that the size is judged before
    // the content, which would be a 400 as invalid JSON.
    const QByteArray huge(17 * 1024 * 1024, ' ');
    const HttpAnswer answer = post(session, huge);
    EXPECT_EQ(answer.status, 413);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(McpTransportTest, RepliesTravelOnTheAskingSessionsStreamOnly)
{
    SseClient first(port, token);
    // Reaches the same loopback address but calls it localhost. The endpoint URL must repeat the
    // host each client used, so that its later posts go to the name it knows.
    SseClient second(port, token, "localhost:" + QByteArray::number(port));
    const QByteArray firstEndpoint = first.next("endpoint");
    const QByteArray secondEndpoint = second.next("endpoint");
    const QByteArray portText = QByteArray::number(port);
    EXPECT_TRUE(firstEndpoint.startsWith(
        QByteArray("http://127.0.0.1:" + portText + "/quorl-mcp/message?sessionId=")));
    EXPECT_TRUE(secondEndpoint.startsWith(
        QByteArray("http://localhost:" + portText + "/quorl-mcp/message?sessionId=")));
    const QByteArray firstSession = firstEndpoint.mid(firstEndpoint.indexOf("=") + 1);
    const QByteArray secondSession = secondEndpoint.mid(secondEndpoint.indexOf("=") + 1);
    EXPECT_NE(firstSession, secondSession);

    // The body names the second session in two extra members. The reply must still follow the
    // session in the URL, which is the first, and must not repeat those members.
    const HttpAnswer accepted = post(
        firstSession, "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{"
                      "\"name\":\"echo\",\"arguments\":{\"text\":\"one\"}},\"_sessionId\":\"" +
                          secondSession + "\",\"_targetSessionId\":\"" + secondSession + "\"}");
    // The POST itself is only acknowledged. The answer to the call travels on the event stream,
    // where next() picks it up.
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.body, QByteArray("{\"status\":\"ok\"}"));
    (void)post(secondSession, "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}");

    EXPECT_EQ(
        first.next("message"),
        QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"content\":[{\"type\":\"text\","
                   "\"text\":\"one\"}],\"isError\":false}}"));
    EXPECT_EQ(second.next("message"), QByteArray("{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}"));
    // Looks at all bytes received, not just the frames taken by next(), so a stray copy on the
    // wrong stream shows up whatever its event name. Both replies have arrived by now.
    EXPECT_FALSE(first.received().contains("\"id\":2"));
    EXPECT_FALSE(second.received().contains("\"id\":1"));
}

TEST_F(McpTransportTest, TheSessionAfterTheLastSlotIsTurnedAway)
{
    // Held by pointer because a client cannot be moved: it owns a socket, and its handler keeps
    // its address.
    std::vector<std::unique_ptr<SseClient>> clients;
    for (int i = 0; i < 32; ++i) {
        clients.push_back(std::make_unique<SseClient>(port, token));
        // Waiting for the endpoint makes sure each session is registered before the next client
        // connects, so the count is exact after the loop.
        ASSERT_FALSE(sessionOf(*clients.back()).isEmpty()) << i;
    }
    EXPECT_EQ(server.sessionCount(), 32);
    // With 32 sessions open, the 33rd request has a valid token and is refused for lack of room
    // alone.
    const HttpAnswer refused = exchange(request("GET", "/quorl-mcp"));
    EXPECT_EQ(refused.status, 503);
    // Destroying the client closes its socket. The server learns of that through the event loop,
    // so the count falls to 31 only while the loop is served.
    clients.pop_back();
    EXPECT_TRUE(serveUntil([&] { return server.sessionCount() == 31; }));
}

TEST_F(McpTransportTest, StopEndsTheStreamsAndRemovesTheTokenFile)
{
    SseClient client(port, token);
    ASSERT_FALSE(sessionOf(client).isEmpty());
    const QString tokenFile = server.tokenFilePath();
    // The path may be empty, and then there is no file to check here or after the stop.
    if (!tokenFile.isEmpty()) {
        QFile file(tokenFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), token);
        // The mask keeps just the read bits of group and others, and both must be clear because
        // the file holds the token in plain text.
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    server.stop();
    // The port is gone as soon as stop() returns, but the client sees its connection close only
    // when the loop runs.
    EXPECT_TRUE(serveUntil([&] { return !client.isConnected(); }));
    EXPECT_FALSE(server.port().has_value());
    if (!tokenFile.isEmpty()) {
        EXPECT_FALSE(QFile::exists(tokenFile));
    }
}

// Starts no server, since each test builds its own transport with the limits it needs.
class McpStalledReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("stalled")}};
    EngineContext::Scope scope{engine};
};

TEST_F(McpStalledReaderTest, ASessionThatStopsReadingIsDroppedAlone)
{
    QStringList lines;
    RoutedSseServerTransport::Options options;
    options.token = QByteArray(64, 'b');
    // 1 MiB of unsent bytes a session. The message below has 4 MiB of padding, so a single write
    // goes over it.
    options.maxPendingBytes = 1024 * 1024;
    options.log = [&](const QString& line) { lines.append(line); };
    RoutedSseServerTransport transport(options);
    const Result<quint16> port = transport.start(0);
    ASSERT_TRUE(port.has_value());
    SseClient stalled(*port, options.token);
    SseClient reading(*port, options.token);
    // Both endpoint frames are taken first, which proves that the two sessions are open before the
    // large message is sent.
    ASSERT_FALSE(stalled.next("endpoint").isEmpty());
    const QByteArray readingEndpoint = reading.next("endpoint");
    ASSERT_FALSE(readingEndpoint.isEmpty());
    ASSERT_EQ(transport.sessionCount(), 2);

    // Written at once, before the loop can hand any of it to the socket: over the budget.
    Value big = Value::map();
    big.toMap()->insert(Value(u"jsonrpc"), Value(u"2.0"));
    big.toMap()->insert(Value(u"pad"), Value(QString(4 * 1024 * 1024, u'x')));
    // The message names no session and goes to both. Since the loop does not run in between,
    // neither client can read, so the count falls from 2 to 0 within this call, with one log line
    // for each.
    transport.send(big);
    EXPECT_EQ(transport.sessionCount(), 0);
    ASSERT_EQ(lines.size(), 2);
    // The number of bytes is left open, because the JSON and the event framing add to the padding.
    EXPECT_TRUE(QRegularExpression(u"^\\[embedded_mcp\\] session [0-9a-f]{32} dropped: writing "
                                   u"\\d+ bytes failed: the client is not reading"_qs)
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

TEST_F(McpStalledReaderTest, OpenSessionsHearAKeepAlive)
{
    RoutedSseServerTransport::Options options;
    options.token = QByteArray(64, 'c');
    // Short enough for the ping to come well within the wait of the test.
    options.keepAlive = Duration::fromMilliseconds(50);
    options.log = [](const QString&) {};
    RoutedSseServerTransport transport(options);
    const Result<quint16> port = transport.start(0);
    ASSERT_TRUE(port.has_value());
    SseClient client(*port, options.token);
    ASSERT_FALSE(client.next("endpoint").isEmpty());
    // The ping is a comment line of the event stream, with no event name, so next() would not find
    // it and the raw bytes are searched.
    EXPECT_TRUE(serveUntil([&] { return client.received().contains(": ping\n\n"); }));
}

TEST(McpPortSearchTest, TakesTheFirstFreePortOfItsRange)
{
    auto clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("ports")}};
    EngineContext::Scope scope{engine};
    // A base found by asking the system, whose first two ports this test holds. Other programs
    // of a busy machine use ports near it too: a base whose neighbour is taken is given up.
    quint16 base = 0;
    // These stay listening until the test ends, so the server finds base and base + 1 occupied in
    // both halves.
    QTcpServer taken[2];
    for (int attempt = 0; attempt < 50 && base == 0; ++attempt) {
        // Listening on port 0 lets the system choose a free port. The probe is closed again so
        // that the first of the two holders can take the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 candidate = probe.serverPort();
        probe.close();
        // Leaves room above the base for the whole range: the highest candidate, 59999, reaches
        // 60014, far below the limit of 65535.
        if (candidate == 0 || candidate >= 60000)
            continue;
        if (taken[0].listen(QHostAddress::LocalHost, candidate) &&
            taken[1].listen(QHostAddress::LocalHost, candidate + 1)) {
            base = candidate;
        } else {
            // The second port is tried only if the first was taken. Either may have failed, so
            // both are closed and can listen on the next candidate.
            taken[0].close();
            taken[1].close();
        }
    }
    ASSERT_NE(base, 0);
    EmbeddedMcpServer server(u"127.0.0.1"_qs, [](const QString&) {});
    ASSERT_TRUE(server.start(std::make_shared<EchoTools>(), base).has_value());
    // With a base of 40000, ports 40000 and 40001 are held and the server settles on 40002, which
    // its URL must show as well.
    EXPECT_EQ(server.port(), base + 2);
    EXPECT_EQ(server.sseUrl(), u"http://127.0.0.1:" + QString::number(base + 2) + u"/quorl-mcp");
    // Frees base + 2, which the loop below then occupies.
    server.stop();

    std::vector<std::unique_ptr<QTcpServer>> all;
    // Fills the range of 16 ports. The first two entries stay idle, as those ports are held
    // already. A listen that fails because another program has the port serves as well, so its
    // result is not checked.
    for (int i = 0; i < 16; ++i) {
        all.push_back(std::make_unique<QTcpServer>());
        if (i >= 2)
            all.back()->listen(QHostAddress::LocalHost, base + i);
    }
    const Result<void> failed = server.start(std::make_shared<EchoTools>(), base);
    ASSERT_FALSE(failed.has_value());
    // The message names both ends of the range, 40000..40015 for a base of 40000, followed by a
    // reason that is not compared.
    EXPECT_TRUE(failed.error().message.startsWith(u"Could not bind any port in " +
                                                  QString::number(base) + u".." +
                                                  QString::number(base + 15) + u": "))
        << failed.error().message.toStdString();
}

} // namespace
} // namespace quorl
