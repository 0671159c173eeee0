#include "http/http_server.h"

#include "engine/engine_context.h"
#include "http/http_connection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorl {

namespace {

// A connection this young has had no chance to send its request yet; its slot is not taken.
constexpr std::int64_t kEvictionGraceMicros = 100'000;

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
    close();
}

Result<quint16> HttpServer::listen(quint16 port)
{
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
    std::vector<QPointer<HttpConnection>> connections = std::move(m_connections);
    m_connections.clear();
    for (const QPointer<HttpConnection>& connection : connections) {
        if (connection)
            connection->abort();
    }
}

void HttpServer::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        std::erase_if(m_connections,
                      [](const QPointer<HttpConnection>& c) { return !c || c->isClosed(); });
        if (qsizetype(m_connections.size()) >= m_options.maxConnections && !dropSlowestSender()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.emplace_back(new HttpConnection(socket, m_handler, m_options, this));
    }
}

bool HttpServer::dropSlowestSender()
{
    const std::int64_t now = EngineContext::require().clock().monotonicMicros();
    HttpConnection* slowest = nullptr;
    // Bytes per microsecond compared without dividing: a/ageA < b/ageB as a*ageB < b*ageA.
    auto sendsSlower = [now](const HttpConnection& a, const HttpConnection& b) {
        const long double ageA = now - a.connectedAtMicros();
        const long double ageB = now - b.connectedAtMicros();
        const long double left = (long double)a.bytesReceived() * ageB;
        const long double right = (long double)b.bytesReceived() * ageA;
        return left != right ? left < right : ageA > ageB;
    };
    for (const QPointer<HttpConnection>& connection : m_connections) {
        if (!connection || !connection->isReadingRequest() ||
            now - connection->connectedAtMicros() < kEvictionGraceMicros)
            continue;
        if (!slowest || sendsSlower(*connection, *slowest))
            slowest = connection;
    }
    if (!slowest)
        return false;
    slowest->abort();
    std::erase_if(m_connections,
                  [slowest](const QPointer<HttpConnection>& c) { return c == slowest; });
    return true;
}

} // namespace quorl
