/*
 * Checks NetworkImageClient against HTTP servers on the loopback interface: what it fetches, which
 * headers it passes on, how it fails and how many fetches it lets run at once. A case starts a
 * fetch as a coroutine that stores its result in an optional, then runs the Qt event loop until
 * that optional is filled or a deadline passes. The fixture's servers record the requests they
 * get, so a case can check the traffic as well as the result. Two cases use a raw socket server
 * with threads of its own instead, because they need a body that does not end.
 */
#include "toolkit/images/network_image_client.h"

#include "engine/engine_context.h"
#include "http/http_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace network_image_client_test {

using quorl::HttpRequest;
using quorl::HttpResponder;
using quorl::HttpServer;

// The directory comes from the TK_IMAGE_FIXTURES macro, which must be a string literal because it
// is joined to the file name at compile time. If the file cannot be opened, the check records a
// failure and the function returns empty bytes rather than stopping the case.
QByteArray pngFixture()
{
    QFile file(QStringLiteral(TK_IMAGE_FIXTURES "/gradient.png"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Turns the awaited result into something a plain loop can poll: *out stays empty while the fetch
// runs and is filled once, with bytes or an error. The coroutine keeps the two raw pointers across
// its suspension, so the client and the optional must outlive the task. The URL and headers are
// taken by value, so a caller may pass temporaries.
quorl::Task<> fetchInto(NetworkImageClient* client, QString url, HttpHeaders headers,
                        std::optional<quorl::Result<QByteArray>>* out)
{
    auto fetching = client->get(std::move(url), std::move(headers));
    *out = co_await std::move(fetching);
}

// A loopback peer that answers every request with an endless chunked body, as fast as the client
// takes it. It sends from threads of its own, so the client's thread cannot slow it down.
class EndlessChunkedServer {
public:
    EndlessChunkedServer()
    {
        // The port in the address stays 0, so the system picks a free one at bind; getsockname
        // then reads it back for url(). Test programs running side by side therefore do not fight
        // over a port.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(m_listener, 16), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because the thread uses the listening socket at once.
        m_acceptor = std::thread([this] { acceptConnections(); });
    }
    // The order matters. The acceptor is stopped and joined first, so no connection or sender can
    // be added afterwards. Shutting the connections down then wakes senders blocked in recv or
    // send, which would otherwise keep join waiting. The descriptors are closed only after the
    // joins, so a sender cannot end up using a number the system has already given to something
    // else.
    ~EndlessChunkedServer()
    {
        // Set before the listener is shut down: the accept call that this wakes fails, and the
        // loop must then find the flag raised or it would go round again.
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        {
            const std::lock_guard lock(m_mutex);
            for (const int connection : m_connections)
                ::shutdown(connection, SHUT_RDWR);
        }
        for (std::thread& sender : m_senders)
            sender.join();
        for (const int connection : m_connections)
            ::close(connection);
        ::close(m_listener);
    }

    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    // Counts what send accepted over all connections, response headers and chunk framing included.
    // Bytes still waiting in the system's socket buffers are in it, so it can exceed what the
    // client has read.
    qint64 bytesSent() const { return m_sent; }

private:
    // Gives each connection a thread of its own, so several endless bodies can flow at the same
    // time. A failed accept only leads back to the check of m_stopping, which is how the
    // destructor ends the loop.
    void acceptConnections()
    {
        while (!m_stopping) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // The descriptor and its sender are recorded under one lock, so the lists stay in
            // step.
            const std::lock_guard lock(m_mutex);
            m_connections.push_back(connection);
            m_senders.emplace_back([this, connection] { sendEndlessly(connection); });
        }
    }
    void sendEndlessly(int connection)
    {
        QByteArray request;
        char buffer[4096];
        // Reads up to the blank line that ends the request's headers; it may arrive split over
        // several reads. A closed or failed connection ends the thread without an answer.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n"))
            return;
        // The size line of a chunk is hexadecimal: 10000 stands for 0x10000, or 65536 bytes of
        // data. The chunk of size zero that would end the body is never sent, so the client sees
        // neither a length nor an end.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        while (!m_stopping && sendAll(connection, chunk)) {
        }
    }
    // Repeats send until all the bytes are taken, since one call may accept only part of them.
    // Returns false once the connection is closed or shut down, which is what ends sendEndlessly.
    bool sendAll(int connection, const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            // MSG_NOSIGNAL makes a write to a connection the client has dropped return an error.
            // Without it the SIGPIPE signal would by default kill the whole test program, and
            // being dropped is the expected outcome here.
            const ssize_t n = ::send(connection, bytes.constData() + at,
                                     std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += n;
            m_sent += n;
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    // Atomic because the test thread writes it while the acceptor and the senders read it without
    // the mutex.
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_senders;
};

// A loopback server whose paths answer the way the cases need; nothing leaves the machine.
struct NetworkImageClientTest : ::testing::Test {
    // Members are destroyed in reverse order, so the client below goes first, then the servers,
    // and the engine context with its scope last.
    quorl::EngineContext engine{{{}, QStringLiteral("network-images")}};
    quorl::EngineContext::Scope scope{engine};
    // Has to fit in the 4096 bytes the client below allows, or the successful fetches would fail
    // at the cap.
    QByteArray png = pngFixture();
    std::vector<HttpRequest> requests;
    // Responders whose requests are left open on purpose. Keeping one here lets a case answer
    // later, as the held paths need, or not at all, as the slow path needs.
    std::vector<HttpResponder> unanswered;
    std::unique_ptr<HttpServer> server;
    // Listens on a second port, which makes it another origin than the main server although the
    // host is the same.
    std::unique_ptr<HttpServer> otherServer;
    std::vector<HttpRequest> otherRequests;
    // A time limit no loaded machine reaches; the case that waits for one has its own.
    NetworkImageClient client{
        {.maxBytes = 4096, .timeout = quorl::Duration::fromMilliseconds(30'000), .maxRedirects = 3}};

    void SetUp() override
    {
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                requests.push_back(request);
                answer(request, responder);
            });
        ASSERT_TRUE(server->listen(0).has_value());
        otherServer = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                otherRequests.push_back(request);
                responder.send(200, png, "image/png");
            });
        ASSERT_TRUE(otherServer->listen(0).has_value());
    }

    // Without a server given, the address points at the main one. The port is known only after
    // listen, so this must not be called before SetUp has run.
    QString url(const QString& path, HttpServer* on = nullptr) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg((on ? on : server.get())->port())
            .arg(path);
    }

    // Maps a path to a behaviour. The body of /big is 4097 bytes, one over the cap of 4096. The
    // stream sends 10 chunks of 1024 bytes and passes the cap with the fifth, at 5120. A path not
    // listed gets a 404, which the failure cases rely on.
    void answer(const HttpRequest& request, const HttpResponder& responder)
    {
        const QString path = request.path;
        if (path == u"/image.png")
            responder.send(200, png, "image/png");
        else if (path == u"/big")
            responder.send(200, QByteArray(4097, 'x'), "image/png");
        else if (path == u"/big-stream") {
            // No length announced: the cap holds while the bytes arrive.
            if (responder.startStream(200, "image/png"))
                for (int i = 0; i < 10; ++i)
                    responder.writeChunk(QByteArray(1024, 'x'));
            responder.finish();
        } else if (path == u"/slow" || path.startsWith(u"/held/"))
            unanswered.push_back(responder);
        else if (path == u"/redirect")
            responder.send(302, {}, "text/plain", {{"Location", "/image.png"}});
        else if (path == u"/loop")
            responder.send(302, {}, "text/plain", {{"Location", "/loop"}});
        else if (path == u"/nowhere")
            responder.send(302, {});
        else if (path == u"/to-file")
            responder.send(302, {}, "text/plain", {{"Location", "file:///etc/passwd"}});
        else if (path == u"/elsewhere")
            responder.send(302, {}, "text/plain",
                           {{"Location", url(u"/image.png"_qs, otherServer.get()).toUtf8()}});
        else
            responder.send(404, "no such image");
    }

    quorl::Result<QByteArray> fetch(const QString& address, HttpHeaders headers = {})
    {
        return fetchWith(client, address, std::move(headers));
    }

    // Runs one fetch to its end on this thread. A fetch that does not finish within the 10 seconds
    // of serveUntil comes back as an error of kind "test", so it cannot be mistaken for the
    // client's own "image.load" errors. That wait is shorter than the 30 second limit of the usual
    // client, so a stuck fetch shows up as "hung".
    static quorl::Result<QByteArray> fetchWith(NetworkImageClient& through, const QString& address,
                                               HttpHeaders headers = {})
    {
        // Declared before the task so that it is destroyed after it: the coroutine holds a pointer
        // to this optional, and the function may return while the fetch is unfinished.
        std::optional<quorl::Result<QByteArray>> result;
        auto task = fetchInto(&through, address, std::move(headers), &result);
        serveUntil([&] { return result.has_value(); });
        if (!result)
            return tl::unexpected(quorl::Error(QStringLiteral("test"), QStringLiteral("hung")));
        return *result;
    }

    // Keeps handling events rather than sleeping between them (async/event_waits.h): with this
    // thread asleep while a capped, streamed reply ends, Qt's HTTP channel now and then sends
    // the request a second time, which the request counts below would take for the client's.
    static bool serveUntil(const std::function<bool()>& done, int millis = 10'000)
    {
        // Each pass handles events for at most 20 ms before the condition and the deadline are
        // looked at again. The condition is evaluated once more on return, so one that came true
        // in the last pass still counts.
        QDeadlineTimer deadline(millis);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

// The header goes out as X-Token and is looked up as x-token, so the lookup must not depend on the
// case of the name.
TEST_F(NetworkImageClientTest, FetchesTheBytesWithTheHeadersOfTheMarkup)
{
    const auto bytes = fetch(url(u"/image.png"_qs), {{u"X-Token"_qs, u"secret"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    EXPECT_EQ(*bytes, png);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("x-token"), QByteArray("secret"));
}

// Two requests are expected, the redirect and its target. The target is on the same origin, so the
// caller's header must go along with the second one too.
TEST_F(NetworkImageClientTest, FollowsARedirectWithinTheLimit)
{
    const auto bytes = fetch(url(u"/redirect"_qs), {{u"X-Token"_qs, u"secret"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    EXPECT_EQ(*bytes, png);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, u"/image.png"_qs);
    EXPECT_EQ(requests[1].header("x-token"), QByteArray("secret"));
}

// The second server differs only in its port, and that alone must be enough to keep the
// Authorization header from it.
TEST_F(NetworkImageClientTest, ARedirectToAnotherOriginDropsTheHeaders)
{
    const auto bytes = fetch(url(u"/elsewhere"_qs), {{u"Authorization"_qs, u"Bearer abc"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    ASSERT_EQ(otherRequests.size(), 1u);
    EXPECT_FALSE(otherRequests[0].header("authorization").has_value());
}

// Headers are judged one by one. The value with a line break and the name with a space are
// dropped, while the valid X-B still goes out and the fetch succeeds. The check for x-injected
// would catch a value written to the connection as it stands.
TEST_F(NetworkImageClientTest, AHeaderThatWouldSplitTheRequestIsNotSent)
{
    const auto bytes = fetch(url(u"/image.png"_qs), {{u"X-A"_qs, u"1\r\nX-Injected: 1"_qs},
                                                     {u"Bad Name"_qs, u"2"_qs},
                                                     {u"X-B"_qs, u"fine"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].header("x-injected").has_value());
    EXPECT_FALSE(requests[0].header("x-a").has_value());
    EXPECT_EQ(requests[0].header("x-b"), QByteArray("fine"));
}

struct FailureCase {
    const char* name;
    QString address; // a path on the server, or a whole address
    const char* message;
    // Counts the first request and each redirect followed. The loop case has 4: one request plus
    // the 3 redirects allowed. Addresses refused for their scheme have 0, so nothing may reach the
    // server for them.
    std::size_t requestsMade;
};

TEST_F(NetworkImageClientTest, FailuresAreErrorValuesThatNameTheCause)
{
    const FailureCase cases[] = {
        {"not found", u"/missing"_qs, "HTTP 404 Not Found", 1},
        {"announced length over the cap", u"/big"_qs, "is larger than 4096 bytes", 1},
        {"streamed body over the cap", u"/big-stream"_qs, "is larger than 4096 bytes", 1},
        {"no answer in time", u"/slow"_qs, "did not load within 0.4 s", 1},
        {"redirect loop", u"/loop"_qs, "redirects more than 3 times", 4},
        {"redirect to a file", u"/to-file"_qs, "redirects to an address that is not http", 1},
        {"redirect without a target", u"/nowhere"_qs, "redirects without saying where", 1},
        {"file scheme", u"file:///etc/passwd"_qs, "must be an http or https address", 0},
        {"ftp scheme", u"ftp://127.0.0.1/a.png"_qs, "must be an http or https address", 0},
        {"empty", u""_qs, "must be an http or https address", 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        // Only entries that begin with a slash are completed with the server's address. The empty
        // one does not, so the client gets it as it is.
        const QString address = c.address.startsWith(u'/') ? url(c.address) : c.address;
        // A client of its own for each case: a connection the last case left in the pool, which
        // the server then closes, would make the network layer send a request again. And only
        // the case that waits for the time limit has the short one: on a loaded machine four
        // redirects can take longer than 0.4 s.
        const bool timesOut = c.address == u"/slow";
        NetworkImageClient own{{.maxBytes = 4096,
                                .timeout = quorl::Duration::fromMilliseconds(timesOut ? 400 : 30'000),
                                .maxRedirects = 3}};
        const auto bytes = fetchWith(own, address);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_EQ(bytes.error().kind, u"image.load"_qs);
        EXPECT_TRUE(bytes.error().message.contains(QLatin1String(c.message)))
            << bytes.error().message.toStdString();
        // Gathered only for the failure message, where a wrong count is easier to explain with the
        // paths in view.
        QStringList paths;
        for (const HttpRequest& request : requests)
            paths << request.path;
        EXPECT_EQ(requests.size(), c.requestsMade) << paths.join(u", "_qs).toStdString();
    }
}

// The missing path forces an error message for an address that carries a user name and password,
// with a secret header beside it. Neither the password nor the header's value may show up in that
// message.
TEST_F(NetworkImageClientTest, MessagesLeaveOutCredentialsAndHeaders)
{
    const QString address =
        QStringLiteral("http://user:pw@127.0.0.1:%1/missing").arg(server->port());
    const auto bytes = fetch(address, {{u"Authorization"_qs, u"Bearer topsecret"_qs}});
    ASSERT_FALSE(bytes.has_value());
    EXPECT_FALSE(bytes.error().message.contains(u"pw"_qs)) << bytes.error().message.toStdString();
    EXPECT_FALSE(bytes.error().message.contains(u"topsecret"_qs));
}

TEST_F(NetworkImageClientTest, AnEndlessChunkedBodyIsCutOffAtTheCap)
{
    EndlessChunkedServer endless;
    const auto bytes = fetch(endless.url("/endless.png"));
    ASSERT_FALSE(bytes.has_value());
    EXPECT_TRUE(bytes.error().message.contains(u"is larger than 4096 bytes"_qs))
        << bytes.error().message.toStdString();
    // What the peer got rid of before the client stopped: the cap, the client's read buffer and
    // the system's socket buffers; nothing near the body's unending length.
    QThread::msleep(200);
    // The bound is 32 MiB, far above the 4096 byte cap, to leave room for buffers whose size
    // depends on the system. The pause before it gives the sender time to run on if something were
    // still taking its bytes.
    EXPECT_LT(endless.bytesSent(), 32LL << 20);
}

// The expected atOnce is the smaller of the fetch limit and the whole bodies of 4096 bytes that
// fit in the byte budget, but at least 1. With 6 fetches and 3 * 4096 bytes that is 3; with 100
// bytes no body fits, and 1 is still allowed so that the queue moves.
struct ManyImagesCase {
    const char* name;
    int maxConcurrentFetches;
    qint64 maxBytesInFlight;
    std::size_t atOnce;
};

// Seven fetches start together and the server holds each reply. Every round waits until the
// allowed number is under way, checks that no more turn up, answers one and waits for its result.
// With a limit of 3 the rounds see 3, 3, 3, 3, 3, 2 and 1 open requests.
TEST_F(NetworkImageClientTest, ManyImagesAreFetchedAFewAtATimeInTheOrderAsked)
{
    const ManyImagesCase cases[] = {
        {"by the number of fetches", 2, 1 << 20, 2},
        {"by the bytes their bodies may hold", 6, 3 * 4096, 3},
        {"one at a time even when the budget is below one body", 6, 100, 1},
    };
    for (const ManyImagesCase& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        unanswered.clear();
        NetworkImageClient limited({.maxBytes = 4096,
                                    .maxConcurrentFetches = c.maxConcurrentFetches,
                                    .maxBytesInFlight = c.maxBytesInFlight});
        constexpr int kImages = 7;
        // Sized up front, because each task keeps a pointer to its element and a vector that grew
        // would move them.
        std::vector<std::optional<quorl::Result<QByteArray>>> results(kImages);
        std::vector<quorl::Task<>> tasks;
        for (int i = 0; i < kImages; ++i)
            tasks.push_back(fetchInto(&limited, url(QStringLiteral("/held/%1").arg(i)), {},
                                      &results[std::size_t(i)]));
        std::size_t answered = 0;
        while (answered < kImages) {
            const std::size_t expected = std::min<std::size_t>(c.atOnce, kImages - answered);
            ASSERT_TRUE(serveUntil([&] { return unanswered.size() == expected; }));
            // Give any fetch over the limit the time to show itself.
            serveUntil([] { return false; }, 100);
            ASSERT_EQ(unanswered.size(), expected);
            // The first ones asked for are the ones under way.
            QStringList asked;
            for (const HttpRequest& request : requests)
                asked << request.path;
            // Requests under way together may reach the server in a different order, so the sets
            // are compared after sorting. Sorting as text matches the numbers only while the
            // indices have one digit, which seven images keep to.
            asked.sort();
            QStringList expectedPaths;
            // The request list is not cleared between rounds, so it must hold the images already
            // answered plus those open now, and none from further down the queue.
            for (std::size_t i = 0; i < answered + expected; ++i)
                expectedPaths << QStringLiteral("/held/%1").arg(i);
            EXPECT_EQ(asked, expectedPaths);
            unanswered.front().send(200, png, "image/png");
            unanswered.erase(unanswered.begin());
            ++answered;
            ASSERT_TRUE(serveUntil([&] {
                return std::size_t(std::count_if(results.begin(), results.end(), [](const auto& r) {
                           return r.has_value();
                       })) == answered;
            }));
        }
        for (const auto& result : results)
            EXPECT_EQ(result->value_or(QByteArray()), png);
    }
}

// A fetch that is cut off must give its place to the next one. If it did not, the nine images
// behind the first three would never start and the wait would run out.
TEST_F(NetworkImageClientTest, ManyEndlessBodiesAreCutOffTogetherWithinTheBudget)
{
    EndlessChunkedServer endless;
    NetworkImageClient limited({.maxBytes = 1 << 20, .maxConcurrentFetches = 3});
    constexpr int kImages = 12;
    std::vector<std::optional<quorl::Result<QByteArray>>> results(kImages);
    std::vector<quorl::Task<>> tasks;
    for (int i = 0; i < kImages; ++i)
        tasks.push_back(
            fetchInto(&limited, endless.url("/endless.png"), {}, &results[std::size_t(i)]));
    // Twelve mebibytes pass the loopback before the last one is cut off: a sanitized build on two
    // busy cores has taken more than ten seconds for them, so the wait is generous.
    ASSERT_TRUE(serveUntil(
        [&] {
            return std::all_of(results.begin(), results.end(),
                               [](const auto& result) { return result.has_value(); });
        },
        120'000));
    for (const auto& result : results) {
        ASSERT_FALSE(result->has_value());
        EXPECT_TRUE(result->error().message.contains(u"is larger than 1 MiB"_qs))
            << result->error().message.toStdString();
    }
}

} // namespace network_image_client_test
} // namespace tk
