#pragma once

// HttpResponder: the answer to one request. Every connection carries one request and one answer
// and is closed after it, so an answer is one of: a whole response, a stream whose body follows
// in pieces (server-sent events) until finish(), or the connection itself handed over after an
// upgrade request (a WebSocket handshake done by the taker).
//
// A cheap handle that may be copied into asynchronous handlers; once the client is gone, or the
// server closed, every call does nothing. Used on the server's thread only.

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QTcpSocket;

namespace quorl {

class HttpConnection;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

inline constexpr char kPlainTextUtf8[] = "text/plain; charset=utf-8";

class HttpResponder {
public:
    HttpResponder() = default;

    // Sends a whole answer, then closes the connection. Ignored once an answer was started.
    void send(int status, const QByteArray& body,
              const QByteArray& contentType = QByteArray(kPlainTextUtf8),
              const HttpHeaders& headers = {}) const;
    // Starts an answer whose body is written piece by piece; false when that cannot start.
    bool startStream(int status, const QByteArray& contentType,
                     const HttpHeaders& headers = {}) const;
    // Writes a piece of a started stream; false when the client is gone.
    bool writeChunk(const QByteArray& bytes) const;
    // Ends a stream and closes the connection.
    void finish() const;
    // Hands over the connection of an upgrade request with the bytes that followed the request,
    // for the taker to speak the new protocol on; null when the connection is gone, the request
    // asked for no upgrade, or an answer was started.
    [[nodiscard]] std::unique_ptr<QTcpSocket> takeSocket(QByteArray* bytesAfterRequest) const;

    // The client is still connected and the connection was not handed over.
    bool isOpen() const;
    // Bytes of the answer written but not yet taken by the client (a stalled reader's backlog);
    // 0 once the connection is gone.
    qint64 bytesPending() const;
    // Runs once when the connection closes (at once when it is closed already).
    void onClosed(std::function<void()> callback) const;

private:
    friend class HttpConnection;
    explicit HttpResponder(HttpConnection* connection);

    QPointer<HttpConnection> m_connection;
};

// The reason phrase of a status code ("Not Found"); "Unknown" for codes without one here.
[[nodiscard]] QByteArray httpReasonPhrase(int status);

} // namespace quorl
