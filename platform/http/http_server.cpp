#include "http/http_server.h"

#include "http/http_connection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace quorl {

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
        std::erase_if(m_connections, [](const QPointer<HttpConnection>& c) { return !c; });
        if (qsizetype(m_connections.size()) >= m_options.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.emplace_back(new HttpConnection(socket, m_handler, m_options, this));
    }
}

} // namespace quorl
