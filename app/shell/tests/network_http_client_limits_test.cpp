/*
 * Checks the limits of the network client over real loopback connections: which headers cross a
 * redirect, how long redirect chains may get, and how much of a body may be held at once. Small
 * exchanges go to two event-driven servers that share the test's thread, so the test must keep
 * pumping events until its result is filled in. Large bodies come from a server with its own
 * threads, or from another process, so that only the client can slow them down. The last test
 * steps through the byte budget directly, without any network.
 */
#include "async/event_waits.h"
#include "shell/http_byte_budget.h"
#include "shell/http_transport.h"

#include "engine/engine_context.h"
#include "http/http_server.h"
#include "base/sanitizer_build.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quorl {
// Named rather than anonymous: unity builds compile test files together.
namespace network_http_client_limits_test {

// Runs the event loop in short waits until the condition holds or the time is up. The condition is
// asked once more at the end, so a result that arrived in the last pass still counts. It is called
// many times, and callers may use it to take samples.
bool serveUntil(const std::function<bool()>& done, int millis = 20'000)
{
    QDeadlineTimer deadline(millis);
    while (!done() && !deadline.hasExpired())
        processEventsOrWait(20);
    return done();
}

// Bridges a coroutine to code that polls. The client and the slot behind out must outlive the
// returned task, and the caller has to hold that task while it pumps events; nobody awaits it.
Task<> sendInto(NetworkHttpClient* client, PlatformHttpRequest request,
                std::optional<Result<PlatformHttpResponse>>* out)
{
    auto sending = client->send(std::move(request));
    *out = co_await std::move(sending);
}

// Leaving the body unset is different from passing an empty one: the request then carries none.
PlatformHttpRequest requestOf(QString method, const QString& url,
                              QList<QPair<QString, QString>> headers = {},
                              std::optional<QByteArray> body = std::nullopt)
{
    PlatformHttpRequest request;
    request.method = std::move(method);
    request.url = QUrl(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return request;
}

// A loopback peer that sends from threads of its own, as fast as the client takes the bytes, so
// the client's thread cannot slow it down: "/endless" is an endless chunked body, "/bytes/N" a
// body of N bytes with its length announced, "/redirect/N" a redirect to "/bytes/N".
class BulkServer {
public:
    BulkServer()
    {
        // The port is left at zero, so the system picks a free one, and getsockname() reads it
        // back for url().
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(m_listener, 64), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, once the listener and the port are in place.
        m_acceptor = std::thread([this] { acceptConnections(); });
    }
    ~BulkServer()
    {
        // The order matters. The flag and the shutdown wake the blocked accept, and after the join
        // no connection or sender can be added. Only then are the open connections shut down,
        // which frees senders stuck in send() or recv().
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        {
            const std::lock_guard lock(m_mutex);
            for (const int connection : m_connections)
                ::shutdown(connection, SHUT_RDWR);
        }
        // Descriptors are closed only after their threads have ended. Closing earlier could let
        // the system hand the same number to something else while a sender still uses it.
        for (std::thread& sender : m_senders)
            sender.join();
        for (const int connection : m_connections)
            ::close(connection);
        ::close(m_listener);
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    // Counts what the system accepted for sending, headers included. Bytes waiting in socket
    // buffers are part of it, so it runs ahead of what the client has read.
    qint64 bytesSent() const { return m_sent; }

private:
    void acceptConnections()
    {
        while (!m_stopping) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept goes back to the loop condition, which ends the thread once the
            // server is stopping.
            if (connection < 0)
                continue;
            // The connection and its thread are added under one lock. The descriptor stays in the
            // list until the destructor closes it.
            const std::lock_guard lock(m_mutex);
            m_connections.push_back(connection);
            m_senders.emplace_back([this, connection] { answer(connection); });
        }
    }
    void answer(int connection)
    {
        QByteArray request;
        char buffer[4096];
        // Reads up to the blank line that ends the headers; it may take several reads. A peer that
        // hangs up earlier gets no answer.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
        // Takes the second word of the request line and cuts off the query: "GET
        // /bytes/3145728?n=1 HTTP/1.1" becomes "/bytes/3145728".
        const QByteArray path = request.split(' ').value(1).split('?').value(0);
        if (path.startsWith("/redirect/")) {
            (void)sendAll(connection, "HTTP/1.1 302 Found\r\nLocation: /bytes/" + path.mid(10) +
                                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::shutdown(connection, SHUT_WR);
            return;
        }
        if (path.startsWith("/bytes/")) {
            const qint64 size = path.mid(7).toLongLong();
            if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                     "Connection: close\r\nContent-Length: " +
                                         QByteArray::number(size) + "\r\n\r\n"))
                return;
            const QByteArray piece(0x10000, 'x');
            // The last piece is cut to what is left, so exactly the announced number of bytes goes
            // out. A body of 3145728 bytes is 48 full pieces of 65536.
            for (qint64 left = size; left > 0 && !m_stopping; left -= piece.size()) {
                if (!sendAll(connection, piece.left(std::min<qint64>(left, piece.size()))))
                    return;
            }
            ::shutdown(connection, SHUT_WR);
            return;
        }
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n"))
            return;
        // A chunk's size is written in hexadecimal: "10000" announces the 65536 bytes that follow.
        // The terminating empty chunk is never sent, so the body has no end.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        while (!m_stopping && sendAll(connection, chunk)) {
        }
    }
    // One send() may take only part of the bytes, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a peer that has hung up into an error return; otherwise SIGPIPE could end
    // the whole test process.
    bool sendAll(int connection, const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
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
    // Written by the test's thread and read by the others without the lock, hence atomic, like the
    // counter below.
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_senders;
};

// Two loopback origins (two ports): "/to-other" on the first redirects to the second, "/back" on
// the second to the first; "/hops/N" redirects N times before it answers; the redirects of
// other kinds answer as their paths say.
struct NetworkHttpClientLimitsTest : ::testing::Test {
    EngineContext engine{{{}, QStringLiteral("http-limits")}};
    EngineContext::Scope scope{engine};
    // Each server's requests in order of arrival. They are declared before the servers, whose
    // handlers write to them, and so are destroyed after them.
    std::vector<HttpRequest> requests;
    std::vector<HttpRequest> otherRequests;
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<HttpServer> otherServer;
    // Ten seconds is less than the twenty that serveUntil() waits, so a stuck request ends with
    // the client's own error before the test gives up.
    NetworkHttpClient client{{.timeout = Duration::fromMilliseconds(10'000)}};

    void SetUp() override
    {
        // Requests are recorded before they are answered, so redirects count as well as final
        // answers. Each server takes a free port, and the different port alone makes the second
        // one another origin.
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                requests.push_back(request);
                answer(request, responder);
            });
        ASSERT_TRUE(server->listen(0).has_value());
        otherServer = std::make_unique<HttpServer>([this](const HttpRequest& request,
                                                          const HttpResponder& responder) {
            otherRequests.push_back(request);
            if (request.path == u"/back")
                responder.send(302, {}, "text/plain", {{"Location", url(u"/landed"_qs).toUtf8()}});
            else
                responder.send(200, "other " + request.method + ' ' + request.body);
        });
        ASSERT_TRUE(otherServer->listen(0).has_value());
    }

    // Without a server given, the address is on the first one.
    QString url(const QString& path, HttpServer* on = nullptr) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg((on ? on : server.get())->port())
            .arg(path);
    }

    void answer(const HttpRequest& request, const HttpResponder& responder)
    {
        // The path carries no query, so "/to-file?key=secret" still matches "/to-file" below.
        const QString path = request.path;
        auto redirect = [&responder](int status, const QString& to) {
            responder.send(status, "moved", "text/plain", {{"Location", to.toUtf8()}});
        };
        if (path == u"/to-other")
            redirect(302, url(u"/landing"_qs, otherServer.get()));
        else if (path == u"/to-other-and-back")
            redirect(302, url(u"/back"_qs, otherServer.get()));
        else if (path == u"/same")
            redirect(302, u"/landed"_qs);
        else if (path.startsWith(u"/status/")) {
            // "/status/303": a redirect of that status to "/landed".
            redirect(path.mid(8).toInt(), u"/landed"_qs);
        } else if (path.startsWith(u"/hops/")) {
            // Counts down to zero: "/hops/20" redirects 20 times and takes 21 requests until
            // "arrived".
            const int left = path.mid(6).toInt();
            if (left > 0)
                redirect(302, QStringLiteral("/hops/%1").arg(left - 1));
            else
                responder.send(200, "arrived");
        } else if (path == u"/to-file")
            redirect(302, u"file:///etc/passwd"_qs);
        else if (path == u"/to-ftp")
            redirect(301, u"ftp://127.0.0.1/x"_qs);
        else if (path == u"/no-location")
            responder.send(302, "stays");
        else
            responder.send(200, "landed " + request.method + ' ' + request.body);
    }

    // Blocks the test until the answer is there while the servers keep running on the same thread.
    // A timeout becomes a failure of kind "test", so it cannot pass for one of the client's own
    // "http" errors.
    Result<PlatformHttpResponse> send(PlatformHttpRequest request)
    {
        std::optional<Result<PlatformHttpResponse>> result;
        auto task = sendInto(&client, std::move(request), &result);
        serveUntil([&] { return result.has_value(); });
        if (!result)
            return fail(QStringLiteral("test"), QStringLiteral("no answer"));
        return *result;
    }
};

// The first three are the caller's own and must stay with the origin they were set for, even the
// harmless-looking X-Client. The last two may go to any origin.
const QList<QPair<QString, QString>> kAuthorHeaders{
    {u"Authorization"_qs, u"Bearer secret-token"_qs},
    {u"X-Api-Key"_qs, u"key-123"_qs},
    {u"X-Client"_qs, u"shop"_qs},
    {u"User-Agent"_qs, u"Quorl-Test"_qs},
    {u"Accept-Language"_qs, u"de"_qs}};

TEST_F(NetworkHttpClientLimitsTest, AuthorHeadersGoOnlyToTheOriginTheyWereSetFor)
{
    const auto answered = send(requestOf(u"GET"_qs, url(u"/to-other"_qs), kAuthorHeaders));
    ASSERT_TRUE(answered) << answered.error().message.toStdString();
    // The servers echo the method and the body, so a GET without a body leaves a trailing space.
    EXPECT_EQ(answered->body, "other GET ");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("authorization"), QByteArray("Bearer secret-token"));
    ASSERT_EQ(otherRequests.size(), 1u);
    const HttpRequest& landed = otherRequests[0];
    EXPECT_FALSE(landed.header("authorization").has_value());
    EXPECT_FALSE(landed.header("x-api-key").has_value());
    EXPECT_FALSE(landed.header("x-client").has_value());
    // What says nothing of the person still goes.
    EXPECT_EQ(landed.header("user-agent"), QByteArray("Quorl-Test"));
    EXPECT_EQ(landed.header("accept-language"), QByteArray("de"));

    // Back at the origin they were set for, they go again; within one origin they always do.
    requests.clear();
    // Both lists are emptied, because the counts below are for the next exchange alone.
    otherRequests.clear();
    ASSERT_TRUE(send(requestOf(u"GET"_qs, url(u"/to-other-and-back"_qs), kAuthorHeaders)));
    ASSERT_EQ(otherRequests.size(), 1u);
    EXPECT_FALSE(otherRequests[0].header("authorization").has_value());
    // The first server sees the start of the chain and its end; the request between them went to
    // the other origin without these headers. The client must therefore remember the headers
    // rather than drop them for good at the first change of origin.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, u"/landed"_qs);
    EXPECT_EQ(requests[1].header("x-api-key"), QByteArray("key-123"));
    requests.clear();
    // Here the Location is a bare path, resolved against the same origin.
    ASSERT_TRUE(send(requestOf(u"GET"_qs, url(u"/same"_qs), kAuthorHeaders)));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("authorization"), QByteArray("Bearer secret-token"));
}

TEST_F(NetworkHttpClientLimitsTest, ARedirectGoesOnAsABrowserDoes)
{
    struct Case {
        const char* name;
        int status;
        const char* method;
        QByteArray answer;
    };
    // The expected text shows what the second request looked like: "landed GET " means that the
    // POST became a GET and lost its body. After 301 and 302 only the POST changes, while a PUT is
    // repeated as it was.
    const Case cases[] = {
        {"303 of a POST", 303, "POST", "landed GET "},
        {"302 of a POST", 302, "POST", "landed GET "},
        {"301 of a POST", 301, "POST", "landed GET "},
        {"307 keeps the method and the body", 307, "POST", "landed POST {\"a\":1}"},
        {"308 keeps the method and the body", 308, "PUT", "landed PUT {\"a\":1}"},
        {"302 of a PUT keeps it", 302, "PUT", "landed PUT {\"a\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        const auto answered = send(requestOf(
            QString::fromLatin1(c.method), url(QStringLiteral("/status/%1").arg(c.status)),
            {{u"Content-Type"_qs, u"application/json"_qs}}, QByteArray("{\"a\":1}")));
        ASSERT_TRUE(answered) << answered.error().message.toStdString();
        EXPECT_EQ(answered->statusCode, 200);
        EXPECT_EQ(answered->body, c.answer);
        // One request for the redirect and one for its target.
        ASSERT_EQ(requests.size(), 2u);
        // The content type describes the body, so it must go when the body goes and stay when it
        // stays.
        EXPECT_EQ(requests[1].header("content-type").has_value(),
                  c.answer != QByteArray("landed GET "));
    }
    // A redirect that names no target is an answer like any other.
    const auto stays = send(requestOf(u"GET"_qs, url(u"/no-location"_qs)));
    ASSERT_TRUE(stays);
    EXPECT_EQ(stays->statusCode, 302);
    EXPECT_EQ(stays->body, "stays");
}

TEST_F(NetworkHttpClientLimitsTest, RedirectChainsAndTargetsHaveLimits)
{
    const auto twenty = send(requestOf(u"GET"_qs, url(u"/hops/20"_qs)));
    ASSERT_TRUE(twenty) << twenty.error().message.toStdString();
    EXPECT_EQ(twenty->body, "arrived");
    // Twenty redirects and the final answer: the longest chain that is still allowed.
    EXPECT_EQ(requests.size(), 21u);

    struct Case {
        const char* name;
        QString path;
        const char* message;
        std::size_t requestsMade;
    };
    // "/hops/21" makes the same 21 requests as the allowed chain, but the last answer is one more
    // redirect, and that is where the client gives up. For a file or ftp target the first request
    // is the only one, as the target is refused without being asked.
    const Case cases[] = {
        {"21 hops", u"/hops/21"_qs, "redirected more than 20 times", 21},
        {"to a file", u"/to-file"_qs, "redirected to an address that is not http or https", 1},
        {"to ftp", u"/to-ftp"_qs, "redirected to an address that is not http or https", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        // The key in the query is there for the check below: an error message must not repeat it.
        const auto refused = send(requestOf(u"GET"_qs, url(c.path + u"?key=secret"_qs)));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, u"http"_qs);
        EXPECT_TRUE(refused.error().message.contains(QLatin1String(c.message)))
            << refused.error().message.toStdString();
        EXPECT_FALSE(refused.error().message.contains(u"secret"_qs));
        EXPECT_EQ(requests.size(), c.requestsMade);
    }
}

TEST_F(NetworkHttpClientLimitsTest, AnEndlessChunkedBodyStopsAtTheBodyLimit)
{
    BulkServer bulk;
    // The limit is 1 MiB, or 1048576 bytes. The endless body announces no length, so the client
    // can only notice the excess while it counts what arrives.
    NetworkHttpClient limited({.maxBodyBytes = 1 << 20});
    std::optional<Result<PlatformHttpResponse>> result;
    auto task = sendInto(&limited, requestOf(u"GET"_qs, bulk.url(u"/endless"_qs)), &result);
    ASSERT_TRUE(serveUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error().message.contains(u"answered more than 1048576 bytes"_qs))
        << result->error().message.toStdString();
    // What the peer got rid of before the client stopped: the limit, the client's read buffer
    // and the system's socket buffers; nothing near the body's unending length.
    QThread::msleep(200);
    // The pause before this lets the sender fill whatever buffers are left. The bound of 32 MiB is
    // generous because buffer sizes vary between systems; a client that went on reading would pass
    // it.
    EXPECT_LT(bulk.bytesSent(), 32LL << 20);
    // A failed exchange must hand back all it held, or later requests would find less room.
    EXPECT_EQ(limited.bytesUnderWay(), 0);
}

TEST_F(NetworkHttpClientLimitsTest, ABusyEngineLetsNoBodyPileUpMeanwhile)
{
    BulkServer bulk;
    // Hides the fixture's client, so this one runs with its default limits.
    NetworkHttpClient client;
    std::optional<Result<PlatformHttpResponse>> result;
    auto task = sendInto(&client, requestOf(u"GET"_qs, bulk.url(u"/endless"_qs)), &result);
    // Waits for the first bytes, so that the transfer is under way before this thread goes quiet.
    ASSERT_TRUE(serveUntil([&] { return bulk.bytesSent() > 0; }));
    // The engine's thread lays out a page and reads nothing for a while; the network does not
    // take the body on its behalf.
    const qint64 before = bulk.bytesSent();
    // Sleeping instead of pumping events is the point: nothing on this thread reads, so the sender
    // must come to a halt once the buffers are full.
    QThread::msleep(1000);
    EXPECT_LT(bulk.bytesSent() - before, 16LL << 20);
    // With events running again the exchange finishes. An endless body can only end in a failure,
    // never in an answer.
    ASSERT_TRUE(serveUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

TEST_F(NetworkHttpClientLimitsTest, ManyLargeAnswersShareTheClientsBudget)
{
    BulkServer bulk;
    // Two bodies of 3 MiB do not fit into the shared 4 MiB together, though each is below the
    // limit for a single body. Eight of them, 24 MiB in all, have to take turns.
    constexpr qint64 kBody = 3 << 20;
    constexpr qint64 kBudget = 4 << 20;
    NetworkHttpClient limited({.maxBodyBytes = 4 << 20, .maxBytesInFlight = kBudget});
    constexpr int kAnswers = 8;
    // Sized up front: the tasks keep pointers to the elements, which would dangle if the vector
    // grew.
    std::vector<std::optional<Result<PlatformHttpResponse>>> results(kAnswers);
    std::vector<Task<>> tasks;
    // The first is redirected: its second request waits for a connection behind the others.
    for (int i = 0; i < kAnswers; ++i) {
        // The number in the query gives every request its own address; the server ignores it.
        const QString path = QStringLiteral("/%1/%2?n=%3")
                                 .arg(QLatin1String(i == 0 ? "redirect" : "bytes"))
                                 .arg(kBody)
                                 .arg(i);
        tasks.push_back(
            sendInto(&limited, requestOf(u"GET"_qs, bulk.url(path)), &results[std::size_t(i)]));
    }
    qint64 mostUnderWay = 0;
    ASSERT_TRUE(serveUntil([&] {
        // Sampled on each pass of the event loop, so a peak between two passes is not seen.
        mostUnderWay = std::max(mostUnderWay, limited.bytesUnderWay());
        return std::all_of(results.begin(), results.end(),
                           [](const auto& result) { return result.has_value(); });
    }));
    // Every answer arrives whole, a few at a time: the oldest exchange may pass the budget by
    // what it reads on its own, no more.
    for (const auto& result : results) {
        ASSERT_TRUE(*result) << (*result).error().message.toStdString();
        EXPECT_EQ((*result)->body.size(), kBody);
    }
    // At most 4 + 3 = 7 MiB: a full budget plus the one whole body that the oldest exchange may
    // read beyond it.
    EXPECT_LE(mostUnderWay, kBudget + kBody);
    // Guards the check above, which would hold trivially if the counter never moved.
    EXPECT_GT(mostUnderWay, 0);
    EXPECT_EQ(limited.bytesUnderWay(), 0);
}

#if !defined(QUORL_ADDRESS_SANITIZER) && !defined(QUORL_THREAD_SANITIZER)
// A peer in a process of its own (the memory limit below is this one's): an endless chunked body.
constexpr char kEndlessServerScript[] = R"(
import socket, threading
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(4)
print(listener.getsockname()[1], flush=True)
chunk = b'100000\r\n' + b'x' * 0x100000 + b'\r\n'
def answer(connection):
    try:
        connection.recv(65536)
        connection.sendall(b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n')
        while True:
            connection.sendall(chunk)
    except OSError:
        pass
while True:
    connection, _ = listener.accept()
    threading.Thread(target=answer, args=(connection,), daemon=True).start()
)";

// The first field of statm is the size of the whole address space in pages, the same measure that
// RLIMIT_AS restricts. If the file cannot be opened the result is 0.
qint64 virtualMemoryBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Fetches the endless body with limits far above what the process may allocate, then exits:
// 0 when the request failed for want of memory and the process lived on to say so.
[[noreturn]] void fetchUnderAMemoryLimit()
{
    // Started before the limit is set, because a child process inherits its parent's limits.
    QProcess peer;
    peer.start(QStringLiteral(PYTHON3_PROGRAM),
               {QStringLiteral("-c"), QString::fromLatin1(kEndlessServerScript)});
    // The script prints its port once it listens, so the first output also says that it is ready.
    // Exit code 2 stands for a peer that never got there.
    if (!peer.waitForReadyRead(20000))
        std::_Exit(2);
    const QString address = QStringLiteral("http://127.0.0.1:%1/endless")
                                .arg(QString::fromLatin1(peer.readLine().trimmed()));
    // Limits far above what the process may allocate.
    NetworkHttpClient hungry({.timeout = Duration::fromSeconds(60),
                              .maxBodyBytes = 64LL << 30,
                              .maxBytesInFlight = 64LL << 30});
    // Counted from what is already in use, so the process keeps working and has 384 MiB to grow.
    // The body limits of 64 GiB are far beyond that, so memory runs out first.
    const qint64 room = virtualMemoryBytes() + (384LL << 20);
    const rlimit limit{rlim_t(room), rlim_t(room)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(3);
    std::optional<Result<PlatformHttpResponse>> result;
    auto task = sendInto(&hungry, requestOf(u"GET"_qs, address), &result);
    // Waits longer than usual, as hundreds of megabytes have to arrive before an allocation fails.
    serveUntil([&] { return result.has_value(); }, 60'000);
    // Ended by hand, since _Exit() runs no destructors and the peer would otherwise be left
    // running.
    peer.kill();
    const QString message =
        result && !*result ? (*result).error().message : QStringLiteral("no failure");
    // The parent process matches its pattern against this output, so the message has to go to
    // stderr.
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::_Exit(message.contains(u"not enough memory"_qs) ? 0 : 1);
}

TEST_F(NetworkHttpClientLimitsTest, AFailedAllocationFailsThatRequestOnly)
{
    // In this style the child starts the test program afresh instead of going on from a bare fork.
    // The memory limit stays in the child and does not touch the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both must hold: exit code 0 and the message on stderr. A crash on the failed allocation
    // would miss the first.
    EXPECT_EXIT(fetchUnderAMemoryLimit(), ::testing::ExitedWithCode(0),
                "failed: not enough memory for the answer");
}
#endif

TEST(HttpByteBudgetTest, TheOldestNeverWaitsAndOthersWaitForRoom)
{
    EngineContext engine{{{}, QStringLiteral("byte-budget")}};
    EngineContext::Scope scope{engine};
    // Room for 100 bytes in all, small enough to follow every step by hand.
    HttpByteBudget budget(100);
    std::unique_ptr<HttpByteBudget::Share> oldest = budget.open();
    std::unique_ptr<HttpByteBudget::Share> younger = budget.open();
    int woken = 0;
    // Wake-ups from this share add 1 and those from the third one add 10, so the counter tells
    // which share was woken.
    younger->onRoom([&woken] { ++woken; });

    // The oldest may go past the limit, so at least one exchange can always finish. With 150 held
    // there is no room for even 10 more.
    EXPECT_TRUE(oldest->take(150));
    EXPECT_FALSE(younger->take(10));
    EXPECT_EQ(budget.heldBytes(), 150);
    // Leaves 50 held and wakes the waiting share.
    oldest->giveBack(100);
    serveUntil([&] { return woken > 0; }, 2000);
    EXPECT_EQ(woken, 1);
    // Waking grants nothing by itself; the share has to ask again. 50 + 60 = 110 is too much, 50 +
    // 50 = 100 just fits.
    EXPECT_FALSE(younger->take(60));
    EXPECT_TRUE(younger->take(50));
    // When the oldest ends, the younger one is the oldest and may take what it needs.
    oldest.reset();
    // The end of the oldest share returns its 50 bytes and wakes the next in line.
    serveUntil([&] { return woken > 1; }, 2000);
    EXPECT_EQ(woken, 2);
    EXPECT_TRUE(younger->take(500));
    // The 50 taken earlier and the 500 just granted.
    EXPECT_EQ(budget.heldBytes(), 550);

    // One that starts over (a redirect) queues up behind the others, and the next is the oldest.
    std::unique_ptr<HttpByteBudget::Share> third = budget.open();
    third->onRoom([&woken] { woken += 10; });
    EXPECT_FALSE(third->take(1));
    // Gives back all 550 bytes and moves to the end of the queue, so the third share becomes the
    // oldest and is woken: 2 + 10 = 12.
    younger->startOver();
    EXPECT_EQ(budget.heldBytes(), 0);
    serveUntil([&] { return woken >= 12; }, 2000);
    EXPECT_EQ(woken, 12);
    EXPECT_TRUE(third->take(1000));
    // The share that started over now waits like any younger one, even for a single byte.
    EXPECT_FALSE(younger->take(1));
    younger.reset();
    third.reset();
    // Shares return what they hold when they are destroyed, without an explicit giveBack().
    EXPECT_EQ(budget.heldBytes(), 0);
}

} // namespace network_http_client_limits_test
} // namespace quorl
