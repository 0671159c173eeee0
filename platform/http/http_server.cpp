/*
 * Accepts sockets, wraps each in an HttpConnection and decides which connections keep their place
 * when there are too many. Control comes in twice: acceptPending() runs when sockets arrive, and a
 * connection calls back into admitSender() when it asks for a slot. Both work on m_connections,
 * weak pointers in order of arrival, and first erase the entries that are gone or closed.
 */
#include "http/http_server.h"

#include "engine/engine_context.h"
#include "http/http_connection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorl {

namespace {

// Whether `a` has sent fewer bytes for the time it has been connected than `b`; of two that sent
// alike, the older.
bool sendsSlower(const HttpConnection& a, const HttpConnection& b, std::int64_t now)
{
    // Bytes per microsecond compared without dividing: a/ageA < b/ageB as a*ageB < b*ageA.
    const long double ageA = now - a.connectedAtMicros();
    const long double ageB = now - b.connectedAtMicros();
    // For 1 byte in 800 ms against 1 byte in 200 ms, left is 200,000 and right 800,000, so `a` is
    // slower. Multiplying also copes with an age of 0, and long double keeps the products from
    // overflowing 64 bits.
    const long double left = (long double)a.bytesReceived() * ageB;
    const long double right = (long double)b.bytesReceived() * ageA;
    return left != right ? left < right : ageA > ageB;
}

} // namespace

HttpServer::HttpServer(Handler handler)
    : HttpServer(std::move(handler), Options{})
{}

HttpServer::HttpServer(Handler handler, Options options)
    : m_handler(std::move(handler))
    , m_options(options)
{}

HttpServer::~HttpServer()
{
    // Connections hold a callback that captures this server, so they are aborted while its members
    // still exist.
    close();
}

Result<quint16> HttpServer::listen(quint16 port)
{
    // An earlier listener and its connections go first, so a call that fails leaves the server not
    // listening at all.
    close();
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, port)) {
        const bool taken = server->serverError() == QAbstractSocket::AddressInUseError;
        return fail(QString::fromLatin1(taken ? kHttpAddressInUse : kHttpBindFailed),
                    server->errorString(), Value(std::int64_t(server->serverError())));
    }
    connect(server.get(), &QTcpServer::newConnection, this, [this] { acceptPending(); });
    m_server = std::move(server);
    return m_server->serverPort();
}

bool HttpServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 HttpServer::port() const
{
    return isListening() ? m_server->serverPort() : 0;
}

void HttpServer::close()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    // The list is moved out first, so anything that changes m_connections during abort() cannot
    // invalidate this loop.
    std::vector<QPointer<HttpConnection>> connections = std::move(m_connections);
    m_connections.clear();
    for (const QPointer<HttpConnection>& connection : connections) {
        if (connection)
            connection->abort();
    }
}

void HttpServer::acceptPending()
{
    // One signal can stand for several waiting sockets, so the queue is drained. m_server is
    // tested again on each pass because close() resets it.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // This must come before the count and dropLongestSilent(), which both dereference the
        // pointers without a null test.
        std::erase_if(m_connections,
                      [](const QPointer<HttpConnection>& c) { return !c || c->isClosed(); });
        const auto silent =
            std::count_if(m_connections.begin(), m_connections.end(),
                          [](const QPointer<HttpConnection>& c) { return c->isSilent(); });
        // A limit below 1 counts as 1, so that one connection can still wait. With a limit of 16
        // and 16 waiting, one goes before the new one is appended, and the number stays at 16.
        if (silent >= std::max(1, m_options.maxSilentConnections))
            dropLongestSilent();
        m_connections.emplace_back(new HttpConnection(
            socket, m_handler, m_options,
            [this](HttpConnection& sender, bool requestIsWhole) {
                return admitSender(sender, requestIsWhole);
            },
            this));
    }
}

void HttpServer::dropLongestSilent()
{
    // Connections are kept in the order they came; one whose bytes are already waiting is about
    // to be read and is not silent for long.
    for (const QPointer<HttpConnection>& connection : m_connections) {
        if (connection->isSilent() && !connection->hasBytesWaiting()) {
            connection->abort();
            return;
        }
    }
    // Every one of them has bytes waiting: the oldest goes all the same.
    for (const QPointer<HttpConnection>& connection : m_connections) {
        if (connection->isSilent()) {
            connection->abort();
            return;
        }
    }
}

bool HttpServer::admitSender(HttpConnection& sender, bool requestIsWhole)
{
    std::erase_if(m_connections,
                  [](const QPointer<HttpConnection>& c) { return !c || c->isClosed(); });
    const auto admitted =
        std::count_if(m_connections.begin(), m_connections.end(),
                      [](const QPointer<HttpConnection>& c) { return c->holdsSlot(); });
    if (admitted < m_options.maxConnections)
        return true;
    // A refusal that is being flushed gives way to any sender, whole request or not, before the
    // speeds are looked at.
    if (HttpConnection* refused = oldestFlushingRefusal()) {
        refused->abort();
        return true;
    }
    HttpConnection* slowest = slowestSender();
    // Every slot belongs to a connection whose request is already read; those are not interrupted,
    // so the newcomer gets none.
    if (!slowest)
        return false;
    const std::int64_t now = EngineContext::require().clock().monotonicMicros();
    // A whole request skips the comparison. A partial one must beat the slowest: 1 byte sent just
    // now wins over 1 byte in 800 ms.
    if (!requestIsWhole && !sendsSlower(*slowest, sender, now))
        return false;
    slowest->abort();
    return true;
}

HttpConnection* HttpServer::oldestFlushingRefusal() const
{
    // Connections are kept in the order they came.
    for (const QPointer<HttpConnection>& connection : m_connections) {
        if (connection && connection->holdsSlot() && connection->isFlushingARefusal())
            return connection;
    }
    return nullptr;
}

HttpConnection* HttpServer::slowestSender() const
{
    // One clock reading serves the whole scan, so all the ages are measured to the same moment.
    const std::int64_t now = EngineContext::require().clock().monotonicMicros();
    HttpConnection* slowest = nullptr;
    for (const QPointer<HttpConnection>& connection : m_connections) {
        // Leaving out connections that are past reading is what protects a request being handled
        // from being dropped for a new one.
        if (!connection || !connection->holdsSlot() || !connection->isReadingRequest())
            continue;
        if (!slowest || sendsSlower(*connection, *slowest, now))
            slowest = connection;
    }
    return slowest;
}

} // namespace quorl
