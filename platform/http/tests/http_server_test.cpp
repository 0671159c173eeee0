/*
 * Drives a real HttpServer over loopback sockets while a fake clock decides when its deadlines
 * pass. The server and the Qt clients share one thread, so nothing moves until serveUntil() runs
 * the event loop; with a condition that never holds, it simply gives both sides some real time. A
 * test therefore lets the sockets settle before it advances the clock. The fixture records each
 * request before its handler sees it, so an empty record proves that the server answered by
 * itself.
 */
#include "http/http_server.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "http_test_client.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::HttpAnswer;
using testing::rawExchange;
using testing::runCurl;
using testing::serveUntil;

class HttpServerTest : public ::testing::Test {
protected:
    void listen(HttpServer::Options options = {})
    {
        // The lambda reads the `handler` member at each call, so a test can set its own handler
        // before or after listen().
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                requests.push_back(request);
                handler(request, responder);
            },
            options);
        // Port 0 lets the system pick a free port, so tests that run side by side do not collide.
        const Result<quint16> listening = server->listen(0);
        // A failed ASSERT leaves only this helper, not the test that called it; the test would go
        // on with the old port.
        ASSERT_TRUE(listening.has_value()) << listening.error().message.toStdString();
        port = *listening;
    }

    QString url(const char* pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port) +
               QString::fromUtf8(pathAndQuery);
    }

    // The order of these members matters. They are destroyed in reverse, so the server closes its
    // connections while the handler, the recorded requests and the engine scope still exist. The
    // server takes its clock from the current engine, so the scope must also be in place before
    // any connection is admitted.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("http")}};
    EngineContext::Scope scope{engine};
    std::function<void(const HttpRequest&, const HttpResponder&)> handler =
        [](const HttpRequest& request, const HttpResponder& responder) {
            responder.send(200, QByteArrayLiteral("path=") + request.path.toUtf8());
        };
    std::vector<HttpRequest> requests;
    std::unique_ptr<HttpServer> server;
    quint16 port = 0;
};

TEST_F(HttpServerTest, DecodesThePathAndTheQueryAsFormValues)
{
    listen();
    // The query covers the special cases: x comes twice and the last one wins, "+" is a blank,
    // %C3%A9 is one character in two UTF-8 bytes, "flag" has no '=' and "=v" has no name.
    const HttpAnswer answer = runCurl({url("/a%20b/c?x=1&t=a+b%C3%A9&x=2&flag&=v")});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArrayLiteral("path=/a b/c"));
    EXPECT_EQ(answer.header("connection"), QByteArrayLiteral("close"));
    EXPECT_EQ(answer.header("content-type"), QByteArrayLiteral("text/plain; charset=utf-8"));
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& request = requests.front();
    EXPECT_EQ(request.method, QByteArrayLiteral("GET"));
    EXPECT_EQ(request.queryValue(QStringLiteral("x")), QStringLiteral("2"));
    EXPECT_EQ(request.queryValue(QStringLiteral("t")), QStringLiteral("a bé"));
    // A key without a value is present but empty, while an absent key gives nullopt. Qt treats
    // null and empty strings as equal, so QString() matches here.
    EXPECT_EQ(request.queryValue(QStringLiteral("flag")), QString());
    EXPECT_EQ(request.queryValue(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(request.header("HOST"), QByteArrayLiteral("127.0.0.1:") + QByteArray::number(port));
}

TEST_F(HttpServerTest, ReadsTheBodyOfAPost)
{
    listen();
    (void)runCurl({QStringLiteral("--data-binary"), QStringLiteral("one=1"), url("/post")});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, QByteArrayLiteral("POST"));
    EXPECT_EQ(requests.front().body, QByteArrayLiteral("one=1"));

    // A client that asks before sending its body is told to go on.
    const QByteArray raw = rawExchange(
        port, QByteArrayLiteral("POST /post HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                "Content-Length: 3\r\n\r\nabc"));
    // The interim 100 comes ahead of the final answer on the same connection. The body was already
    // in the request text, so it must be read even though the client did not wait.
    EXPECT_TRUE(raw.startsWith("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().body, QByteArrayLiteral("abc"));
}

TEST_F(HttpServerTest, AnswersLaterFromAnAsynchronousHandler)
{
    handler = [](const HttpRequest&, const HttpResponder& responder) {
        // The responder is captured by value, so the copy outlives the handler's return. The timer
        // runs in real time, not on the fake clock. Status 503 tells this answer from the default
        // handler's 200.
        QTimer::singleShot(20, [responder] { responder.send(503, QByteArrayLiteral("later")); });
    };
    listen();
    const HttpAnswer answer = runCurl({url("/")});
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, QByteArrayLiteral("later"));
}

TEST_F(HttpServerTest, RefusesMalformedAndOversizedRequestsBeforeTheHandler)
{
    listen({.maxHeadBytes = 1024, .maxBodyBytes = 16});
    struct Case {
        QByteArray request;
        int status;
    };
    // Each case passes one limit. The head has over 2000 bytes against 1024. The declared length
    // of 17 is refused against 16 without any body being sent. The chunked body has no length to
    // judge by: its first chunk is hexadecimal 10, exactly 16 bytes, and the next byte is one too
    // many.
    const Case cases[] = {
        {QByteArrayLiteral("NOT HTTP AT ALL\r\n\r\n"), 400},
        {QByteArrayLiteral("GET / HTTP/1.1\r\nX-Big: ") + QByteArray(2000, 'a') +
             QByteArrayLiteral("\r\n\r\n"),
         431},
        {QByteArrayLiteral("POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n"), 413},
        {QByteArrayLiteral("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "10\r\n0123456789abcdef\r\n1\r\nX\r\n0\r\n\r\n"),
         413},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = testing::parseHttpAnswer(rawExchange(port, c.request));
        // Only the start of the request is printed, to keep the 2000-byte header out of a failure
        // message.
        EXPECT_EQ(answer.status, c.status) << c.request.left(40).toStdString();
    }
    EXPECT_TRUE(requests.empty());
}

TEST_F(HttpServerTest, ARequestThatDoesNotArriveInTimeIsClosed)
{
    // The head timeout keeps its default of 3000 ms, so the request deadline comes first here even
    // though the head is never finished.
    listen({.requestTimeout = Duration::fromMilliseconds(1000)});
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(serveUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write("GET / HTTP/1.1\r\n");
    // The server has to accept the connection and read the first line before the clock moves;
    // otherwise the 999 ms would not count from the connection.
    serveUntil([] { return false; }, 50);
    clock->advanceMillis(999);
    serveUntil([] { return false; }, 50);
    EXPECT_FALSE(closed);
    // This brings the age to exactly 1000 ms, which shows that the deadline falls at the limit and
    // not after it.
    clock->advanceMillis(1);
    ASSERT_TRUE(serveUntil([&] { return closed; }));
    EXPECT_EQ(testing::parseHttpAnswer(received).status, 408);
    EXPECT_TRUE(requests.empty());
}

// A client connection driven byte by byte.
class SlowClient {
public:
    // The slots capture this object, so it must stay at one address; lists of clients hold it
    // through unique_ptr.
    explicit SlowClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected()
    {
        return serveUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // The bytes are pushed out at once and the loop then runs for 30 ms, so the server has
        // normally read them before the test takes its next step.
        socket.flush();
        serveUntil([] { return false; }, 30);
    }

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
};

TEST_F(HttpServerTest, TheRequestHeadHasAShortDeadlineOfItsOwn)
{
    listen({.headTimeout = Duration::fromMilliseconds(2000),
            .requestTimeout = Duration::fromMilliseconds(10'000)});
    SlowClient head(port);
    SlowClient body(port);
    ASSERT_TRUE(head.connected() && body.connected());
    head.send("GET / HTTP/1.1\r\nHost: x\r\n");
    // This head is complete and 2 of the 4 body bytes are there, so only the deadline for the
    // whole request still applies.
    body.send("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nab");
    clock->advanceMillis(2000);
    ASSERT_TRUE(serveUntil([&] { return head.closed; }));
    EXPECT_EQ(testing::parseHttpAnswer(head.received).status, 408);
    EXPECT_FALSE(body.closed) << "a request whose head arrived has until the request deadline";
    // 2000 + 8000 ms reaches the request deadline of 10,000 ms, counted from the connection and
    // not from the end of the head.
    clock->advanceMillis(8000);
    ASSERT_TRUE(serveUntil([&] { return body.closed; }));
    EXPECT_EQ(testing::parseHttpAnswer(body.received).status, 408);
    EXPECT_TRUE(requests.empty());
}

TEST_F(HttpServerTest, SlowClientsHoldingEverySlotGiveWayToACompleteRequest)
{
    listen({.maxConnections = 4});
    std::vector<std::unique_ptr<SlowClient>> slow;
    // The clients connect at 0, 200, ... 1000 ms on the fake clock and send one byte each. The
    // fifth finds all 4 slots taken at 800 ms and replaces client 0, which has sent 1 byte in 800
    // ms. The sixth replaces client 1 at 1000 ms for the same reason.
    for (int i = 0; i < 6; ++i) {
        slow.push_back(std::make_unique<SlowClient>(port));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("G");
        clock->advanceMillis(200);
    }
    // The two that came last took the slots of the two that had sent least for longest.
    ASSERT_TRUE(serveUntil([&] { return slow[0]->closed && slow[1]->closed; }));
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(slow[std::size_t(i)]->closed) << i;
    // A slow client that keeps sending keeps its slot over one that stopped.
    slow[2]->send("ET / HTTP/1.1\r\n");
    // The clock now stands at 1200 ms. Client 2 has sent 16 bytes in 800 ms, client 3 one byte in
    // 600 ms, client 4 one in 400 and client 5 one in 200. Client 3 is the slowest, so the whole
    // request takes its slot.
    const HttpAnswer answer = runCurl({url("/served")});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArrayLiteral("path=/served"));
    EXPECT_FALSE(slow[2]->closed);
    EXPECT_TRUE(slow[3]->closed) << "the oldest of those that sent one byte only";
}

TEST_F(HttpServerTest, ConnectionsBeingAnsweredAreNeverDroppedForNewOnes)
{
    std::vector<HttpResponder> waiting;
    handler = [&](const HttpRequest&, const HttpResponder& responder) {
        // Keeping the responder without answering holds both connections in the state after
        // reading, where slowestSender() passes over them.
        waiting.push_back(responder);
    };
    listen({.maxConnections = 2});
    SlowClient first(port);
    SlowClient second(port);
    ASSERT_TRUE(first.connected() && second.connected());
    first.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
    second.send("GET /b HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(serveUntil([&] { return waiting.size() == 2; }));
    // The first two are now clearly older than the third, so age or speed alone would count
    // against them; only their finished requests keep them in place.
    clock->advanceMillis(500);
    SlowClient third(port);
    ASSERT_TRUE(third.connected());
    third.send("GET /c HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(serveUntil([&] { return third.closed; }));
    EXPECT_EQ(testing::parseHttpAnswer(third.received).status, 503);
    EXPECT_FALSE(first.closed);
    EXPECT_FALSE(second.closed);
}

TEST_F(HttpServerTest, AConnectionThatSendsNothingIsClosedAfterTheFirstByteDeadline)
{
    listen({.firstByteTimeout = Duration::fromMilliseconds(1000)});
    SlowClient silent(port);
    SlowClient sending(port);
    ASSERT_TRUE(silent.connected() && sending.connected());
    // One line of the head is enough to meet the first-byte deadline. The next limit for this
    // client is the default head timeout of 3000 ms, which the test does not reach.
    sending.send("GET / HTTP/1.1\r\n");
    clock->advanceMillis(999);
    serveUntil([] { return false; }, 30);
    EXPECT_FALSE(silent.closed);
    clock->advanceMillis(1);
    ASSERT_TRUE(serveUntil([&] { return silent.closed; }));
    // A silent client is closed without a 408, unlike one that began a request and did not finish
    // it.
    EXPECT_TRUE(silent.received.isEmpty()) << "it asked for nothing";
    EXPECT_FALSE(sending.closed);
}

// A hostile client that holds connections open: it connects again whenever it is dropped, and
// either sends nothing or drips one byte of a request head at every tick.
class FloodClient {
public:
    enum class Shape { silent, drip };

    FloodClient(quint16 port, Shape shape)
        : m_port(port)
        , m_shape(shape)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { reconnect(); });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { reconnect(); });
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }
    void tick()
    {
        static const QByteArray head = QByteArrayLiteral("GET /flood HTTP/1.1\r\nX-Pad: ");
        if (m_shape == Shape::drip && m_socket.state() == QAbstractSocket::ConnectedState) {
            // Once the head is used up, its last character, a blank, is sent again and again. The
            // header value then grows without a line end, and the request never becomes whole.
            m_socket.write(head.mid(std::min(m_sent, head.size() - 1), 1));
            ++m_sent;
        }
    }

private:
    void reconnect()
    {
        // One failure can raise both errorOccurred and disconnected; the flag turns them into a
        // single new attempt.
        if (m_reconnecting)
            return;
        m_reconnecting = true;
        m_sent = 0;
        // Once the socket has settled, from the event loop.
        QTimer::singleShot(0, &m_socket, [this] {
            // abort() may itself signal a disconnect, so the flag is cleared only after it. The
            // timer is tied to m_socket and does not fire once the client is destroyed.
            m_socket.abort();
            m_reconnecting = false;
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
        });
    }

    QTcpSocket m_socket;
    quint16 m_port;
    Shape m_shape;
    qsizetype m_sent = 0;
    bool m_reconnecting = false;
};

TEST_F(HttpServerTest, RealRequestsAreServedThroughAFloodOfConnectionsThatReconnect)
{
    for (const FloodClient::Shape shape : {FloodClient::Shape::silent, FloodClient::Shape::drip}) {
        SCOPED_TRACE(shape == FloodClient::Shape::silent ? "sending nothing" : "dripping");
        // 24 clients exceed both limits, 16 silent places and 4 slots, so in either shape the
        // server must keep choosing whom to drop.
        listen({.maxConnections = 4, .maxSilentConnections = 16});
        std::vector<std::unique_ptr<FloodClient>> flood;
        for (int i = 0; i < 24; ++i)
            flood.push_back(std::make_unique<FloodClient>(port, shape));
        int served = 0;
        for (int round = 0; round < 10; ++round) {
            for (int tick = 0; tick < 3; ++tick) {
                for (const auto& client : flood)
                    client->tick();
                // Three ticks a round make 150 ms, and ten rounds 1500 ms. Silent connections can
                // thus pass their deadline of 1000 ms, while dripping ones stay below the head
                // timeout of 3000 ms and have to be displaced by admission.
                clock->advanceMillis(50);
                serveUntil([] { return false; }, 20);
            }
            const HttpAnswer answer = testing::parseHttpAnswer(
                testing::exchangeAtOnce(port, "GET /real HTTP/1.1\r\nHost: x\r\n\r\n", 2000));
            if (answer.status == 200 && answer.body == QByteArrayLiteral("path=/real"))
                ++served;
        }
        EXPECT_EQ(served, 10);
        // The clients go before the server, so that none of them tries to reconnect to a closed
        // port. The next shape starts with a fresh server.
        flood.clear();
        server.reset();
    }
}

// A client that sends a whole request at once and never reads the answer.
class NonReadingClient {
public:
    NonReadingClient(quint16 port, const QByteArray& request)
    {
        // A plain blocking socket is used because a QTcpSocket would read in the background
        // whenever the event loop runs. Connecting from the server's own thread does not hang: the
        // kernel completes the handshake before the server accepts.
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // The request is small enough for the socket buffer, so send() does not wait for a reader.
        // MSG_NOSIGNAL keeps a connection that is already closed from ending the test process with
        // SIGPIPE.
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            (void)::send(m_socket, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL);
    }
    ~NonReadingClient() { ::close(m_socket); }
    // A copy would close the same descriptor twice.
    NonReadingClient(const NonReadingClient&) = delete;
    NonReadingClient& operator=(const NonReadingClient&) = delete;

private:
    int m_socket = -1;
};

TEST_F(HttpServerTest, RefusedRequestsInTightLoopsNeverPushAnAuthorisedOneOut)
{
    // A refusal too large for the system's socket buffers: a client that does not read it keeps
    // its connection flushing.
    const QByteArray refusal(16 << 20, 'r');
    // The refusal is 16 MiB (16 << 20) and is captured by reference, so it has to outlive every
    // request the loop below runs. A request without the header gives nullopt, which equals no
    // value and is refused as well.
    handler = [&refusal](const HttpRequest& request, const HttpResponder& responder) {
        if (request.header("authorization") != QByteArrayLiteral("Bearer good"))
            responder.send(401, refusal);
        else
            responder.send(200, QByteArrayLiteral("served"));
    };
    listen({.maxConnections = 4});
    std::vector<std::unique_ptr<NonReadingClient>> flood;
    int served = 0;
    for (int round = 0; round < 20; ++round) {
        // Six refusals a round against 4 slots keep all the slots busy flushing. The clients stay
        // open until the test ends, 120 of them after 20 rounds, so room comes only from the
        // server dropping the oldest refusal.
        for (int i = 0; i < 6; ++i)
            flood.push_back(std::make_unique<NonReadingClient>(
                port, "GET /flood HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        serveUntil([] { return false; }, 20);
        const HttpAnswer answer = testing::parseHttpAnswer(testing::exchangeAtOnce(
            port, "GET /real HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer good\r\n\r\n", 2000));
        if (answer.status == 200 && answer.body == QByteArrayLiteral("served"))
            ++served;
    }
    EXPECT_EQ(served, 20);
}

TEST_F(HttpServerTest, AHandlerThatDoesNotAnswerInTimeIsAnsweredFor)
{
    HttpResponder kept;
    Duration given;
    handler = [&](const HttpRequest& request, const HttpResponder& responder) {
        kept = responder;
        given = request.answerTimeout;
    };
    listen({.answerTimeout = Duration::fromMilliseconds(5000)});
    SlowClient client(port);
    ASSERT_TRUE(client.connected());
    client.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // A default-constructed responder is not open, so this also waits until the handler has run
    // and stored its copy.
    ASSERT_TRUE(serveUntil([&] { return kept.isOpen(); }));
    EXPECT_EQ(given, Duration::fromMilliseconds(5000));
    clock->advanceMillis(4999);
    serveUntil([] { return false; }, 30);
    EXPECT_FALSE(client.closed);
    clock->advanceMillis(1);
    ASSERT_TRUE(serveUntil([&] { return client.closed; }));
    EXPECT_EQ(testing::parseHttpAnswer(client.received).status, 503);
    // The server has already answered 503 and closed, so the late answer must be ignored without
    // harm; the client's status was checked before it.
    kept.send(200, "too late");
    EXPECT_FALSE(kept.isOpen());
}

TEST_F(HttpServerTest, StreamsAnAnswerInPiecesUntilFinished)
{
    handler = [](const HttpRequest&, const HttpResponder& responder) {
        ASSERT_TRUE(responder.startStream(200, QByteArrayLiteral("text/event-stream")));
        responder.writeChunk(QByteArrayLiteral("data: 1\n\n"));
        QTimer::singleShot(20, [responder] {
            responder.writeChunk(QByteArrayLiteral("data: 2\n\n"));
            responder.finish();
            // finish() has ended the answer by now, so a further piece is reported as not written
            // and must not show up in the body.
            EXPECT_FALSE(responder.writeChunk(QByteArrayLiteral("late")));
        });
    };
    listen();
    // The option -N turns off curl's output buffering.
    const HttpAnswer answer = runCurl({QStringLiteral("-N"), url("/events")});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("content-type"), QByteArrayLiteral("text/event-stream"));
    // The length is not known when the stream starts, so no header gives it; the client takes the
    // closing of the connection as the end of the body.
    EXPECT_EQ(answer.header("content-length"), std::nullopt);
    EXPECT_EQ(answer.body, QByteArrayLiteral("data: 1\n\ndata: 2\n\n"));
}

TEST_F(HttpServerTest, TellsAStreamWhenItsClientLeaves)
{
    bool clientLeft = false;
    HttpResponder stream;
    handler = [&](const HttpRequest&, const HttpResponder& responder) {
        stream = responder;
        responder.startStream(200, QByteArrayLiteral("text/event-stream"));
        responder.onClosed([&] { clientLeft = true; });
    };
    listen();
    {
        // The inner block is the client's lifetime: destroying the socket at its end closes the
        // connection, and that is the departure the server has to notice.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(serveUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(serveUntil([&] { return stream.isOpen(); }));
    }
    EXPECT_TRUE(serveUntil([&] { return clientLeft; }));
    EXPECT_FALSE(stream.isOpen());
}

TEST_F(HttpServerTest, HandsTheConnectionOfAnUpgradeRequestOver)
{
    std::unique_ptr<QTcpSocket> taken;
    handler = [&](const HttpRequest& request, const HttpResponder& responder) {
        ASSERT_TRUE(request.upgrade);
        QByteArray early;
        taken = responder.takeSocket(&early);
        ASSERT_TRUE(taken);
        // "first" was sent together with the head, so the server may have read it before the
        // takeover. Such bytes do not raise readyRead on the taken socket again; they have to be
        // answered from `early`.
        taken->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: echo\r\n\r\n" + early);
        QObject::connect(taken.get(), &QTcpSocket::readyRead, [&] {
            taken->write(taken->readAll());
            // disconnectFromHost() waits for pending writes, so the echo still goes out before the
            // connection closes.
            taken->disconnectFromHost();
        });
    };
    listen();
    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(serveUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write(
        "GET /ws HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: echo\r\n\r\nfirst");
    // Waiting for the first echo makes "|second" travel through the readyRead handler, so the two
    // ways bytes can reach the taker are tested apart.
    ASSERT_TRUE(serveUntil([&] { return received.endsWith("first"); }));
    client.write("|second");
    ASSERT_TRUE(serveUntil([&] { return received.endsWith("|second"); }));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 101 Switching Protocols\r\n"));
}

TEST_F(HttpServerTest, AnOrdinaryRequestCannotBeTakenOver)
{
    // Starting at true means that false at the end can only come from the handler. The attempt
    // must also leave the responder usable for an ordinary answer.
    bool took = true;
    handler = [&](const HttpRequest&, const HttpResponder& responder) {
        QByteArray early;
        took = responder.takeSocket(&early) != nullptr;
        responder.send(200, QByteArrayLiteral("plain"));
    };
    listen();
    EXPECT_EQ(runCurl({url("/")}).body, QByteArrayLiteral("plain"));
    EXPECT_FALSE(took);
}

TEST_F(HttpServerTest, CloseDropsOpenConnectionsAndATakenPortIsReported)
{
    HttpResponder stream;
    handler = [&](const HttpRequest&, const HttpResponder& responder) {
        stream = responder;
        responder.startStream(200, QByteArrayLiteral("text/event-stream"));
    };
    listen();
    HttpServer second([](const HttpRequest&, const HttpResponder&) {});
    // The fixture's server still holds this port, so the bind must fail with the specific kind and
    // not the general one.
    const Result<quint16> taken = second.listen(port);
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().kind, QString::fromLatin1(kHttpAddressInUse));

    QTcpSocket client;
    bool closed = false;
    QObject::connect(&client, &QTcpSocket::disconnected, [&] { closed = true; });
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(serveUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(serveUntil([&] { return stream.isOpen(); }));
    // isListening() changes at once, but the client learns of the drop only when the event loop
    // runs, hence the wait after it.
    server->close();
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(serveUntil([&] { return closed; }));
    EXPECT_FALSE(stream.isOpen());
}

} // namespace
} // namespace quorl
