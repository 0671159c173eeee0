/*
 * Forwards each call on the handle to the connection behind it, through a QPointer that turns null
 * when that object is destroyed. Handlers may therefore keep copies past the connection's life:
 * every method tests the pointer first and then does nothing or reports false, null or 0. The
 * exception is onClosed(), which calls back at once.
 */
#include "http/http_responder.h"

#include "http/http_connection.h"

#include <QTcpSocket>

namespace quorl {

HttpResponder::HttpResponder(HttpConnection* connection)
    : m_connection(connection)
{}

void HttpResponder::send(int status, const QByteArray& body, const QByteArray& contentType,
                         const HttpHeaders& headers) const
{
    if (m_connection)
        m_connection->sendWhole(status, body, contentType, headers);
}

bool HttpResponder::startStream(int status, const QByteArray& contentType,
                                const HttpHeaders& headers) const
{
    // False covers both cases, a connection that is gone and one that cannot start the stream, so
    // the caller needs one test only.
    return m_connection && m_connection->startStream(status, contentType, headers);
}

bool HttpResponder::writeChunk(const QByteArray& bytes) const
{
    return m_connection && m_connection->writeChunk(bytes);
}

void HttpResponder::finish() const
{
    if (m_connection)
        m_connection->finishStream();
}

std::unique_ptr<QTcpSocket> HttpResponder::takeSocket(QByteArray* bytesAfterRequest) const
{
    // On this path bytesAfterRequest is left untouched, so callers test the result before they use
    // the bytes.
    if (!m_connection)
        return nullptr;
    return m_connection->takeSocket(bytesAfterRequest);
}

bool HttpResponder::isOpen() const
{
    return m_connection && m_connection->isOpen();
}

qint64 HttpResponder::bytesPending() const
{
    return m_connection ? m_connection->bytesPending() : 0;
}

void HttpResponder::onClosed(std::function<void()> callback) const
{
    // With no connection left to wait for, the callback runs inside this call, before it returns.
    // Whatever it captures must be ready before it is registered, and it must not be empty:
    // calling an empty std::function throws.
    if (!m_connection) {
        callback();
        return;
    }
    m_connection->onClosed(std::move(callback));
}

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 101:
        return QByteArrayLiteral("Switching Protocols");
    case 200:
        return QByteArrayLiteral("OK");
    case 204:
        return QByteArrayLiteral("No Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 413:
        return QByteArrayLiteral("Content Too Large");
    case 421:
        return QByteArrayLiteral("Misdirected Request");
    case 426:
        return QByteArrayLiteral("Upgrade Required");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    default:
        return QByteArrayLiteral("Unknown");
    }
}

} // namespace quorl
